// The monthly accounts and budget-change files: Conta against the court's chart,
// FundAlt, FonteRec and AltOrc from DESALD, and the monthly budget-structure files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <span>
#include <sstream>

#include "data/datapacket.h"
#include "engine/fileformat.h"
#include "engine_support.h"
#include "generator_fixture.h"
#include "generators/catalogue.h"
#include "generators/contas.h"

using namespace tcese;
using namespace tcese::testing;

namespace fs = std::filesystem;

namespace {

// Fifteen zero characters, the width of an empty money field. Amounts fill 15 characters with two
// implied decimals: 1500.50 becomes "000000000150050", and -200 becomes "-00000000020000".
const std::string Z15 = zeros(15);
// Text that ends every Conta error line in the log, after the message.
constexpr const char* kContaResolver = "VERIFIQUE OS PARAMENTROS DO PLANO DE CONTAS NO TCE/SE";

// One chart row: seq goes into nu_SequencialTC, "1" + seq into cd_ContaTC, and subtipo into
// SqSubTipo.
struct ChartRow {
    std::string seq;
    const char* subtipo;
};

// The detail records (without the leading "2") a file gives for an entity, in any order.
struct DetailsCase {
    // Layout passed to writeFile for this case.
    const FileFormat* format;
    // Label used only in SCOPED_TRACE.
    const char* name;
    // Full record length, counting the leading "2" that details() strips.
    int length;
    // Entity set before the file is generated.
    const char* entity;
    std::vector<std::string> details;
};

// Fixture for the account and budget files. Every test starts from the three-row numeric chart
// that SetUp writes; tests that need another chart overwrite it with writeChart.
class ContasTest : public GeneratorTest {
protected:
    void SetUp() override {
        // Saved out of order: the search reads it in nu_SequencialTC order.
        writeChart(FieldType::Int32, {{"12", "03"}, {"120", "09"}, {"5", "07"}});
    }

    // Chart file under the database directory's TABDEF folder, which the Conta search reads.
    fs::path chartFile() const { return db.dir() / "TABDEF" / "PLANO_CONTAS_SE.XML"; }

    // Replaces the chart file. The sequential field gets a width of 10 only when it is text;
    // numeric fields pass 0. Calling this again overwrites whatever SetUp or an earlier call
    // saved.
    void writeChart(FieldType seqType, const std::vector<ChartRow>& rows) {
        RecordSet rs("PLANO");
        rs.addField({"nu_SequencialTC", seqType, seqType == FieldType::String ? 10 : 0});
        rs.addField({"cd_ContaTC", FieldType::String, 34});
        rs.addField({"SqSubTipo", FieldType::String, 2});
        rs.createDataSet();
        for (const ChartRow& r : rows) {
            rs.append();
            rs.field("nu_SequencialTC").setAsString(r.seq);
            rs.field("cd_ContaTC").setAsString("1" + r.seq);
            rs.field("SqSubTipo").setAsString(r.subtipo);
            rs.post();
        }
        saveDatapacket(rs, chartFile());
    }

    // The file's records without CR LF; every record must end with CR LF.
    std::vector<std::string> lines(const FileFormat& f) {
        // Generates the file before reading it, so each call regenerates with the current entity
        // and data.
        writeFile(*ex, f);
        const std::string name(f.fileName);
        // The output file name is the format's fileName plus ".txt".
        const std::string bytes = readBytes(out.path() / (name + ".txt"));
        std::vector<std::string> r;
        std::size_t at = 0;
        // Splits on CR LF and moves at past each separator. For "1200703\r\n3000000\r\n" this
        // gives two records and leaves at = 18, the size; an empty file gives no records and at =
        // 0.
        for (std::size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
            r.push_back(bytes.substr(at, end - at));
        // If at stops short of the end, bytes follow the last CR LF, meaning a record without its
        // terminator.
        EXPECT_EQ(at, bytes.size()) << name << ": text after the last CR LF";
        return r;
    }

    // Detail records (without the leading "2"), sorted: the queries give no order.
    std::vector<std::string> details(const FileFormat& f, int length) {
        // Checks the header and trailer too, so every caller also checks the record count.
        const std::vector<std::string> all = lines(f);
        EXPECT_GE(all.size(), 2u);
        // Returning here keeps all.size() - 2 below from wrapping around when the file has fewer
        // than two records.
        if (all.size() < 2) return {};
        EXPECT_EQ(all.front(), "1200703");
        const std::size_t n = all.size() - 2;
        // The trailer is "3" and the detail count padded to six digits: 6 records give "3000006",
        // and none gives "3000000".
        EXPECT_EQ(all.back(), "3" + zeros(6 - static_cast<int>(std::to_string(n).size())) + std::to_string(n));
        std::vector<std::string> r;
        // Skips the first and last records, the header and trailer.
        for (std::size_t i = 1; i + 1 < all.size(); ++i) {
            // The length is checked on the whole record, including the "2".
            EXPECT_EQ(static_cast<int>(all[i].size()), length) << all[i];
            EXPECT_EQ(all[i].substr(0, 1), "2");
            r.push_back(all[i].substr(1));
        }
        // Sorted so the comparison does not depend on the order the database returns rows.
        std::sort(r.begin(), r.end());
        return r;
    }

    // Every case's details, and nothing logged.
    void expectDetails(std::span<const DetailsCase> cases) {
        // Cases run in order on the same database, each regenerating its file after setting its
        // entity.
        for (const DetailsCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + c.entity);
            setEntity(c.entity);
            std::vector<std::string> expected = c.details;
            // The expected list is sorted the same way as details() output, so the literal order
            // in a case does not matter.
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(details(*c.format, c.length), expected);
        }
        // Checked once after all cases, so a message from any of them fails the test.
        EXPECT_TRUE(entries().empty());
    }

    // Budget changes of entities 01, 02 and 00, with rows outside March 2007.
    void budgetChanges() {
        // Entities come from DESDIS.EMPRESA: fichas 1 and 2 belong to 1, ficha 3 to 2, ficha 4 to
        // 0. Decree 11 has no dates or law number, which triggers the FundAlt checks. The rows
        // dated 2007-04-01 and 2006-03-05 must appear in no file.
        db.exec(
            // FICHA, EMPRESA, PODER, CODLO, PROJATIV, FONCODIGO, BALCO_TCE
            "insert into DESDIS (FICHA, EMPRESA, PODER, CODLO, PROJATIV, FONCODIGO, BALCO_TCE)"
            " values (1, 1, '01', '0101', '2001', '001', '31901100');"
            "insert into DESDIS (FICHA, EMPRESA, PODER, CODLO, PROJATIV, FONCODIGO, BALCO_TCE)"
            " values (2, 1, '02', '0201', '1001', '101', '44905100');"
            "insert into DESDIS (FICHA, EMPRESA, PODER, CODLO, PROJATIV, FONCODIGO, BALCO_TCE)"
            " values (3, 2, '01', '0301', '2002', '001', '33903000');"
            "insert into DESDIS (FICHA, EMPRESA, PODER, CODLO, PROJATIV, FONCODIGO, BALCO_TCE)"
            " values (4, 0, '01', '0401', '2002', '001', '33903000');"
            "insert into CADDECRETO values (10, '2007-03-01', 55, '2006-12-20');"
            "insert into CADDECRETO values (11, null, null, null);"
            // DECRETO, IE, DTLAN, VALOR, FICHA
            "insert into DESALD values (10, '1', '2007-03-05', 1500.50, 1);"
            "insert into DESALD values (10, '1', '2007-03-20', 99.50, 1);"
            "insert into DESALD values (10, '8', '2007-03-06', -200, 1);"
            "insert into DESALD values (11, '9', '2007-03-31', 0, 2);"
            "insert into DESALD values (11, '2', '2007-03-10', 50, 2);"
            "insert into DESALD values (11, '2', '2007-03-11', -50, 2);"
            "insert into DESALD values (10, '2', '2007-03-07', 300, 3);"
            "insert into DESALD values (10, '1', '2007-04-01', 999, 1);"
            "insert into DESALD values (10, '1', '2006-03-05', 888, 1);"
            "insert into DESALD values (10, '3', '2007-03-08', 75.25, 4);"
            "commit;");
    }
};

// The catalogue points steps 26 to 33 at these operations, with their record lengths.
TEST_F(ContasTest, CatalogueStepsAndRecordLengths) {
    // clang-format off
    const std::map<int, std::pair<std::string, int>> expected = {
        {26, {"Conta", 172}},    {27, {"FundAlt", 199}},  {28, {"UnidOrc", 61}},   {29, {"Projativ", 399}},
        {30, {"Programa", 129}}, {31, {"Orgao", 130}},    {32, {"FonteRec", 30}},  {33, {"AltOrc", 46}},
    };
    // clang-format on
    for (const CatalogueStep& s : monthlyCatalogue()) {
        // Steps outside 26 to 33 are not checked here.
        const auto it = expected.find(s.step);
        if (it == expected.end()) continue;
        SCOPED_TRACE(s.operation);
        EXPECT_EQ(s.fileName, it->second.first);
        // ASSERT ends the whole test, so layout() is never dereferenced on a step that is not
        // available.
        ASSERT_TRUE(s.available());
        ASSERT_NE(s.layout(), nullptr);
        EXPECT_EQ(s.layout()->recordLength(), it->second.second);
    }
}

// The statements are the court's texts with month, year and entity inserted. With
// "00" FundAlt and the structure files drop their filter, FonteRec and AltOrc ask
// for entity 00, Conta and Orgao never filter. A month without data gives empty files.
TEST_F(ContasTest, QueriesPerEntityAndEmptyMonth) {
    // A query text, plus the substring of its entity-01 form that changes for entity 00.
    struct Case {
        const FileFormat* format;
        const char* name;
        // An empty filter01 means the "00" text is identical to the "01" text.
        const char* filter01;  // the part of the "01" text that "00" changes
        const char* filter00;
    };
    const Case cases[] = {
        {&kConta, "Conta", "", ""},
        {&kFundAlt, "FundAlt", " AND C.EMPRESA = '01'", ""},
        {&kUnidOrcMensal, "UnidOrc_mensal", " AND A.EMPRESA = '01'", ""},
        {&kProjativMensal, "Projativ_Mensal", " AND A.EMPRESA = '01'", ""},
        {&kProgramaMensal, "Programa_Mensal", " AND A.EMPRESA = '01'", ""},
        {&kOrgaoMensal, "Orgao_Mensal", "", ""},
        {&kFonteRec, "FonteRec", "B.EMPRESA = '01'", "B.EMPRESA = '00'"},
        {&kAltOrc, "AltOrc", "B.EMPRESA = '01'", "B.EMPRESA = '00'"},
    };
    // Each format's expected statement is read from <name>.sql in the fixtures folder.
    const fs::path dir = fs::path(TCESE_SOURCE_DIR) / "tests" / "fixtures" / "queries";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ifstream in(dir / (std::string(c.name) + ".sql"), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string expected = ss.str();
        while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
        ASSERT_FALSE(expected.empty());
        // The fixture ends in ';' but the generator's statement does not, so the semicolon must be
        // present and is then removed.
        ASSERT_EQ(expected.back(), ';');
        expected.pop_back();

        setEntity("01");
        // No rows are inserted, so each file holds only the header and a zero-count trailer.
        EXPECT_EQ(lines(*c.format), (std::vector<std::string>{"1200703", "3000000"}));
        // CdsGeral's source holds the last statement run, which is compared verbatim.
        EXPECT_EQ(dm.CdsGeral.source().sql, expected);

        setEntity("00");
        // Only the statement matters here; the file contents are ignored.
        lines(*c.format);
        const std::string from = c.filter01;
        if (!from.empty()) {
            const auto at = expected.find(from);
            ASSERT_NE(at, std::string::npos);
            // Replaces the first occurrence only. FundAlt's " AND C.EMPRESA = '01'" becomes empty,
            // while FonteRec's "B.EMPRESA = '01'" becomes "B.EMPRESA = '00'".
            expected.replace(at, from.size(), c.filter00);
        }
        EXPECT_EQ(dm.CdsGeral.source().sql, expected);
    }
    EXPECT_TRUE(entries().empty());
}

// Levels, the 3111 and "000" bank rules, blank code and name, and the court's
// sub-type of a matched, an unmatched and an empty sequential number.
TEST_F(ContasTest, ContaRecordsAndChecks) {
    // 111101 has a bank, 311101 has a bank but starts with 3111, 112000 uses bank '000', and
    // 111102 has a blank bank code. The last CONPLA row has blank code and name.
    db.exec(
        // BALCO, TITCO, CODIGO_TCE, SEQ_TCE
        "insert into CONPLA (BALCO, TITCO, CODIGO_TCE, SEQ_TCE) values ('100000', 'ATIVO', null, '1');"
        "insert into CONPLA (BALCO, TITCO, CODIGO_TCE, SEQ_TCE) values ('111101', 'CAIXA CONCEIÇÃO', '111100', '0012');"
        "insert into CONPLA (BALCO, TITCO, CODIGO_TCE, SEQ_TCE) values ('311101', null, '311100', '99');"
        "insert into CONPLA (BALCO, TITCO, CODIGO_TCE, SEQ_TCE) values ('112000', 'BANCOS', '110000', null);"
        "insert into CONPLA (BALCO, TITCO, CODIGO_TCE, SEQ_TCE) values ('111102', 'APLICACOES', '111100', null);"
        "insert into CONPLA (BALCO, TITCO, CODIGO_TCE, SEQ_TCE) values (' ', ' ', null, '120');"
        "insert into DESCON (BALCO, BANCO, AGENCIA, CONTA) values ('111101', '001', '1234-5', '12345-6');"
        "insert into DESCON (BALCO, BANCO, AGENCIA, CONTA) values ('311101', '001', '1234-5', '999-1');"
        "insert into DESCON (BALCO, BANCO, AGENCIA, CONTA) values ('112000', '000', '0000-0', '5555-5');"
        "insert into DESCON (BALCO, BANCO, AGENCIA, CONTA) values ('111102', '  ', '1', '2');"
        "commit;");

    const std::string y = "2007";
    // Width of the bank block (bank, agency, account and two more characters). It stays blank for
    // the 3111 account, bank '000' and a blank bank code.
    const std::string noBank = sp(22);
    // In these rows only level "05" records carry the sequential number and a chart sub-type;
    // levels "01" and "03" get blanks and "00", even though row 100000 has SEQ_TCE '1'.
    const std::string level1 = y + zeros(28) + "100000" + "0000100000" + sp(4) + pad("ATIVO", 50) + "01" + "2" + sp(4) +
                               sp(34) + noBank + "00" + sp(4);
    // The name comes out as single-byte Latin-1 (Ç and Ã as 0xC7, 0xC3). The agency "1234-5"
    // becomes "012345" and the account "12345-6" becomes "0000123456". Sequential "0012" matches
    // chart row 12, giving sub-type "03".
    const std::string bank = y + zeros(28) + "111101" + "0000111101" + "0012" + pad("CAIXA CONCEI\xC7\xC3O", 50) +
                             "05" + "1" + "2006" + pad("111100", 34) + "001 " + "012345" + "0000123456" + "06" + "03" +
                             sp(4);
    // A null name becomes "NAO CONSTA" and logs an error. Sequential "99" matches no chart row, so
    // the first row in numeric order (5) supplies "07".
    const std::string revenue = y + zeros(28) + "311101" + "0000311101" + "99  " + pad("NAO CONSTA", 50) + "05" + "1" +
                                "2006" + pad("311100", 34) + noBank + "07" + sp(4);
    const std::string level3 = y + zeros(28) + "112000" + "0000112000" + sp(4) + pad("BANCOS", 50) + "03" + "2" +
                               "2006" + pad("110000", 34) + noBank + "00" + sp(4);
    const std::string noSeq = y + zeros(28) + "111102" + "0000111102" + sp(4) + pad("APLICACOES", 50) + "05" + "1" +
                              "2006" + pad("111100", 34) + noBank + "07" + sp(4);
    // A blank code becomes zeros in both code fields and a blank name becomes "NAO CONSTA".
    // Sequential "120" gives "09".
    const std::string blank = y + zeros(34) + zeros(10) + "120 " + pad("NAO CONSTA", 50) + "05" + "1" + "2006" +
                              sp(34) + noBank + "09" + sp(4);
    std::vector<std::string> expected = {level1, bank, revenue, level3, noSeq, blank};
    std::sort(expected.begin(), expected.end());
    const std::vector<std::string> file = lines(kConta);
    // Six details plus the header and trailer.
    ASSERT_EQ(file.size(), 8u);
    EXPECT_EQ(file.front(), "1200703");
    EXPECT_EQ(file.back(), "3000006");
    std::vector<std::string> got;
    std::vector<std::string> want;  // log lines are the records' lines in the file
    for (std::size_t i = 1; i + 1 < file.size(); ++i) {
        EXPECT_EQ(file[i].size(), 172u);
        got.push_back(file[i].substr(1));
        const std::string at = "CONTA.TXT|ERRO|" + std::to_string(i + 1) + "|";
        // The blank record logs the code error first, then the name error.
        if (file[i] == "2" + blank) {
            want.push_back(at + "CODIGO DA CONTA NÃO PODE FICAR EM BRANCO|" + kContaResolver);
            want.push_back(at + "NOME DA CONTA NÃO PODE FICAR EM BRANCO|" + kContaResolver);
        }
        if (file[i] == "2" + revenue) want.push_back(at + "NOME DA CONTA NÃO PODE FICAR EM BRANCO|" + kContaResolver);
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(entries(), want);
    ASSERT_FALSE(obs.closed.empty());
    // The last observed close must report the errors state because messages were logged.
    EXPECT_EQ(obs.closed.back().second.stateIndex, kStateWithErrors);

    // Every account, whatever the entity.
    setEntity("02");
    EXPECT_EQ(details(kConta, 172), expected);
}

// The search follows the type the chart declares: a case-insensitive prefix of a
// text, the same value of a number; without a match the chart's first row in
// nu_SequencialTC order stays.
TEST_F(ContasTest, ContaSubTypeByTheChartsFieldType) {
    // One chart layout and the sub-types expected for each SEQ_TCE it is searched with.
    struct Variant {
        FieldType type;
        std::vector<ChartRow> chart;
        std::vector<std::pair<const char*, const char*>> cases;  // SEQ_TCE -> SqSubTipo
    };
    // In text order the chart reads 10, 12, 120, 41, 5, a1. "4" is a prefix of "41" and gives
    // "04"; "A" matches "a1" ignoring case and gives "05"; "0012" and null match nothing and fall
    // back to row 10, giving "01". In numeric order the chart reads 5, 12, 120: "0012" equals 12
    // and gives "03", while "1", "X" and null fall back to 5, giving "07".
    const Variant variants[] = {
        {FieldType::String,
         {{"5", "07"}, {"41", "04"}, {"120", "09"}, {"12", "03"}, {"a1", "05"}, {"10", "01"}},
         {{"12", "03"}, {"120", "09"}, {"4", "04"}, {"A", "05"}, {"0012", "01"}, {"", "01"}}},
        {FieldType::Int32,
         {{"12", "03"}, {"120", "09"}, {"5", "07"}},
         {{"0012", "03"}, {"12", "03"}, {"1", "07"}, {"120", "09"}, {"", "07"}, {"X", "07"}}},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.type == FieldType::String ? "text" : "number");
        writeChart(v.type, v.chart);
        // Clears the previous variant's accounts so each variant's file holds only its own.
        db.exec("delete from CONPLA; commit;");
        std::map<std::string, std::string> want;  // COD_RED_CONTA -> SqSubTipo
        int n = 0;
        for (const auto& [seq, subtipo] : v.cases) {
            // Gives each case a distinct code: n = 1 gives 211111, whose reduced code in the file
            // is "0000211111".
            const std::string balco = "2111" + std::to_string(10 + ++n);
            db.exec("insert into CONPLA (BALCO, TITCO, SEQ_TCE) values ('" + balco + "', 'CONTA', " +
                    (*seq ? "'" + std::string(seq) + "'" : std::string("null")) + "); commit;");
            want["0000" + balco] = subtipo;
        }
        std::map<std::string, std::string> got;
        // Offsets within a detail: 38 is where the 10-character reduced code starts (4 + 28 + 6),
        // and 165 is where the two-character sub-type starts, right after the bank block.
        for (const std::string& d : details(kConta, 172)) got[d.substr(38, 10)] = d.substr(165, 2);
        EXPECT_EQ(got, want);
    }
}

// A chart that cannot be read stops the file with a message naming both files;
// the file keeps only its header.
TEST_F(ContasTest, ContaWithoutAUsableChart) {
    // One account is enough for the generator to need the chart.
    db.exec("insert into CONPLA (BALCO, TITCO, SEQ_TCE) values ('111101', 'CAIXA', '12'); commit;");
    struct Case {
        std::function<void()> breakChart;
        const char* inMessage;
    };
    // Cases run in order: the first deletes the chart, and the second writes a chart whose only
    // field is nu_SequencialTC.
    const Case cases[] = {
        {[&] { fs::remove(chartFile()); }, "PLANO_CONTAS_SE.XML"},
        {[&] {
             RecordSet rs("PLANO");
             rs.addField({"nu_SequencialTC", FieldType::Int32});
             rs.createDataSet();
             saveDatapacket(rs, chartFile());
         },
         "SqSubTipo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inMessage);
        c.breakChart();
        try {
            writeFile(*ex, kConta);
            // Reached only if writeFile returns without throwing.
            ADD_FAILURE() << "no error";
        } catch (const GenerationError& e) {
            const std::string msg = e.what();
            // The message must name both the output file and the chart's cause: the chart file
            // name, or the missing SqSubTipo field.
            for (const char* part : {"Conta.txt", c.inMessage})
                EXPECT_NE(msg.find(part), std::string::npos) << part << " not in: " << msg;
        }
        // The header is already written when the chart fails, so the file keeps just that one
        // record.
        EXPECT_EQ(readBytes(out.path() / "Conta.txt"), "1200703\r\n");
    }
}

// Additions and reductions in fields 8 and 9, the acts' checks, and every entity for "00".
TEST_F(ContasTest, FundAltRecordsAndChecks) {
    budgetChanges();
    // Act prefix: "01", decree number, decree date, law number, law date. Decree 11's nulls become
    // blank dates and a zero law number.
    const std::string act10 = "01" + std::string("0000000010") + "20070301" + "0000000055" + "20061220";
    const std::string act11 = "01" + std::string("0000000011") + sp(8) + zeros(10) + sp(8);
    const std::string rest = sp(120);
    // IE '1' and '2' give kind "01", and IE '8' and '9' give "09". The sign picks the field: a
    // positive amount goes in the first, while zero or negative goes in the second. Fichas 3 and 4
    // and the rows outside March 2007 are absent.
    std::vector<std::string> expected = {
        act10 + "01" + "20070305" + "000000000150050" + Z15 + rest,
        act10 + "01" + "20070320" + "000000000009950" + Z15 + rest,
        act10 + "09" + "20070306" + Z15 + "-00000000020000" + rest,
        act11 + "09" + "20070331" + Z15 + Z15 + rest,  // zero counts as a reduction
        act11 + "01" + "20070310" + "000000000005000" + Z15 + rest,
        act11 + "01" + "20070311" + Z15 + "-00000000005000" + rest,
    };
    std::sort(expected.begin(), expected.end());
    const std::vector<std::string> file = lines(kFundAlt);
    std::vector<std::string> got;
    std::vector<std::string> want;
    for (std::size_t i = 1; i + 1 < file.size(); ++i) {
        // 1 + 38 (act) + 2 (kind) + 8 (date) + 15 + 15 + 120 = 199.
        EXPECT_EQ(file[i].size(), 199u);
        got.push_back(file[i].substr(1));
        // Only decree 11's records log messages, three each, in this order.
        if (file[i].substr(1, act11.size()) != act11) continue;
        const std::string at = "FUNDALT.TXT|ERRO|" + std::to_string(i + 1) + "|";
        for (const char* d : {"DATA DE PUBLICAÇÃO DO ATO NÃO PODE FICAR EM BRANCO",
                              "NUMERO DA LEI DA ALTERAÇÃO NÃO PODE FICAR EM BRANCO",
                              "DATA DE PUBLICAÇÃO DA LEI NÃO PODE FICAR EM BRANCO"})
            want.push_back(at + d + "|MÓDULO CONTAS");
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(file.back(), "3000006");
    EXPECT_EQ(entries(), want);

    setEntity("00");
    // Entity "00" drops the filter, adding ficha 3 (entity 2) and ficha 4 (entity 0) to the six.
    EXPECT_EQ(details(kFundAlt, 199).size(), 8u);
}

// FonteRec: one record per change, the source by kind of change (blank for others);
// AltOrc: changes summed per act, kind, activity, element and source. "00" is the
// entity 00, not every entity.
TEST_F(ContasTest, FonteRecAndAltOrcRecords) {
    budgetChanges();
    const std::string a10 = "0000000010", a11 = "0000000011";
    // FonteRec source by IE: '1' gives "01", '2' gives "03", '3' gives "05", and '8' and '9' give
    // blanks. Its amount is a single signed field. AltOrc sums 1500.50 + 99.50 into 1600.00 and
    // sums 50 and -50 into zero. Entity "00" returns only ficha 4, which belongs to entity 0.
    const DetailsCase cases[] = {
        {&kFonteRec,
         "FonteRec",
         30,
         "01",
         {
             "01" + a10 + "01" + "000000000150050",
             "01" + a10 + "01" + "000000000009950",
             "01" + a10 + "  " + "-00000000020000",
             "01" + a11 + "  " + Z15,
             "01" + a11 + "03" + "000000000005000",
             "01" + a11 + "03" + "-00000000005000",
         }},
        {&kFonteRec, "FonteRec", 30, "02", {"01" + a10 + "03" + "000000000030000"}},
        {&kFonteRec, "FonteRec", 30, "00", {"01" + a10 + "05" + "000000000007525"}},
        {&kAltOrc,
         "AltOrc",
         46,
         "01",
         {
             "01" + a10 + "2001" + "31901100" + "001" + "00" + "1" + "000000000160000",
             "09" + a10 + "2001" + "31901100" + "001" + "00" + "2" + "-00000000020000",
             "09" + a11 + "1001" + "44905100" + "101" + "00" + " " + Z15,
             "01" + a11 + "1001" + "44905100" + "101" + "00" + " " + Z15,  // 50 and -50
         }},
        {&kAltOrc, "AltOrc", 46, "00", {"01" + a10 + "2002" + "33903000" + "001" + "00" + "1" + "000000000007525"}},
    };
    expectDetails(cases);
}

// The monthly structure files: the year unformatted, names cut to their widths,
// a project listed once per DESORC row, every entity for "00", and Orgao the same
// for any entity.
TEST_F(ContasTest, MonthlyStructureFiles) {
    // 130 characters, longer than the 120-character Programa name field, to show the cut.
    const std::string longName(130, 'P');
    // Entity 1 owns unit 9901, project 9001, program 0099 and orgao 99 through PODER '99', yet
    // none of them appear in any expected file. Orgao 04 has no DESORC row and is also absent.
    db.exec(
        "insert into TABUNIDADE values ('0101', 'GABINETE');"
        "insert into TABUNIDADE values ('0201', 'ESCOLAS MUNICIPAIS');"
        "insert into TABUNIDADE values ('0301', 'FUNDO');"
        "insert into TABUNIDADE values ('9901', 'RESTOS');"
        "insert into DESDIS (FICHA, EMPRESA, PODER, CODLO) values (1, 1, '01', '0101');"
        "insert into DESDIS (FICHA, EMPRESA, PODER, CODLO) values (5, 1, '01', '0101');"
        "insert into DESDIS (FICHA, EMPRESA, PODER, CODLO) values (2, 1, '02', '0201');"
        "insert into DESDIS (FICHA, EMPRESA, PODER, CODLO) values (3, 2, '01', '0301');"
        "insert into DESDIS (FICHA, EMPRESA, PODER, CODLO) values (4, 1, '99', '9901');"
        "insert into TABPROJATIV values ('2001', 'MANUTENÇÃO DO GABINETE');"
        "insert into TABPROJATIV values ('1001', 'CONSTRUÇÃO DE ESCOLA');"
        "insert into TABPROJATIV values ('2002', 'FUNDO');"
        "insert into TABPROJATIV values ('9001', 'RESTOS');"
        "insert into TABPROGRAMA values ('0001', 'APOIO ADMINISTRATIVO');"
        "insert into TABPROGRAMA values ('0002', 'EDUCAÇÃO BÁSICA');"
        "insert into TABPROGRAMA values ('0003', '" +
        longName +
        "');"
        "insert into TABPROGRAMA values ('0099', 'RESTOS');"
        "insert into TABORGAO values ('01', '001', 'GABINETE DO PREFEITO');"
        "insert into TABORGAO values ('02', '001', 'SECRETARIA DE EDUCAÇÃO');"
        "insert into TABORGAO values ('03', '001', 'CÂMARA');"
        "insert into TABORGAO values ('04', '001', 'SEM DOTACAO');"
        "insert into TABORGAO values ('99', '001', 'RESTOS');"
        // FICHA, EMPRESA, PODER, ORGAO, CODLO, PROJATIV, FUNCAO, SUBFUNCAO, PROGRAMA, FONCODIGO, DOTAC
        "insert into DESORC values (1, 1, '01', '001', '0101', '2001', '04', '122', '0001', '001', 1000);"
        "insert into DESORC values (2, 1, '01', '001', '0101', '2001', '04', '122', '0001', '001', 500);"
        "insert into DESORC values (3, 1, '02', '001', '0201', '1001', '12', '361', '0002', '101', 100);"
        "insert into DESORC values (4, 2, '03', '001', '0301', '2002', '04', '122', '0003', '001', 10);"
        "insert into DESORC values (5, 1, '99', '001', '9901', '9001', '99', '999', '0099', '001', 700);"
        "commit;");
    const std::string y = "2007";
    const std::string gab = "MANUTEN\xC7\xC3O DO GABINETE", esc = "CONSTRU\xC7\xC3O DE ESCOLA";
    // Project 2001 appears twice because DESORC has two rows for it, while unit 0101 and program
    // 0001 each appear once.
    const std::string projGab =
        y + "2001" + pad(gab, 120) + pad(gab, 250) + "01001" + pad("0101", 6) + "04" + "122" + "0001";
    // These include orgao 03, which only entity 2 uses, because Orgao does not filter by entity.
    const std::vector<std::string> orgaos = {
        y + "01001" + pad("GABINETE DO PREFEITO", 120),
        y + "02001" + pad("SECRETARIA DE EDUCA\xC7\xC3O", 120),
        y + "03001" + pad("C\xC2MARA", 120),
    };
    // Entity "05" has no data, yet Orgao gives the same records as for "01".
    const DetailsCase cases[] = {
        {&kUnidOrcMensal,
         "UnidOrc",
         61,
         "01",
         {y + pad("0101", 6) + pad("GABINETE", 50), y + pad("0201", 6) + pad("ESCOLAS MUNICIPAIS", 50)}},
        {&kUnidOrcMensal,
         "UnidOrc",
         61,
         "00",
         {y + pad("0101", 6) + pad("GABINETE", 50), y + pad("0201", 6) + pad("ESCOLAS MUNICIPAIS", 50),
          y + pad("0301", 6) + pad("FUNDO", 50)}},
        {&kProjativMensal,
         "Projativ",
         399,
         "01",
         {projGab, projGab,
          y + "1001" + pad(esc, 120) + pad(esc, 250) + "02001" + pad("0201", 6) + "12" + "361" + "0002"}},
        {&kProjativMensal,
         "Projativ",
         399,
         "00",
         {projGab, projGab,
          y + "1001" + pad(esc, 120) + pad(esc, 250) + "02001" + pad("0201", 6) + "12" + "361" + "0002",
          y + "2002" + pad("FUNDO", 120) + pad("FUNDO", 250) + "03001" + pad("0301", 6) + "04" + "122" + "0003"}},
        {&kProgramaMensal,
         "Programa",
         129,
         "01",
         {y + "0001" + pad("APOIO ADMINISTRATIVO", 120), y + "0002" + pad("EDUCA\xC7\xC3O B\xC1SICA", 120)}},
        {&kProgramaMensal,
         "Programa",
         129,
         "00",
         {y + "0001" + pad("APOIO ADMINISTRATIVO", 120), y + "0002" + pad("EDUCA\xC7\xC3O B\xC1SICA", 120),
          y + "0003" + longName.substr(0, 120)}},
        {&kOrgaoMensal, "Orgao", 130, "01", orgaos},
        {&kOrgaoMensal, "Orgao", 130, "05", orgaos},
    };
    expectDetails(cases);
}

// Orgao alone runs its query before its file exists.
TEST_F(ContasTest, OnlyOrgaoQueriesBeforeCreatingTheFile) {
    // Dropping both tables makes both queries fail.
    db.exec("drop table TABORGAO; drop table TABPROGRAMA; commit;");
    const std::pair<const FileFormat*, const char*> cases[] = {{&kOrgaoMensal, "Orgao"},
                                                               {&kProgramaMensal, "Programa"}};
    for (const auto& [format, name] : cases) {
        EXPECT_THROW(writeFile(*ex, *format), GenerationError) << name;
        // Orgao fails before creating its file, so no file exists. Programa has already created
        // its file when its query fails.
        EXPECT_EQ(fs::exists(out.path() / (std::string(name) + ".txt")), std::string(name) != "Orgao") << name;
    }
}

}  // namespace
