#pragma once
// A run's step: which operation writes which file format, in the court's order.
#include <string_view>

#include "engine/fileformat.h"

namespace tcese {

struct CatalogueStep {
    constexpr CatalogueStep(int s, std::string_view op, const FileFormat& f)
        : step(s), operation(op), fileName(f.fileName), format(f) {}
    // A step whose file this version does not write yet: the run lists it.
    constexpr CatalogueStep(int s, std::string_view op, std::string_view file)
        : step(s), operation(op), fileName(file) {}

    int step;
    std::string_view operation;
    std::string_view fileName;  // without ".txt"
    FileFormat format = {};

    // The detail record's layout; nullptr for a file without records.
    const Layout* layout() const { return format.layout.fields.empty() ? nullptr : &format.layout; }
    bool available() const { return !format.fileName.empty(); }
};

// Writes the step's file.
void runStep(Exporter& ex, const CatalogueStep& step);

}  // namespace tcese
