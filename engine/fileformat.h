#pragma once
// One export file format as one value: its layout (each field with its source
// column and its check), its query and its options. The run writes every format the
// same way: create the file, write the header, read the rows, one detail record per
// row, the trailer, close.
#include <any>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/exporter.h"

namespace tcese {

struct FileFormat;
class Row;

// A condition on the row being written.
using RowTest = bool (*)(const Row&);
// A field's written value from the row (and its own checks, logged through the row).
using RowValue = std::string (*)(Row&);
// A field's written value from its column's value, checked already.
using ValueRule = std::string (*)(Row&, std::string value);
// SQL text with the run's period inserted.
using QueryText = std::string (*)(const Period&);

// Where a field's value comes from and what is checked first. Without a rule the
// field is its column's value as read.
struct FieldRule {
    std::string_view column = {};    // source column; empty: the field's own name
    std::string_view blank = {};     // logged when the column's value is blank
    std::string_view resolver = {};  // where the log sends the user; empty: the format's
    RowTest when = nullptr;          // the blank check is made only when this holds
    ValueRule then = nullptr;        // turns the column's value into the field's
    RowValue make = nullptr;         // the field's value made from the row; no column is read

    constexpr FieldRule from(std::string_view c) const {
        FieldRule r = *this;
        r.column = c;
        return r;
    }
    constexpr FieldRule thenApply(ValueRule v) const {
        FieldRule r = *this;
        r.then = v;
        return r;
    }
};

// The column must not be blank: a blank one logs `message` (the record is written).
constexpr FieldRule required(std::string_view message, std::string_view resolver = {}) {
    return FieldRule{{}, message, resolver};
}
// The same, checked only for the rows where `when` holds.
constexpr FieldRule requiredIf(RowTest when, std::string_view message, std::string_view resolver = {}) {
    return FieldRule{{}, message, resolver, when};
}
// The field is another column's value.
constexpr FieldRule fromColumn(std::string_view c) { return FieldRule{c}; }
// The field is its column's value through `v`.
constexpr FieldRule through(ValueRule v) { return FieldRule{}.thenApply(v); }
// The field's value is made by `v`, which may read any column and log its own checks.
constexpr FieldRule made(RowValue v) {
    FieldRule r;
    r.make = v;
    return r;
}

// One field of a detail record: name, width and kind as `Ret` takes them (an empty
// kind writes the value as it is), and where its value comes from.
struct FieldSpec {
    std::string_view name;
    int width;
    std::string_view kind;
    FieldRule rule = {};
};

// A detail record's fields in order. The record is "2" followed by the fields.
struct Layout {
    std::span<const FieldSpec> fields;
    // Characters of a detail record whose amounts fit their widths ("D" is 8).
    int recordLength() const;
};

// Builds one detail record field by field. A value that a field kind cannot take
// throws GenerationError naming file, line, field and value.
class Record {
public:
    Record(Exporter& ex, const Layout& layout, long line);
    // Fields are added in layout order; the name is checked against it.
    Record& add(std::string_view field, std::string_view value);
    long line() const { return line_; }
    const std::string& text() const;  // checks every field was given

private:
    Exporter& ex_;
    const Layout& layout_;
    long line_;
    std::size_t next_ = 0;
    std::string text_;
};

// The row a detail record is written from, as the field rules see it.
class Row {
public:
    Row(Exporter& ex, const FileFormat& format, RecordSet& rows, long line, bool checks = true,
        RecordSet* parent = nullptr);

    // The current row's column as text (empty when there is no row).
    std::string col(std::string_view column) const;
    // The same by the column's place in the statement.
    std::string col(int column) const;
    // A column of the row the detail statement was run for (formats with `detail`).
    std::string parentCol(std::string_view column) const;
    RecordSet& rows() const { return rows_; }
    long line() const { return line_; }
    // The field being made (its width and kind).
    const FieldSpec& field() const { return *field_; }
    void setField(const FieldSpec& f) { field_ = &f; }
    const RunContext& ctx() const { return ex_.ctx(); }
    Exporter& exporter() const { return ex_; }
    const FileFormat& format() const { return format_; }
    // False when the format's checks do not apply to this run.
    bool checking() const { return checks_; }
    // What the format's prepare step kept for the field rules (`Exporter::fileState`).
    template <class T>
    T& state() const {
        return std::any_cast<T&>(ex_.fileState);
    }

    // Logs `descricao` as an error of this line when `problem` holds; the resolver is
    // the format's unless one is given.
    void check(bool problem, std::string_view descricao) const;  // made even when checking() is false
    void check(bool problem, std::string_view descricao, std::string_view resolver) const;
    std::string resolver() const;
    // Runs a statement of this file into `rs` (CdsAux for a lookup).
    void open(RecordSet& rs, const std::string& sql, const std::vector<Value>& params = {}) const;
    // Kind `kind` of a value with this run's context (a field written before the
    // record's own formatting).
    std::string Ret(int width, std::string_view value, std::string_view kind) const {
        return ex_.Ret(width, value, "S", kind);
    }

private:
    Exporter& ex_;
    const FileFormat& format_;
    RecordSet& rows_;
    RecordSet* parent_;
    long line_;
    bool checks_;
    const FieldSpec* field_ = nullptr;
};

// Value rules many fields share; a field's width is the one of its layout.
// Kind "I", but blanks instead of zeros for a blank value: an absent number must not
// read as number zero.
std::string idOrBlank(Row& row, std::string value);
// The first `width` characters with each CR and LF turned into a blank: a free text
// cannot split the record the court reads by position.
std::string oneLine(Row& row, std::string value);
// An amount without its minus sign (annulments and reversals are reported unsigned).
std::string unsignedAmount(Row& row, std::string value);
// A supporting document's file name from its base name; a document missing from the
// folder the user chose is logged for this line.
std::string supportingDocument(Row& row, std::string value);

// Detail records from a second statement run once per row of the format's query,
// with that row's `keyColumn` as its one parameter.
struct DetailStatement {
    QueryText query = nullptr;
    std::string_view keyColumn = {};
};

struct FileOptions {
    enum class Order {
        FileFirst,   // file and header exist before the query runs
        QueryFirst,  // the query runs before the file is created
    };
    Order order = Order::FileFirst;
    // One record from the first row, written even when the query has none; the
    // current-file bar steps once.
    bool singleRecord = false;
    // With singleRecord: the current-file bar does not step (its maximum is still the
    // row count).
    bool holdBar = false;
    // A file without records fills the current-file bar first.
    bool fullBar = false;
    // Rows read from elsewhere than a query (an XML table) into `rows`, before the
    // file is created.
    void (*loadRows)(Exporter&, const FileFormat&, RecordSet& rows) = nullptr;
    // Checks are made only when this holds for the run (asked once per file).
    bool (*checksApply)(Exporter&, const FileFormat&) = nullptr;
    // Called once the rows are read, before the first record (loads what the
    // field rules look up).
    void (*prepare)(Exporter&, const FileFormat&) = nullptr;
    // Trailer count other than the number of rows.
    long (*recordCount)(Exporter&) = nullptr;
    DetailStatement detail = {};
    // Asked when the query fails: what the user must correct, found in the data. An
    // empty answer (or a failure of its own) keeps the database's message.
    std::string (*queryFailure)(Exporter&, const FileFormat&) = nullptr;
};

struct FileFormat {
    std::string_view fileName;  // as written, without ".txt"
    Layout layout = {};         // no fields: header and a trailer of 0 records only
    QueryText query = nullptr;
    std::string_view resolver = {};                    // where the log sends the user
    std::string (*rowResolver)(const Row&) = nullptr;  // the same, naming the row
    FileOptions options = {};

    // The file's name in the log: "EMPENHO.TXT".
    std::string logName() const;
};

// A format for a file that this kind of entity never has: header and a trailer of
// 0 records.
constexpr FileFormat emptyFile(std::string_view fileName, bool fullBar = false) {
    FileFormat f{fileName};
    f.options.fullBar = fullBar;
    return f;
}

// Writes one export file of the run.
void writeFile(Exporter& ex, const FileFormat& format);

// Runs a statement of file `fileName` (without ".txt") into `rs`; a failure stops
// the run naming the file.
void openStatement(Exporter& ex, std::string_view fileName, RecordSet& rs, const std::string& sql,
                   const std::vector<Value>& params = {});

// Stops the run with the file's name and `what`.
[[noreturn]] void stopFile(const Exporter& ex, std::string_view fileName, const std::string& what);

// Ret's error for `field` as the run shows it.
[[noreturn]] void throwFieldError(const Exporter& ex, long line, std::string_view field, std::string_view value,
                                  const std::exception& cause);

}  // namespace tcese
