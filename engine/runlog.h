#pragma once
// The generation log of a run: one entry per problem found, with the file, line and
// where to correct it; saved as the month's datapacket file.
#include <filesystem>
#include <string_view>
#include <vector>

#include "data/recordset.h"

namespace tcese {

class RunLog {
public:
    explicit RunLog(RecordSet& entries) : entries_(entries) {}

    void add(std::string_view file, std::string_view status, std::string_view descricao, std::string_view resolver,
             long line);
    // No entries, with the log's fields.
    void clear();
    // Written beside the old log and renamed into place: a failed save keeps the old one.
    void save(const std::filesystem::path& path);

private:
    RecordSet& entries_;
};

// The log's field definitions: ARQUIVO, STATUS, LINHA, DESCRICAO, RESOLVER, DATA, HORA.
std::vector<FieldDef> logFieldDefs();

}  // namespace tcese
