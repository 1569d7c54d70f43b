// Values into the input message of a statement.
#include "data/fbparams.h"

#include <cmath>
#include <limits>

#include "config/encoding.h"
#include "data/fberrors.h"
#include "data/numbers.h"

namespace tcese::fbapi {

namespace {

// All parameter errors pass through here, so the message counts parameters from 1: index 0 is
// reported as "Parâmetro 1".
[[noreturn]] void fail(int index, const std::string& why) {
    throw DatabaseError("Parâmetro " + std::to_string(index + 1) + ": " + why);
}

// Columns that are not UTF-8 take text as Windows-1252; a character that conversion rejects
// becomes an error naming the parameter instead of an EncodingError.
std::string toDb(const std::string& text, int index) {
    try {
        return utf8ToCp1252(text);
    } catch (const EncodingError& e) {
        fail(index, e.what());
    }
}

// Parses a string with the same text-to-value rules as fields, through a throwaway FieldDef named
// "?n". set() has already turned empty strings into NULL, so a NULL result here is reported as an
// empty value.
Value converted(FieldType type, const std::string& text, int index) {
    FieldDef def;
    def.name = "?" + std::to_string(index + 1);
    def.type = type;
    try {
        Value v = valueFromText(def, text);
        if (isNull(v)) fail(index, "valor vazio");
        return v;
    } catch (const RecordSetError& e) {
        fail(index, e.what());
    }
}

// Gives the integer units of a column with d = -scale decimal places. For example, int64 12 into a
// scale -2 column gives 12 × 100 = 1200. A Decimal with at most Decimal::kScale places is rounded
// to d places; with more, its scaled units are multiplied up. A bool gives 0 or 10^d.
std::int64_t scaled(const Value& v, int scale, int index) {
    const int d = -scale;
    std::int64_t r = 0;
    bool overflow = false;
    if (auto* i = std::get_if<std::int64_t>(&v)) {
        overflow = __builtin_mul_overflow(*i, kPow10[d], &r);
    } else if (auto* x = std::get_if<Decimal>(&v)) {
        if (d <= Decimal::kScale)
            r = x->roundedUnits(d);
        else
            overflow = __builtin_mul_overflow(x->scaled(), kPow10[d - Decimal::kScale], &r);
    } else if (auto* f = std::get_if<double>(&v)) {
        // For example, 3.14159 with d = 2 gives round(314.159) = 314.
        const double s = std::round(*f * static_cast<double>(kPow10[d]));
        // The negated test also catches NaN, since every comparison with NaN is false. The bound
        // stays just under the int64 limit (about 9.22e18), so the cast below is defined.
        overflow = !(s > -9.2e18 && s < 9.2e18);
        if (!overflow) r = static_cast<std::int64_t>(s);
    } else if (auto* b = std::get_if<bool>(&v)) {
        r = (*b ? 1 : 0) * kPow10[d];
    } else if (auto* s = std::get_if<std::string>(&v)) {
        auto x = Decimal::tryParse(*s);
        if (!x) fail(index, "'" + *s + "' não é um número");
        // A string that parses is sent back through the Decimal branch by recursion.
        return scaled(*x, scale, index);
    } else {
        fail(index, "o valor " + valueToText(v) + " não é um número");
    }
    // Also reached by the multiply overflows of the int64 and Decimal branches.
    if (overflow) fail(index, "o valor " + valueToText(v) + " não cabe no campo");
    return r;
}

// FLOAT and DOUBLE parameters accept doubles, int64, Decimal (its scaled units divided by
// Decimal::kOne) and strings parsed as FieldType::Float; anything else fails.
double floating(const Value& v, int index) {
    if (auto* f = std::get_if<double>(&v)) return *f;
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto* x = std::get_if<Decimal>(&v)) return static_cast<double>(x->scaled()) / Decimal::kOne;
    if (auto* s = std::get_if<std::string>(&v)) return std::get<double>(converted(FieldType::Float, *s, index));
    fail(index, "o valor " + valueToText(v) + " não é um número");
}

// A Date alone is paired with a default-constructed time of day. DATE, TIME-less and TIMESTAMP
// parameters all go through here.
DateTime dateTime(const Value& v, int index) {
    if (auto* d = std::get_if<Date>(&v)) return DateTime{*d, {}};
    if (auto* dt = std::get_if<DateTime>(&v)) return *dt;
    if (auto* s = std::get_if<std::string>(&v)) return std::get<DateTime>(converted(FieldType::SQLDateTime, *s, index));
    fail(index, "o valor " + valueToText(v) + " não é uma data");
}

// A whole or exact number into a column stored as T.
template <class T>
void storeWhole(unsigned char* at, const Value& v, int scale, int index) {
    // The scaled value is range-checked before narrowing. For example, 40000 into an SQL_SHORT
    // (-32768..32767) fails instead of wrapping.
    const std::int64_t s = scaled(v, scale, index);
    if (s < std::numeric_limits<T>::min() || s > std::numeric_limits<T>::max())
        fail(index, "o valor " + valueToText(v) + " não cabe no campo");
    store<T>(at, static_cast<T>(s));
}

}  // namespace

// Must run before set(), clear() or bindAll(): it copies each parameter's type, offsets, length
// and scale from the input metadata. It then sizes the buffer and the pending blob slots to match.
void ParamBlock::describe(fb::IStatement* stmt) {
    Status st;
    meta_.reset(stmt->getInputMetadata(&st));
    const unsigned n = meta_->getCount(&st);
    params_.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        Param& p = params_[i];
        p.type = meta_->getType(&st, i);
        p.subType = meta_->getSubType(&st, i);
        p.offset = meta_->getOffset(&st, i);
        p.nullOffset = meta_->getNullOffset(&st, i);
        p.length = meta_->getLength(&st, i);
        p.scale = meta_->getScale(&st, i);
        p.utf8 = isUtf8Charset(meta_->getCharSet(&st, i));
    }
    buffer_.assign(meta_->getMessageLength(&st), 0);
    blobs_.assign(n, std::nullopt);
    // The zeroed buffer would read as "not NULL" with zero values, so every parameter is marked
    // NULL before anything is bound.
    clear();
}

void ParamBlock::clear() {
    for (std::size_t i = 0; i < params_.size(); ++i) {
        // An indicator of -1 at nullOffset means NULL; any pending blob content for the parameter
        // is dropped as well.
        store<ISC_SHORT>(&buffer_[params_[i].nullOffset], -1);
        blobs_[i].reset();
    }
}

void ParamBlock::set(int index, const Value& v) {
    if (index < 0 || index >= count())
        throw DatabaseError("Parâmetro " + std::to_string(index + 1) + " inexistente: o comando tem " +
                            std::to_string(count()));
    const Param& p = params_[static_cast<std::size_t>(index)];
    unsigned char* at = &buffer_[p.offset];
    // NULL until the value has been written: a failed bind leaves no stale value.
    store<ISC_SHORT>(&buffer_[p.nullOffset], -1);
    blobs_[static_cast<std::size_t>(index)].reset();
    // An empty string is NULL for every type except CHAR, VARCHAR and BLOB. For example, "" bound
    // to an INTEGER is NULL, while "" bound to a VARCHAR stays an empty text.
    if (isNull(v) || (std::holds_alternative<std::string>(v) && std::get<std::string>(v).empty() &&
                      p.type != SQL_TEXT && p.type != SQL_VARYING && p.type != SQL_BLOB))
        return;
    switch (p.type) {
        case SQL_TEXT:
        case SQL_VARYING: {
            const std::string text = valueToText(v);
            const std::string bytes = p.utf8 ? text : toDb(text, index);
            // length is in bytes and the check is made on the converted bytes. The message divides
            // by 4 for UTF-8, so a UTF-8 VARCHAR(10) with length 40 is reported as accepting 10
            // characters.
            if (bytes.size() > p.length)
                fail(index, "o texto '" + text + "' tem " + std::to_string(utf8Length(text)) +
                                " caracteres e o campo aceita " + std::to_string(p.length / (p.utf8 ? 4 : 1)));
            if (p.type == SQL_TEXT) {
                std::memcpy(at, bytes.data(), bytes.size());
                // CHAR is fixed-length, so the rest of the field is filled with spaces.
                std::memset(at + bytes.size(), ' ', p.length - bytes.size());
            } else {
                // VARCHAR is a 2-byte length followed by the bytes.
                store<std::uint16_t>(at, static_cast<std::uint16_t>(bytes.size()));
                std::memcpy(at + 2, bytes.data(), bytes.size());
            }
            break;
        }
        case SQL_SHORT:
            storeWhole<ISC_SHORT>(at, v, p.scale, index);
            break;
        case SQL_LONG:
            storeWhole<ISC_LONG>(at, v, p.scale, index);
            break;
        case SQL_INT64:
            // No range check is needed here, since scaled() already yields an int64 or fails.
            store<ISC_INT64>(at, scaled(v, p.scale, index));
            break;
        case SQL_FLOAT:
            store<float>(at, static_cast<float>(floating(v, index)));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            store<double>(at, floating(v, index));
            break;
        case SQL_TYPE_DATE:
            // Only the date part is stored; the time of a DateTime is dropped.
            store<ISC_DATE>(at, iscFromDate(dateTime(v, index).date));
            break;
        case SQL_TYPE_TIME: {
            TimeOfDay t;
            if (auto* tt = std::get_if<TimeOfDay>(&v))
                t = *tt;
            else if (auto* dt = std::get_if<DateTime>(&v))
                t = dt->time;
            else if (auto* s = std::get_if<std::string>(&v))
                t = std::get<TimeOfDay>(converted(FieldType::Time, *s, index));
            else
                fail(index, "o valor " + valueToText(v) + " não é uma hora");
            store<ISC_TIME>(at, iscFromTime(t));
            break;
        }
        case SQL_TIMESTAMP: {
            const DateTime dt = dateTime(v, index);
            store<ISC_TIMESTAMP>(at, ISC_TIMESTAMP{iscFromDate(dt.date), iscFromTime(dt.time)});
            break;
        }
        case SQL_BOOLEAN: {
            bool b;
            if (auto* x = std::get_if<bool>(&v))
                b = *x;
            else if (auto* i = std::get_if<std::int64_t>(&v))
                b = *i != 0;
            else if (auto* s = std::get_if<std::string>(&v))
                b = std::get<bool>(converted(FieldType::Boolean, *s, index));
            else
                fail(index, "o valor " + valueToText(v) + " não é lógico");
            *at = b ? 1 : 0;
            break;
        }
        // The content waits in blobs_ until writeBlobs(). Text blobs (subtype 1) of a non-UTF-8
        // charset are converted; other values are first turned into text.
        case SQL_BLOB: {
            const std::string* s = std::get_if<std::string>(&v);
            const std::string text = s ? std::string() : valueToText(v);
            const std::string& src = s ? *s : text;
            blobs_[static_cast<std::size_t>(index)] = (p.subType == 1 && !p.utf8) ? toDb(src, index) : src;
            break;
        }
        case SQL_NULL:
            break;  // only the null flag means something
        default:
            fail(index, "tipo de parâmetro não suportado (" + std::to_string(p.type) + ")");
    }
    store<ISC_SHORT>(&buffer_[p.nullOffset], 0);
}

// Must run after the values are set and before the statement executes, in its transaction. The
// contents stay in blobs_, so each call creates new blobs and stores their ids over the previous
// ones.
void ParamBlock::writeBlobs(const BlobIo& io) {
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (blobs_[i]) store<ISC_QUAD>(&buffer_[params_[i].offset], writeBlob(io, *blobs_[i]));
}

void ParamBlock::bindAll(const std::vector<Value>& params) {
    // The count is checked before anything is bound, so a mismatch changes nothing. A failure in
    // the loop leaves the earlier parameters bound and the failing one NULL.
    if (static_cast<int>(params.size()) != count())
        throw DatabaseError("O comando tem " + std::to_string(count()) + " parâmetro(s) e foram dados " +
                            std::to_string(params.size()));
    for (std::size_t i = 0; i < params.size(); ++i) set(static_cast<int>(i), params[i]);
}

// The error carries the conversion's reason and the original UTF-8 SQL text.
std::string sqlToDb(std::string_view sql) {
    try {
        return utf8ToCp1252(sql);
    } catch (const EncodingError& e) {
        throw DatabaseError("O comando SQL tem um caractere que a base de dados não guarda", e.what(),
                            std::string(sql));
    }
}

}  // namespace tcese::fbapi
