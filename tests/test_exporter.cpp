// The export file writer and the generation log, without a database.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "config/encoding.h"
#include "data/datapacket.h"
#include "engine/exporter.h"
#include "engine/fileformat.h"
#include "engine_support.h"

using namespace tcese;
using namespace tcese::testing;

namespace {

// The members are declared in the order the exporter needs. dir, dm and obs are built before ex,
// whose constructor is given them and an ini path inside dir, so moving ex above them would hand
// it unbuilt objects.
class ExporterTest : public ::testing::Test {
protected:
    ExporterTest() : ex(dm, obs, dir.path() / "Vora.ini") {
        // Every test starts from period 2007/03 with the temporary folder as output. This matches
        // the expected header "1200703" in each file, and each file lands directly in dir.
        ex.setPeriod(Period{"2007", "03", "31", "01"}, "", dir.str());
    }
    TempDir dir;
    DataModule dm;
    RecordingObserver obs;
    Exporter ex;
};

}  // namespace

TEST_F(ExporterTest, FileWithoutRecordsHasHeaderAndTrailer) {
    // An empty file is only a header and a trailer of 9 bytes each with CRLF, so 18 bytes. 18/1024
    // is about 0.0176 Kb, shown rounded as "0,018 Kb".
    writeFile(ex, emptyFile("SbGovPre"));
    EXPECT_EQ(readBytes(dir.path() / "SbGovPre.txt"), "1200703\r\n3000000\r\n");
    // The row is announced as being filled when the file is created. Only its closing reports
    // lines, size, date and the no-records state.
    ASSERT_EQ(obs.created.size(), 1u);
    EXPECT_EQ(obs.created[0].fileName, "SbGovPre.txt");
    EXPECT_EQ(obs.created[0].stateIndex, kStateFilling);
    ASSERT_EQ(obs.closed.size(), 1u);
    const FileRow& r = obs.closed[0].second;
    EXPECT_EQ(r.lines, "2");
    EXPECT_EQ(r.size, "0,018 Kb");
    EXPECT_EQ(r.date, dateToText(today()));
    EXPECT_EQ(r.stateIndex, kStateNoRecords);
}

TEST_F(ExporterTest, StateIconFollowsRecordsAndProblems) {
    struct Case {
        int records;
        bool problem;
        int state;
    };
    // Records alone give success and records with a logged problem give errors.
    const Case cases[] = {
        {0, false, kStateNoRecords},
        {0, true, kStateNoRecords},  // problems but no records: still "sem Registros"
        {2, false, kStateSuccess},
        {2, true, kStateWithErrors},
    };
    // One exporter writes all four files in turn, so each case reads the last closed row. The line
    // count is the records plus header and trailer, e.g. 2 records give "4".
    for (const Case& c : cases) {
        ex.CRIAR_ARQ("Arq");
        ex.HEADER();
        ex.setRecordCount(c.records);
        for (int i = 0; i < c.records; ++i) ex.writeRecord("2X");
        // Log takes file name, status, description, resolver and line.
        if (c.problem) ex.Log("ARQ.TXT", "ERRO", "PROBLEMA", "RESOLVA", 2);
        ex.TRAILER(c.records);
        ex.Fecha_arq();
        EXPECT_EQ(obs.closed.back().second.stateIndex, c.state) << c.records << " " << c.problem;
        EXPECT_EQ(obs.closed.back().second.lines, std::to_string(c.records + 2));
    }
    // The run-wide flag is raised by the Log calls and is still set after the last file closes.
    EXPECT_TRUE(ex.ctx().runHasErrors);
}

TEST_F(ExporterTest, RecordsAreWindows1252WithCrLf) {
    ex.CRIAR_ARQ("Nomes");
    ex.HEADER();
    // Ret pads each text to its width with blanks after it. In Windows-1252 JOSÉ's É is one byte,
    // so its 4 letters plus 6 blanks make 10 bytes, and CONCEIÇÃO's 9 letters fill its 9 bytes
    // exactly.
    ex.writeRecord("2" + Ret(ex.ctx(), 10, "JOSÉ", "S", "T") + Ret(ex.ctx(), 9, "CONCEIÇÃO", "S", "T"));
    ex.setRecordCount(1);
    ex.TRAILER(1);
    ex.Fecha_arq();
    const std::string expected = "1200703\r\n2JOS\xC9      CONCEI\xC7\xC3O\r\n3000001\r\n";
    EXPECT_EQ(readBytes(dir.path() / "Nomes.txt"), expected);
    EXPECT_EQ(obs.closed.back().second.lines, "3");
}

TEST_F(ExporterTest, CreatingReplacesAnOldFile) {
    // The old file is much longer than the new one. The exact 18-byte result shows that creating
    // empties the file instead of overwriting only its start.
    writeBytes(dir.path() / "Orgao.txt", std::string(5000, 'x'));
    writeFile(ex, emptyFile("Orgao"));
    EXPECT_EQ(readBytes(dir.path() / "Orgao.txt"), "1200703\r\n3000000\r\n");
}

TEST_F(ExporterTest, FolderThatCannotBeWrittenStopsWithItsPath) {
    // Passing the current context as the period keeps 2007/03 and only moves the output folder to
    // a subfolder that does not exist.
    ex.setPeriod(ex.ctx(), "", dir.str() + "missing/");
    try {
        ex.CRIAR_ARQ("Empenho");
        FAIL() << "no error";
    } catch (const GenerationError& e) {
        EXPECT_NE(std::string(e.what()).find("missing/Empenho.txt"), std::string::npos) << e.what();
    }
}

// A disk that fills up while records are written: the file is never closed as
// done. The file-size limit stands in for the full disk, in a child of its own.
TEST_F(ExporterTest, AFileThatCannotBeWrittenIsAnErrorNamingIt) {
    // The size limit and the ignored signal are set only in a forked child, so they never reach
    // the parent process that runs the other tests.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        // 4096 bytes is far below what the loop writes: 1000 records of 101 bytes plus CRLF, about
        // 103000 bytes.
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        int code = 1;
        try {
            ex.CRIAR_ARQ("Empenho");
            ex.HEADER();
            for (int i = 0; i < 1000; ++i) ex.writeRecord("2" + std::string(100, 'X'));
            ex.TRAILER(1000);
            ex.Fecha_arq();
        } catch (const GenerationError& e) {
            const std::string what = e.what();
            if (what.find("Não foi possível gravar o arquivo") != std::string::npos &&
                what.find("Empenho.txt") != std::string::npos)
                code = 0;
        }
        // _exit ends the child without destructors or atexit handlers, so the fixture copied from
        // the parent is not torn down and gtest does not report from the child. A closed row means
        // the file was listed as done, which fails the case.
        _exit(obs.closed.empty() ? code : 1);
    }
    int status = 0;
    // The parent judges only by the child's exit code: 0 when the error named the file and no row
    // was closed.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write failure was not reported, or the file was listed as done";
}

TEST_F(ExporterTest, CancelLeavesFileIncompleteAndRowBeingFilled) {
    ex.CRIAR_ARQ("Empenho");
    ex.HEADER();
    ex.writeRecord("2A");
    // Once cancelled, the later record, trailer and close write nothing and report nothing,
    // leaving the header and the record written before.
    ex.cancel();
    ex.writeRecord("2B");
    ex.TRAILER(2);
    ex.Fecha_arq();
    EXPECT_EQ(readBytes(dir.path() / "Empenho.txt"), "1200703\r\n2A\r\n");
    EXPECT_TRUE(obs.closed.empty());
    ASSERT_EQ(ex.fileRows().size(), 1u);
    EXPECT_EQ(ex.fileRows()[0].stateIndex, kStateFilling);
    // The row is never closed, so it keeps the filling state and an empty line count.
    EXPECT_EQ(ex.fileRows()[0].lines, "");
}

TEST_F(ExporterTest, CancelWhileTheRowIsShownLeavesAnEmptyFile) {
    // The observer cancels from inside its event callback. The expectations below show this lands
    // after the file is created and before the header is written.
    obs.onEvents = [&] { ex.cancel(); };
    writeFile(ex, emptyFile("Licit"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Licit.txt"));
    EXPECT_EQ(readBytes(dir.path() / "Licit.txt"), "");
    EXPECT_FALSE(ex.fileOpen());
    EXPECT_EQ(ex.fileRows().at(0).stateIndex, kStateFilling);
}

// Counting starts after the first line, so a header alone gives 0. A missing final CRLF still
// counts the last line, and a bare LF inside a record splits it, so "2A\nB" counts as two lines.
TEST(QuantasLin, CountsLinesAfterTheFirst) {
    TempDir dir;
    const struct {
        const char* bytes;
        long lines;
    } cases[] = {
        {"", 0},
        {"1200703\r\n", 0},
        {"1200703\r\n3000000\r\n", 1},
        {"1200703\r\n3000000", 1},
        {"1200703\r\n2A\nB\r\n3000001\r\n", 3},  // a line feed inside a record splits it
        {"1200703", 0},
    };
    for (const auto& c : cases) {
        writeBytes(dir.path() / "f.txt", c.bytes);
        EXPECT_EQ(QuantasLin(dir.path() / "f.txt"), c.lines) << c.bytes;
    }
    // A file that cannot be read raises GenerationError instead of counting as zero lines.
    EXPECT_THROW(QuantasLin(dir.path() / "none.txt"), GenerationError);
}

// The bytes are divided by 1024 and rounded to three decimals with a comma. For example, 2150
// bytes is 2.0996, shown as "2,100", and 1023 bytes is 0.99902, shown as "0,999".
TEST(FormatKb, ThreeDecimalsWithComma) {
    const struct {
        std::uintmax_t bytes;
        const char* text;
        // clang-format off
    } cases[] = {
        {0, "0,000 Kb"},     {18, "0,018 Kb"},          {2150, "2,100 Kb"},
        {1024, "1,000 Kb"},  {1048576, "1024,000 Kb"},  {1023, "0,999 Kb"},
        {1, "0,001 Kb"},     {11, "0,011 Kb"},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(formatKb(c.bytes), c.text) << c.bytes;
}

TEST_F(ExporterTest, LogEntryFieldsFlagsAndWidths) {
    ex.emptyLog();
    ex.CRIAR_ARQ("Empenho");
    EXPECT_FALSE(ex.ctx().fileHasErrors);
    // The description is cut at 5000 characters, not bytes. 4998 A's plus Ç and Ã reach 5000, so
    // "O" and "XYZ" are dropped, while the two-byte UTF-8 letters are kept whole.
    const std::string longText = std::string(4998, 'A') + "ÇÃO" + "XYZ";
    ex.Log("EMPENHO.TXT", "ERRO", longText, "VERIFIQUE \"ASPAS\"\r\nE LINHAS", 7);
    EXPECT_TRUE(ex.ctx().fileHasErrors);
    EXPECT_TRUE(ex.ctx().runHasErrors);
    RecordSet& log = dm.CdsLog;
    ASSERT_EQ(log.recordCount(), 1);
    log.first();
    EXPECT_EQ(log.field("ARQUIVO").asString(), "EMPENHO.TXT");
    EXPECT_EQ(log.field("STATUS").asString(), "ERRO");
    EXPECT_EQ(log.field("LINHA").asInteger(), 7);
    EXPECT_EQ(utf8Length(log.field("DESCRICAO").asString()), 5000u);
    EXPECT_EQ(log.field("DESCRICAO").asString(), std::string(4998, 'A') + "ÇÃ");
    // The resolver text is stored as given, with its quotes and CRLF untouched.
    EXPECT_EQ(log.field("RESOLVER").asString(), "VERIFIQUE \"ASPAS\"\r\nE LINHAS");
    EXPECT_EQ(log.field("DATA").asString(), dateToText(today()));
    EXPECT_FALSE(log.field("HORA").isNull());
}

TEST_F(ExporterTest, LogIsSavedInTheYearsDataFolder) {
    // The log's folder comes from the ini's Caminho_Base_Dados plus ARQ and the year. Its name is
    // LOG, month and year, giving LOG032007.XML for this period.
    writeBytes(dir.path() / "Vora.ini", "[VORA]\nAno=2007\nCaminho_Base_Dados=" + dir.str() + "\n");
    std::filesystem::create_directories(dir.path() / "ARQ2007");
    const auto expected = dir.path() / "ARQ2007" / "LOG032007.XML";

    ex.emptyLog();  // a run without problems still saves the seven fields
    EXPECT_EQ(ex.logFilePath(), expected);
    ex.saveLog();
    RecordSet back;
    loadDatapacket(back, expected);
    EXPECT_EQ(back.fieldCount(), 7);
    EXPECT_EQ(back.recordCount(), 0);

    ex.emptyLog();  // a second run replaces the first one's log
    ex.Log("NOTA.TXT", "INEXISTENTE", "DOCUMENTO", "COLOQUE O DOCUMENTO", 3);
    ex.saveLog();
    // After saving, the in-memory log set is closed.
    EXPECT_FALSE(dm.CdsLog.active());
    loadDatapacket(back, expected);
    ASSERT_EQ(back.recordCount(), 1);
    back.first();
    EXPECT_EQ(back.field("STATUS").asString(), "INEXISTENTE");
    EXPECT_EQ(back.field("LINHA").asInteger(), 3);
}

namespace {

// Documents are found in any case; a document put in the folder is seen by the next
// file, and a folder that bears a document's name is not one.
TEST(DocumentFolder, AnyCaseAndWhatTheNextFileSees) {
    TempDir dir;
    writeBytes(dir.path() / "contr1.doc", "documento");
    std::filesystem::create_directories(dir.path() / "CONTR3.DOC");
    DocumentFolder docs;
    // The file on disk is lowercase and the query uppercase, yet it is found.
    EXPECT_TRUE(docs.has(dir.str(), "CONTR1.DOC"));
    EXPECT_FALSE(docs.has(dir.str(), "CONTR2.DOC"));
    // A folder with a document's name is not counted as that document.
    EXPECT_FALSE(docs.has(dir.str(), "CONTR3.DOC"));
    writeBytes(dir.path() / "Contr2.Doc", "documento");
    // forget drops what was read of the folder, so the file added since is found.
    docs.forget();
    EXPECT_TRUE(docs.has(dir.str(), "CONTR2.DOC"));
}

}  // namespace
