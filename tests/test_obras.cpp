// The works files: ObraServ with its per-work query and document check, LocObra,
// RespObra and the four files that tie works to agreements and contracts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/fileformat.h"
#include "engine_support.h"
#include "generator_fixture.h"
#include "generators/obras.h"

using namespace tcese;
using namespace tcese::testing;

namespace {

// Places of the fields these tests read, from the court's layouts.
// clang-format off
const CourtField kObraServAt[] = {  // ObraServ.txt
    {"DESCRICAO_OBRA", 10, 255},
    {"REG_EXEC", 265, 2},
    {"ANO_LICIT", 267, 4},
    {"MOD_LIC", 271, 2},
    {"NUMLIC", 273, 16},
    {"ANO_PROC_DISP", 289, 4},
    {"MOD_DISP", 293, 2},
    {"NUM_PROC_DISP", 295, 16},
    {"TIPO_OBRA", 311, 2},
    {"NATUREZA", 313, 2},
    {"VALOR", 317, 15},
    {"PRAZO", 332, 4},
    {"TIPO_EXEC", 337, 1},
    {"DOC_EXEC", 338, 14},
    {"CONTRATO_OBRA", 352, 1},
    {"OBRA_LICIT", 353, 1},
    {"OBRA_DISP", 354, 1},
    {"OBRA_CONV", 355, 1},
    {"ARQ_OBRA", 407, 50},
    {"ARQ_PLANILHA", 557, 50},
    {"PROC_DISP_UNID#2", 641, 16},
};
// clang-format on

constexpr const char* kMenu = "MÓDULO CONTAS - CADASTROS AUXILIARES > 17 - CADASTRO DE OBRAS";

// One CADOBRA row; every member is SQL text. The defaults make a clean work 12 of
// entity 1, registered in March 2007, executed under contract after a bidding.
struct Work {
    // Each member is pasted into the insert exactly as written. A text value therefore carries its
    // own quotes, and "null" stores SQL NULL. The cases set only the members they change, through
    // designated initializers, so every other member keeps the clean default.
    std::string numero = "'12'";
    std::string ano = "2007";
    std::string empresa = "1";
    std::string descricao = "'PAVIMENTAÇÃO DA RUA CONCEIÇÃO'";
    std::string localizacao = "'BAIRRO JOSÉ CONRADO'";
    std::string data = "'2007-03-15'";
    std::string regExec = "'02 - EMPREITADA POR PREÇO GLOBAL'";
    std::string numlic = "'005/2007'";
    std::string categoria = "'2 - REFORMA'";
    std::string tipo = "'01 - PAVIMENTAÇÃO'";
    // The record writes VALOR as 15 digits with two implied decimals and no point: 150000.50
    // becomes 15000050, which is then zero-padded to 000000015000050.
    std::string valor = "150000.50";
    // PRAZO is four digits in the record, so 180 is written as 0180, and a null prazo is written
    // as 0000.
    std::string prazo = "180";
    std::string tipoExec = "'2 - PESSOA JURÍDICA'";
    // These 14 digits fill DOC_EXEC exactly. A longer value is cut to 14 characters, as the
    // "executor document longer than the field" case shows.
    std::string docExec = "'12345678000195'";
};

// Pairs a generator and its record length with the fixture name that courtQuery uses to load the
// court's statement for that file.
struct File : GeneratedFile {
    const char* fixture;  // the name of its statement's fixture
};

// The lengths given here are the ones LayoutLengths checks against each layout's recordLength, and
// the ones LinkFiles checks its expected records against.
const File kObraServFile{{kObraServ, 662}, "ObraServ"};
const File kLocObraFile{{kLocObra, 269}, "LocObra"};
const File kRespObraFile{{kRespObra, 244}, "RespObra"};
const File kObraConvFile{{kObraConv, 29}, "ObraConv"};
const File kObraOConvFile{{kObraOCnv, 45}, "ObraOCnv"};
const File kObraContFile{{kObraCont, 29}, "ObraCont"};
const File kObraOContFile{{kObraOCnt, 59}, "ObraOCnt"};

class ObrasTest : public GeneratorTest {
protected:
    void SetUp() override {
        usePeriodFolder();
        // Bidding 005/2007 with modality TOM3 is the row the default Work's NUMLIC points to.
        // ObraServRecord shows it written as year 2007, MOD_LIC 03 and NUMLIC 0052007. reset never
        // deletes this row, so ObraServCodesAndChecks puts its modality back before each case.
        db.exec("insert into CADLIC (NUMLIC, ANO, MODLIC) values ('005/2007', 2007, 'TOM3'); commit;");
    }

    void work(const Work& w) {
        // The statement is built by plain concatenation of the Work members and ends with its own
        // commit, so the next generated file sees the row.
        db.exec(
            "insert into CADOBRA (NUMERO, ANO, EMPRESA, DESCRICAO, LOCALIZACAO, DATA, REG_EXEC, NUMLIC,"
            " CATEGORIA, TIPO, VALOR, PRAZO, TIPO_EXEC, DOC_EXEC) values (" +
            w.numero + ", " + w.ano + ", " + w.empresa + ", " + w.descricao + ", " + w.localizacao + ", " + w.data +
            ", " + w.regExec + ", " + w.numlic + ", " + w.categoria + ", " + w.tipo + ", " + w.valor + ", " + w.prazo +
            ", " + w.tipoExec + ", " + w.docExec + "); commit;");
    }

    // The four documents of work 12/2007, named in another case than the record.
    void documents() {
        // The names mix upper and lower case, yet the record holds them upper-cased
        // (OBRA122007.DOC and so on). This shows the lookup ignores case. Every test that calls
        // this gets no missing-document entries.
        for (const char* d : {"obra122007.doc", "ObraCron122007.DOC", "OBRAORC122007.doc", "obraplan122007.DOC"})
            document(d);
    }

    // Descriptions of the log entries, in order.
    std::vector<std::string> descriptions() {
        std::vector<std::string> r;
        for (const std::string& e : entries()) {
            // This finds the third '|' and steps past it. For "OBRASERV.TXT|ERRO|2|TEXT|..." that
            // gives a = 20, and the substring runs up to the next bar, which yields TEXT.
            const std::size_t a = e.find('|', e.find('|', e.find('|') + 1) + 1) + 1;
            r.push_back(e.substr(a, e.find('|', a) - a));
        }
        return r;
    }

    void reset() {
        // Clears every table the tests fill, except CADLIC, so one case's contracts, waivers,
        // professionals or entity codes never reach the next case.
        db.exec(
            "delete from CADOBRA; delete from DESPES; delete from DESDIS; delete from CONTRATOS;"
            " delete from CADCONV; delete from CADFISCAL; delete from CADOBRAFISCAL; delete from TABEMPRESA;"
            " commit;");
        // Emptying the log makes entries() and descriptions() show only what the next generation
        // logs.
        ex->emptyLog();
    }

    std::string missing(int line, const std::string& document) const {
        return missingDocument("OBRASERV.TXT", line, document);
    }
};

std::string entry(const std::string& file, int line, const std::string& descricao) {
    // Error entry under the works menu, built by the support code with that menu text.
    return errorEntry(file, line, descricao, kMenu);
}

// Blank-field messages c1 to c16 follow the order of the ObraServ record. ObraServCodesAndChecks
// expects them logged in that same order.
const std::string c1 = "ANO DA OBRA NÃO PODE FICAR EM BRANCO";
const std::string c2 = "NÚMERO DA OBRA NÃO PODE FICAR EM BRANCO";
const std::string c3 = "DESCRIÇÃO DA OBRA NÃO PODE FICAR EM BRANCO";
const std::string c4 = "REGIME DE EXECUÇÃO DA OBRA NÃO PODE FICAR EM BRANCO";
const std::string c5 = "ANO DA LICITAÇÃO DA OBRA NÃO PODE FICAR EM BRANCO";
const std::string c6 = "MODALIDADE DA LICITAÇÃO DA OBRA NÃO PODE FICAR EM BRANCO";
const std::string c7 = "NÚMERO DA LICITAÇÃO DA OBRA NÃO PODE FICAR EM BRANCO";
const std::string c8 = "ANO DO PROCESSO DE DISPENSA/INEXIG. DA OBRA NÃO PODE FICAR EM BRANCO";
const std::string c9 = "MODALIDADE DA DISPENSA/INEXIG. DA OBRA NÃO PODE FICAR EM BRANCO";
const std::string c10 = "NÚMERO DO PROCESSO DE DISPENSA/INEXIG. DA OBRA NÃO PODE FICAR EM BRANCO";
const std::string c11 = "TIPO DA OBRA NÃO PODE FICAR EM BRANCO";
const std::string c12 = "NATUREZA DA OBRA NÃO PODE FICAR EM BRANCO";
const std::string c13 = "VALOR NÃO PODE FICAR EM BRANCO";
const std::string c14 = "PRAZO DA OBRA NÃO PODE FICAR EM BRANCO";
const std::string c15 = "TIPO DO EXECUTOR DA OBRA NÃO PODE FICAR EM BRANCO";
const std::string c16 = "CPF/CNPJ DO EXECUTOR DA OBRA NÃO PODE FICAR EM BRANCO";

}  // namespace

TEST_F(ObrasTest, LayoutLengths) {
    // A layout whose widths did not add up to the court's record length would shift every field
    // after the error, so the totals are pinned here first.
    EXPECT_EQ(kObraServ.layout.recordLength(), 662);
    EXPECT_EQ(kLocObra.layout.recordLength(), 269);
    EXPECT_EQ(kRespObra.layout.recordLength(), 244);
    EXPECT_EQ(kObraConv.layout.recordLength(), 29);
    EXPECT_EQ(kObraOCnv.layout.recordLength(), 45);
    EXPECT_EQ(kObraCont.layout.recordLength(), 29);
    EXPECT_EQ(kObraOCnt.layout.recordLength(), 59);
}

// The statements are the court's texts with month, year and entity inserted (the
// per-work one with the work's number). A month without works gives files of
// header and trailer only.
TEST_F(ObrasTest, QueriesAndEmptyMonth) {
    // Each of the seven statements must equal the court's text for its fixture once month, year
    // and entity are filled in. With no works, expectEmptyMonth also expects a file holding only a
    // header and a trailer.
    for (const File* f : {&kObraServFile, &kLocObraFile, &kRespObraFile, &kObraConvFile, &kObraOConvFile,
                          &kObraContFile, &kObraOContFile}) {
        SCOPED_TRACE(f->name);
        expectEmptyMonth(*f, courtQuery(f->fixture));
    }
    EXPECT_TRUE(entries().empty());

    // Once a work exists, ObraServ runs its per-work statement. After the run, CdsAux holds the
    // ObraServ_2 text with the work's number '12' passed as a parameter.
    work({});
    documents();
    // Three lines: the header 1200703 (record type 1, year, month), one record, and the trailer.
    EXPECT_EQ(lines(kObraServFile).size(), 3u);
    EXPECT_EQ(dm.CdsAux.source().sql, asParameter(courtQuery("ObraServ_2"), "'12'"));
}

// Entity "00" exports every entity's works, contracts and agreements, except the
// professionals, which stay restricted to entity "00".
TEST_F(ObrasTest, AllEntities) {
    // Entity 00 drops the entity filter from the works and contracts statements, so work 7 of
    // entity 2 is exported along with work 12 of entity 1.
    setEntity("00");
    work({});
    work({.numero = "'7'", .empresa = "2"});
    db.exec(
        "insert into CADFISCAL (CODIGO, CREA, UF_CREA, QUALIFICA, CPF) values (1, '1', 'SE', '01 - X', '1');"
        " insert into CADOBRAFISCAL (NUMFISCAL, NUMOBRA) values (1, '12');"
        " insert into CONTRATOS (CODIGO, DTASSI, NUMOBRA, EMPRESA) values ('5/2007', '2007-03-02', '12', 1);"
        " insert into CONTRATOS (CODIGO, DTASSI, NUMOBRA, EMPRESA) values ('6/2007', '2007-03-02', '7', 2);"
        " commit;");
    // Header, works 12 and 7, and trailer: 4 lines.
    EXPECT_EQ(lines(kLocObraFile).size(), 4u);
    EXPECT_EQ(lines(kObraContFile).size(), 4u);
    // The contracts statement ends on the signing year, with no entity condition after it.
    EXPECT_TRUE(dm.CdsGeral.source().sql.ends_with("AND EXTRACT(YEAR FROM A.DTASSI) = '2007' "));
    EXPECT_EQ(lines(kRespObraFile), (std::vector<std::string>{"1200703", "3000000"}));
    EXPECT_NE(dm.CdsGeral.source().sql.find("AND C.EMPRESA = '00' "), std::string::npos);
}

// A clean work with bidding, contract and agreement of its own entity and its four
// documents in the chosen folder under another case: the record width by width.
TEST_F(ObrasTest, ObraServRecord) {
    // The contract is dated January and the agreement January 5, both outside March. The record
    // still flags both links, so the flags do not depend on the month.
    work({});
    db.exec(
        "insert into CONTRATOS (CODIGO, DTASSI, NUMOBRA, EMPRESA) values ('5/2007', '2007-01-10', '12', 1);"
        " insert into CADCONV (CONVENIO, NUMCONV, DATA, NUMOBRA, EMPRESA) values (1, '3/2007', '2007-01-05',"
        " '12', 1); commit;");
    documents();
    // Trace of the parts. 2 is the record type and 0012 is the number zero-padded to four. Both
    // texts are Windows-1252, one byte per accented letter. NUMLIC keeps only the digits of
    // 005/2007, zero-padded to 16. Category 2 becomes TIPO_OBRA 02, and nature 01 becomes NATUREZA
    // 04. The link flags are contract 1, bidding 1, waiver 0 and agreement 1.
    const std::string record = std::string("2") + "2007" + "0012" +                     // work
                               pad("PAVIMENTA\xC7\xC3O DA RUA CONCEI\xC7\xC3O", 255) +  // DESCRICAO_OBRA
                               "02" +                                                   // REG_EXEC
                               "2007" + "03" + zeros(9) + "0052007" +                   // bidding
                               sp(4) + sp(2) + sp(16) +                                 // waiver
                               "02" + "04" + "01" +                                     // type, nature, "01"
                               "000000015000050" + "0180" + "1" +                       // VALOR, PRAZO, "1"
                               "2" + "12345678000195" +                                 // executor
                               "1" + "1" + "0" + "1" + "0" +                            // links, REL_IMPACTO
                               sp(50) +                                                 // ARQ_IMPACTO
                               pad("OBRA122007.DOC", 50) + pad("OBRACRON122007.DOC", 50) +
                               pad("OBRAORC122007.DOC", 50) + pad("OBRAPLAN122007.DOC", 50) + sp(4) + sp(2) + sp(16) +
                               sp(6) + sp(4) + sp(2) + sp(16) + sp(6);
    // Checking the size first catches a slip in the hand-built expectation before the full
    // comparison.
    ASSERT_EQ(record.size(), 662u);
    EXPECT_EQ(lines(kObraServFile), (std::vector<std::string>{"1200703", record, "3000001"}));
    EXPECT_TRUE(entries().empty());
}

// Regime '01': no executor, contract, bidding, waiver or spreadsheet, no messages for
// them, and only three documents looked for.
TEST_F(ObrasTest, ObraServOwnExecution) {
    // Regime 01 is given as the bare code. The work still has a contract, a bidding number, an
    // executor and a waiver commitment, yet the record leaves all of them blank or 0.
    work({.regExec = "'01'"});
    db.exec(
        "insert into CONTRATOS (CODIGO, DTASSI, NUMOBRA, EMPRESA) values ('5/2007', '2007-01-10', '12', 1);"
        " insert into DESDIS (FICHA, EMPRESA) values (5, 1);"
        " insert into DESPES (PKEMP, LICIT, MODALIDADE, NUMLICMOD, CODOBRA, FICHA) values"
        " ('E1', 'DISPENSA', 'DISPENSA', '0012/07', '12', 5); commit;");
    // No documents exist here, so this run also shows which documents regime 01 still looks for.
    const std::vector<std::string> got = lines(kObraServFile);
    ASSERT_EQ(got.size(), 3u);
    const std::string& r = got[1];
    ASSERT_EQ(r.size(), 662u);
    // clang-format off
    const std::map<std::string, std::string> fields = {
        {"REG_EXEC", "01"},        {"ANO_LICIT", sp(4)},      {"MOD_LIC", sp(2)},       {"NUMLIC", sp(16)},
        {"ANO_PROC_DISP", sp(4)},  {"MOD_DISP", sp(2)},       {"NUM_PROC_DISP", sp(16)}, {"TIPO_EXEC", " "},
        {"DOC_EXEC", sp(14)},      {"CONTRATO_OBRA", "0"},    {"OBRA_LICIT", "0"},       {"OBRA_DISP", "0"},
        {"ARQ_OBRA", pad("OBRA122007.DOC", 50)},              {"ARQ_PLANILHA", sp(50)},  {"PROC_DISP_UNID#2", sp(16)},
    };
    // clang-format on
    for (const auto& [name, value] : fields) EXPECT_EQ(fieldAt(kObraServAt, r, name), value) << name;
    // Only three documents are looked for. The spreadsheet is neither looked for nor named in
    // ARQ_PLANILHA, and no blank-field message is logged for the blanked fields.
    EXPECT_EQ(entries(), (std::vector<std::string>{missing(2, "OBRA122007.DOC"), missing(2, "OBRACRON122007.DOC"),
                                                   missing(2, "OBRAORC122007.DOC")}));
}

// Codes, links and checks of one work at a time (documents present).
TEST_F(ObrasTest, ObraServCodesAndChecks) {
    // One scenario: changes to the default work, extra SQL run before export, the fields expected
    // in the single record, and the log descriptions expected.
    struct Case {
        const char* name;
        Work w;
        std::string sql;  // further rows
        std::map<std::string, std::string> fields;
        std::vector<std::string> logged;  // descriptions, in order
    };
    // Worked cases. Bidding 099/2007 has no CADLIC row, so year and modality stay blank and c5 and
    // c6 are logged, yet NUMLIC still gives 0992007 and OBRA_LICIT is 1. Category 5 gives 01 and
    // nature 36 gives 09; codes 8 and 23 give 00 with c11 and c12. A waiver on an appropriation of
    // the same entity gives OBRA_DISP 1 and a blank PROC_DISP_UNID#2. Another entity's
    // appropriation gives OBRA_DISP 2 with 16 zeros.
    const Case cases[] = {
        {"bidding number without a bidding row",
         {.numlic = "'099/2007'"},
         "",
         {{"ANO_LICIT", sp(4)}, {"MOD_LIC", sp(2)}, {"NUMLIC", zeros(9) + "0992007"}, {"OBRA_LICIT", "1"}},
         {c5, c6}},
        {"modality outside the table",
         {},
         "update CADLIC set MODLIC = 'LEI1';",
         {{"ANO_LICIT", "2007"}, {"MOD_LIC", sp(2)}},
         {c6}},
        {"electronic auction", {}, "update CADLIC set MODLIC = 'PE01';", {{"MOD_LIC", "12"}}, {}},
        {"category 8 and nature 23 are not in the tables: zeros",
         {.categoria = "'8 - OUTRA'", .tipo = "'23 - OUTRO'"},
         "",
         {{"TIPO_OBRA", "00"}, {"NATUREZA", "00"}},
         {c11, c12}},
        {"category 5 and nature 36",
         {.categoria = "'5'", .tipo = "'36'"},
         "",
         {{"TIPO_OBRA", "01"}, {"NATUREZA", "09"}},
         {}},
        {"empty work: its checks in record order",
         {.descricao = "null",
          .regExec = "null",
          .numlic = "null",
          .prazo = "null",
          .tipoExec = "' '",
          .docExec = "null"},
         "",
         {{"DESCRICAO_OBRA", sp(255)},
          {"REG_EXEC", sp(2)},
          {"NUMLIC", sp(16)},
          {"PRAZO", "0000"},
          {"TIPO_EXEC", " "},
          {"DOC_EXEC", sp(14)},
          {"CONTRATO_OBRA", "0"},
          {"OBRA_LICIT", "0"},
          {"ARQ_PLANILHA", pad("OBRAPLAN122007.DOC", 50)}},
         {c3, c4, c14, c15, c16}},
        {"waiver on an appropriation of the work's entity",
         {},
         "insert into DESDIS (FICHA, EMPRESA) values (5, 1);"
         " insert into DESPES (PKEMP, LICIT, MODALIDADE, NUMLICMOD, CODOBRA, FICHA) values"
         " ('E1', 'DISPENSA ART. 24', 'DISPENSA ART. 24', '0012/07', '12', 5);",
         {{"ANO_PROC_DISP", "2007"},
          {"MOD_DISP", "08"},
          {"NUM_PROC_DISP", pad("0012", 16)},
          {"OBRA_DISP", "1"},
          {"PROC_DISP_UNID#2", sp(16)}},
         {}},
        {"non-requirement on another entity's appropriation",
         {},
         "insert into DESDIS (FICHA, EMPRESA) values (5, 2);"
         " insert into DESPES (PKEMP, LICIT, MODALIDADE, NUMLICMOD, CODOBRA, FICHA) values"
         " ('E1', 'INEXIGIB. ART. 25', 'INEXIGIB ART. 25', '0003/06', '12', 5);",
         {{"ANO_PROC_DISP", "2006"},
          {"MOD_DISP", "09"},
          {"NUM_PROC_DISP", pad("0003", 16)},
          {"OBRA_DISP", "2"},
          {"PROC_DISP_UNID#2", zeros(16)}},
         {}},
        {"waiver without process number",
         {},
         "insert into DESDIS (FICHA, EMPRESA) values (5, 1);"
         " insert into DESPES (PKEMP, LICIT, MODALIDADE, CODOBRA, FICHA) values"
         " ('E1', 'DISPENSA', 'DISPENSA', '12', 5);",
         {{"ANO_PROC_DISP", sp(4)}, {"MOD_DISP", "08"}, {"NUM_PROC_DISP", sp(16)}, {"OBRA_DISP", "1"}},
         {c8, c10}},
        {"waiver in LICIT only: the per-work link decides, fields blank",
         {},
         "insert into DESDIS (FICHA, EMPRESA) values (5, 1);"
         " insert into DESPES (PKEMP, LICIT, NUMLICMOD, CODOBRA, FICHA) values"
         " ('E1', 'DISPENSA', '0012/07', '12', 5);",
         {{"ANO_PROC_DISP", sp(4)}, {"MOD_DISP", sp(2)}, {"NUM_PROC_DISP", sp(16)}, {"OBRA_DISP", "0"}},
         {}},
        {"contract and agreement of another entity",
         {},
         "insert into CONTRATOS (CODIGO, DTASSI, NUMOBRA, EMPRESA) values ('5/2007', '2007-01-10', '12', 2);"
         " insert into CADCONV (CONVENIO, NUMCONV, DATA, NUMOBRA, EMPRESA) values (1, '3/2007', '2007-01-05',"
         " '12', 2);",
         {{"CONTRATO_OBRA", "2"}, {"OBRA_CONV", "2"}},
         {}},
        {"executor document longer than the field is cut",
         {.docExec = "'12.345.678/0001-95'"},
         "",
         {{"DOC_EXEC", "12.345.678/000"}},
         {}},
    };
    // The documents are written once, outside the loop. reset does not delete them, so no case
    // logs a missing document.
    documents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // MODLIC is restored because two cases update it and reset leaves CADLIC alone.
        db.exec("update CADLIC set MODLIC = 'TOM3'; commit;");
        work(c.w);
        // Each case's extra SQL gets its own commit so the generator sees the rows.
        if (!c.sql.empty()) db.exec(c.sql + " commit;");
        const std::vector<std::string> got = lines(kObraServFile);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[1].size(), 662u);
        for (const auto& [name, value] : c.fields) EXPECT_EQ(fieldAt(kObraServAt, got[1], name), value) << name;
        EXPECT_EQ(descriptions(), c.logged);
        for (const std::string& e : entries()) EXPECT_EQ(e.substr(0, 19), "OBRASERV.TXT|ERRO|2");
    }
}

// Commitments under two waiver processes give two records, both counted; each
// record looks for its documents and logs its own line.
TEST_F(ObrasTest, ObraServOneRecordPerProcess) {
    work({});
    // E1 and E2 share process 0012/07, while E3 has 0020/07. The records therefore follow the
    // distinct processes, two in all, not the three commitments.
    db.exec(
        "insert into DESDIS (FICHA, EMPRESA) values (5, 1);"
        " insert into DESPES (PKEMP, LICIT, MODALIDADE, NUMLICMOD, CODOBRA, FICHA) values"
        " ('E1', 'DISPENSA', 'DISPENSA', '0012/07', '12', 5);"
        " insert into DESPES (PKEMP, LICIT, MODALIDADE, NUMLICMOD, CODOBRA, FICHA) values"
        " ('E2', 'DISPENSA', 'DISPENSA', '0012/07', '12', 5);"
        " insert into DESPES (PKEMP, LICIT, MODALIDADE, NUMLICMOD, CODOBRA, FICHA) values"
        " ('E3', 'DISPENSA', 'DISPENSA', '0020/07', '12', 5); commit;");
    // Only the work and schedule documents exist. Each record therefore logs the budget and
    // spreadsheet documents at its own line, 2 and then 3.
    writeBytes(out.path() / "OBRA122007.DOC", "documento");
    writeBytes(out.path() / "OBRACRON122007.DOC", "documento");
    const std::vector<std::string> got = lines(kObraServFile);
    ASSERT_EQ(got.size(), 4u);
    // The trailer counts both records: 3000002.
    EXPECT_EQ(got[3], "3000002");
    std::vector<std::string> processes{fieldAt(kObraServAt, got[1], "NUM_PROC_DISP"),
                                       fieldAt(kObraServAt, got[2], "NUM_PROC_DISP")};
    // The statement gives no order, so the two process numbers are sorted before comparing.
    std::sort(processes.begin(), processes.end());
    EXPECT_EQ(processes, (std::vector<std::string>{pad("0012", 16), pad("0020", 16)}));
    EXPECT_EQ(entries(), (std::vector<std::string>{missing(2, "OBRAORC122007.DOC"), missing(2, "OBRAPLAN122007.DOC"),
                                                   missing(3, "OBRAORC122007.DOC"), missing(3, "OBRAPLAN122007.DOC")}));
}

// A work without amount: its entry is logged, then the amount field stops the
// run with an error naming it, and the file is not reported as done.
TEST_F(ObrasTest, ObraServWithoutAmount) {
    // VALOR is a number column with no blank text form, so a null amount cannot be written.
    work({.valor = "null"});
    documents();
    try {
        // writeFile must throw GenerationError. Reaching the next line means no error was raised.
        writeFile(*ex, kObraServ);
        FAIL() << "no error";
    } catch (const GenerationError& e) {
        EXPECT_NE(std::string(e.what()).find("VALOR"), std::string::npos) << e.what();
    }
    // The c13 entry is logged before the stop, and it is the only entry because the four documents
    // exist.
    EXPECT_EQ(entries(), (std::vector<std::string>{entry("OBRASERV.TXT", 2, c13)}));
    // Nothing is closed, so no observer is told the file is done.
    EXPECT_TRUE(obs.closed.empty());
}

// Location: the number left-aligned as text and the city code always blank.
TEST_F(ObrasTest, LocObra) {
    // Work 14 is dated April and work 15 belongs to entity 2, so the March file for entity 1 holds
    // works 12 and 13 only.
    work({});
    work({.numero = "'13'", .ano = "null", .localizacao = "'  '"});
    work({.numero = "'14'", .data = "'2007-04-01'"});
    work({.numero = "'15'", .empresa = "2"});
    // The number is text padded on the right, so 12 becomes "12  " and not 0012. The location is
    // padded to 255, and the five-character city code is blank.
    const std::string first = std::string("2") + "2007" + "12  " + pad("BAIRRO JOS\xC9 CONRADO", 255) + sp(5);
    const std::string second = std::string("2") + sp(4) + "13  " + sp(255) + sp(5);
    ASSERT_EQ(first.size(), 269u);
    EXPECT_EQ(lines(kLocObraFile), (std::vector<std::string>{"1200703", first, second, "3000002"}));
    const std::string local = "LOCAL DA OBRA NÃO PODE FICAR EM BRANCO";
    EXPECT_EQ(entries(), (std::vector<std::string>{entry("LOCOBRA.TXT", 3, c1), entry("LOCOBRA.TXT", 3, local)}));

    reset();
    work({.numero = "null"});
    const std::vector<std::string> got = lines(kLocObraFile);
    ASSERT_EQ(got.size(), 3u);
    // Characters 5 to 8 hold the number, after the type 2 and the four-character year. A null
    // number leaves them blank and logs c2.
    EXPECT_EQ(got[1].substr(5, 4), sp(4));
    EXPECT_EQ(entries(), (std::vector<std::string>{entry("LOCOBRA.TXT", 2, c2)}));
}

// One record per professional and work of the month and entity; a month whose
// works have no professional gives header and trailer only.
TEST_F(ObrasTest, RespObra) {
    work({});
    work({.numero = "'13'"});
    work({.numero = "'14'", .empresa = "2"});
    // None of the three works has a professional yet, so only the header and the trailer 3000000
    // are written.
    EXPECT_EQ(lines(kRespObraFile), (std::vector<std::string>{"1200703", "3000000"}));

    // Professional 1 is tied to works 12, 13 and 14, and professional 2, empty, to work 12. Work
    // 14 belongs to entity 2, so three records are expected: trailer 3000003.
    db.exec(
        "insert into CADFISCAL (CODIGO, CREA, UF_CREA, QUALIFICA, CPF) values"
        " (1, '123456-D', 'SE', '01 - ENGENHEIRO CIVIL', '123.456.789-09');"
        " insert into CADFISCAL (CODIGO, CREA, UF_CREA, QUALIFICA, CPF) values (2, null, ' ', null, null);"
        " insert into CADOBRAFISCAL (NUMFISCAL, NUMOBRA) values (1, '12');"
        " insert into CADOBRAFISCAL (NUMFISCAL, NUMOBRA) values (1, '13');"
        " insert into CADOBRAFISCAL (NUMFISCAL, NUMOBRA) values (1, '14');"
        " insert into CADOBRAFISCAL (NUMFISCAL, NUMOBRA) values (2, '12'); commit;");
    // Widths: CREA 12, UF 2, qualification code 2 taken from "01 - ...", 12 blanks, a fixed 1, and
    // the CPF as stored, punctuation included, in 14. Then comes the qualification text after its
    // code in 80, and 120 blanks.
    const std::string full = std::string("2") + pad("123456-D", 12) + "SE" + "01" + sp(12) + "1" + "123.456.789-09" +
                             pad("ENGENHEIRO CIVIL", 80) + sp(120);
    // Even the empty professional gets the fixed 1, while every field read from CADFISCAL is
    // blank.
    const std::string empty = std::string("2") + sp(12) + sp(2) + sp(2) + sp(12) + "1" + sp(14) + sp(80) + sp(120);
    ASSERT_EQ(full.size(), 244u);
    std::vector<std::string> got = lines(kRespObraFile);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[4], "3000003");
    // The join gives no order: find the empty professional's line.
    int emptyLine = 0;
    for (int i = 1; i <= 3; ++i) {
        if (got[static_cast<std::size_t>(i)] == empty)
            emptyLine = i + 1;
        else
            EXPECT_EQ(got[static_cast<std::size_t>(i)], full);
    }
    ASSERT_NE(emptyLine, 0);
    // All four entries of the empty professional carry that professional's own file line.
    EXPECT_EQ(
        entries(),
        (std::vector<std::string>{
            entry("RESPOBRA.TXT", emptyLine, "CREA DO RESPONSÁVEL DA OBRA NÃO PODE FICAR EM BRANCO"),
            entry("RESPOBRA.TXT", emptyLine, "UF DO CREA DO RESPONSÁVEL DA OBRA NÃO PODE FICAR EM BRANCO"),
            entry("RESPOBRA.TXT", emptyLine, "CÓDIGO DO RESPONSÁVEL DO RESPONSÁVEL DA OBRA NÃO PODE FICAR EM BRANCO"),
            entry("RESPOBRA.TXT", emptyLine, "CPF DO RESPONSÁVEL DA OBRA NÃO PODE FICAR EM BRANCO")}));

    reset();
    work({});
    db.exec(
        "insert into CADFISCAL (CODIGO, CREA, UF_CREA, QUALIFICA, CPF) values"
        " (3, '9', 'SE', '02 - ARQUITETA SÊNIOR DA SECRETARIA DE OBRAS E SERVIÇOS', '98765432100');"
        " insert into CADOBRAFISCAL (NUMFISCAL, NUMOBRA) values (3, '12'); commit;");
    got = lines(kRespObraFile);
    ASSERT_EQ(got.size(), 3u);
    // Characters 6 to 45 of the qualification, one byte each in the file.
    EXPECT_EQ(got[1].substr(44, 80), pad("ARQUITETA S\xCANIOR DA SECRETARIA DE OBRAS ", 80));
    EXPECT_EQ(got[1].size(), 244u);
}

// Contracts signed and agreements dated in the month, to the same-entity file or,
// with the work's entity code, to the other-entity file.
TEST_F(ObrasTest, LinkFiles) {
    work({});
    // Work 7 belongs to entity 2, while its contract and agreement below belong to entity 1. This
    // puts them in the other-entity files.
    work({.numero = "'7'", .ano = "2006", .empresa = "2", .data = "'2006-05-01'"});
    // Of the contracts, 1/2007 is signed in February and 9/2007 belongs to entity 2, and neither
    // appears in the expected records. Agreement 8/2007 is dated 2008 and does not appear either.
    // That leaves one row per file.
    db.exec(
        "insert into TABEMPRESA (EMPRESA, CODAUDESP) values (1, 111111);"
        " insert into TABEMPRESA (EMPRESA, CODAUDESP) values (2, 123456);"
        " insert into CONTRATOS (CODIGO, DTASSI, NUMOBRA, EMPRESA) values ('5/2007', '2007-03-02', '12', 1);"
        " insert into CONTRATOS (CODIGO, DTASSI, NUMOBRA, EMPRESA) values ('6/2007', '2007-03-20', '7', 1);"
        " insert into CONTRATOS (CODIGO, DTASSI, NUMOBRA, EMPRESA) values ('1/2007', '2007-02-20', '12', 1);"
        " insert into CONTRATOS (CODIGO, DTASSI, NUMOBRA, EMPRESA) values ('9/2007', '2007-03-20', '12', 2);"
        " insert into CADCONV (CONVENIO, NUMCONV, DATA, NUMOBRA, EMPRESA) values (1, '3/2007', '2007-03-05',"
        " '12', 1);"
        " insert into CADCONV (CONVENIO, NUMCONV, DATA, NUMOBRA, EMPRESA) values (2, '4/2007', '2007-03-06',"
        " '7', 1);"
        " insert into CADCONV (CONVENIO, NUMCONV, DATA, NUMOBRA, EMPRESA) values (3, '8/2007', '2008-03-06',"
        " '12', 1); commit;");
    const std::string work12 = std::string("2") + "2007" + "0012";
    const std::string work7 = std::string("2") + "2006" + "0007";
    // The number keeps only its digits, so 5/2007 becomes 52007 zero-padded to 16. The
    // other-entity files add the work's CODAUDESP 123456, padded to 16 for agreements and to 30
    // for contracts.
    const std::pair<const File*, std::string> cases[] = {
        {&kObraConvFile, work12 + "2007" + zeros(11) + "32007"},
        {&kObraOConvFile, work7 + "2007" + zeros(11) + "42007" + pad("123456", 16)},
        {&kObraContFile, work12 + "2007" + zeros(11) + "52007"},
        {&kObraOContFile, work7 + "2007" + zeros(11) + "62007" + pad("123456", 30)},
    };
    for (const auto& [f, record] : cases) {
        SCOPED_TRACE(f->name);
        // Confirms that each hand-built record has the File's declared length before comparing
        // lines.
        EXPECT_EQ(record.size(), static_cast<std::size_t>(f->length));
        EXPECT_EQ(lines(*f), (std::vector<std::string>{"1200703", record, "3000001"}));
    }
    EXPECT_TRUE(entries().empty());
}

// The checks of the link files, each with its own wording.
TEST_F(ObrasTest, LinkFileChecks) {
    // The number ' ' and '/' have no digits, so both become 0000. A null work year becomes four
    // spaces. Contracts ' ' and '-' and the null agreement numbers all become 16 zeros.
    work({.numero = "' '", .ano = "null"});
    work({.numero = "'/'", .ano = "null", .empresa = "2"});
    db.exec(
        "insert into TABEMPRESA (EMPRESA, CODAUDESP) values (2, null);"
        " insert into CONTRATOS (CODIGO, DTASSI, NUMOBRA, EMPRESA) values (' ', '2007-03-02', ' ', 1);"
        " insert into CONTRATOS (CODIGO, DTASSI, NUMOBRA, EMPRESA) values ('-', '2007-03-02', '/', 1);"
        " insert into CADCONV (CONVENIO, NUMCONV, DATA, NUMOBRA, EMPRESA) values (1, null, '2007-03-05', ' ', 1);"
        " insert into CADCONV (CONVENIO, NUMCONV, DATA, NUMOBRA, EMPRESA) values (2, null, '2007-03-05', '/', 1);"
        " commit;");
    struct Case {
        const File* f;
        std::string log;
        std::string record;
        std::vector<std::string> logged;
    };
    // Each file checks a different set of fields. ObraOConv checks the unit code taken from the
    // null CODAUDESP. ObraCont words its work-number message without the accent. ObraOCont logs
    // only the year and the management unit.
    const std::string conv = "NÚMERO DO CONVÊNIO DA OBRA NÃO PODE FICAR EM BRANCO";
    const std::string cont = "NÚMERO DO CONTRATO DA OBRA NÃO PODE FICAR EM BRANCO";
    // clang-format off
    const Case cases[] = {
        {&kObraConvFile, "OBRACONV.TXT", std::string("2") + sp(4) + "0000" + "2007" + zeros(16), {c1, c2, conv}},
        {&kObraOConvFile, "OBRAOCONV.TXT", std::string("2") + sp(4) + "0000" + "2007" + zeros(16) + sp(16),
         {c1, conv, "CÓDIGO DA UNIDADE DO CONVÊNIO DA OBRA NÃO PODE FICAR EM BRANCO"}},
        {&kObraContFile, "OBRACONT.TXT", std::string("2") + sp(4) + "0000" + "2007" + zeros(16),
         {c1, "NUMERO DA OBRA NÃO PODE FICAR EM BRANCO", cont}},
        {&kObraOContFile, "OBRAOCONT.TXT", std::string("2") + sp(4) + "0000" + "2007" + zeros(16) + sp(30),
         {c1, "UNIDADE GESTORA NÃO PODE FICAR EM BRANCO"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f->name);
        ex->emptyLog();
        EXPECT_EQ(lines(*c.f), (std::vector<std::string>{"1200703", c.record, "3000001"}));
        std::vector<std::string> want;
        for (const std::string& d : c.logged) want.push_back(entry(c.log, 2, d));
        EXPECT_EQ(entries(), want);
    }
}

// A work number is data: a quote in it never breaks or changes the work's statement.
TEST_F(ObrasTest, ObraServWorkNumberWithAQuote) {
    Work quoted;
    // The doubled quote stores D'AGUA as the work number.
    quoted.numero = "'D''AGUA'";
    work(quoted);
    Work crafted;
    // This value holds quotes that would change the per-work statement if it were pasted in rather
    // than passed as a parameter value.
    crafted.numero = "'x'' OR ''''='''";
    work(crafted);
    const std::vector<std::string> l = lines(kObraServFile);
    // Each work still gets its own record, two in all, counted in the trailer 3000002.
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[3], "3000002");
}
