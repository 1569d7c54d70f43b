// The annual budget structure files on a small budget.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/datapacket.h"
#include "engine/orcparams.h"
#include "engine/run.h"
#include "engine_support.h"
#include "generator_fixture.h"
#include "generators/catalogue.h"
#include "generators/estrutura.h"

using namespace tcese;
using namespace tcese::testing;

namespace fs = std::filesystem;

namespace {

// Builds a RECEITA record set from (code, situation) pairs and saves it as a datapacket at the
// given path. Every row gets the same name, so only code and situation vary between tests.
void writeRevenueTable(const fs::path& file, std::initializer_list<std::pair<const char*, const char*>> rows) {
    RecordSet rs("RECEITA");
    rs.addField({"CODRE", FieldType::String, 8});
    rs.addField({"NOMRE", FieldType::String, 50});
    rs.addField({"SITUACAO_ITEM", FieldType::String, 1});
    rs.createDataSet();
    for (const auto& [code, situation] : rows) {
        rs.append();
        rs.field("CODRE").setAsString(code);
        rs.field("NOMRE").setAsString("RECEITA");
        rs.field("SITUACAO_ITEM").setAsString(situation);
        rs.post();
    }
    saveDatapacket(rs, file);
}

// One generated text file split into its first line, its middle lines and its last line.
struct Lines {
    std::string header;
    std::vector<std::string> details;  // sorted: the queries give no order
    std::string trailer;
};

// Splits on CRLF and keeps only terminated lines, so any text after the last CRLF is dropped. For
// example, "1200714\r\n3000000\r\n" gives header "1200714", trailer "3000000" and no details.
Lines readLines(const fs::path& file) {
    const std::string bytes = readBytes(file);
    std::vector<std::string> all;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto end = bytes.find("\r\n", at);
        if (end == std::string::npos) break;
        all.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    Lines l;
    // With one line, the detail range begin()+1 to end()-1 would run backwards, so fewer than two
    // lines returns an empty Lines and the header comparisons fail instead.
    if (all.size() < 2) return l;
    l.header = all.front();
    l.trailer = all.back();
    l.details.assign(all.begin() + 1, all.end() - 1);
    std::sort(l.details.begin(), l.details.end());
    return l;
}

// Takes the vector by value and returns a sorted copy, so expected lists can be written in any
// order and compared with Lines::details.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Gives every test the same revenue table in TABDEF and a budget spread over entities 1, 2 and 4,
// with the month set to 14. Tests choose the entity they read with setEntity.
class EstruturaTest : public GeneratorTest {
protected:
    void SetUp() override {
        // Three court codes, and only 11200000 is marked "N". A later test rewrites this file to
        // check that a new run reads it again.
        writeRevenueTable(db.dir() / "TABDEF" / "RECEITA_TCESE.XML",
                          {{"11120000", ""}, {"11200000", "N"}, {"17210102", ""}});
        // Entity 1 owns fichas 1-4 and 6-9 and revenue in several groups. Entity 2 owns ficha 5
        // and one revenue row, which must not reach entity 1's files. Entity 4 has only a NULL
        // revenue amount. Organ '99' (ficha 4) is the branch the files leave out.
        db.exec(
            "insert into CADCLI (MEXER) values ('2007');"
            "insert into TABEMPRESA (EMPRESA, NOME, TIPO) values (1, 'PREFEITURA MUNICIPAL', 2);"
            "insert into TABORGAO values ('01', '001', 'GABINETE DO PREFEITO');"
            "insert into TABORGAO values ('02', '001', 'SECRETARIA DE EDUCAÇÃO');"
            "insert into TABORGAO values ('99', '001', 'RESTOS A PAGAR');"
            "insert into TABUNIDADE values ('0101', 'GABINETE');"
            "insert into TABUNIDADE values ('0201', 'ESCOLAS MUNICIPAIS');"
            "insert into TABUNIDADE values ('9901', 'RESTOS');"
            "insert into TABPROJATIV values ('2001', 'MANUTENÇÃO DO GABINETE');"
            "insert into TABPROJATIV values ('1001', 'CONSTRUÇÃO DE ESCOLA');"
            "insert into TABPROJATIV values ('9001', 'RESTOS');"
            "insert into TABPROGRAMA values ('0001', 'APOIO ADMINISTRATIVO');"
            "insert into TABPROGRAMA values ('0002', 'EDUCAÇÃO BÁSICA');"
            "insert into TABPROGRAMA values ('0099', 'RESTOS');"
            // FICHA, EMPRESA, PODER, ORGAO, CODLO, PROJATIV, FUNCAO, SUBFUNCAO, PROGRAMA, FONCODIGO, DOTAC
            "insert into DESORC values (1, 1, '01', '001', '0101', '2001', '04', '122', '0001', '001', 1000);"
            "insert into DESORC values (2, 1, '02', '001', '0201', '1001', '12', '361', '0002', '101', 5000.50);"
            "insert into DESORC values (3, 1, '02', '001', '0201', '1001', '12', '361', '0002', '101', 250.25);"
            "insert into DESORC values (4, 1, '99', '001', '9901', '9001', '99', '999', '0099', '001', 700);"
            "insert into DESORC values (5, 2, '01', '001', '0101', '2001', '04', '122', '0001', '001', 300);"
            "insert into DESORC values (6, 1, '01', '001', '0101', '2001', '04', '122', '0001', '001', 0);"
            "insert into DESORC values (7, 1, '02', '001', '0201', '2001', '04', '122', '0001', '102', 80);"
            // Sources of two characters and none: text fields, not numbers.
            "insert into DESORC values (8, 1, '02', '001', '0201', '1001', '12', '361', '0002', '15', 10);"
            "insert into DESORC values (9, 1, '02', '001', '0201', '1001', '12', '361', '0002', null, 20);"
            // Ficha 1 has the same element twice (two categories) and a second element.
            "insert into DESDIS (FICHA, BALCO_TCE) values (1, '31901100');"
            "insert into DESDIS (FICHA, BALCO_TCE) values (1, '31901100');"
            "insert into DESDIS (FICHA, BALCO_TCE) values (1, '33903000');"
            "insert into DESDIS (FICHA, BALCO_TCE) values (2, '44905100');"
            "insert into DESDIS (FICHA, BALCO_TCE) values (3, '44905100');"
            "insert into DESDIS (FICHA, BALCO_TCE) values (4, '31901100');"
            "insert into DESDIS (FICHA, BALCO_TCE) values (8, '33903000');"
            "insert into DESDIS (FICHA, BALCO_TCE) values (9, '33903000');"
            "insert into RECORC values (1, '1.1.1.2.02.00', 100.50);"
            "insert into RECORC values (1, '1.1.1.2.02.00', 20);"
            "insert into RECORC values (1, '1.1.1.2.03.00', 10);"
            "insert into RECORC values (1, '1.1.2.1.01.00', 300);"
            "insert into RECORC values (1, '1.7.2.1.01.02', 55.55);"
            "insert into RECORC values (2, '1.1.1.2.02.00', 999);"
            "insert into RECORC values (4, '1.9.9.0.99.00', null);"
            "commit;");
        // The header is "1", then the year from CADCLI.MEXER, then this month: "1" + "2007" + "14"
        // = "1200714".
        setMonth("14");
    }
};

}  // namespace

// Every detail line starts with "2" and the year. Amounts are in cents: ficha 1's revenue group
// 1.1.1.2.02.00 is 100.50 + 20 = 120.50, giving "00000000012050". Dotacao 1001/44905100/101 sums
// fichas 2 and 3: 5000.50 + 250.25 = 5250.75, giving "525075". Ficha 6 (DOTAC 0, no element) has
// no expected line, and neither do ficha 5 nor organ 99.
TEST_F(EstruturaTest, EachFileHoldsTheEntitysBudgetWithoutBranch99) {
    const std::string y =
        "2"
        "2007";
    struct Case {
        const FileFormat& format;
        int length;
        std::vector<std::string> details;
    } cases[] = {
        {kPrevRec,
         27,
         {
             // Two local codes with the same court code stay two records.
             y + "11120000" + "00000000012050",
             y + "11120000" + "00000000001000",
             y + "11210100" + "00000000030000",  // zeroed match marked "N"
             y + "17210102" + "00000000005555",
         }},
        {kUnidOrc,
         61,
         {
             y + pad("0101", 6) + pad("GABINETE", 50),
             y + pad("0201", 6) + pad("ESCOLAS MUNICIPAIS", 50),
         }},
        {kProjativ,
         399,
         {
             y + "2001" + pad("MANUTEN\xC7\xC3O DO GABINETE", 120) + pad("MANUTEN\xC7\xC3O DO GABINETE", 250) +
                 "01001" + pad("0101", 6) + "04" + "122" + "0001",
             // The same activity in a second body and unit.
             y + "2001" + pad("MANUTEN\xC7\xC3O DO GABINETE", 120) + pad("MANUTEN\xC7\xC3O DO GABINETE", 250) +
                 "02001" + pad("0201", 6) + "04" + "122" + "0001",
             y + "1001" + pad("CONSTRU\xC7\xC3O DE ESCOLA", 120) + pad("CONSTRU\xC7\xC3O DE ESCOLA", 250) + "02001" +
                 pad("0201", 6) + "12" + "361" + "0002",
         }},
        {kPrograma,
         129,
         {
             y + "0001" + pad("APOIO ADMINISTRATIVO", 120),
             y + "0002" + pad("EDUCA\xC7\xC3O B\xC1SICA", 120),
         }},
        {kOrgao,
         130,
         {
             y + "01001" + pad("GABINETE DO PREFEITO", 120),
             y + "02001" + pad("SECRETARIA DE EDUCA\xC7\xC3O", 120),
         }},
        {kDotacao,
         37,
         {
             y + "2001" + "31901100" + "001" + "00" + "000000000200000",  // one DOTAC per element row
             y + "2001" + "33903000" + "001" + "00" + "000000000100000",
             y + "1001" + "44905100" + "101" + "00" + "000000000525075",
             y + "2001" + "00000000" + "102" + "00" + "000000000008000",  // no element
             y + "1001" + "33903000" + "15 " + "00" + "000000000001000",
             y + "1001" + "33903000" + "   " + "00" + "000000000002000",
         }},
    };
    // The trailer is "3", five zeros and the detail count. That gives seven characters only while
    // a file has fewer than ten details, which holds for every case here.
    for (const auto& c : cases) {
        const GeneratedFile file{c.format, c.length};
        SCOPED_TRACE(file.name);
        // Cleared for each file so that the single closed entry checked below belongs to this
        // file.
        obs.closed.clear();
        file.write(*ex);
        const Lines l = readLines(out.path() / (std::string(file.name) + ".txt"));
        EXPECT_EQ(l.header, "1200714");
        EXPECT_EQ(l.details, sorted(c.details));
        EXPECT_EQ(l.trailer, "3" + std::string(5, '0') + std::to_string(c.details.size()));
        EXPECT_EQ(c.format.layout.recordLength(), c.length);
        // Checks every record against the declared length, so padding that runs short or long
        // fails here even when the sorted comparison would not show it.
        for (const auto& d : l.details) EXPECT_EQ(d.size(), static_cast<std::size_t>(c.length));
        ASSERT_EQ(obs.closed.size(), 1u);
        EXPECT_EQ(obs.closed[0].second.stateIndex, kStateSuccess);
    }
    // None of the six files writes to CdsLog.
    EXPECT_EQ(dm.CdsLog.recordCount(), 0);  // none of them logs
}

// Entity 03 has no rows in any table. Every annual step after the first must still write a header
// and a trailer with count zero, and close in the no-records state.
TEST_F(EstruturaTest, EntityWithoutBudgetGetsHeaderAndTrailerOnly) {
    setEntity("03");
    // subspan(1) leaves out the catalogue's first step.
    for (const auto& step : annualCatalogue().subspan(1)) {
        obs.closed.clear();
        runStep(*ex, step);
        EXPECT_EQ(readBytes(out.path() / (std::string(step.fileName) + ".txt")), "1200714\r\n3000000\r\n")
            << step.fileName;
        ASSERT_EQ(obs.closed.size(), 1u);
        EXPECT_EQ(obs.closed[0].second.stateIndex, kStateNoRecords);
    }
}

// Revenue errors end the file with a GenerationError whose message names the file and the cause.
// The file is left holding only the header line written before the failing record.
TEST_F(EstruturaTest, RevenueProblemsStopTheRunNamingWhatIsWrong) {
    // A group whose amounts are all NULL.
    setEntity("04");
    try {
        writeFile(*ex, kPrevRec);
        ADD_FAILURE() << "no error";
    } catch (const GenerationError& e) {
        const std::string msg = e.what();
        for (const char* part : {"PrevRec.txt", "linha 2", "VALOR"})
            EXPECT_NE(msg.find(part), std::string::npos) << part << " not in: " << msg;
    }
    EXPECT_EQ(readBytes(out.path() / "PrevRec.txt"), "1200714\r\n");

    // The revenue table missing: the first record fails, the file holds its header.
    setEntity("01");
    fs::remove(db.dir() / "TABDEF" / "RECEITA_TCESE.XML");
    // Clears the court tables the executor holds, so the removed file is looked for again, the way
    // a new run would.
    ex->courtTables.clear();  // as a new run does
    try {
        writeFile(*ex, kPrevRec);
        ADD_FAILURE() << "no error";
    } catch (const GenerationError& e) {
        const std::string msg = e.what();
        for (const char* part : {"PrevRec.txt", "RECEITA_TCESE.XML"})
            EXPECT_NE(msg.find(part), std::string::npos) << part << " not in: " << msg;
    }
    EXPECT_EQ(readBytes(out.path() / "PrevRec.txt"), "1200714\r\n");
}

TEST_F(EstruturaTest, OnlyOrgaoRunsItsQueryBeforeCreatingTheFile) {
    // The quote makes the entity ends in broken SQL. Orgao runs its query before creating its text
    // file, so no Orgao.txt exists. Programa creates its file first, so Programa.txt exists even
    // though the step throws.
    setEntity("0'");  // breaks the statement
    for (const FileFormat* f : {&kOrgao, &kPrograma}) {
        const std::string name(f->fileName);
        EXPECT_THROW(writeFile(*ex, *f), GenerationError) << name;
        EXPECT_EQ(fs::exists(out.path() / (std::string(name) + ".txt")), std::string(name) != "Orgao") << name;
    }
}

// Runs the full annual generation twice for entity 01, month 14. The second run follows a change
// to the revenue table, to show the table is read once per run and not kept between runs.
TEST_F(EstruturaTest, AnnualRunWritesTheSevenFilesAndReadsTheRevenueTableOncePerRun) {
    db.exec(
        "insert into PARAMORC (LEI_LDO, DTPUBLICACAO_LDO, LEI, DTPUBLICACAO, PERCE, PORCENTO)"
        " values ('20/2006', '2006-06-30', '30/2006', '2006-12-20', 10, 50); commit;");
    // The run needs PARAMORC settings, so the row is inserted and the parameters are created
    // before the first run.
    ASSERT_TRUE(createOrcParamsIfMissing(dm.Conexao, ini));
    const RunRequest req{14, "01", out.str()};

    RunResult r = gerarClick(*ex, req, annualCatalogue(), monthlyCatalogue());
    ASSERT_EQ(r.outcome, RunOutcome::Completed) << r.error;
    EXPECT_TRUE(r.unavailable.empty());
    EXPECT_FALSE(r.hadErrors);
    std::vector<std::string> files;
    // Only the Anual folder is listed. The seven files are Orcmto.txt plus the six checked in the
    // first test.
    for (const auto& e : fs::directory_iterator(out.path() / "Anual")) files.push_back(e.path().filename().string());
    EXPECT_EQ(sorted(files), sorted({"Orcmto.txt", "PrevRec.txt", "UnidOrc.txt", "Projativ.txt", "Programa.txt",
                                     "Orgao.txt", "Dotacao.txt"}));
    // "2" + "2007" + "11120000" is the start of the detail for local code 1.1.1.2.02.00 under the
    // original table.
    EXPECT_NE(readBytes(out.path() / "Anual" / "PrevRec.txt").find("2200711120000"), std::string::npos);

    // A table changed between runs is read by the next run.
    writeRevenueTable(db.dir() / "TABDEF" / "RECEITA_TCESE.XML", {{"11120000", "N"}});
    r = gerarClick(*ex, req, annualCatalogue(), monthlyCatalogue());
    ASSERT_EQ(r.outcome, RunOutcome::Completed) << r.error;
    const std::string prevRec = readBytes(out.path() / "Anual" / "PrevRec.txt");
    EXPECT_EQ(prevRec.find("2200711120000"), std::string::npos);
    // With 11120000 now marked "N", the same local code comes out as 11120200. This shows the
    // second run used the rewritten table and not one kept from the first run.
    EXPECT_NE(prevRec.find("2200711120200"), std::string::npos);
}
