#pragma once
// The former shape of a generator: file name, layout, query and a values function.
// Kept while the generators move to FileFormat.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/exporter.h"
#include "engine/fileformat.h"

namespace tcese {

struct FileGenerator {
    enum class Order {
        FileFirst,   // file and header exist before the query runs
        QueryFirst,  // the query runs before the file is created
    };
    std::string_view fileName;  // without ".txt"
    const Layout& layout;
    // SQL text with the run's values inserted.
    std::function<std::string(const RunContext&)> query;
    // Values and checks of the current row of CdsGeral, in layout order.
    std::function<void(Exporter&, RecordSet&, Record&)> values;
    Order order = Order::FileFirst;
    // One record from the first row, written even when the query has none; the
    // current-file bar does not step.
    bool singleRecord = false;
    // Trailer count other than the query's record count.
    std::function<long(Exporter&)> recordCount = nullptr;
};

void runFileGenerator(Exporter& ex, const FileGenerator& g);

// A file with its header and a trailer of 0 records; `fullBar` fills the
// current-file bar first.
void writeEmptyFile(Exporter& ex, std::string_view fileName, bool fullBar = false);

}  // namespace tcese
