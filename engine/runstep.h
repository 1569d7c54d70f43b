#pragma once
// A run's step: which operation writes which file format, in the court's order.
#include <string_view>

#include "engine/fileformat.h"

namespace tcese {

// Writes one export file by hand; `fileName` is the step's, without ".txt".
using GeneratorFn = void (*)(Exporter&, std::string_view fileName);

struct CatalogueStep {
    constexpr CatalogueStep(int s, std::string_view op, const FileFormat& f)
        : step(s), operation(op), fileName(f.fileName), format(f) {}
    constexpr CatalogueStep(int s, std::string_view op, std::string_view file, GeneratorFn fn, const Layout* l)
        : step(s), operation(op), fileName(file), run(fn), layout_(l) {}

    int step;
    std::string_view operation;
    std::string_view fileName;  // without ".txt"
    GeneratorFn run = nullptr;
    const Layout* layout_ = nullptr;
    FileFormat format = {};

    // The detail record's layout; nullptr for a file without records.
    const Layout* layout() const {
        if (layout_) return layout_;
        return format.layout.fields.empty() ? nullptr : &format.layout;
    }
    bool available() const { return run || !format.fileName.empty(); }
};

// Writes the step's file.
void runStep(Exporter& ex, const CatalogueStep& step);

}  // namespace tcese
