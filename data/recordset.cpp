/*
 * Holds a table in memory: field definitions, rows of one Value per field, a cursor with an end
 * flag, and a change log, plus the text conversions used to fill and compare values. Reads go
 * through Field, which asks the record set for the current value: the row under the cursor while
 * browsing, or the edit buffer after edit() or append(). setValue writes only into that buffer;
 * post() checks required fields, then appends the buffer as an Inserted row or replaces the
 * current row's values, saving the first original of a changed row. deleteRecord keeps the
 * original values of rows that were not inserted in deleted_, so changeCount, mergeChangeLog and
 * cancelUpdates can count, accept or roll back each change. When index field names are set,
 * applyIndex stably sorts the rows after assign, post, cancelUpdates and setIndexFieldNames.
 */
#include "data/recordset.h"

#include <algorithm>
#include <charconv>

#include "config/encoding.h"

namespace tcese {

// Only the integer, float and fixed-point types count; Boolean, text and date types do not.
bool isNumeric(FieldType t) {
    switch (t) {
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::Int64:
        case FieldType::Float:
        case FieldType::Fixed:
        case FieldType::FixedFMT:
            return true;
        default:
            return false;
    }
}

RecordSetError::RecordSetError(std::string field, std::string message)
    : std::runtime_error([&] {
          std::string m = message;
          if (auto at = m.find(kFieldMark); at != std::string::npos) m.replace(at, kFieldMark.size(), field);
          return m;
      }()),
      field_(std::move(field)),
      message_(std::move(message)) {}

std::string RecordSetError::messageFor(std::string_view fieldLabel) const {
    // Without a field name, what() is already the whole message; otherwise the caller's label,
    // such as a caption shown to the user, replaces the mark in the stored message instead of the
    // field name.
    if (field_.empty()) return what();
    std::string m = message_;
    if (auto at = m.find(kFieldMark); at != std::string::npos) m.replace(at, kFieldMark.size(), fieldLabel);
    return m;
}

// Null becomes empty text, floats get 15 significant digits and Decimals their shortest form.
// locate and the mixed-type case of compareValues work on this text, so changing a format changes
// searches and sort order too.
std::string valueToText(const Value& v) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return floatToText15(d); }
        std::string operator()(Decimal d) const { return d.toString(); }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(const Date& d) const { return dateToText(d); }
        std::string operator()(TimeOfDay t) const { return timeToText(t); }
        std::string operator()(const DateTime& dt) const { return dateTimeToText(dt); }
    };
    return std::visit(Visitor{}, v);
}

namespace {

std::string trimBlanks(std::string_view s) {
    // Only spaces and tabs count as blanks.
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

std::optional<TimeOfDay> parseTimeText(std::string_view s) {
    // Accepts H:M or H:M:S with one or two digits per part: '8:05' is 08:05:00. A lone hour, an
    // empty part ('8:' or ':05'), a third colon, three digits, or an hour above 23 or minutes or
    // seconds above 59 are all rejected.
    int parts[3] = {0, 0, 0};
    int idx = 0, digits = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            parts[idx] = parts[idx] * 10 + (c - '0');
            if (++digits > 2) return std::nullopt;
        } else if (c == ':' && idx < 2 && digits > 0) {
            ++idx;
            digits = 0;
        } else {
            return std::nullopt;
        }
    }
    if (idx < 1 || digits == 0 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
    return TimeOfDay::of(parts[0], parts[1], parts[2]);
}

// `what` is the whole phrase, so that its gender agrees ("uma data válida").
[[noreturn]] void conversionError(const FieldDef& def, std::string_view text, const char* what) {
    // The field name and the mark are kept apart so that messageFor can later put a label in place
    // of the name.
    throw RecordSetError(def.name, "'" + std::string(text) + "' não é " + what + " para o campo " +
                                       std::string(RecordSetError::kFieldMark));
}

int compareValues(const Value& a, const Value& b) {
    // Three-way result of -1, 0 or 1; null sorts before any value and two nulls are equal.
    if (isNull(a) || isNull(b)) return isNull(a) == isNull(b) ? 0 : (isNull(a) ? -1 : 1);
    if (a.index() == b.index()) {
        if (auto* s = std::get_if<std::string>(&a))
            return s->compare(std::get<std::string>(b)) < 0 ? -1 : (*s == std::get<std::string>(b) ? 0 : 1);
        if (auto* i = std::get_if<std::int64_t>(&a))
            return *i < std::get<std::int64_t>(b) ? -1 : (*i == std::get<std::int64_t>(b) ? 0 : 1);
        if (auto* d = std::get_if<double>(&a))
            return *d < std::get<double>(b) ? -1 : (*d == std::get<double>(b) ? 0 : 1);
        if (auto* x = std::get_if<Decimal>(&a))
            return *x < std::get<Decimal>(b) ? -1 : (*x == std::get<Decimal>(b) ? 0 : 1);
        // false sorts before true.
        if (auto* f = std::get_if<bool>(&a)) return *f == std::get<bool>(b) ? 0 : (*f ? 1 : -1);
        if (auto* dt = std::get_if<Date>(&a)) return *dt < std::get<Date>(b) ? -1 : (*dt == std::get<Date>(b) ? 0 : 1);
        if (auto* t = std::get_if<TimeOfDay>(&a))
            return t->ms < std::get<TimeOfDay>(b).ms ? -1 : (t->ms == std::get<TimeOfDay>(b).ms ? 0 : 1);
        if (auto* x = std::get_if<DateTime>(&a)) {
            const auto& y = std::get<DateTime>(b);
            if (x->date != y.date) return x->date < y.date ? -1 : 1;
            return x->time.ms < y.time.ms ? -1 : (x->time.ms == y.time.ms ? 0 : 1);
        }
    }
    // Different alternatives, such as an integer against a Decimal, are compared by their text
    // character by character: 10 against 9.5 compares '10' with '9.5' and puts 10 first.
    const std::string x = valueToText(a), y = valueToText(b);
    return x < y ? -1 : (x == y ? 0 : 1);
}

std::vector<std::string> splitNames(std::string_view names) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The <= lets the piece after the last ';' be read; blank pieces are dropped, so 'A; ;B;'
    // gives A and B, and empty text gives no names.
    while (start <= names.size()) {
        auto end = names.find(';', start);
        if (end == std::string_view::npos) end = names.size();
        std::string n = trimBlanks(names.substr(start, end - start));
        if (!n.empty()) out.push_back(n);
        start = end + 1;
    }
    return out;
}

}  // namespace

// Text types keep the text untouched, with no trim, and an empty string stays a string. Every
// other type trims blanks first and turns empty text into null, so clearing an edit box clears the
// field.
Value valueFromText(const FieldDef& def, std::string_view text) {
    switch (def.type) {
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::Blob:
            return std::string(text);
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::Int64: {
            const std::string t = trimBlanks(text);
            if (t.empty()) return std::monostate{};
            std::int64_t v = 0;
            const char* b = t.data();
            // from_chars does not accept a leading '+', so it is skipped by hand; the whole
            // trimmed text must then be read.
            if (*b == '+') ++b;
            auto [p, ec] = std::from_chars(b, t.data() + t.size(), v);
            if (ec != std::errc() || p != t.data() + t.size()) conversionError(def, text, "um número inteiro válido");
            // The database column would refuse it when saved.
            const std::int64_t limit = def.type == FieldType::Int16   ? INT16_MAX
                                       : def.type == FieldType::Int32 ? INT32_MAX
                                                                      : INT64_MAX;
            // The range follows the field type: an Int16 field accepts -32768 to 32767.
            if (v > limit || v < -limit - 1) conversionError(def, text, "um número inteiro válido");
            return v;
        }
        case FieldType::Float: {
            const std::string t = trimBlanks(text);
            if (t.empty()) return std::monostate{};
            std::string u = t;
            // A decimal comma is accepted: '1,5' reads as 1.5.
            std::replace(u.begin(), u.end(), ',', '.');
            double v = 0;
            auto [p, ec] = std::from_chars(u.data(), u.data() + u.size(), v);
            if (ec != std::errc() || p != u.data() + u.size()) conversionError(def, text, "um número válido");
            return v;
        }
        case FieldType::Fixed:
        case FieldType::FixedFMT: {
            const std::string t = trimBlanks(text);
            if (t.empty()) return std::monostate{};
            // tryParse also accepts ',' and rounds to four decimals: '1.23456' is stored as
            // 1.2346.
            auto d = Decimal::tryParse(t);
            if (!d) conversionError(def, text, "um número válido");
            return *d;
        }
        case FieldType::Boolean: {
            // Case-insensitive, and 'S'/'N' are accepted besides True/False, T/F and 1/0;
            // conversionError does not return, so nothing falls through.
            const std::string t = asciiUpper(trimBlanks(text));
            if (t.empty()) return std::monostate{};
            if (t == "TRUE" || t == "T" || t == "1" || t == "S") return true;
            if (t == "FALSE" || t == "F" || t == "0" || t == "N") return false;
            conversionError(def, text, "um valor lógico válido");
        }
        case FieldType::Date: {
            const std::string t = trimBlanks(text);
            if (t.empty()) return std::monostate{};
            auto d = parseDateText(t);
            if (!d) conversionError(def, text, "uma data válida");
            return *d;
        }
        case FieldType::Time: {
            const std::string t = trimBlanks(text);
            if (t.empty()) return std::monostate{};
            auto tm = parseTimeText(t);
            if (!tm) conversionError(def, text, "uma hora válida");
            return *tm;
        }
        case FieldType::DateTime:
        case FieldType::SQLDateTime: {
            const std::string t = trimBlanks(text);
            if (t.empty()) return std::monostate{};
            // The date is the text before the first space; the time after it is optional, and
            // without it tm stays the default TimeOfDay.
            const auto sp = t.find(' ');
            auto d = parseDateText(std::string_view(t).substr(0, sp));
            if (!d) conversionError(def, text, "uma data válida");
            TimeOfDay tm;
            if (sp != std::string::npos) {
                auto pt = parseTimeText(trimBlanks(std::string_view(t).substr(sp + 1)));
                if (!pt) conversionError(def, text, "uma data e hora válida");
                tm = *pt;
            }
            return DateTime{*d, tm};
        }
    }
    // Types the switch does not list keep the text as given.
    return std::string(text);
}

// ---- Field ---------------------------------------------------------------

const FieldDef& Field::def() const { return rs_->fields_.at(static_cast<std::size_t>(index_)); }

const Value& Field::value() const { return rs_->currentValue(index_); }

std::int64_t Field::asInteger() const {
    const Value& v = value();
    // Null reads as 0. Decimals round half away from zero (2.5 gives 3) while doubles truncate
    // toward zero (-2.9 gives -2); any other value must be integer text, otherwise this throws.
    if (isNull()) return 0;
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<Decimal>(&v)) return d->roundedUnits(0);
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (auto* f = std::get_if<double>(&v)) return static_cast<std::int64_t>(*f);
    const std::string t = trimBlanks(valueToText(v));
    std::int64_t r = 0;
    const char* b = t.data();
    if (!t.empty() && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, t.data() + t.size(), r);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size())
        throw RecordSetError("'" + t + "' não é um número inteiro válido (campo " + name() + ")");
    return r;
}

Decimal Field::asDecimal() const {
    const Value& v = value();
    // Null reads as zero; integers beyond Decimal's range and text that is not a number throw
    // NumberError, which includes booleans, whose text is 'True' or 'False'.
    if (isNull()) return {};
    if (auto* d = std::get_if<Decimal>(&v)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&v)) return Decimal::fromInt(*i);
    return Decimal::parse(valueToText(v));
}

double Field::asFloat() const {
    const Value& v = value();
    if (isNull()) return 0;
    if (auto* f = std::get_if<double>(&v)) return *f;
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    // A Decimal is its scaled units over kOne: 12345 units is 1.2345.
    if (auto* d = std::get_if<Decimal>(&v)) return static_cast<double>(d->scaled()) / Decimal::kOne;
    const std::string t = trimBlanks(valueToText(v));
    double r = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), r);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size())
        throw RecordSetError("'" + t + "' não é um número válido (campo " + name() + ")");
    return r;
}

std::optional<Date> Field::asDate() const {
    const Value& v = value();
    // Null and non-date values give nullopt, and a DateTime keeps only its date.
    if (auto* d = std::get_if<Date>(&v)) return *d;
    if (auto* dt = std::get_if<DateTime>(&v)) return dt->date;
    if (auto* s = std::get_if<std::string>(&v)) return parseDateText(trimBlanks(*s));
    return std::nullopt;
}

std::optional<DateTime> Field::asDateTime() const {
    const Value& v = value();
    // A Date, or text read as a date, gets the default TimeOfDay.
    if (auto* d = std::get_if<Date>(&v)) return DateTime{*d, {}};
    if (auto* dt = std::get_if<DateTime>(&v)) return *dt;
    if (auto* s = std::get_if<std::string>(&v)) {
        if (auto d = parseDateText(trimBlanks(*s))) return DateTime{*d, {}};
    }
    return std::nullopt;
}

// writableValue throws while browsing, so edit() or append() must come first.
void Field::setValue(Value v) { rs_->writableValue(index_) = std::move(v); }

// Conversion uses the field's own definition, so empty text becomes null and bad text throws a
// RecordSetError naming the field.
void Field::setAsString(std::string_view text) { setValue(valueFromText(def(), text)); }

// ---- RecordSet -----------------------------------------------------------

void RecordSet::clearFields() {
    // Field changes are refused while open, because rows hold one value per field by position; the
    // parameters are cleared too.
    if (active_) throw RecordSetError("'" + name_ + "': campos não podem mudar com a tabela aberta");
    fields_.clear();
    byName_.clear();
    params_.clear();
}

void RecordSet::setParam(const std::string& name, std::string value) {
    // Names compare exactly; a repeated name replaces its value, and a new one is added after the
    // existing ones.
    for (auto& [n, v] : params_) {
        if (n == name) {
            v = std::move(value);
            return;
        }
    }
    params_.emplace_back(name, std::move(value));
}

std::string RecordSet::param(std::string_view name) const {
    for (const auto& [n, v] : params_) {
        // An unknown parameter reads as empty text.
        if (n == name) return v;
    }
    return {};
}

void RecordSet::addField(FieldDef def) {
    // Keys are upper-cased, so 'Nome' and 'NOME' count as the same field; the index stored is the
    // field's position in fields_.
    if (active_) throw RecordSetError("'" + name_ + "': campos não podem mudar com a tabela aberta");
    const std::string key = asciiUpper(def.name);
    if (byName_.count(key)) throw RecordSetError("'" + name_ + "': campo repetido " + def.name);
    byName_.emplace(key, static_cast<int>(fields_.size()));
    fields_.push_back(std::move(def));
}

int RecordSet::fieldIndex(std::string_view name) const {
    // Unknown names give -1; field(), locate and applyIndex turn that into a RecordSetError, and
    // findFieldDef into nullptr.
    auto it = byName_.find(name);
    return it == byName_.end() ? -1 : it->second;
}

const FieldDef* RecordSet::findFieldDef(std::string_view name) const {
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &fields_[static_cast<std::size_t>(i)];
}

void RecordSet::createDataSet() {
    // Opens with no rows and keeps the fields as defined; eof is true because there is nothing to
    // read.
    rows_.clear();
    deleted_.clear();
    active_ = true;
    mode_ = Mode::Browse;
    cursor_ = 0;
    eof_ = true;
}

void RecordSet::emptyDataSet() {
    // Drops the rows and the deletion log but leaves the record set open.
    requireActive();
    rows_.clear();
    deleted_.clear();
    mode_ = Mode::Browse;
    cursor_ = 0;
    eof_ = true;
}

void RecordSet::close() {
    // Discards rows and the change log; the field definitions stay, so addField and clearFields
    // work again.
    rows_.clear();
    deleted_.clear();
    active_ = false;
    mode_ = Mode::Browse;
    cursor_ = 0;
    eof_ = true;
}

void RecordSet::assign(std::vector<FieldDef> defs, std::vector<Row> rows) {
    // Every row holds one value per field: cursors, indexes and searches rely on it.
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].values.size() != defs.size())
            throw RecordSetError("'" + name_ + "': o registro " + std::to_string(r + 1) + " tem " +
                                 std::to_string(rows[r].values.size()) + " valores para " +
                                 std::to_string(defs.size()) + " campos");
    // The whole input is checked before any member changes, so a throw leaves the record set as it
    // was.
    FieldNameMap byName;
    for (std::size_t i = 0; i < defs.size(); ++i)
        if (!byName.emplace(asciiUpper(defs[i].name), static_cast<int>(i)).second)
            throw RecordSetError("'" + name_ + "': campo repetido " + defs[i].name);
    fields_ = std::move(defs);
    byName_ = std::move(byName);
    rows_ = std::move(rows);
    deleted_.clear();
    source_ = {};
    active_ = true;
    mode_ = Mode::Browse;
    if (!indexNames_.empty()) {
        // An index set before belongs to the old fields; keep it only when it still applies.
        bool ok = true;
        // The old index stays only if each of its names is still a field; otherwise it is dropped,
        // so a failing sort cannot throw here.
        for (auto& n : splitNames(indexNames_)) ok = ok && fieldIndex(n) >= 0;
        if (ok)
            applyIndex();
        else
            indexNames_.clear();
    }
    first();
}

void RecordSet::requireActive() const {
    if (!active_) throw RecordSetError("'" + name_ + "': operação com a tabela fechada");
}

void RecordSet::requireCurrent() const {
    // Besides being open, there must be a row under the cursor.
    requireActive();
    if (rows_.empty() || cursor_ >= rows_.size()) throw RecordSetError("'" + name_ + "': não há registro atual");
}

void RecordSet::first() {
    cursor_ = 0;
    // eof stays true on an empty set, so a loop that reads while not eof runs zero times.
    eof_ = rows_.empty();
}

void RecordSet::next() {
    // A pending edit or insert is posted first, which can throw on a required field.
    if (mode_ != Mode::Browse) post();
    if (cursor_ + 1 < rows_.size()) {
        ++cursor_;
    } else {
        // The cursor never moves past the last row; the flag marks the end. With 3 rows, next() at
        // cursor 2 keeps 2 and sets eof.
        eof_ = true;
    }
}

void RecordSet::last() {
    cursor_ = rows_.empty() ? 0 : rows_.size() - 1;
    eof_ = rows_.empty();
}

// Forward steps go through next(), stopping at the end; backward steps clamp at the first row
// without posting. Example: at cursor 1, moveBy(-3) lands on 0.
void RecordSet::moveBy(int n) {
    if (n >= 0) {
        for (int i = 0; i < n && !eof_; ++i) next();
    } else {
        const auto back = static_cast<std::size_t>(-n);
        cursor_ = cursor_ > back ? cursor_ - back : 0;
        eof_ = rows_.empty();
    }
}

int RecordSet::recNo() const {
    // Numbers are 1-based; a pending insert counts as one past the end (3 rows give 4), and an
    // empty set gives 0.
    if (mode_ == Mode::Insert) return static_cast<int>(rows_.size()) + 1;
    if (rows_.empty()) return 0;
    return static_cast<int>(cursor_) + 1;
}

void RecordSet::setRecNo(int n) {
    // n runs from 1 to the row count; anything else throws, and the cursor does not move.
    if (n < 1 || n > static_cast<int>(rows_.size())) throw RecordSetError("'" + name_ + "': registro inexistente");
    cursor_ = static_cast<std::size_t>(n - 1);
    eof_ = false;
}

Field RecordSet::field(std::string_view name) {
    const int i = fieldIndex(name);
    if (i < 0) throw RecordSetError("'" + name_ + "': campo '" + std::string(name) + "' não encontrado");
    // Field keeps this record set and the field's position, so each read goes through currentValue
    // again.
    return Field(this, i);
}

const Value& RecordSet::currentValue(int index) const {
    // In edit or insert mode reads come from the buffer, so the pending values show even when no
    // row is current.
    if (mode_ != Mode::Browse) return buffer_.at(static_cast<std::size_t>(index));
    requireCurrent();
    return rows_[cursor_].values.at(static_cast<std::size_t>(index));
}

Value& RecordSet::writableValue(int index) {
    // Writes reach only the buffer; rows change in post().
    if (mode_ == Mode::Browse) throw RecordSetError("'" + name_ + "': a tabela não está em edição ou inclusão");
    return buffer_.at(static_cast<std::size_t>(index));
}

void RecordSet::append() {
    requireActive();
    // Any pending change is posted first; the new row starts as one null per field and is not
    // added to rows_ until post().
    if (mode_ != Mode::Browse) post();
    buffer_.assign(fields_.size(), Value{});
    mode_ = Mode::Insert;
}

void RecordSet::edit() {
    // Calling edit again while editing or inserting keeps the buffer; otherwise it starts as a
    // copy of the current row.
    if (mode_ != Mode::Browse) return;
    requireCurrent();
    buffer_ = rows_[cursor_].values;
    mode_ = Mode::Edit;
}

void RecordSet::post() {
    if (mode_ == Mode::Browse) return;
    // The required check runs before anything changes, so a throw keeps the mode and buffer for
    // the user to correct.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].required && isNull(buffer_[i]))
            throw RecordSetError(fields_[i].name,
                                 "O campo " + std::string(RecordSetError::kFieldMark) + " deve ter um valor");
    if (mode_ == Mode::Insert) {
        Row r;
        r.values = std::move(buffer_);
        r.state = RowState::Inserted;
        rows_.push_back(std::move(r));
        cursor_ = rows_.size() - 1;
    } else {
        Row& r = rows_[cursor_];
        // An unchanged buffer leaves the row state alone. Only the first change of an Unchanged
        // row saves its original; an Inserted row stays Inserted, and a Modified one keeps its
        // first original.
        if (r.values != buffer_) {
            if (r.state == RowState::Unchanged) {
                r.original = std::make_shared<const std::vector<Value>>(r.values);
                r.state = RowState::Modified;
            }
            r.values = std::move(buffer_);
        }
    }
    buffer_.clear();
    mode_ = Mode::Browse;
    eof_ = false;
    if (!indexNames_.empty()) {
        // Keep the order; follow the posted row.
        const Row* posted = &rows_[cursor_];
        // The values are copied because sorting moves rows and the pointer would then see another
        // row; the cursor goes to the first row with equal values.
        auto values = posted->values;
        applyIndex();
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].values == values) {
                cursor_ = i;
                break;
            }
    }
}

void RecordSet::cancel() {
    // Dropping the buffer is enough: appended rows only reach rows_ on post().
    buffer_.clear();
    mode_ = Mode::Browse;
}

void RecordSet::deleteRecord() {
    // In insert mode there is no stored row, so the pending one is just discarded.
    if (mode_ == Mode::Insert) {
        cancel();
        return;
    }
    cancel();
    requireCurrent();
    Row& r = rows_[cursor_];
    // The values as they were when the row was last unchanged go to the log; inserted rows leave
    // nothing there.
    if (r.state == RowState::Modified)
        deleted_.push_back(*r.original);
    else if (r.state == RowState::Unchanged)
        deleted_.push_back(r.values);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(cursor_));
    // The cursor stays at the same position, now on the following row, or moves to the new last
    // row when the last one was removed.
    if (cursor_ >= rows_.size()) cursor_ = rows_.empty() ? 0 : rows_.size() - 1;
    eof_ = rows_.empty();
}

int RecordSet::changeCount() const {
    // Counts deletions, rows not Unchanged and a pending edit: 1 deletion, 2 modified rows and an
    // open edit give 4.
    int n = static_cast<int>(deleted_.size());
    for (const auto& r : rows_)
        if (r.state != RowState::Unchanged) ++n;
    if (mode_ != Mode::Browse) ++n;
    return n;
}

void RecordSet::mergeChangeLog() {
    // Accepts every change: each row becomes Unchanged, originals are dropped and deletions
    // forgotten.
    for (auto& r : rows_) {
        r.state = RowState::Unchanged;
        r.original.reset();
    }
    deleted_.clear();
}

void RecordSet::cancelUpdates() {
    cancel();
    std::vector<Row> kept;
    for (auto& r : rows_) {
        // Inserted rows go, modified ones get back their original values, and deleted rows return
        // at the end, ahead of any re-sort.
        if (r.state == RowState::Inserted) continue;
        if (r.state == RowState::Modified) r.values = *r.original;
        r.state = RowState::Unchanged;
        r.original.reset();
        kept.push_back(std::move(r));
    }
    for (auto& d : deleted_) kept.push_back(Row{std::move(d), RowState::Unchanged, nullptr});
    deleted_.clear();
    rows_ = std::move(kept);
    if (!indexNames_.empty()) applyIndex();
    first();
}

bool RecordSet::locate(std::string_view fieldNames, const std::vector<std::string>& values, unsigned options) {
    requireActive();
    const auto names = splitNames(fieldNames);
    // Names are ';'-separated and need one value each; these checks run before any pending change
    // is posted.
    if (names.size() != values.size())
        throw RecordSetError("'" + name_ + "': locate com número de valores diferente do de campos");
    std::vector<int> cols;
    for (auto& n : names) {
        const int i = fieldIndex(n);
        if (i < 0) throw RecordSetError("'" + name_ + "': campo '" + n + "' não encontrado");
        cols.push_back(i);
    }
    const bool ci = options & LocateCaseInsensitive;
    const bool partial = options & LocatePartialKey;
    std::vector<std::string> wanted = values;
    if (ci)
        for (auto& w : wanted) w = upperText(w);
    // A pending change is posted before the search, whether or not a row matches.
    if (mode_ != Mode::Browse) post();
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        bool match = true;
        for (std::size_t k = 0; k < cols.size() && match; ++k) {
            std::string have = valueToText(rows_[r].values[static_cast<std::size_t>(cols[k])]);
            if (ci) have = upperText(have);
            // Values compare as the text of valueToText, so null matches ''; a partial key matches
            // by prefix ('SIL' finds 'SILVA'), and an empty partial key matches the first row.
            match = partial ? have.compare(0, wanted[k].size(), wanted[k]) == 0 : have == wanted[k];
        }
        if (match) {
            cursor_ = r;
            eof_ = false;
            return true;
        }
    }
    // When nothing matches, the cursor stays where it was.
    return false;
}

void RecordSet::setIndexFieldNames(std::string_view names) {
    // Names set while closed are kept and checked on assign; empty names stop further sorting but
    // leave the present order.
    indexNames_ = std::string(names);
    if (active_ && !indexNames_.empty()) {
        applyIndex();
        first();
    }
}

void RecordSet::applyIndex() {
    std::vector<int> cols;
    // Every name is checked before sorting, so an unknown field throws with the rows untouched.
    for (auto& n : splitNames(indexNames_)) {
        const int i = fieldIndex(n);
        if (i < 0) throw RecordSetError("'" + name_ + "': campo de índice '" + n + "' não encontrado");
        cols.push_back(i);
    }
    // A stable sort keeps rows with equal keys in their previous order; nulls come first, as
    // compareValues ranks them.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        for (int c : cols) {
            const int r = compareValues(a.values[static_cast<std::size_t>(c)], b.values[static_cast<std::size_t>(c)]);
            if (r != 0) return r < 0;
        }
        return false;
    });
}

}  // namespace tcese
