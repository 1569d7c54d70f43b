/*
 * Shared helpers and the GeneratorTest fixture used by the generator tests. The constructor
 * installs the database as the year 2007, connects the data module, builds the Exporter and then
 * applies the period. Every later change of entity, month or folder goes back through applyPeriod,
 * so the exporter always holds the current Period and output folder. lines() has the generator
 * write a GeneratedFile, splits the result on CR LF and checks each detail record's length;
 * sortedLines, expectEmptyMonth and numbersFor build on it. entries() turns CdsLog into
 * "FILE|STATUS|LINE|DESCRICAO|RESOLVER" strings, which errorEntry and missingDocument reproduce
 * for comparison.
 */
#include "generator_fixture.h"

#include <algorithm>

#include "config/encoding.h"
#include "engine/ret.h"

namespace tcese::testing {

// std::max keeps a negative count from turning into a huge size_t. As a result, pad never cuts:
// pad("AB", 5) is "AB   ", but pad("ABCDEF", 3) comes back as "ABCDEF".
std::string sp(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }
std::string zeros(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), '0'); }
std::string pad(const std::string& bytes, int width) { return bytes + sp(width - static_cast<int>(bytes.size())); }
// Characters are counted on the UTF-8 text before conversion, not bytes. "JOSÉ" is 5 bytes but 4
// characters, so a width of 6 adds 2 blanks and gives 6 Windows-1252 bytes.
std::string padText(const std::string& utf8, int width) {
    return utf8ToCp1252(utf8 + sp(width - static_cast<int>(utf8Length(utf8))));
}

std::string asParameter(std::string sql, std::string_view literal, std::string_view placeholder) {
    // rfind picks the last occurrence. An absent literal gives a marker text instead of throwing,
    // so the SQL comparison that follows fails with a readable message.
    const auto at = sql.rfind(literal);
    if (at == std::string::npos) return "<" + std::string(literal) + " not in the statement>";
    return sql.replace(at, literal.size(), placeholder);
}

std::string errorEntry(const std::string& file, long line, const std::string& descricao, const std::string& resolver) {
    return file + "|ERRO|" + std::to_string(line) + "|" + descricao + "|" + resolver;
}

std::string courtQuery(std::string_view name) {
    const auto file =
        std::filesystem::path(TCESE_SOURCE_DIR) / "tests" / "fixtures" / "queries" / (std::string(name) + ".sql");
    std::string sql = readFixture(file);
    while (sql.rfind("--", 0) == 0) sql.erase(0, sql.find('\n') + 1);  // comment lines first
    // The statement must have ';' as its very last byte, so a trailing newline after it also
    // counts as a failure. ADD_FAILURE lets the test go on with the text as read.
    if (sql.empty() || sql.back() != ';') {
        ADD_FAILURE() << file << " is missing or does not end with ';'";
        return sql;
    }
    sql.pop_back();
    return sql;
}

// The order matters. installAsYear gives the settings file the Exporter reads, and dm is connected
// before the Exporter takes it. applyPeriod needs ex to exist already.
GeneratorTest::GeneratorTest() {
    ini = db.installAsYear("2007");
    db.connect(dm);
    ex = std::make_unique<Exporter>(dm, obs, ini);
    applyPeriod();
}

// The output folder is the temporary folder plus periodFolder_. That folder part is empty until
// usePeriodFolder sets "Mensal/".
void GeneratorTest::applyPeriod() { ex->setPeriod(period_, periodFolder_, out.str() + periodFolder_); }

void GeneratorTest::setEntity(std::string code) {
    period_.entityCode = std::move(code);
    applyPeriod();
}

void GeneratorTest::setMonth(std::string month, std::string year) {
    period_.fiscalYear = std::move(year);
    period_.monthCode = std::move(month);
    // monthEnd is worked out by PegaDia from period_, as a run does. The year and month must
    // therefore be stored first.
    period_.monthEnd = PegaDia(period_, period_.monthCode);
    applyPeriod();
}

std::vector<std::string> GeneratorTest::fileLines(const std::string& fileName) const {
    std::vector<std::string> r;
    // Lines are split on CR LF only; a lone LF stays inside its line. "1200703\r\n3000000" gives
    // {"1200703", "3000000<no CR LF>"}, and an empty file gives no lines.
    const std::string bytes = readBytes(std::filesystem::path(ex->ctx().outputDir) / (fileName + ".txt"));
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            r.push_back(bytes.substr(at) + "<no CR LF>");
            break;
        }
        r.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return r;
}

void GeneratedFile::write(Exporter& ex) const { writeFile(ex, *format); }

std::vector<std::string> GeneratorTest::lines(const GeneratedFile& f) {
    f.write(*ex);
    std::vector<std::string> r = fileLines(f.name);
    // The first line (header) and the last line (trailer) are skipped. With length 120 and
    // shortLength 80, lines of 80 or 120 pass and a line of 100 fails. With shortLength 0, every
    // detail record must be exactly `length` long.
    for (std::size_t i = 1; i + 1 < r.size(); ++i) {
        const auto size = static_cast<int>(r[i].size());
        if (size != f.shortLength || f.shortLength == 0) {
            EXPECT_EQ(size, f.length) << f.name << " line " << i + 1 << ": " << r[i];
        }
    }
    return r;
}

std::vector<std::string> GeneratorTest::sortedLines(const GeneratedFile& f) {
    std::vector<std::string> l = lines(f);
    // Only the detail records between header and trailer are sorted; with two lines or fewer there
    // is nothing between them.
    if (l.size() > 2) std::sort(l.begin() + 1, l.end() - 1);
    return l;
}

void GeneratorTest::expectEmptyMonth(const GeneratedFile& f, const std::string& sql) {
    // An empty month gives the header and a trailer with a record count of zero, and nothing else.
    EXPECT_EQ(lines(f), (std::vector<std::string>{"1200703", "3000000"}));
    EXPECT_EQ(dm.CdsGeral.source().sql, sql);
}

std::vector<long long> GeneratorTest::numbersFor(const GeneratedFile& f, const std::string& entity, std::size_t at) {
    setEntity(entity);
    const std::vector<std::string> file = lines(f);
    if (file.size() < 2) {
        ADD_FAILURE() << f.name << ": no header and trailer";
        return {};
    }
    EXPECT_EQ(file.front(), "1200703");
    std::vector<long long> numbers;
    for (std::size_t i = 1; i + 1 < file.size(); ++i) {
        EXPECT_EQ(static_cast<int>(file[i].size()), f.length);
        // `at` counts from 1 with the record's "2" at character 1, hence at - 1. std::stoll throws
        // if the 16 characters do not start with a number.
        numbers.push_back(std::stoll(file[i].substr(at - 1, 16)));
    }
    std::sort(numbers.begin(), numbers.end());
    const std::string count = std::to_string(numbers.size());
    // The trailer is "3" followed by the count padded with zeros to six digits: 12 records give
    // "3000012".
    EXPECT_EQ(file.back(), "3" + zeros(6 - static_cast<int>(count.size())) + count);
    return numbers;
}

std::vector<std::string> GeneratorTest::entries() {
    std::vector<std::string> r;
    RecordSet& log = dm.CdsLog;
    // After clearLog closes the log, or before anything was logged, the list is empty.
    if (!log.active()) return r;
    for (log.first(); !log.eof(); log.next()) {
        r.push_back(log.field("ARQUIVO").asString() + "|" + log.field("STATUS").asString() + "|" +
                    log.field("LINHA").asString() + "|" + log.field("DESCRICAO").asString() + "|" +
                    log.field("RESOLVER").asString());
    }
    return r;
}

void GeneratorTest::usePeriodFolder() {
    periodFolder_ = "Mensal/";
    applyPeriod();
    // The folder must exist before the exporter writes into it. Documents are still looked up in
    // out itself, the folder above it.
    std::filesystem::create_directories(period());
}

std::string GeneratorTest::missingDocument(const std::string& file, int line, const std::string& document) const {
    // The document is named by its full path under out, and the RESOLVER part is left empty after
    // the last "|".
    return file + "|INEXISTENTE|" + std::to_string(line) + "|Arquivo " + out.str() + document + " não Encontrado|";
}

}  // namespace tcese::testing
