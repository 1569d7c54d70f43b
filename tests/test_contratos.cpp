// The contract files Contrato, AditCont, CancCont and PartCont, and the check for
// the signed documents in the chosen folder.
#include <gtest/gtest.h>

#include <map>

#include "engine/fileformat.h"
#include "engine/supportdocs.h"
#include "engine_support.h"
#include "generator_fixture.h"
#include "generators/contratos.h"

using namespace tcese;
using namespace tcese::testing;
namespace fs = std::filesystem;

namespace {

// Places of the fields these tests read, from the court's layouts.
// clang-format off
const CourtField kAditContAt[] = {  // AditCont.txt
    {"CONTRATO", 6, 16},
    {"TERMO_ADITIVO", 22, 16},
    {"OBJETIVO", 41, 255},
    {"DATA_FIM", 455, 8},
    {"ARQUIVO_ADITIVO", 531, 50},
    {"DIAS_VIGENCIA", 751, 4},
    {"DADO_PUBL", 755, 1},
};
// Positions count from 1, as in the other tables; DADO_PUBL at 413 is the last character of a
// 413-wide CancCont record.
const CourtField kCancContAt[] = {  // CancCont.txt
    {"CONTRATO", 6, 16},
    {"DADO_PUBL", 413, 1},
};
// Only the fields the tests read one by one; the gaps are fields the tests build but never pick
// out. For example, VALOR_CONTRATO covers 277 to 291, and DATA_PUBLIC starts at 300 because the
// 8-character celebration date sits at 292 to 299. N_CONTRATO starts at 6 because each record
// opens with a type digit and a four-digit year.
const CourtField kContratosAt[] = {  // Contrato.txt
    {"N_CONTRATO", 6, 16},
    {"OBJETIVO", 22, 255},
    {"VALOR_CONTRATO", 277, 15},
    {"DATA_PUBLIC", 300, 8},
    {"VEIC_PUBLIC", 308, 120},
    {"DATA_FIM", 436, 8},
    {"ANO_PROC_LICIT", 512, 4},
    {"COD_MODALI", 516, 2},
    {"PROC_LICIT", 518, 16},
    {"ANO_PROC_DISP", 534, 4},
    {"COD_MOD_DIS", 538, 2},
    {"PROC_DIS", 540, 16},
    {"TIPO_CONTRATO", 606, 2},
    {"DIA_VIGENCIA", 658, 4},
    {"DADO_PUBLI", 662, 1},
    {"CONTRATO_ORIG_LICITACAO", 665, 1},
    {"CONTRATO_ORIG_DISPENSA", 666, 1},
    {"CONTRATO_ORIG_OBRA", 667, 1},
};
// clang-format on
const CourtField kPartContAt[] = {
    // PartCont.txt
    {"CONTRATO", 6, 16},
};

// Menu path that every error entry of these contract files names; entry() below passes it to
// errorEntry.
constexpr const char* kMenu = "MÓDULO CONTAS - MENU CADASTROS AUXILIARES > 12 - CONTRATOS";

// One CONTRATOS row; every member is SQL text. The defaults make a clean bidding
// contract of a work, signed in March 2007 by entity 1.
struct Contract {
    // Expected in the record without its slash, zero-filled to 16 (ten zeros then "122007"), and
    // as "CONTR122007.DOC" in the document name.
    std::string codigo = "'12/2007'";
    // The Ç and Ã come out as single bytes \xC7 and \xC3 in the expected records, so the file text
    // is expected in Latin-1.
    std::string objeto = "'REFORMA DA ESCOLA CONCEIÇÃO'";
    // Written as cents without a point, zero-filled to 15: 150000.50 becomes "000000015000050".
    std::string valcon = "150000.50";
    // The year of this date fills ANO_CONTRATO in Contrato, AditCont and CancCont alike. A
    // contract signed in 2006 keeps 2006 even when its amendment or cancellation falls in March
    // 2007.
    std::string dtassi = "'2007-03-10'";
    // With null, DATA_PUBLIC and VEIC_PUBLIC are blank, DADO_PUBLI is "0" and no publication check
    // is logged.
    std::string dtpubl = "'2007-03-12'";
    std::string veicpub = "'DIÁRIO OFICIAL'";
    // Together with vigenf this gives DIA_VIGENCIA as a day count. 2007-03-10 to 2007-12-31 is 21
    // days of March plus 275 days of April to December, so "0296".
    std::string vigeni = "'2007-03-10'";
    std::string vigenf = "'2007-12-31'";
    // Matched against the modality patterns in order: this text gives code 17, "PREGAO PRESENCIAL"
    // 12, "OUTROS" 99, "MAT / SERV CONCORRENCIA" 18 and any CONVITE form 16. A text matching no
    // pattern, such as "PREGÃO ELETRÔNICO", gives blanks and the modality entry.
    std::string modali = "'OBRA TOMADA DE PREÇOS'";
    // Same number as the CADLIC row SetUp inserts with year 2007, the year the default record
    // shows in ANO_PROC_LICIT.
    std::string nproli = "'005/2007'";
    // Decides the origin. This exact word makes a bidding contract; text with DISPENSA makes a
    // waiver, INEXIGIBILIDADE a non-requirement, and null counts as a waiver origin with its three
    // waiver checks.
    std::string flegal = "'LICITAÇÃO'";
    // Reduced to a single digit left-aligned in two places: '12 - OBRAS' gives "2 " and '13' gives
    // "3 ". Only types 11 and 12 log a missing value.
    std::string tipoco = "'12 - OBRAS'";
    // Any value sets CONTRATO_ORIG_OBRA to 1 and fills DIA_VIGENCIA; null leaves DIA_VIGENCIA
    // blank.
    std::string numobra = "'7'";
    // Only entity 1 is exported; rows with 2 are left out of every file.
    std::string empresa = "1";
    // Supplier key that PartCont looks up in DESFOR; a key without a DESFOR row, such as 99, drops
    // the contract from PartCont.
    std::string codif = "10";
    // A cancellation date inside March 2007 puts the contract in CancCont; a February date or null
    // keeps it out.
    std::string dtanula = "null";
    std::string motianu = "null";
    std::string dtpubanu = "null";
    std::string veicanu = "null";
};

// Each pairs a generator definition with the record width the tests expect, the same widths
// LayoutLengths checks against the layouts.
const GeneratedFile kContratoFile{kContrato, 723};
const GeneratedFile kAditContFile{kAditCont, 756};
const GeneratedFile kCancContFile{kCancCont, 413};
const GeneratedFile kPartContFile{kPartCont, 36};

class ContratosTest : public GeneratorTest {
protected:
    void SetUp() override {
        usePeriodFolder();
        // Registers process 005/2007, the default nproli, so the default contract refers to a
        // registered bidding.
        db.exec("insert into CADLIC (NUMLIC, ANO) values ('005/2007', 2007); commit;");
    }

    // Members are pasted in without quoting, so each one must already be a SQL literal or null, as
    // Contract's defaults are.
    void contract(const Contract& c) {
        db.exec(
            "insert into CONTRATOS (CODIGO, OBJETO, VALCON, DTASSI, DTPUBL, VEICPUB, VIGENI, VIGENF, MODALI,"
            " NPROLI, FLEGAL, TIPOCO, NUMOBRA, EMPRESA, CODIF, DTANULA, MOTIANU, DTPUBANU, VEICANU) values (" +
            c.codigo + ", " + c.objeto + ", " + c.valcon + ", " + c.dtassi + ", " + c.dtpubl + ", " + c.veicpub + ", " +
            c.vigeni + ", " + c.vigenf + ", " + c.modali + ", " + c.nproli + ", " + c.flegal + ", " + c.tipoco + ", " +
            c.numobra + ", " + c.empresa + ", " + c.codif + ", " + c.dtanula + ", " + c.motianu + ", " + c.dtpubanu +
            ", " + c.veicanu + "); commit;");
    }

    // A commitment naming a contract: PKEMP, CONTRATO, DATAE, PROC.
    void commitment(const std::string& values) {
        // Each DESPES row naming a contract adds one Contrato record for it. For a waiver, PROC
        // gives the process number and DATAE's year gives the process year.
        db.exec("insert into DESPES (PKEMP, CONTRATO, DATAE, PROC) values (" + values + "); commit;");
    }

    // Clears the tables the looped cases fill, and the error log, so each case sees only its own
    // rows and entries; the CADLIC row from SetUp stays.
    void reset() {
        db.exec(
            "delete from CONTRATOS; delete from CONTRATOSADITAMENTO; delete from DESPES; delete from DESFOR;"
            " commit;");
        ex->emptyLog();
    }
};

// Error entry of this module: file, line and description with the contracts menu appended.
std::string entry(const std::string& file, int line, const std::string& descricao) {
    return errorEntry(file, line, descricao, kMenu);
}

}  // namespace

// The layouts' summed widths must match the widths the GeneratedFile constants expect.
TEST_F(ContratosTest, LayoutLengths) {
    EXPECT_EQ(kContrato.layout.recordLength(), 723);
    EXPECT_EQ(kAditCont.layout.recordLength(), 756);
    EXPECT_EQ(kCancCont.layout.recordLength(), 413);
    EXPECT_EQ(kPartCont.layout.recordLength(), 36);
}

// The statements are the court's texts with month, year and entity inserted. A
// month without contracts gives files of header and trailer only.
TEST_F(ContratosTest, QueriesAndEmptyMonth) {
    for (const GeneratedFile* f : {&kContratoFile, &kAditContFile, &kCancContFile, &kPartContFile}) {
        SCOPED_TRACE(f->name);
        // The court query for Contrato.txt is stored as "Contratos", while the other files'
        // queries go by the file name.
        const char* fixture = f == &kContratoFile ? "Contratos" : f->name;
        expectEmptyMonth(*f, courtQuery(fixture));
    }
    // An empty month checks no record, so nothing may be logged.
    EXPECT_TRUE(entries().empty());
}

// Slashes are dropped, dashes kept and ".DOC" appended; an empty number still yields the bare
// suffix.
TEST_F(ContratosTest, DocumentName) {
    EXPECT_EQ(documentName("CONTR12/2008"), "CONTR122008.DOC");
    EXPECT_EQ(documentName("ADCONT1/2/3-4"), "ADCONT123-4.DOC");
    EXPECT_EQ(documentName(""), ".DOC");
}

// A clean bidding contract of a work, its document in the chosen folder under
// another case: the record width by width and nothing logged.
TEST_F(ContratosTest, ContratoRecord) {
    // Default contract, with no DESPES row, so exactly one record is expected.
    contract({});
    // Lower case on disk: the check still finds it, and the record shows the name in upper case.
    document("contr122007.doc");
    // Flags are at 662 to 667: DADO_PUBLI 1, two zero flags, then origin bidding 1, waiver 0 and
    // work 1. The waiver year still reads 2007, the signature year, while its code and number stay
    // blank for a bidding contract.
    const std::string record = std::string("2") + "2007" +                      // ANO_CONTRATO
                               zeros(10) + "122007" +                           // N_CONTRATO
                               pad("REFORMA DA ESCOLA CONCEI\xC7\xC3O", 255) +  // OBJETIVO
                               "000000015000050" +                              // VALOR_CONTRATO
                               "20070310" + "20070312" +                        // celebration, publication
                               pad("DI\xC1RIO OFICIAL", 120) +                  // VEIC_PUBLIC
                               "20070310" + "20071231" +                        // validity
                               sp(10) + sp(8) + sp(50) +                        // legal opinion
                               "2007" + "17" + pad("005/2007", 16) +            // bidding process
                               "2007" + sp(2) + sp(16) +                        // waiver process
                               pad("CONTR122007.DOC", 50) +                     // document
                               pad("2", 2) +                                    // TIPO_CONTRATO
                               sp(50) +                                         // NOME_ARQUIVO_PARECER
                               "0296" +                                         // DIA_VIGENCIA
                               "1" + "0" + "0" + "1" + "0" + "1" +              // flags
                               sp(4) + sp(2) + sp(16) + sp(6) + sp(4) + sp(2) + sp(16) + sp(6);
    // Guards the hand-built string before comparing it, so a miscount shows up here and not as a
    // long diff.
    ASSERT_EQ(record.size(), 723u);
    // Header, one record, and a trailer whose digits end in the record count.
    EXPECT_EQ(lines(kContratoFile), (std::vector<std::string>{"1200703", record, "3000001"}));
    EXPECT_TRUE(entries().empty());
}

// A contract named by two commitments is written twice and counted twice; without
// its document each record gets an "INEXISTENTE" entry and the file is unchanged.
TEST_F(ContratosTest, ContratoTwiceAndMissingDocument) {
    // A waiver contract, so PROC_DIS is taken from the commitments below.
    contract({.flegal = "'DISPENSA ART. 24'"});
    commitment("'E1', '12/2007', '2007-02-01', '0012/2007'");
    commitment("'E2', '12/2007', '2007-02-01', '0012/2007'");
    // Only an exact name matches (case aside), so a file with an extra suffix counts as missing.
    document("CONTR122007.DOC.bak");
    const std::vector<std::string> got = lines(kContratoFile);
    // Two commitments give two identical records plus header and trailer; the trailer counts 2.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3], "3000002");
    EXPECT_EQ(got[1], got[2]);
    EXPECT_EQ(fieldAt(kContratosAt, got[1], "N_CONTRATO"), zeros(10) + "122007");
    EXPECT_EQ(fieldAt(kContratosAt, got[1], "PROC_DIS"), pad("0012/2007", 16));
    EXPECT_EQ(entries(), (std::vector<std::string>{missingDocument("CONTRATO.TXT", 2, "CONTR122007.DOC"),
                                                   missingDocument("CONTRATO.TXT", 3, "CONTR122007.DOC")}));
}

// Origin of a contract (bidding, waiver, work), its codes and the checks that
// follow from it, one contract at a time.
TEST_F(ContratosTest, ContratoOriginsAndChecks) {
    // fields holds only the fields each case compares; logged lists descriptions in the order the
    // generator runs its checks.
    struct Case {
        const char* name;
        Contract c;
        std::vector<std::string> commitments;  // DESPES values
        std::map<std::string, std::string> fields;
        std::vector<std::string> logged;  // descriptions, in order
    };
    // Descriptions shared by several cases below.
    const std::string c2 = "OBJETIVO NÃO PODE FICAR EM BRANCO";
    const std::string c6 = "VEÍCULO PUBLICAÇÃO NÃO PODE FICAR EM BRANCO";
    const std::string c7 = "ANO DO PROCESSO LICITATÓRIO NÃO PODE FICAR EM BRANCO";
    const std::string c8 = "MODALIDADE DA LICITAÇÃO NÃO PODE FICAR EM BRANCO";
    const std::string c9 = "NÚMERO DO PROCESSO LICITATÓRIO NÃO PODE FICAR EM BRANCO";
    const std::string c10 = "ANO DO PROCESSO DE DISPENSA/INEXIGILIDADE NÃO PODE FICAR EM BRANCO";
    const std::string c11 = "MODALIDADE DE DISPENSA/INEXIGILIDADE NÃO PODE FICAR EM BRANCO";
    const std::string c12 = "NÚMERO DO PROCESSO DE DISPENSA/INEXIGILIDADE NÃO PODE FICAR EM BRANCO";
    const std::string c13 = "TIPO DO CONTRATO NÃO PODE FICAR EM BRANCO";
    // clang-format off
    const Case cases[] = {
        {"bidding contract without process number: zeros",
         {.modali = "'PREGAO PRESENCIAL'", .nproli = "null"},
         {},
         {{"ANO_PROC_LICIT", sp(4)}, {"COD_MODALI", "12"}, {"PROC_LICIT", zeros(16)}, {"PROC_DIS", sp(16)},
          {"CONTRATO_ORIG_LICITACAO", "1"}, {"CONTRATO_ORIG_DISPENSA", "0"}},
         {c7, c9}},
        {"waiver contract: process from the commitment; no bidding number gives blanks",
         {.modali = "'OUTROS'", .nproli = "null", .flegal = "'DISPENSA ART. 24'"},
         {"'E1', '12/2007', '2006-12-20', '0012/2006'"},
         {{"ANO_PROC_LICIT", sp(4)}, {"COD_MODALI", "99"}, {"PROC_LICIT", sp(16)}, {"ANO_PROC_DISP", "2006"},
          {"COD_MOD_DIS", "08"}, {"PROC_DIS", pad("0012/2006", 16)}, {"CONTRATO_ORIG_LICITACAO", "0"},
          {"CONTRATO_ORIG_DISPENSA", "1"}},
         {}},
        {"non-requirement without commitment",
         {.modali = "'MAT / SERV - CONVITE'", .flegal = "'INEXIGIBILIDADE'"},
         {},
         {{"COD_MODALI", "16"}, {"PROC_LICIT", pad("005/2007", 16)}, {"ANO_PROC_DISP", sp(4)},
          {"COD_MOD_DIS", "11"}, {"PROC_DIS", zeros(16)}},
         {c10, c12}},
        {"LICITAÇÃO among other words is a waiver contract of the signature year",
         {.flegal = "'LICITAÇÃO DISPENSADA'"},
         {"'E1', '12/2007', '2006-12-20', '0012/2006'"},
         {{"ANO_PROC_DISP", "2007"}, {"COD_MOD_DIS", "08"}, {"PROC_DIS", zeros(16)},
          {"CONTRATO_ORIG_LICITACAO", "0"}, {"CONTRATO_ORIG_DISPENSA", "1"}},
         {c12}},
        {"LICITAÇÃO among other words, neither waiver nor non-requirement",
         {.flegal = "'LEI 8666 - LICITAÇÃO'"},
         {},
         {{"ANO_PROC_DISP", "2007"}, {"COD_MOD_DIS", sp(2)}, {"PROC_DIS", zeros(16)}},
         {c11, c12}},
        {"no legal basis at all",
         {.modali = "null", .flegal = "null"},
         {},
         {{"COD_MODALI", sp(2)}, {"ANO_PROC_DISP", sp(4)}, {"CONTRATO_ORIG_LICITACAO", "0"},
          {"CONTRATO_ORIG_DISPENSA", "1"}},
         {c10, c11, c12}},
        {"modality without a pattern of the table",
         {.modali = "'PREGÃO ELETRÔNICO'"},
         {},
         {{"COD_MODALI", sp(2)}},
         {c8}},
        {"the modality patterns are tried in order",
         {.modali = "'OBRA CONVITE / OBRA TOMADA'"},
         {},
         {{"COD_MODALI", "16"}},
         {}},
        {"concurrence",
         {.modali = "'MAT / SERV CONCORRENCIA'"},
         {},
         {{"COD_MODALI", "18"}},
         {}},
        {"empty bidding contract: its checks in record order",
         {.objeto = "null", .veicpub = "' '", .modali = "null", .nproli = "null", .tipoco = "null"},
         {},
         {{"OBJETIVO", sp(255)}, {"VEIC_PUBLIC", pad(" ", 120)}, {"TIPO_CONTRATO", sp(2)}},
         {c2, c6, c7, c8, c9, c13}},
        {"not published: no publication checks",
         {.dtpubl = "null", .veicpub = "null"},
         {},
         {{"DATA_PUBLIC", sp(8)}, {"VEIC_PUBLIC", sp(120)}, {"DADO_PUBLI", "0"}},
         {}},
        {"validity that ends before it starts loses its sign",
         {.vigeni = "'2007-03-31'", .vigenf = "'2007-03-01'"},
         {},
         {{"DIA_VIGENCIA", "0030"}},
         {}},
        {"validity without an end",
         {.vigenf = "null"},
         {},
         {{"DATA_FIM", sp(8)}, {"DIA_VIGENCIA", "0000"}},
         {}},
        {"validity only for a contract of a work",
         {.numobra = "null"},
         {},
         {{"DIA_VIGENCIA", sp(4)}, {"CONTRATO_ORIG_OBRA", "0"}},
         {}},
        {"a type other than 1 or 2 is not tested for a value",
         {.valcon = "0", .tipoco = "'13'"},
         {},
         {{"VALOR_CONTRATO", zeros(15)}, {"TIPO_CONTRATO", pad("3", 2)}},
         {}},
    };
    // clang-format on
    document("CONTR122007.DOC");
    // The contract's document exists, so no case expects a missing-document entry.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Without this, rows and entries from earlier cases would add records and log lines.
        reset();
        contract(k.c);
        for (const std::string& v : k.commitments) commitment(v);
        const std::vector<std::string> got = lines(kContratoFile);
        // Each case has one contract and commitments only for it, so exactly one record.
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[1].size(), 723u);
        for (const auto& [field, value] : k.fields) EXPECT_EQ(fieldAt(kContratosAt, got[1], field), value) << field;
        std::vector<std::string> expected;
        for (const std::string& d : k.logged) expected.push_back(entry("CONTRATO.TXT", 2, d));
        EXPECT_EQ(entries(), expected);
    }
}

// A NULL amount cannot be written: the check is logged where it applies and the file
// stops with an error naming the field, without trailer.
TEST_F(ContratosTest, NullAmountStopsTheFile) {
    struct Case {
        const char* tipoco;
        bool logged;
    };
    // Types 11 and 12 log the missing value before failing; type 13 is not tested for a value and
    // fails without an entry.
    for (const Case& k : {Case{"'11'", true}, Case{"'12'", true}, Case{"'13'", false}}) {
        SCOPED_TRACE(k.tipoco);
        reset();
        contract({.valcon = "null", .tipoco = k.tipoco});
        document("CONTR122007.DOC");
        try {
            // Called directly, not through lines(), so the GenerationError reaches this handler.
            kContratoFile.write(*ex);
            ADD_FAILURE() << "no error";
        } catch (const GenerationError& e) {
            const std::string msg = e.what();
            for (const char* part : {"Contrato.txt", "linha 2", "VALOR_CONTRATO"})
                EXPECT_NE(msg.find(part), std::string::npos) << part << " not in: " << msg;
        }
        // The header is written before the record fails; neither the record nor the trailer
        // follows.
        EXPECT_EQ(fileLines(kContratoFile.name), std::vector<std::string>{"1200703"});
        std::vector<std::string> expected;
        if (k.logged) expected.push_back(entry("CONTRATO.TXT", 2, "VALOR DO CONTRATO NÃO PODE FICAR EM BRANCO"));
        EXPECT_EQ(entries(), expected);
    }

    reset();
    // Signed in 2006, yet its amendment is still picked by its registration date in March 2007.
    contract({.dtassi = "'2006-10-10'"});
    db.exec(
        "insert into CONTRATOSADITAMENTO (CONTRATO, TERMO, DESCRICAO, VALOR, DTLAN) values"
        " ('12/2007', 1, 'PRAZO', null, '2007-03-20'); commit;");
    // A null VALOR stops AditCont the same way, after its entry has been logged.
    EXPECT_THROW(kAditContFile.write(*ex), GenerationError);
    EXPECT_EQ(entries(),
              (std::vector<std::string>{entry("ADITCONT.TXT", 2, "VALOR DO TERMO ADITIVO NÃO PODE FICAR EM BRANCO")}));
}

// An amendment: registration date as celebration, publication and start date, the
// description cut twice, the days of validity; every amendment lacks its medium.
TEST_F(ContratosTest, AditContRecord) {
    // Its 2006 signature year becomes ANO_CONTRATO of the amendment record.
    contract({.dtassi = "'2006-11-05'"});
    contract({.codigo = "'9/2007'", .empresa = "2"});  // another entity's contract
    // SQL joins a CR and an LF into the description; the expected text has each replaced by a
    // space. That gives 11 + 2 + 8 + 279 = 300 characters, cut to 255 for OBJETIVO and 120 for
    // ESPECIFICACAO.
    const std::string descricao =
        "PRORROGAÇÃO' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'DO PRAZO" + std::string(279, 'X');
    // Only term 1 counts. Term 2 was registered in February, and the third row belongs to entity
    // 2's contract.
    db.exec(
        "insert into CONTRATOSADITAMENTO (CONTRATO, TERMO, DESCRICAO, VALOR, DTLAN, DATAENCERRAMENTO) values"
        " ('12/2007', 1, '" +
        descricao +
        "', 2500, '2007-03-20', '2007-06-18');"
        " insert into CONTRATOSADITAMENTO (CONTRATO, TERMO, DESCRICAO, VALOR, DTLAN) values"
        " ('12/2007', 2, 'FORA DO MES', 10, '2007-02-20');"
        " insert into CONTRATOSADITAMENTO (CONTRATO, TERMO, DESCRICAO, VALOR, DTLAN) values"
        " ('9/2007', 1, 'OUTRA ENTIDADE', 10, '2007-03-20'); commit;");
    // Name made of ADCONT, the contract digits, a dash and the term number, found despite the
    // mixed case.
    document("AdCont122007-1.Doc");
    const std::string text = "PRORROGA\xC7\xC3O  DO PRAZO" + std::string(279, 'X');
    // DIAS_VIGENCIA "0090" is 2007-03-20 to 2007-06-18: 11 days of March plus 30, 31 and 18.
    // DADO_PUBL is "1" because the registration date serves as publication, yet the empty medium
    // is still logged.
    const std::string record = std::string("2") + "2006" +      // ANO_CONTRATO
                               zeros(10) + "122007" +           // CONTRATO
                               zeros(15) + "1" +                // TERMO_ADITIVO
                               "1" + "03" +                     // TIPO_TERMO, TIPO_AJUSTE
                               text.substr(0, 255) +            // OBJETIVO
                               "000000000250000" +              // VALOR
                               "20070320" + "20070320" +        // celebration, publication
                               sp(120) +                        // NOME_VEIC
                               "20070320" + "20070618" +        // validity
                               zeros(10) + sp(8) + sp(50) +     // legal opinion
                               pad("ADCONT122007-1.DOC", 50) +  // ARQUIVO_ADITIVO
                               sp(50) +                         // ARQUIVO_PARECER
                               text.substr(0, 120) +            // ESPECIFICACAO
                               "0090" + "1" + "0";
    ASSERT_EQ(record.size(), 756u);
    EXPECT_EQ(lines(kAditContFile), (std::vector<std::string>{"1200703", record, "3000001"}));
    EXPECT_EQ(entries(),
              (std::vector<std::string>{entry("ADITCONT.TXT", 2, "VEÍCULO DE PUBLICAÇÃO NÃO PODE FICAR EM BRANCO")}));
}

// An amendment without number and description: its entries in record order, and a
// document name made of nothing but ".DOC".
TEST_F(ContratosTest, AditContChecks) {
    contract({});
    // Null term and description, value 0, no end date: the value check does not fire for 0.
    db.exec(
        "insert into CONTRATOSADITAMENTO (CONTRATO, TERMO, DESCRICAO, VALOR, DTLAN) values"
        " ('12/2007', null, null, 0, '2007-03-20'); commit;");
    const std::vector<std::string> got = lines(kAditContFile);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].size(), 756u);
    // A null term is written as 16 zeros.
    EXPECT_EQ(fieldAt(kAditContAt, got[1], "TERMO_ADITIVO"), zeros(16));
    // With a null term the name keeps neither prefix nor contract number, only ".DOC", and that
    // name is reported missing.
    EXPECT_EQ(fieldAt(kAditContAt, got[1], "ARQUIVO_ADITIVO"), pad(".DOC", 50));
    EXPECT_EQ(fieldAt(kAditContAt, got[1], "DATA_FIM"), sp(8));
    // Without an end date the day count is zero, as for a contract without end.
    EXPECT_EQ(fieldAt(kAditContAt, got[1], "DIAS_VIGENCIA"), "0000");
    EXPECT_EQ(entries(), (std::vector<std::string>{
                             entry("ADITCONT.TXT", 2, "NÚMERO TERMO ADITIVO NÃO PODE FICAR EM BRANCO"),
                             entry("ADITCONT.TXT", 2, "OBJETIVO DO TERMO ADITIVO NÃO PODE FICAR EM BRANCO"),
                             entry("ADITCONT.TXT", 2, "VEÍCULO DE PUBLICAÇÃO NÃO PODE FICAR EM BRANCO"),
                             missingDocument("ADITCONT.TXT", 2, ".DOC"),
                         }));
}

// Three contracts: 7/2006 cancelled in March, 8/2006 cancelled in February and 9/2006 never
// cancelled, so one record. That record holds the signature year, the number zero-filled to 16,
// cancellation date, motive (255), publication date, medium (120) and the published flag.
TEST_F(ContratosTest, CancContRecord) {
    contract({.codigo = "'7/2006'",
              .dtassi = "'2006-05-02'",
              .dtanula = "'2007-03-05'",
              .motianu = "'RESCISÃO AMIGÁVEL'",
              .dtpubanu = "'2007-03-06'",
              .veicanu = "'DIÁRIO OFICIAL'"});
    contract({.codigo = "'8/2006'", .dtanula = "'2007-02-05'", .motianu = "'OUTRO MES'"});
    contract({.codigo = "'9/2006'"});  // not cancelled
    const std::string record = std::string("2") + "2006" + zeros(11) + "72006" + "20070305" +
                               pad("RESCIS\xC3O AMIG\xC1VEL", 255) + "20070306" + pad("DI\xC1RIO OFICIAL", 120) + "1";
    ASSERT_EQ(record.size(), 413u);
    EXPECT_EQ(lines(kCancContFile), (std::vector<std::string>{"1200703", record, "3000001"}));
    EXPECT_TRUE(entries().empty());
}

// Publication is checked only when a medium is recorded, even a blank one.
TEST_F(ContratosTest, CancContChecks) {
    struct Case {
        Contract c;
        const char* dadoPubl;
        std::vector<std::string> logged;
    };
    const std::string motivo = "MOTIVO DO CANCELAMENTO DO CONTRATO NÃO PODE FICAR EM BRANCO";
    const std::string data = "DATA DE PUBLICAÇÃO NÃO PODE FICAR EM BRANCO";
    const std::string veiculo = "VEÍCULO DE PUBLICAÇÃO NÃO PODE FICAR EM BRANCO";
    // First case: no medium, so DADO_PUBL "0" and only the motive is logged. Second: a blank
    // medium counts as recorded, so the flag is "1" and both date and medium are logged. Third: a
    // blank motive is logged even though publication is complete.
    const Case cases[] = {
        {{.dtanula = "'2007-03-05'"}, "0", {motivo}},
        {{.dtanula = "'2007-03-05'", .motianu = "'ERRO'", .veicanu = "'  '"}, "1", {data, veiculo}},
        {{.dtanula = "'2007-03-05'", .motianu = "' '", .dtpubanu = "'2007-03-06'", .veicanu = "'DOE'"}, "1", {motivo}},
    };
    for (const Case& k : cases) {
        reset();
        contract(k.c);
        const std::vector<std::string> got = lines(kCancContFile);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[1].size(), 413u);
        EXPECT_EQ(fieldAt(kCancContAt, got[1], "DADO_PUBL"), k.dadoPubl);
        std::vector<std::string> expected;
        for (const std::string& d : k.logged) expected.push_back(entry("CANCCONT.TXT", 2, d));
        EXPECT_EQ(entries(), expected);
    }
}

// CancCont runs its query before the file exists, the others after: a failing
// query leaves no CancCont.txt but a Contrato.txt with its header.
TEST_F(ContratosTest, QueryBeforeOrAfterTheFile) {
    // The quote breaks the statements the entity is inserted into, so every query fails.
    setEntity("0'1");
    for (const GeneratedFile* f : {&kContratoFile, &kAditContFile, &kCancContFile, &kPartContFile}) {
        SCOPED_TRACE(f->name);
        EXPECT_THROW(f->write(*ex), GenerationError);
        // Each file is expected under the period folder with a .txt suffix.
        const fs::path file = period() / (std::string(f->name) + ".txt");
        if (f == &kCancContFile) {
            EXPECT_FALSE(fs::exists(file));
        } else {
            // The header was written and ended with CR LF before the query failed.
            EXPECT_EQ(readBytes(file), "1200703\r\n");
        }
        // Closes what the failed write left before the next file is tried.
        ex->closeExportFile();
    }
}

// The contractor of each contract: person type from the supplier type, the number
// as stored cut at 14; a contract without a registered supplier is left out.
TEST_F(ContratosTest, PartCont) {
    struct Case {
        const char* codtip;
        const char* insmf;
        std::string tipo;
        std::string numero;
    };
    // Supplier type '02' gives person type 1; every other value, null included, gives 2. The
    // number is kept as stored, cut or blank-padded to 14, so a CNPJ loses its last characters.
    const Case cases[] = {
        {"'02'", "'123.456.789-09'", "1", "123.456.789-09"},
        {"'01'", "'12.345.678/0001-95'", "2", "12.345.678/000"},
        {"'09'", "'12345'", "2", pad("12345", 14)},
        {"null", "null", "2", sp(14)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.codtip);
        reset();
        contract({});
        // This contract's supplier has no DESFOR row, so it writes no record and the trailer still
        // counts 1.
        contract({.codigo = "'13/2007'", .codif = "99"});  // supplier not registered
        db.exec(std::string("insert into DESFOR (CODIF, CODTIP, INSMF) values (10, ") + k.codtip + ", " + k.insmf +
                "); commit;");
        // The contract number is kept as stored, slash included and left-aligned in 16 places,
        // unlike the zero-filled form in Contrato.
        const std::string record = "2" + std::string("2007") + pad("12/2007", 16) + k.tipo + k.numero;
        ASSERT_EQ(record.size(), 36u);
        EXPECT_EQ(lines(kPartContFile), (std::vector<std::string>{"1200703", record, "3000001"}));
        EXPECT_TRUE(entries().empty());
    }

    reset();
    // An empty contract number still writes a record, with blanks in CONTRATO and the number check
    // logged.
    contract({.codigo = "''"});
    db.exec("insert into DESFOR (CODIF, CODTIP, INSMF) values (10, '02', '123.456.789-09'); commit;");
    const std::vector<std::string> got = lines(kPartContFile);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(fieldAt(kPartContAt, got[1], "CONTRATO"), sp(16));
    EXPECT_EQ(entries(),
              (std::vector<std::string>{entry("PARTCONT.TXT", 2, "NUMERO DO CONTRATO NÃO PODE FICAR EM BRANCO")}));
}
