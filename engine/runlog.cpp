/*
 * Collects a run's problem entries in a record set the caller owns, one row per add, with each
 * text cut to its field's width and stamped with the date and time, and writes them out as a
 * datapacket. add calls clear itself when the set is not open, and save closes the set, so entries
 * added after a save start a fresh log.
 */
#include "engine/runlog.h"

#include <string>

#include "config/encoding.h"
#include "data/datapacket.h"
#include "data/datetime.h"

namespace tcese {

std::vector<FieldDef> logFieldDefs() {
    return {
        {"ARQUIVO", FieldType::String, 50},     {"STATUS", FieldType::String, 100},    {"LINHA", FieldType::Int32, 0},
        {"DESCRICAO", FieldType::String, 5000}, {"RESOLVER", FieldType::String, 5000}, {"DATA", FieldType::Date, 0},
        {"HORA", FieldType::Time, 0},
    };
}

void RunLog::add(std::string_view file, std::string_view status, std::string_view descricao, std::string_view resolver,
                 long line) {
    RecordSet& log = entries_;
    // A set not yet opened, or closed by save, gets its fields back with no entries before the row
    // is appended.
    if (!log.active()) clear();
    log.append();
    log.field(0).setValue(std::string(utf8Prefix(file, 50)));
    log.field(1).setValue(std::string(utf8Prefix(status, 100)));
    log.field(2).setValue(static_cast<std::int64_t>(line));
    log.field(3).setValue(std::string(utf8Prefix(descricao, 5000)));
    log.field(4).setValue(std::string(utf8Prefix(resolver, 5000)));
    const DateTime stamp = now();
    log.field(5).setValue(stamp.date);
    log.field(6).setValue(stamp.time);
    log.post();
}

void RunLog::clear() {
    RecordSet& log = entries_;
    log.close();
    log.clearFields();
    for (auto& d : logFieldDefs()) log.addField(std::move(d));
    log.createDataSet();
    log.emptyDataSet();
}

void RunLog::save(const std::filesystem::path& path) {
    saveDatapacket(entries_, path);
    entries_.close();
}

}  // namespace tcese
