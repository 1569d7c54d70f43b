/*
 * Turns a FileFormat into one export file through the Exporter. writeFormat creates the file and
 * writes the header. It reads the rows from CdsGeral, or from CdsXml through loadRows, then builds
 * and writes one Record per row with buildRecord. Last come the trailer and the close. Record::add
 * formats each value with Ret and turns a failure into a GenerationError naming line, field and
 * value. writeFile wraps it all, so any exception first flushes the records already buffered.
 */
#include "engine/fileformat.h"

#include <stdexcept>

#include "config/encoding.h"
#include "engine/supportdocs.h"
#include "engine/values.h"

namespace tcese {

int Layout::recordLength() const {
    int n = 1;
    // Example: an "I" field of width 6 and a "D" field of width 3 give 1 + 6 + 8 = 15.
    for (const auto& f : fields) n += f.kind == "D" ? 8 : f.width;  // a literal's width is its length
    return n;
}

std::string FileFormat::logName() const { return upperText(fileName) + ".TXT"; }

void stopFile(const Exporter&, std::string_view fileName, const std::string& what) {
    throw GenerationError("Erro ao gerar o arquivo " + std::string(fileName) + ".txt: " + what);
}

void throwFieldError(const Exporter& ex, long line, std::string_view field, std::string_view value,
                     const std::exception& cause) {
    throw GenerationError("Erro ao gerar o arquivo " + ex.ctx().currentFileName + ", linha " + std::to_string(line) +
                          ", campo " + std::string(field) + " (valor \"" + std::string(value) + "\"): " + cause.what());
}

void openStatement(Exporter& ex, std::string_view fileName, RecordSet& rs, const std::string& sql,
                   const std::vector<Value>& params) {
    rs.close();
    try {
        ex.dm().Conexao.open(rs, sql, params);
    } catch (const DatabaseError& e) {
        if (e.cancelled()) throw;  // a cancel ends the run as one, not as a fault of this file
        stopFile(ex, fileName, e.what());
    } catch (const std::exception& e) {
        // Any other failure becomes a GenerationError naming the file.
        stopFile(ex, fileName, e.what());
    }
}

Record::Record(Exporter& ex, const Layout& layout, long line) : ex_(ex), layout_(layout), line_(line) {
    text_.reserve(static_cast<std::size_t>(layout.recordLength()) + 8);
    // The leading "2" marks a detail record, as "1" marks the header and "3" the trailer.
    text_ = "2";
}

Record& Record::add(std::string_view field, std::string_view value) {
    // Field order is a program rule, so a wrong or extra field throws logic_error, not
    // GenerationError.
    if (next_ >= layout_.fields.size() || layout_.fields[next_].name != field) {
        throw std::logic_error("campo " + std::string(field) + " fora da ordem do leiaute de " +
                               ex_.ctx().currentFileName);
    }
    const FieldSpec& f = layout_.fields[next_++];
    if (f.kind.empty()) {  // a literal written as it is
        text_ += value;
        return *this;
    }
    try {
        text_ += ex_.Ret(f.width, value, "S", f.kind);
    } catch (const std::exception& e) {
        throwFieldError(ex_, line_, f.name, value, e);
    }
    return *this;
}

const std::string& Record::text() const {
    if (next_ != layout_.fields.size()) {
        throw std::logic_error("registro incompleto em " + ex_.ctx().currentFileName + ": falta o campo " +
                               std::string(layout_.fields[next_].name));
    }
    return text_;
}

Row::Row(Exporter& ex, const FileFormat& format, RecordSet& rows, long line, bool checks, RecordSet* parent)
    : ex_(ex), format_(format), rows_(rows), parent_(parent), line_(line), checks_(checks) {}

std::string Row::col(std::string_view column) const { return tcese::col(rows_, column); }

std::string Row::col(int column) const {
    // No rows, or a position past the last row, reads as empty, so a single record from an empty
    // query still gets its fields.
    if (rows_.recordCount() == 0 || rows_.eof()) return {};
    return rows_.field(column).asString();
}

std::string Row::parentCol(std::string_view column) const {
    return parent_ ? tcese::col(*parent_, column) : std::string();
}

std::string Row::resolver() const {
    // A format's row resolver wins over its fixed one.
    return format_.rowResolver ? format_.rowResolver(*this) : std::string(format_.resolver);
}

void Row::check(bool problem, std::string_view descricao) const {
    // Each Log marks both the file and the run as having errors.
    if (problem) ex_.Log(format_.logName(), "ERRO", descricao, resolver(), line_);
}

void Row::check(bool problem, std::string_view descricao, std::string_view resolver) const {
    if (problem) ex_.Log(format_.logName(), "ERRO", descricao, resolver, line_);
}

void Row::open(RecordSet& rs, const std::string& sql, const std::vector<Value>& params) const {
    openStatement(ex_, format_.fileName, rs, sql, params);
}

// Needs setField to have run, which buildRecord does before every rule.
std::string idOrBlank(Row& row, std::string value) { return idOrBlanks(row.ctx(), row.field().width, value); }

std::string oneLine(Row& row, std::string value) {
    return flattenLineBreaks(value, static_cast<std::size_t>(row.field().width));
}

std::string unsignedAmount(Row&, std::string value) {
    // Only a leading minus goes: "-12,50" becomes "12,50".
    if (!value.empty() && value.front() == '-') value.erase(0, 1);
    return value;
}

std::string supportingDocument(Row& row, std::string value) {
    std::string name = documentName(value);
    documentFileCheck(row.exporter(), row.format().logName(), name, row.line());
    return name;
}

namespace {

// Where each layout field's column stands in `rs`, found once per statement rather
// than by name for every field of every row; -1 for a field made from the row, or a
// column the statement lacks (read by name, which names it in the error).
std::vector<int> layoutColumns(const Layout& layout, const RecordSet& rs) {
    std::vector<int> at;
    at.reserve(layout.fields.size());
    for (const FieldSpec& f : layout.fields)
        at.push_back(f.rule.make ? -1 : rs.fieldIndex(f.rule.column.empty() ? f.name : f.rule.column));
    return at;
}

// The record of the current row, field by field in layout order: each field's check
// is logged before the next field is read.
void buildRecord(Row& row, Record& rec, const std::vector<int>& columns) {
    // Copying the span copies only the view, so each &f given to setField points into the format's
    // own field array.
    const auto fields = row.format().layout.fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldSpec& f = fields[i];
        const FieldRule& r = f.rule;
        row.setField(f);
        if (r.make) {
            rec.add(f.name, r.make(row));
            continue;
        }
        std::string value = columns[i] >= 0 ? row.col(columns[i]) : row.col(r.column.empty() ? f.name : r.column);
        // The blank check runs only when the format checks, the rule has a message, the value is
        // blank and any when test holds; the value is written either way.
        if (row.checking() && !r.blank.empty() && isBlank(value) && (!r.when || r.when(row))) {
            if (r.resolver.empty()) {
                row.check(true, r.blank);
            } else {
                row.check(true, r.blank, r.resolver);
            }
        }
        // then runs after the check, which therefore sees the value as read.
        if (r.then) value = r.then(row, std::move(value));
        rec.add(f.name, value);
    }
}

void readRows(Exporter& ex, const FileFormat& f, RecordSet& rs) {
    // loadRows replaces the query and its failure handling entirely.
    if (f.options.loadRows) {
        f.options.loadRows(ex, f, rs);
        return;
    }
    try {
        openStatement(ex, f.fileName, rs, f.query(ex.ctx()));
    } catch (const GenerationError&) {
        // A cancel also rethrows, so the hook never explains a cancelled run.
        if (!f.options.queryFailure || ex.ctx().cancelRequested) throw;
        std::string why;
        try {
            why = f.options.queryFailure(ex, f);
        } catch (const std::exception&) {
            // The database's message stands.
        }
        if (why.empty()) throw;
        stopFile(ex, f.fileName, why);
    }
}

void writeEmpty(Exporter& ex, const FileFormat& f) {
    // One step out of one fills the bar for a file with no records.
    if (f.options.fullBar) {
        ex.setFileProgressMax(1);
        ex.stepFileProgress();
    }
    ex.CRIAR_ARQ(f.fileName);
    ex.HEADER();
    // recordCount is still the 0 set by beginFile.
    ex.TRAILER(ex.ctx().recordCount);
    ex.Fecha_arq();
}

// Detail records from the detail statement of each row; the trailer counts the
// records written.
void writeDetails(Exporter& ex, const FileFormat& f, RecordSet& parents, bool checks) {
    const RunContext& ctx = ex.ctx();
    RecordSet& rs = ex.dm().CdsAux;
    const std::string sql = f.options.detail.query(ctx);
    ex.setFileProgressMax(parents.recordCount());
    while (!parents.eof()) {
        openStatement(ex, f.fileName, rs, sql, {col(parents, f.options.detail.keyColumn)});
        // The statement is reopened for each parent, so its column places are found again.
        const std::vector<int> columns = layoutColumns(f.layout, rs);
        while (!rs.eof()) {
            Row row(ex, f, rs, ctx.recordCount + 2, checks, &parents);  // the header is line 1
            Record rec(ex, f.layout, row.line());
            buildRecord(row, rec, columns);
            // A cancel raised while building drops the record and leaves the file without a
            // trailer.
            if (ctx.cancelRequested) return;
            ex.writeRecord(rec.text());
            ex.countRecord();
            rs.next();
            ex.processMessages();
        }
        ex.stepFileProgress();
        parents.next();
        ex.processMessages();
    }
    ex.TRAILER(ctx.recordCount);
    ex.Fecha_arq();
}

}  // namespace

namespace {

void writeFormat(Exporter& ex, const FileFormat& f);

}  // namespace

void writeFile(Exporter& ex, const FileFormat& f) {
    try {
        writeFormat(ex, f);
    } catch (...) {
        // Records buffered before the exception reach disk before it propagates.
        ex.keepWrittenRecords();
        throw;
    }
}

namespace {

void writeFormat(Exporter& ex, const FileFormat& f) {
    const RunContext& ctx = ex.ctx();
    ex.beginFile();
    ex.setFileProgressMax(0);
    // No state left by the previous file's prepare step reaches this one.
    ex.fileState.reset();
    if (f.layout.fields.empty()) {
        writeEmpty(ex, f);
        return;
    }

    const FileOptions& o = f.options;
    // Without a checksApply hook, every check applies.
    const bool checks = !o.checksApply || o.checksApply(ex, f);
    RecordSet& rs = o.loadRows ? ex.dm().CdsXml : ex.dm().CdsGeral;
    // With QueryFirst, a failing query stops before any file exists; with FileFirst, the file and
    // its header are already written.
    const bool queryFirst = o.loadRows || o.order == FileOptions::Order::QueryFirst;
    if (queryFirst) readRows(ex, f, rs);
    ex.CRIAR_ARQ(f.fileName);
    ex.HEADER();
    if (!queryFirst) readRows(ex, f, rs);
    // A cancel during the read ends the file with no trailer.
    if (ctx.cancelRequested) return;
    if (o.prepare) o.prepare(ex, f);
    if (o.detail.query) {
        writeDetails(ex, f, rs, checks);
        return;
    }

    // The count is fixed before writing: the trailer and the bar use it, and the loop below does
    // not count.
    ex.setRecordCount(o.recordCount ? o.recordCount(ex) : rs.recordCount());
    ex.setFileProgressMax(ctx.recordCount);
    const std::vector<int> columns = layoutColumns(f.layout, rs);

    auto writeOne = [&]() -> bool {
        if (ctx.cancelRequested) return false;  // nothing of the row is read or logged
        // The record's line in the file; a record set without rows has no position (line 0).
        Row row(ex, f, rs, rs.recordCount() == 0 ? 0 : rs.recNo() + 1, checks);
        Record rec(ex, f.layout, row.line());
        buildRecord(row, rec, columns);
        if (ctx.cancelRequested) return false;
        ex.writeRecord(rec.text());
        return true;
    };

    // One record from the current row, whether or not the query returned rows.
    if (o.singleRecord) {
        if (!writeOne()) return;
        if (!o.holdBar) ex.stepFileProgress();
    } else {
        while (!rs.eof()) {
            if (!writeOne()) return;
            ex.stepFileProgress();
            rs.next();
            // Each record can pump events, which flushes the file and may let a cancel in.
            ex.processMessages();
        }
    }
    ex.TRAILER(ctx.recordCount);
    ex.Fecha_arq();
}

}  // namespace

}  // namespace tcese
