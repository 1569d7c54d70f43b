#pragma once
// The ground every generator test stands on: a private database of the schema
// installed as the year 2007, an exporter for March 2007 and entity 01 writing into
// a fresh folder, and readers of the file written and of the log.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "data/datamodule.h"
#include "engine/exporter.h"
#include "engine/runstep.h"
#include "engine_support.h"
#include "testdb.h"

namespace tcese::testing {

std::string sp(int n);     // n blanks
std::string zeros(int n);  // n zeros
// `bytes` (Windows-1252: a byte a character) filled with blanks up to `width`.
std::string pad(const std::string& bytes, int width);
// The Windows-1252 bytes of a UTF-8 text filled with blanks up to `width` characters.
std::string padText(const std::string& utf8, int width);

// The statement kept in tests/fixtures/queries/<name>.sql (the court's text with the
// values of March 2007 and entity 01), without its opening comment lines and its
// closing ";".
std::string courtQuery(std::string_view name);
// `sql` with the value pasted as `literal` (its last occurrence) taken as a bound
// parameter instead: `placeholder` stands in its place.
std::string asParameter(std::string sql, std::string_view literal, std::string_view placeholder = "?");

// An "ERRO" entry as GeneratorTest::entries() gives it.
std::string errorEntry(const std::string& file, long line, const std::string& descricao, const std::string& resolver);

// A file under test: its format, and the court's length of a detail record ("2"
// included).
struct GeneratedFile {
    GeneratedFile(const FileFormat& f, int len, int shortLen = 0)
        : name(f.fileName.data()), format(&f), length(len), shortLength(shortLen) {}  // a literal

    const char* name;
    const FileFormat* format = nullptr;
    int length;
    int shortLength = 0;  // a second length the court allows (a record that ends early)

    void write(Exporter& ex) const;
};

class GeneratorTest : public ::testing::Test {
protected:
    GeneratorTest();

    // Runs the generator and returns the file's lines without CR LF; a last line
    // without CR LF is marked. Every detail record is checked against the court's
    // length.
    std::vector<std::string> lines(const GeneratedFile& f);
    // The same, detail records sorted (a query without order).
    std::vector<std::string> sortedLines(const GeneratedFile& f);
    // The lines of a file already written into the output folder.
    std::vector<std::string> fileLines(const std::string& fileName) const;

    // A month with nothing to write: `f` holds the header and the trailer only, and
    // was read by `sql`.
    void expectEmptyMonth(const GeneratedFile& f, const std::string& sql);
    // `f` written for `entity`: the numbers in the 16 characters at `at` (the
    // record's "2" is character 1) of its detail records, sorted. The header, each
    // record's length and the trailer's count are checked on the way.
    std::vector<long long> numbersFor(const GeneratedFile& f, const std::string& entity, std::size_t at);

    // "FILE|STATUS|LINE|DESCRICAO|RESOLVER" per log entry, in order.
    std::vector<std::string> entries();
    void clearLog() { dm.CdsLog.close(); }

    // The run's period: March 2007 and entity 01 until a test changes it here.
    void setEntity(std::string code);
    // `month` of `year`, with its last day as a run computes it ("14": none).
    void setMonth(std::string month, std::string year = "2007");
    // As a run sets it: the files go to the period folder "Mensal/", the signed
    // documents sit in the chosen folder above it.
    void usePeriodFolder();
    std::filesystem::path period() const { return out.path() / "Mensal"; }
    // A signed document in the chosen folder.
    void document(const std::string& name) const { writeBytes(out.path() / name, "documento"); }
    // The "INEXISTENTE" entry of a document that a record names and the chosen folder
    // lacks.
    std::string missingDocument(const std::string& file, int line, const std::string& document) const;

    TestDatabase db;
    std::filesystem::path ini;  // the installation's settings file
    TempDir out;
    DataModule dm;
    RecordingObserver obs;
    std::unique_ptr<Exporter> ex;

private:
    void applyPeriod();
    Period period_{"2007", "03", "31", "01"};
    std::string periodFolder_;
};

}  // namespace tcese::testing
