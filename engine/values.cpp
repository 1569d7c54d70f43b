/*
 * Shared helpers that trim and test text, read the current field of a record set, build SQL filter
 * text for the run's month and entity, and format values.
 */
#include "engine/values.h"

#include "config/encoding.h"
#include "engine/ret.h"

namespace tcese {

std::string_view trimText(std::string_view s) {
    // Blank and every control character, as the product's trim does.
    auto drop = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && drop(s.front())) s.remove_prefix(1);
    while (!s.empty() && drop(s.back())) s.remove_suffix(1);
    return s;
}

std::string col(RecordSet& rs, std::string_view field) {
    // Both an empty set and a cursor past the end give empty text.
    if (rs.recordCount() == 0 || rs.eof()) return {};
    return rs.field(field).asString();
}

// The run's month code and fiscal year are pasted into the SQL as quoted text.
std::string monthFilter(const Period& ctx, std::string_view dateColumn) {
    const std::string d(dateColumn);
    return "EXTRACT(MONTH FROM " + d + ") = '" + ctx.monthCode + "' AND EXTRACT(YEAR FROM " + d + ") = '" +
           ctx.fiscalYear + "' ";
}

std::string entityFilter(const Period& ctx, std::string_view alias) {
    // Only the exact code "00" means every entity.
    if (ctx.entityCode == "00") return {};
    return " AND " + std::string(alias) + ".EMPRESA = '" + ctx.entityCode + "'";
}

std::string flattenLineBreaks(std::string_view text, std::size_t n) {
    // The cut comes first, so each break stays one blank and the length is unchanged; a CR LF pair
    // gives two blanks.
    std::string r(utf8Prefix(text, n));
    for (char& c : r)
        if (c == '\r' || c == '\n') c = ' ';
    return r;
}

std::string idOrBlanks(const RunContext& ctx, int width, std::string_view value) {
    // A blank value is written from empty text with kind "T", not from the value with kind "I".
    return isBlank(value) ? Ret(ctx, width, "", "S", "T") : Ret(ctx, width, value, "S", "I");
}

}  // namespace tcese
