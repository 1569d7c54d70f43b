// Reading columns out of result messages, dates, blobs.
#include "data/fbvalues.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <unordered_set>
#include <utility>

#include "config/encoding.h"
#include "data/fberrors.h"
#include "data/numbers.h"

namespace tcese::fbapi {

namespace {

// ISC_DATE counts days from this epoch, so day 0 is 1858-11-17.
constexpr std::chrono::sys_days kFbEpoch{std::chrono::year{1858} / 11 / 17};

// Firebird charset 4 is UTF8 (up to 4 bytes a character) and 3 is UNICODE_FSS (up to 3); all
// others are counted as one byte.
unsigned bytesPerChar(unsigned cs) { return cs == 4 ? 4 : cs == 3 ? 3 : 1; }

// The column kind of a message type (blobs, text or binary, are told by their subtype).
std::optional<Column::Kind> kindOfType(unsigned type) {
    // Blobs are absent because the caller tells them apart by subtype. Any type not listed yields
    // nullopt, which describeColumns reports as unreadable.
    static const std::pair<unsigned, Column::Kind> kKinds[] = {
        {SQL_TEXT, Column::Text},      {SQL_VARYING, Column::Varying},     {SQL_SHORT, Column::Short},
        {SQL_LONG, Column::Long},      {SQL_INT64, Column::Int64},         {SQL_FLOAT, Column::Float},
        {SQL_DOUBLE, Column::Double},  {SQL_D_FLOAT, Column::Double},      {SQL_TYPE_DATE, Column::Date},
        {SQL_TYPE_TIME, Column::Time}, {SQL_TIMESTAMP, Column::Timestamp}, {SQL_BOOLEAN, Column::Boolean},
        {SQL_NULL, Column::Null},
    };
    for (const auto& [t, k] : kKinds)
        if (t == type) return k;
    return std::nullopt;
}

// Database bytes to program text; plain ASCII needs no conversion.
std::string textFromDb(const char* p, std::size_t n, bool utf8) {
    if (utf8) return std::string(p, n);
    // ASCII bytes are the same in Windows-1252 and UTF-8, so conversion is needed only when a byte
    // of 0x80 or more appears.
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80) return cp1252ToUtf8(std::string_view(p, n));
    return std::string(p, n);
}

[[noreturn]] void outOfRange(const std::string& what, std::int64_t v, int scale) {
    throw DatabaseError("Valor " + scaledToText(v, -scale) + " de " + what +
                        " está fora da faixa de valores do programa");
}

// A NUMERIC/DECIMAL to the program's exact decimal (four places; more round half away from zero).
Decimal decimalOf(std::int64_t v, int scale, const std::string& what) {
    // With no more than Decimal::kScale places, the value is multiplied up. For example, with four
    // places, raw 1234 at scale -2 (12.34) gives 123400. With more places, it is divided and
    // rounded: raw -1234565 at scale -6 gives q = -12345 and rem 65; 130 ≥ 100, so the result is
    // -12346 (-1.2346).
    const int d = -scale;
    if (d <= Decimal::kScale) {
        std::int64_t r;
        if (__builtin_mul_overflow(v, kPow10[Decimal::kScale - d], &r)) outOfRange(what, v, scale);
        return Decimal::fromScaled(r);
    }
    const std::int64_t div = kPow10[d - Decimal::kScale];
    std::int64_t q = v / div;
    std::int64_t rem = v % div;
    // C++ remainders take the sign of the dividend, so the remainder is made positive before
    // comparing.
    if (rem < 0) rem = -rem;
    if (2 * rem >= div) q += v < 0 ? -1 : 1;
    return Decimal::fromScaled(q);
}

}  // namespace

// A day count is added to the epoch; iscFromDate below is the exact inverse.
Date dateFromIsc(ISC_DATE d) { return Date{kFbEpoch + std::chrono::days{d}}; }
ISC_DATE iscFromDate(const Date& d) { return static_cast<ISC_DATE>((std::chrono::sys_days{d} - kFbEpoch).count()); }
// ISC_TIME counts 1/10000 s; the program keeps milliseconds.
TimeOfDay timeFromIsc(ISC_TIME t) { return TimeOfDay{static_cast<int>(t / 10)}; }
// For example, 1500 ms is stored as 15000.
ISC_TIME iscFromTime(TimeOfDay t) { return static_cast<ISC_TIME>(t.ms) * 10; }

// Only trailing spaces are removed, as CHAR padding uses them.
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string readBlob(const BlobIo& io, ISC_QUAD id) {
    Status st;
    Ref<fb::IBlob> blob(io.att->openBlob(&st, io.tx, &id, 0, nullptr));
    std::string out;
    const unsigned char items[] = {isc_info_blob_total_length};
    unsigned char info[32] = {};
    blob->getInfo(&st, sizeof items, items, sizeof info, info);
    // The info reply is the item code, a 2-byte little-endian length, then the value in
    // little-endian. That total only reserves space; the segments decide the content.
    if (info[0] == isc_info_blob_total_length) {
        const unsigned len = info[1] | (info[2] << 8);
        std::uint64_t total = 0;
        for (unsigned i = 0; i < len && i < 8; ++i) total |= static_cast<std::uint64_t>(info[3 + i]) << (8 * i);
        out.reserve(static_cast<std::size_t>(total));
    }
    char chunk[32768];
    for (;;) {
        unsigned got = 0;
        // Reading stops only on RESULT_NO_DATA; every other result appends the bytes it returned.
        const int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
        if (r == fb::IStatus::RESULT_NO_DATA) break;
        out.append(chunk, got);
    }
    blob->close(&st);
    blob.take();  // close released it
    return out;
}

ISC_QUAD writeBlob(const BlobIo& io, std::string_view bytes) {
    Status st;
    ISC_QUAD id{};
    Ref<fb::IBlob> blob(io.att->createBlob(&st, io.tx, &id, 0, nullptr));
    for (std::size_t pos = 0; pos < bytes.size();) {
        // Segments are limited to 65535 bytes each. Empty content creates a blob with no segments.
        const std::size_t n = std::min<std::size_t>(bytes.size() - pos, 65535);
        blob->putSegment(&st, static_cast<unsigned>(n), bytes.data() + pos);
        pos += n;
    }
    blob->close(&st);
    blob.take();
    return id;
}

Value decodeColumn(const Column& c, const unsigned char* buf, const BlobIo& io) {
    // A nonzero null indicator means NULL, which is returned as monostate before the data is read.
    if (load<ISC_SHORT>(buf + c.nullOffset)) return std::monostate{};
    const unsigned char* p = buf + c.offset;
    switch (c.kind) {
        case Column::Text: {
            std::string s = textFromDb(reinterpret_cast<const char*>(p), c.length, c.utf8);
            // A multi-byte CHAR is padded to its byte length: keep its declared characters.
            if (c.utf8 && utf8Length(s) > c.chars) s.resize(utf8Prefix(s, c.chars).size());
            return s;
        }
        case Column::Varying:
            // The text starts after the VARCHAR's 2-byte length.
            return textFromDb(reinterpret_cast<const char*>(p + 2), load<std::uint16_t>(p), c.utf8);
        case Column::Short: {
            const std::int64_t v = load<ISC_SHORT>(p);
            // Scale 0 stays an int64; a scaled value becomes a Decimal of four places.
            if (c.scale == 0) return v;
            return decimalOf(v, c.scale, c.name);
        }
        case Column::Long: {
            const std::int64_t v = load<ISC_LONG>(p);
            if (c.scale == 0) return v;
            return decimalOf(v, c.scale, c.name);
        }
        case Column::Int64: {
            const std::int64_t v = load<ISC_INT64>(p);
            if (c.scale == 0) return v;
            return decimalOf(v, c.scale, c.name);
        }
        case Column::Float:
            return static_cast<double>(load<float>(p));
        case Column::Double:
            return load<double>(p);
        case Column::Date:
            return dateFromIsc(load<ISC_DATE>(p));
        case Column::Time:
            return timeFromIsc(load<ISC_TIME>(p));
        case Column::Timestamp: {
            const auto ts = load<ISC_TIMESTAMP>(p);
            return DateTime{dateFromIsc(ts.timestamp_date), timeFromIsc(ts.timestamp_time)};
        }
        case Column::Boolean:
            return *p != 0;
        case Column::TextBlob: {
            const std::string bytes = readBlob(io, load<ISC_QUAD>(p));
            // Only text blobs of a non-UTF-8 charset are converted; binary blobs are returned as
            // raw bytes.
            return c.utf8 ? bytes : cp1252ToUtf8(bytes);
        }
        case Column::Blob:
            return readBlob(io, load<ISC_QUAD>(p));
        case Column::Null:
            return std::monostate{};
    }
    // Reached only by a kind value outside the enumeration.
    return std::monostate{};
}

FieldDef fieldDefOf(const Column& c, int precision) {
    // The field type of each column kind, in the order of Column::Kind.
    static constexpr FieldType kTypes[] = {
        FieldType::String,  FieldType::String, FieldType::Int16, FieldType::Int32,  FieldType::Int64,
        FieldType::Float,   FieldType::Float,  FieldType::Date,  FieldType::Time,   FieldType::SQLDateTime,
        FieldType::Boolean, FieldType::Memo,   FieldType::Blob,  FieldType::String,
    };
    // This only checks the table's length, not its order.
    static_assert(std::size(kTypes) == Column::Null + 1);
    FieldDef d;
    d.name = c.name;
    d.type = kTypes[c.kind];
    // Text widths are in characters, not bytes.
    if (c.kind == Column::Text || c.kind == Column::Varying) d.width = static_cast<int>(c.chars);
    // Scaled integers become Fixed. For example, a NUMERIC(9,2) stored as LONG with scale -2 gives
    // width 9 and 2 decimals.
    if ((c.kind == Column::Short || c.kind == Column::Long || c.kind == Column::Int64) && c.scale < 0) {
        d.type = FieldType::Fixed;
        d.width = precision;
        d.decimals = -c.scale;
    }
    return d;
}

std::vector<Column> describeColumns(fb::IMessageMetadata* meta, const std::string& sql) {
    Status st;
    const unsigned n = meta->getCount(&st);
    std::vector<Column> cols(n);
    std::unordered_set<std::string> seen;
    for (unsigned i = 0; i < n; ++i) {
        Column& c = cols[i];
        const unsigned type = meta->getType(&st, i);
        c.scale = meta->getScale(&st, i);
        c.offset = meta->getOffset(&st, i);
        c.nullOffset = meta->getNullOffset(&st, i);
        c.length = meta->getLength(&st, i);
        const unsigned cs = meta->getCharSet(&st, i);
        c.utf8 = isUtf8Charset(cs);
        // An empty alias becomes COLUMNn. Names are compared case-insensitively, and repeats get
        // _1, _2 and so on: "ID" then "id" gives "ID" and "id_1".
        std::string base = messageToUtf8(meta->getAlias(&st, i));
        if (base.empty()) base = "COLUMN" + std::to_string(i + 1);
        std::string name = base;
        for (int k = 1; seen.count(asciiUpper(name)); ++k) name = base + "_" + std::to_string(k);
        seen.insert(asciiUpper(name));
        c.name = name;
        // Trimmed so precisionOf can look them up by name.
        c.relation = rtrim(meta->getRelation(&st, i));
        c.field = rtrim(meta->getField(&st, i));
        if (type == SQL_BLOB) {
            c.kind = meta->getSubType(&st, i) == 1 ? Column::TextBlob : Column::Blob;
        } else if (auto kind = kindOfType(type)) {
            c.kind = *kind;
        } else {
            // The error names the column and carries the statement's SQL.
            throw DatabaseError(
                "A coluna " + c.name + " tem um tipo de dado que o programa não lê (" + std::to_string(type) + ")", {},
                sql);
        }
        // For example, a UTF-8 VARCHAR(10) has length 40, which gives 40 / 4 = 10 characters.
        if (c.kind == Column::Text || c.kind == Column::Varying) c.chars = c.length / bytesPerChar(cs);
    }
    return cols;
}

// Used when the catalogue gives no precision: 4 for SHORT, 9 for LONG, 18 for any other kind.
int defaultPrecision(Column::Kind k) { return k == Column::Short ? 4 : k == Column::Long ? 9 : 18; }

}  // namespace tcese::fbapi
