// The shared shape of an export file on a real database.
#include <gtest/gtest.h>

#include "engine/fileformat.h"
#include "engine/values.h"
#include "engine_support.h"
#include "testdb.h"

using namespace tcese;
using namespace tcese::testing;

namespace {

// The statement ignores the period and orders by ID, so records always come out as 1, 2, 30.
std::string allRows(const Period&) { return "select * from T_GEN order by ID"; }

// Each field is name, width and kind. The expected bytes show that "I" is zero-padded on the left
// and "T" blank-padded on the right. "V2" is the value in hundredths, zero-padded with any sign
// first, so -0.01 becomes "-0000001". "D" is YYYYMMDD, and a null text or date gives blanks.
constexpr FieldSpec kFields[] = {
    {"ID", 3, "I"},
    {"NOME", 6, "T"},
    {"VALOR", 8, "V2"},
    {"DATA", 8, "D"},
};
// The format's name gives the file Teste.txt and the log name TESTE.TXT.
constexpr FileFormat kTeste{"Teste", {kFields}, allRows};

class FileFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three rows cover the layout's cases: an accented name with a full date, a name holding a
        // line feed with a negative cent and no date, and a null name with a zero value.
        db.exec(
            "create table T_GEN (ID integer, NOME varchar(40), VALOR numeric(15,2), DATA date);"
            "insert into T_GEN values (1, 'JOSÉ', 12.5, '2007-03-31');"
            "insert into T_GEN values (2, 'ANA' || ascii_char(10) || 'B', -0.01, null);"
            "insert into T_GEN values (30, null, 0, '2007-01-02');"
            "commit;");
        db.connect(dm);
        // The exporter sits behind a pointer so it can be built here, after the database is
        // connected, rather than with the other members.
        ex = std::make_unique<Exporter>(dm, obs, db.dir() / "Vora.ini");
        ex->setPeriod(Period{"2007", "03", "31", "01"}, "", out.str());
    }

    // "LINE|DESCRICAO|RESOLVER" per log entry, in order; every entry names `logName`.
    std::vector<std::string> entries(const std::string& logName) {
        std::vector<std::string> r;
        RecordSet& log = dm.CdsLog;
        // An inactive log set holds nothing to read, so the list is empty.
        if (!log.active()) return r;
        for (log.first(); !log.eof(); log.next()) {
            EXPECT_EQ(log.field("ARQUIVO").asString(), logName);
            EXPECT_EQ(log.field("STATUS").asString(), "ERRO");
            r.push_back(log.field("LINHA").asString() + "|" + log.field("DESCRICAO").asString() + "|" +
                        log.field("RESOLVER").asString());
        }
        return r;
    }

    TestDatabase db;
    TempDir out;
    DataModule dm;
    RecordingObserver obs;
    std::unique_ptr<Exporter> ex;
};

}  // namespace

TEST_F(FileFormatTest, OneRecordPerRowWithHeaderAndTrailer) {
    writeFile(*ex, kTeste);
    // Written by hand from the layout: 2 + ID(3) + NOME(6) + VALOR(8) + DATA(8).
    const std::string expected =
        "1200703\r\n"
        "2001JOS\xC9  0000125020070331\r\n"
        "2002ANA B -0000001        \r\n"  // the line feed became a blank: one line per record
        "2030      0000000020070102\r\n"
        "3000003\r\n";
    EXPECT_EQ(readBytes(out.path() / "Teste.txt"), expected);
    ASSERT_EQ(obs.closed.size(), 1u);
    // Five lines: header, three records, trailer.
    EXPECT_EQ(obs.closed[0].second.lines, "5");
    EXPECT_EQ(obs.closed[0].second.stateIndex, kStateSuccess);
    // The bar's maximum and final position both equal the statement's three rows.
    EXPECT_EQ(obs.lastFileMax, 3);
    EXPECT_EQ(obs.lastFilePos, 3);
    EXPECT_EQ(kTeste.layout.recordLength(), 26);
}

TEST_F(FileFormatTest, ProblemsAreLoggedWithTheRecordsLineAndRecordsStillWritten) {
    static constexpr FieldSpec fields[] = {
        {"ID", 3, "I"},
        {"NOME", 6, "T", made([](Row& r) {
             r.check(isBlank(r.col("NOME")), "NOME EM BRANCO", "CORRIJA");
             return r.col("NOME");
         })},
        {"VALOR", 8, "V2"},
        {"DATA", 8, "D"},
    };
    writeFile(*ex, FileFormat{"Teste", {fields}, allRows});
    EXPECT_EQ(entries("TESTE.TXT"), std::vector<std::string>{"4|NOME EM BRANCO|CORRIJA"});
    EXPECT_EQ(obs.closed.at(0).second.lines, "5");
    EXPECT_EQ(obs.closed.at(0).second.stateIndex, kStateWithErrors);
}

TEST_F(FileFormatTest, CancelLeavesTheFileWithoutTrailer) {
    static constexpr FieldSpec fields[] = {
        {"ID", 3, "I"},
        {"NOME", 6, "T", made([](Row& r) {
             if (r.line() == 3) r.exporter().cancel();  // "Cancela&r" pressed while the second record is built
             return r.col("NOME");
         })},
        {"VALOR", 8, "V2"},
        {"DATA", 8, "D"},
    };
    writeFile(*ex, FileFormat{"Teste", {fields}, allRows});
    EXPECT_EQ(readBytes(out.path() / "Teste.txt"), "1200703\r\n2001JOS\xC9  0000125020070331\r\n");
    EXPECT_TRUE(obs.closed.empty());
    EXPECT_EQ(ex->fileRows().at(0).stateIndex, kStateFilling);
}

TEST_F(FileFormatTest, ValueThatIsNotANumberNamesFileLineFieldAndValue) {
    static constexpr FieldSpec fields[] = {
        {"ID", 3, "I"},
        {"VALOR", 8, "V2", fromColumn("NOME")},
    };
    try {
        writeFile(*ex, FileFormat{"Teste", {fields}, allRows});
        FAIL() << "no error";
    } catch (const GenerationError& e) {
        const std::string msg = e.what();
        // The message must carry the file, the failing record's file line (2, the first record),
        // the field and the raw value.
        for (const char* part : {"Teste.txt", "linha 2", "VALOR", "JOSÉ"}) {
            EXPECT_NE(msg.find(part), std::string::npos) << part << " not in: " << msg;
        }
    }
    // The header stays; the file is not reported as done.
    EXPECT_EQ(readBytes(out.path() / "Teste.txt"), "1200703\r\n");
    EXPECT_TRUE(obs.closed.empty());
}

TEST_F(FileFormatTest, QueryErrorNamesTheFileAndTheStatement) {
    for (auto order : {FileOptions::Order::FileFirst, FileOptions::Order::QueryFirst}) {
        FileFormat f{"Teste", {kFields}, [](const Period&) { return std::string("select NADA from T_GEN"); }};
        f.options.order = order;
        // The file is removed first so that its existence below reflects this iteration only.
        std::filesystem::remove(out.path() / "Teste.txt");
        try {
            writeFile(*ex, f);
            FAIL() << "no error";
        } catch (const GenerationError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find("Teste.txt"), std::string::npos) << msg;
            EXPECT_NE(msg.find("select NADA from T_GEN"), std::string::npos) << msg;
        }
        // The query runs before the file exists only in the query-first order.
        EXPECT_EQ(std::filesystem::exists(out.path() / "Teste.txt"), order == FileOptions::Order::FileFirst);
    }
}

TEST_F(FileFormatTest, SingleRecordIsWrittenEvenWithoutRows) {
    static constexpr FieldSpec fields[] = {
        {"UM", 1, "", made([](Row& r) {
             r.check(true, "X", "Y");
             return std::string("1");
         })},
        {"NOME", 4, "T"},
        {"ID", 3, "I"},
    };
    struct Case {
        QueryText query;
        bool holdBar;
        const char* record;
        const char* logged;
        const char* trailer;
        long barPos;
    };
    const Case cases[] = {
        {[](const Period&) { return std::string("select * from T_GEN where ID = 1"); }, false,
         "21JOS\xC9"
         "001",
         "2|X|Y", "3000001", 1},
        {[](const Period&) { return std::string("select * from T_GEN where ID = 99"); }, true, "21    000", "0|X|Y",
         "3000000", 0},
    };
    for (const Case& c : cases) {
        // Closing the log set before each case keeps the previous case's entries out of entries().
        dm.CdsLog.close();
        FileFormat f{"Um", {fields}, c.query};
        f.options.singleRecord = true;
        f.options.holdBar = c.holdBar;
        writeFile(*ex, f);
        EXPECT_EQ(readBytes(out.path() / "Um.txt"),
                  std::string("1200703\r\n") + c.record + "\r\n" + c.trailer + "\r\n");
        EXPECT_EQ(entries("UM.TXT"), std::vector<std::string>{c.logged});
        EXPECT_EQ(obs.lastFilePos, c.barPos);
    }
}

TEST_F(FileFormatTest, TrailerCountOtherThanTheQuerys) {
    FileFormat f = kTeste;
    // The trailer takes its count from this callback, 7, though three records are written. The
    // last 9 bytes are "3000007" and CRLF.
    f.options.recordCount = [](Exporter&) { return 7L; };
    writeFile(*ex, f);
    const std::string bytes = readBytes(out.path() / "Teste.txt");
    EXPECT_EQ(bytes.substr(bytes.size() - 9), "3000007\r\n");
}

TEST_F(FileFormatTest, RequiredFieldsAreLoggedInFieldOrderWithTheirResolver) {
    // DATA is blank on every row; it is required from the second row on, with its own resolver.
    static constexpr FieldSpec fields[] = {
        {"ID", 3, "I"},
        {"NOME", 6, "T", required("NOME EM BRANCO")},
        {"VALOR", 8, "V2"},
        {"DATA", 8, "D", requiredIf([](const Row& r) { return r.col("ID") != "1"; }, "DATA EM BRANCO", "MENU DATAS")},
    };
    // rowResolver and checksApply stay null unless a case sets them.
    struct Case {
        const char* name;
        std::string (*rowResolver)(const Row&);
        bool (*checksApply)(Exporter&, const FileFormat&);
        std::vector<std::string> logged;
    };
    // clang-format off
    const Case cases[] = {
        {"format's resolver", nullptr, nullptr,
         {"3|DATA EM BRANCO|MENU DATAS", "4|NOME EM BRANCO|MENU TESTE", "4|DATA EM BRANCO|MENU DATAS"}},
        {"per-row resolver", [](const Row& r) { return "CADASTRO " + r.col("ID"); }, nullptr,
         {"3|DATA EM BRANCO|MENU DATAS", "4|NOME EM BRANCO|CADASTRO 30", "4|DATA EM BRANCO|MENU DATAS"}},
        {"checks not for this run", nullptr, [](Exporter&, const FileFormat&) { return false; }, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        dm.CdsLog.close();
        FileFormat f{
            "Teste", {fields}, [](const Period&) {
                // The date is cast to null in the statement, so every row has a blank date
                // whatever T_GEN holds.
                return std::string("select ID, NOME, VALOR, cast(null as date) as DATA from T_GEN order by ID");
            }};
        f.resolver = "MENU TESTE";
        f.rowResolver = c.rowResolver;
        f.options.checksApply = c.checksApply;
        writeFile(*ex, f);
        EXPECT_EQ(entries("TESTE.TXT"), c.logged) << c.name;
        EXPECT_EQ(obs.closed.back().second.lines, "5") << c.name;  // every record is written
    }
}

TEST(FileFormatName, LogNameIsTheUpperCaseFileName) {
    struct Case {
        const char* fileName;
        const char* logName;
    };
    for (const Case& c : {Case{"Teste", "TESTE.TXT"}, Case{"ObraOConv", "OBRAOCONV.TXT"}}) {
        // The log name is the whole file name upper-cased with ".TXT" added.
        EXPECT_EQ(FileFormat{c.fileName}.logName(), c.logName);
    }
}

TEST_F(FileFormatTest, DetailStatementWritesTheRecordsOfEveryRow) {
    // Each row of T_GEN brings the rows up to its ID: 1; 1, 2; 1, 2, 30.
    static constexpr FieldSpec fields[] = {
        {"PAI", 3, "I", made([](Row& r) {
             // check without a resolver takes the format's "R". It holds on every record, so each
             // record logs its own file line, 2 to 7.
             r.check(true, "LINHA");
             // parentCol reads the master row's ID, while col reads the detail row's.
             return r.parentCol("ID");
         })},
        {"ID", 3, "I"},
    };
    FileFormat f{"Teste", {fields}, [](const Period&) { return std::string("select ID from T_GEN order by ID"); }};
    f.resolver = "R";
    // The detail statement runs once per master row with the ? bound to that row's ID column. This
    // gives 1, 2 and 3 records, six in all, as the trailer counts.
    f.options.detail = {[](const Period&) { return std::string("select ID from T_GEN where ID <= ? order by ID"); },
                        "ID"};
    writeFile(*ex, f);
    EXPECT_EQ(readBytes(out.path() / "Teste.txt"),
              "1200703\r\n"
              "2001001\r\n"
              "2002001\r\n"
              "2002002\r\n"
              "2030001\r\n"
              "2030002\r\n"
              "2030030\r\n"
              "3000006\r\n");
    EXPECT_EQ(entries("TESTE.TXT"),
              (std::vector<std::string>{"2|LINHA|R", "3|LINHA|R", "4|LINHA|R", "5|LINHA|R", "6|LINHA|R", "7|LINHA|R"}));
    EXPECT_EQ(obs.lastFileMax, 3);  // the bar counts the rows of the first statement
    EXPECT_EQ(obs.lastFilePos, 3);
}

TEST_F(FileFormatTest, EmptyFileHasHeaderAndTrailerAndMayFillTheBar) {
    struct Case {
        bool fullBar;
        long barMax, barPos;
    };
    // fullBar true shows the bar at one of one, while false leaves it at zero. The file's bytes
    // are the same either way.
    for (const Case& c : {Case{false, 0, 0}, Case{true, 1, 1}}) {
        writeFile(*ex, emptyFile("Vazio", c.fullBar));
        EXPECT_EQ(readBytes(out.path() / "Vazio.txt"), "1200703\r\n3000000\r\n");
        EXPECT_EQ(obs.lastFileMax, c.barMax);
        EXPECT_EQ(obs.lastFilePos, c.barPos);
        EXPECT_EQ(obs.closed.back().second.stateIndex, kStateNoRecords);
    }
}
