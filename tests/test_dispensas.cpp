// The waiver and non-requirement files, from the waiver register DISPINEX and its
// suppliers' items (PARTDISP) and certificates (CERTDISP).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/fileformat.h"
#include "engine/values.h"
#include "engine_support.h"
#include "generator_fixture.h"
#include "generators/dispensas.h"

using namespace tcese;
using namespace tcese::testing;

namespace {

// Places of the fields these tests read, from the court's layouts.
// clang-format off
const CourtField kDispInexAt[] = {  // DispInex.txt
    {"ANODISP", 2, 4},
    {"MODALIDADE", 6, 2},
    {"NUMDISP", 8, 16},
    {"BASE_LEGAL", 294, 2},
    {"VALOR", 296, 15},
    {"DADO_PUBLIC", 319, 1},
    {"DT_PUBL", 320, 8},
    {"VEIC_PUBL", 328, 120},
    {"ARQ_PARECER", 517, 50},
    {"ARQ_DISP", 617, 50},
    {"CONVENIO", 667, 1},
};
// clang-format on

// One DISPINEX row; every member is SQL text. The defaults make a waiver 0012/08 of
// entity 01 started in March 2007, published, without agreement, not cancelled.
struct Proc {
    // Every test sets this before calling process. Each member is pasted unquoted into the VALUES
    // list, so text members carry their own quotes and "null" becomes SQL NULL.
    std::string codigo = {};
    // The year after the slash gets "20" in front and the modality comes from modalidade. This
    // default therefore yields kKey: "2008", "08" and 0012 padded to sixteen digits.
    std::string numdisp = "'0012/08'";
    std::string modalidade = "'08'";
    std::string tipoFundam = "'03 - DECRETO'";
    std::string numFundam = "'15/2007'";
    std::string dtInicio = "'2007-03-10'";
    std::string objeto = "'AQUISIÇÃO DE MATERIAL'";
    // Only the two leading characters reach BASE_LEGAL. Together with modality 08, basis "04" is
    // what gives the waiver a document name in ARQ_DISP, as DispInexVariants shows.
    std::string balseLegal = "'04 - ART. 24, II'";
    // Written with two implied decimals in fifteen digits: 1500.5 becomes "000000000150050".
    std::string valor = "1500.5";
    std::string dtRetif = "'2007-03-12'";
    std::string dtPubl = "'2007-03-13'";
    std::string veicPubl = "'DIÁRIO OFICIAL'";
    // Null gives CONVENIO "0". 7 points to an agreement of entity 1 and 8 to one of entity 2, as
    // SetUp inserts them.
    std::string numconv = "null";
    // CancDisp takes a process only when this is 'S' and DT_PUBL_CANC falls in the month, whatever
    // the start date.
    std::string cancelado = "'N'";
    std::string motCanc = "null";
    std::string dtPublCanc = "null";
    std::string empresa = "1";
};

// Adds to a generated file the name of its court statement fixture and the 1-based position of the
// process number. One table can then drive checks across all eight files in kAll.
struct File : GeneratedFile {
    const char* op;       // the operation, and the name of its statement's fixture
    std::size_t numdisp;  // where the court puts the process number (16 characters)
};

// The second value is the record length in characters, which RecordLengths compares with the
// layout. Position 8 follows "2", the four-digit year and the two-digit modality.
const File kDispInexFile{{kDispInex, 667}, "DispInex", 8};
// 38 is "2", the 22-character process key, the person type and a 14-digit CPF or CNPJ.
const File kPartDispFile{{kPartDisp, 38}, "PartDisp", 8};
const File kItemDispFile{{kItemDisp, 335}, "ItemDisp", 8};
// 86 is the 38-character supplier prefix plus type 2, certificate number 30 and two dates of 8.
// Type 99 adds the 120-character ESPECIF, giving 206.
const File kCertDispFile{{kCertDisp, 206, 86}, "CertDisp", 8};  // 86: not of type 99
// The process key follows "2", the agreement year and its 16-digit number, so it starts at 22 and
// the process number at 28. CnvODisp adds the six-digit court code, which puts the number at 34.
const File kCnvDispFile{{kCnvDisp, 43}, "CnvDisp", 28};
const File kCnvODispFile{{kCnvODisp, 49}, "CnvODisp", 34};
const File kCancDispFile{{kCancDisp, 415}, "CancDisp", 8};
const File kRespDispFile{{kRespDisp, 374}, "RespDisp", 8};
const File* const kAll[] = {&kDispInexFile, &kPartDispFile, &kItemDispFile, &kCertDispFile,
                            &kCnvDispFile,  &kCnvODispFile, &kCancDispFile, &kRespDispFile};

// "2008", "08" and "0012" as twelve zeros and the number: the key of process 0012/08.
const std::string kKey =
    "2008"
    "08"
    "0000000000000012";

// Seeds the entities, agreements, suppliers and products the statements join against. Each test
// then adds its own DISPINEX, PARTDISP and CERTDISP rows and reads back the files generated for
// March 2007, whose header is "1200703".
class DispensasTest : public GeneratorTest {
protected:
    // Supplier 5 is a company ('01'), 6 a person ('02') and 7 has neither type nor number. Product
    // 001.001.001 has a CR LF inside its description and a six-letter unit, to test flattening and
    // cutting.
    void SetUp() override {
        // Agreement 7 belongs to entity 1, agreement 8 to entity 2 (court code 123456).
        db.exec(
            "insert into TABEMPRESA (EMPRESA, NOME, CODAUDESP) values (1, 'PREFEITURA', 654321);"
            "insert into TABEMPRESA (EMPRESA, NOME, CODAUDESP) values (2, 'FUNDO', 123456);"
            "insert into CADCONV (CONVENIO, NUMCONV, DATA, EMPRESA) values (7, '05/2007', '2007-01-15', 1);"
            "insert into CADCONV (CONVENIO, NUMCONV, DATA, EMPRESA) values (8, '3/2006', '2006-11-20', 2);"
            "insert into DESFOR (CODIF, CODTIP, INSMF) values (5, '01', '11.222.333/0001-81');"
            "insert into DESFOR (CODIF, CODTIP, INSMF) values (6, '02', '123.456.789-09');"
            "insert into DESFOR (CODIF, CODTIP, INSMF) values (7, null, null);"
            "insert into CADEST (CADPRO, DISC1, UNID1) values"
            " ('001.001.001', 'PAPEL A4' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'RESMA', 'PACOTE');"
            "insert into CADEST (CADPRO, DISC1, UNID1) values ('001.001.002', 'CANETA ESFEROGRÁFICA', 'UN');"
            "commit;");
    }

    // Builds a single INSERT in column order from the members of p and commits it. The responsible
    // person's CPF, name, role and description are fixed here, and RespDisp expects exactly these.
    void process(const Proc& p) {
        db.exec(
            "insert into DISPINEX (CODIGO, NUMDISP, MODALIDADE, TIPO_FUNDAM, NUM_FUNDAM, DT_INICIO, OBJETO,"
            " BALSE_LEGAL, VALOR, DT_RETIF, DT_PUBL, VEIC_PUBL, NUMCONV, CPF_RESP, NOME_RESP, CARGO_RESP,"
            " DESCR_RESP, CANCELADO, MOT_CANC, DT_PUBL_CANC, EMPRESA) values (" +
            p.codigo + ", " + p.numdisp + ", " + p.modalidade + ", " + p.tipoFundam + ", " + p.numFundam + ", " +
            p.dtInicio + ", " + p.objeto + ", " + p.balseLegal + ", " + p.valor + ", " + p.dtRetif + ", " + p.dtPubl +
            ", " + p.veicPubl + ", " + p.numconv +
            ", '123.456.789-09', 'JOSÉ DA CONCEIÇÃO', 'SECRETÁRIO DE ADMINISTRAÇÃO', 'ADMINISTRADOR', " + p.cancelado +
            ", " + p.motCanc + ", " + p.dtPublCanc + ", " + p.empresa + "); commit;");
    }

    // CODIGO, CODIF, ITEM, CADPRO, QUANT, VALOR_TOTAL.
    void item(const std::string& values) {
        // The caller's text is the whole VALUES list, so it must give the six columns in the order
        // above.
        db.exec("insert into PARTDISP (CODIGO, CODIF, ITEM, CADPRO, QUANT, VALOR_TOTAL) values (" + values +
                "); commit;");
    }

    // CODIGO, CODIF, NCERT, TIPO, DT_CERT, DT_VALI, ESPECIF.
    void certificate(const std::string& values) {
        db.exec("insert into CERTDISP (CODIGO, CODIF, NCERT, TIPO, DT_CERT, DT_VALI, ESPECIF) values (" + values +
                "); commit;");
    }

    // Reads zero when the log dataset was never opened, so tests can require an empty log whether
    // or not the generator opened it.
    long logEntries() { return dm.CdsLog.active() ? dm.CdsLog.recordCount() : 0; }
};

}  // namespace

TEST(DispensasLayouts, RecordLengths) {
    const std::pair<const File*, const Layout*> cases[] = {
        {&kDispInexFile, &kDispInex.layout}, {&kPartDispFile, &kPartDisp.layout}, {&kItemDispFile, &kItemDisp.layout},
        {&kCertDispFile, &kCertDisp.layout}, {&kCnvDispFile, &kCnvDisp.layout},   {&kCnvODispFile, &kCnvODisp.layout},
        {&kCancDispFile, &kCancDisp.layout}, {&kRespDispFile, &kRespDisp.layout},
    };
    // The file name is streamed so that a failing length names its layout.
    for (const auto& [file, layout] : cases) EXPECT_EQ(layout->recordLength(), file->length) << file->name;
}

// The statements are the court's texts with month, year and entity inserted; a month
// without waivers gives files of header and trailer only.
TEST_F(DispensasTest, QueriesAndEmptyMonth) {
    // Runs with no DISPINEX rows and compares each generated statement with the court text kept
    // under the op name.
    for (const File* f : kAll) {
        SCOPED_TRACE(f->op);
        expectEmptyMonth(*f, courtQuery(f->op));
    }
    // The other-entity agreement file is written as CnvODis.txt, one letter shorter than its
    // operation name.
    EXPECT_TRUE(std::filesystem::exists(out.path() / "CnvODis.txt"));
    EXPECT_EQ(logEntries(), 0);
}

// Which processes each file takes: start month, year and entity; CancDisp by the
// month of the cancellation's publication and the cancelled flag.
TEST_F(DispensasTest, ProcessesPerFileAndEntity) {
    // Started 2007-03-01 in entity 1, so it is listed by every start-month file.
    process({.codigo = "1", .numdisp = "'0001/07'", .dtInicio = "'2007-03-01'", .numconv = "7"});
    // Started in February, so only CancDisp takes it, by its cancellation published on 2007-03-31.
    process({.codigo = "2",
             .numdisp = "'0002/07'",
             .dtInicio = "'2007-02-28'",
             .numconv = "7",
             .cancelado = "'S'",
             .dtPublCanc = "'2007-03-31'"});
    // A March cancellation in 2006: the year excludes it everywhere.
    process({.codigo = "3",
             .numdisp = "'0003/07'",
             .dtInicio = "'2006-03-15'",
             .numconv = "7",
             .cancelado = "'S'",
             .dtPublCanc = "'2006-03-20'"});
    // Entity 2 with agreement 7 of entity 1. Under "02" it shows in DispInex, CnvODisp and
    // CancDisp; under "01" it shows nowhere.
    process({.codigo = "4",
             .numdisp = "'0004/07'",
             .dtInicio = "'2007-03-15'",
             .numconv = "7",
             .cancelado = "'S'",
             .dtPublCanc = "'2007-03-16'",
             .empresa = "2"});
    // Has a March publication date but cancelado 'N', so CancDisp leaves it out.
    process({.codigo = "5",
             .numdisp = "'0005/07'",
             .dtInicio = "'2007-03-20'",
             .numconv = "7",
             .cancelado = "'N'",
             .dtPublCanc = "'2007-03-05'"});
    // Cancelled but published in April, so CancDisp leaves it out although it started in March.
    process({.codigo = "6",
             .numdisp = "'0006/07'",
             .dtInicio = "'2007-03-02'",
             .numconv = "7",
             .cancelado = "'S'",
             .dtPublCanc = "'2007-04-02'"});
    // Every process gets one item and one certificate of supplier 5, so PartDisp, ItemDisp and
    // CertDisp could list any of them. Only the start month, year and entity decide which they do.
    for (int c = 1; c <= 6; ++c) {
        item(std::to_string(c) + ", 5, 1, '001.001.001', 1, 10");
        certificate(std::to_string(c) + ", 5, 'CND', '99 - OUTRAS', '2007-03-01', null, null");
    }

    struct Case {
        const File* file;
        const char* entity;
        std::vector<long long> numbers;  // process numbers, sorted
    };
    const std::vector<long long> started = {1, 5, 6};
    // CnvDisp under "02" is empty because process 4's agreement belongs to entity 1, which sends
    // it to CnvODisp instead.
    const Case cases[] = {
        {&kDispInexFile, "01", started}, {&kPartDispFile, "01", started}, {&kItemDispFile, "01", started},
        {&kCertDispFile, "01", started}, {&kCnvDispFile, "01", started},  {&kCnvODispFile, "01", {}},
        {&kCancDispFile, "01", {2}},     {&kRespDispFile, "01", started}, {&kDispInexFile, "02", {4}},
        {&kCnvDispFile, "02", {}},       {&kCnvODispFile, "02", {4}},     {&kCancDispFile, "02", {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file->name) + " " + c.entity);
        // numbersFor reads the sixteen digits at the file's numdisp position in each record.
        EXPECT_EQ(numbersFor(*c.file, c.entity, c.file->numdisp), c.numbers);
    }
    EXPECT_EQ(logEntries(), 0);
}

TEST_F(DispensasTest, DispInexRecords) {
    // Default waiver with agreement 7 of its own entity, giving CONVENIO "1".
    process({.codigo = "1", .numconv = "7"});
    // A non-requirement on entity 1 with agreement 8 of entity 2, no ratification and no
    // publication, and a CR LF in its object.
    process({.codigo = "2",
             .numdisp = "'0300/07'",
             .modalidade = "'09'",
             .tipoFundam = "'01 - LEI'",
             .numFundam = "'8666/93'",
             .dtInicio = "'2007-03-31'",
             .objeto = "'SERVIÇO' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'TÉCNICO'",
             .balseLegal = "'04 - ART. 25'",
             .valor = "99.999",
             .dtRetif = "null",
             .dtPubl = "null",
             .veicPubl = "null",
             .numconv = "8"});

    // Each text field is padded to its width: act number 7 + 3 = 10, object 21 + 229 = 250,
    // vehicle 14 + 106 = 120. Accented letters are single Latin-1 bytes, so each counts as one.
    const std::string waiver = "2" + kKey +
                               "03"  // TIPO
                               "15/2007" +
                               sp(3) +     // ATO_COMISSAO
                               "20070310"  // DT_INICIO
                               "AQUISI\xC7\xC3O DE MATERIAL" +
                               sp(229) +
                               "04"               // BASE_LEGAL
                               "000000000150050"  // VALOR 1500.5
                               "20070312"         // DT_RATIF_ORD
                               "1"                // DADO_PUBLIC
                               "20070313"         // DT_PUBL
                               "DI\xC1RIO OFICIAL" +
                               sp(106) + "0" + sp(10) + sp(8) + sp(50) +       // no legal opinion
                               "DISPINEXPAR0012-2008.DOC" + sp(26) + sp(50) +  // no source
                               "DISPINEX0012-2008.DOC" + sp(29) +              // modality 08, basis 04
                               "1";                                            // agreement of the same entity
    // "SERVIÇO  TÉCNICO" is 16 characters plus 234 blanks. With DT_PUBL null the flag is "0" and
    // the date and vehicle stay blank.
    const std::string nonRequirement =
        "2"
        "2007"
        "09"
        "0000000000000300"
        "01"
        "8666/93" +
        sp(3) +
        "20070331"
        "SERVI\xC7O  T\xC9"
        "CNICO" +
        sp(234) +  // the line break became blanks
        "04"
        "000000000010000"  // 99.999 rounds to 100.00
        + sp(8) +          // no ratification
        "0" + sp(8) +      // not published
        sp(120) + "0" + sp(10) + sp(8) + sp(50) + "DISPINEXPAR0300-2007.DOC" + sp(26) + sp(50) +
        sp(50) +  // modality 09: no document
        "2";      // agreement of another entity
    // Lengths are checked first, so a width slip fails here instead of in a long string diff.
    ASSERT_EQ(waiver.size(), 667u);
    ASSERT_EQ(nonRequirement.size(), 667u);
    // Header "1200703" is type 1, year 2007 and month 03. Trailer "3000002" is type 3 followed by
    // the record count in six digits.
    EXPECT_EQ(lines(kDispInexFile), (std::vector<std::string>{"1200703", nonRequirement, waiver, "3000002"}));
    EXPECT_EQ(logEntries(), 0);
}

// One process per case: the agreement flag with the files that list the process, the
// document name of field 21 and the publication fields.
TEST_F(DispensasTest, DispInexVariants) {
    using Fields = std::map<std::string, std::string>;
    struct Case {
        const char* what;
        Proc proc;
        Fields fields;
        int cnvDisp, cnvODis;  // records in CnvDisp.txt and CnvODis.txt
    };
    // 21 characters plus 29 blanks fill the 50-character ARQ_DISP field.
    const std::string document = "DISPINEX0012-2008.DOC" + sp(29);
    // clang-format off
    const Case cases[] = {
        {"no agreement", {}, {{"CONVENIO", "0"}, {"ARQ_DISP", document}}, 0, 0},
        {"agreement of the same entity", {.numconv = "7"}, {{"CONVENIO", "1"}}, 1, 0},
        {"agreement of another entity", {.numconv = "8"}, {{"CONVENIO", "2"}}, 0, 1},
        {"agreement not found", {.numconv = "99"}, {{"CONVENIO", "0"}}, 0, 0},
        {"waiver on another legal basis", {.balseLegal = "'05 - ART. 24, V'"},
         {{"BASE_LEGAL", "05"}, {"ARQ_DISP", sp(50)}}, 0, 0},
        {"non-requirement on basis 04", {.modalidade = "'09'"}, {{"MODALIDADE", "09"}, {"ARQ_DISP", sp(50)}}, 0, 0},
        {"not published", {.dtPubl = "null", .veicPubl = "null"},
         {{"DADO_PUBLIC", "0"}, {"DT_PUBL", sp(8)}, {"VEIC_PUBL", sp(120)}}, 0, 0},
        {"without number", {.numdisp = "null"},
         {{"ANODISP", sp(4)}, {"NUMDISP", zeros(16)}, {"ARQ_PARECER", sp(50)}, {"ARQ_DISP", sp(50)}}, 0, 0},
    };
    // clang-format on
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Proc p = c.proc;
        // A fresh CODIGO per case. The delete below leaves exactly one process, so the file holds
        // a header, one record and a trailer.
        p.codigo = std::to_string(++n);
        db.exec("delete from DISPINEX; commit;");
        process(p);

        const std::vector<std::string> file = lines(kDispInexFile);
        ASSERT_EQ(file.size(), 3u);
        ASSERT_EQ(file[1].size(), 667u);
        for (const auto& [name, value] : c.fields) EXPECT_EQ(fieldAt(kDispInexAt, file[1], name), value) << name;
        // Each agreement file always has a header and a trailer, so the count is two lines plus
        // the expected records.
        EXPECT_EQ(lines(kCnvDispFile).size(), 2u + c.cnvDisp);
        EXPECT_EQ(lines(kCnvODispFile).size(), 2u + c.cnvODis);
    }
}

// The agreement's year and number, and for another entity its court code.
TEST_F(DispensasTest, AgreementRecords) {
    // Agreement 7 ('05/2007', 2007-01-15) belongs to the process's own entity and goes to CnvDisp.
    process({.codigo = "1", .numconv = "7"});
    // Agreement 8 ('3/2006', entity 2 with court code 123456) goes to CnvODisp.
    process({.codigo = "2", .numdisp = "'0300/07'", .modalidade = "'09'", .numconv = "8"});
    // The agreement year comes from its date, then NUMCONV without the slash padded to 16 digits
    // ("052007"), then the process key.
    EXPECT_EQ(lines(kCnvDispFile), (std::vector<std::string>{"1200703",
                                                             "2"
                                                             "2007"
                                                             "0000000000052007" +
                                                                 kKey,
                                                             "3000001"}));
    // After the agreement's year and number comes the owning entity's court code 123456, then the
    // process key 2007, 09, 0300.
    EXPECT_EQ(lines(kCnvODispFile), (std::vector<std::string>{"1200703",
                                                              "2"
                                                              "2006"
                                                              "0000000000032006"
                                                              "123456"
                                                              "2007"
                                                              "09"
                                                              "0000000000000300",
                                                              "3000001"}));
}

// One PartDisp record per supplier of the process, one ItemDisp record per item;
// person type "1" for CODTIP '02', "2" for '01', "3" otherwise.
TEST_F(DispensasTest, SupplierAndItemRecords) {
    process({.codigo = "1"});
    item("1, 5, 1, '001.001.001', 3, 100");
    item("1, 5, 2, '001.001.002', 0.6, 10");
    item("1, 6, 3, '001.001.001', 2.5, 12.5");
    item("1, 7, 4, '001.001.002', 1, 7");

    // Supplier 6 (CODTIP '02'): type "1" and the CPF digits 12345678909 left-padded with zeros to
    // fourteen.
    const std::string person = "2" + kKey + "1" + "00012345678909";
    // Supplier 5 (CODTIP '01'): type "2" and the CNPJ digits.
    const std::string company = "2" + kKey + "2" + "11222333000181";
    // Supplier 7 has no type and no number: type "3" and fourteen zeros.
    const std::string other = "2" + kKey + "3" + zeros(14);
    // Supplier 5 has two items but one PartDisp record, so four items give three records.
    EXPECT_EQ(lines(kPartDispFile), (std::vector<std::string>{"1200703", person, company, other, "3000003"}));

    // "PAPEL A4  RESMA" is 15 characters plus 235 blanks, making 250. The unit PACOTE is cut to
    // its first three letters.
    const std::string paper = "PAPEL A4  RESMA" + sp(235) + "PAC";  // line break as blanks; unit cut to 3
    const std::string pen =
        "CANETA ESFEROGR\xC1"
        "FICA" +
        sp(230) + "UN ";
    // Each record is the 38-character supplier prefix, item number 4, description 250, unit 3,
    // quantity 10, total 15 and unit price 15, which makes 335. The unit price is total over
    // quantity rounded to cents.
    EXPECT_EQ(lines(kItemDispFile), (std::vector<std::string>{"1200703",
                                                              person + "0003" + paper +
                                                                  "0000002500"  // 2.5 with three implied decimals
                                                                  "000000000001250"
                                                                  "000000000000500",  // 12.50 / 2.5
                                                              company + "0001" + paper +
                                                                  "0000003000"
                                                                  "000000000010000"
                                                                  "000000000003333",  // 100 / 3
                                                              company + "0002" + pen +
                                                                  "0000000600"
                                                                  "000000000001000"
                                                                  "000000000001667",  // 10 / 0.6 rounds up
                                                              other + "0004" + pen +
                                                                  "0000001000"
                                                                  "000000000000700"
                                                                  "000000000000700",
                                                              "3000004"}));
    EXPECT_EQ(logEntries(), 0);
}

// A certificate of type "99" carries its ESPECIF text; any other ends after its
// validity date.
TEST_F(DispensasTest, CertificateRecords) {
    process({.codigo = "1"});
    // Type 99 with a validity date and a specification, both of which are written.
    certificate("1, 5, 'ALVARÁ 123', '99 - OUTRAS', '2007-03-01', '2007-12-31', 'ALVARÁ DE FUNCIONAMENTO'");
    // Type 01 without validity: its date stays blank and its ESPECIF text is not written.
    certificate("1, 5, 'CND-77', '01 - CND FEDERAL', '2007-02-10', null, 'NÃO VAI'");
    const std::string company = "2" + kKey + "2" + "11222333000181";
    // Certificate number "CND-77" is padded to 30, then the issue date, then 8 blanks for the null
    // validity date: 38 + 2 + 30 + 8 + 8 = 86.
    const std::string other = company + "01" + "CND-77" + sp(24) + "20070210" + sp(8);
    const std::string type99 = company + "99" + "ALVAR\xC1 123" + sp(20) +
                               "20070301"
                               "20071231" +
                               "ALVAR\xC1 DE FUNCIONAMENTO" + sp(97);
    ASSERT_EQ(other.size(), 86u);
    ASSERT_EQ(type99.size(), 206u);
    EXPECT_EQ(lines(kCertDispFile), (std::vector<std::string>{"1200703", other, type99, "3000002"}));
}

// The cancellation gets "20" before the year digits like the other files; a process
// without number keeps blanks there, as '20'||NULL does in the others.
TEST_F(DispensasTest, CancellationAndResponsibleRecords) {
    // Started in January, so it is absent from the start-month files, but its cancellation
    // published in March puts it in CancDisp.
    process({.codigo = "1",
             .dtInicio = "'2007-01-05'",
             .cancelado = "'S'",
             .motCanc = "'DESISTÊNCIA DO FORNECEDOR'",
             .dtPublCanc = "'2007-03-20'"});
    // Without number, vehicle or reason. The record keeps a blank year, modality 08, sixteen zeros
    // and blank text fields.
    process({.codigo = "2",
             .numdisp = "null",
             .dtInicio = "'2007-01-05'",
             .veicPubl = "null",
             .cancelado = "'S'",
             .motCanc = "null",
             .dtPublCanc = "'2007-03-21'"});
    // The file holds a header, two records and a trailer.
    std::vector<std::string> canc = lines(kCancDispFile);
    ASSERT_EQ(canc.size(), 4u);
    std::vector<std::string> records(canc.begin() + 1, canc.end() - 1);
    // Both sides are sorted, so the test does not depend on the order in which the statement
    // returns the two records.
    std::sort(records.begin(), records.end());
    // Key, cancellation publication date, 255-character reason (25 + 230), the same date again,
    // vehicle 120 and a final "1": 23 + 8 + 255 + 8 + 120 + 1 = 415.
    std::vector<std::string> expected = {
        "2" + kKey +
            "20070320"
            "DESIST\xCANCIA DO FORNECEDOR" +
            sp(230) +
            "20070320"
            "DI\xC1RIO OFICIAL" +
            sp(106) + "1",
        "2" + sp(4) + "08" + zeros(16) + "20070321" + sp(255) + "20070321" + sp(120) + "1",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(records, expected);
    EXPECT_EQ(canc.back(), "3000002");

    // Removes the numberless process and moves the other one's start into March, since RespDisp
    // selects by start month.
    db.exec("delete from DISPINEX where CODIGO = 2; update DISPINEX set DT_INICIO = '2007-03-05'; commit;");
    // CPF digits 11, name 17 + 83 = 100, role 27 + 93 = 120, description 13 + 107 = 120. With the
    // 23-character key prefix that makes 374.
    EXPECT_EQ(lines(kRespDispFile), (std::vector<std::string>{"1200703",
                                                              "2" + kKey +
                                                                  "12345678909"
                                                                  "JOS\xC9 DA CONCEI\xC7\xC3O" +
                                                                  sp(83) + "SECRET\xC1RIO DE ADMINISTRA\xC7\xC3O" +
                                                                  sp(93) + "ADMINISTRADOR" + sp(107),
                                                              "3000001"}));
    EXPECT_EQ(logEntries(), 0);
}

// An amount that cannot be formatted stops the generator with a message that says
// where: the file keeps its header, has no trailer and is not reported as done.
TEST_F(DispensasTest, AmountsThatCannotBeWritten) {
    struct Case {
        const char* what;
        const File* file;
        Proc proc;
        const char* item;
        std::vector<std::string> parts;  // in the message
    };
    // clang-format off
    const Case cases[] = {
        {"process without value", &kDispInexFile, {.valor = "null"}, nullptr, {"DispInex.txt", "linha 2", "VALOR"}},
        {"item without quantity", &kItemDispFile, {}, "1, 5, 1, '001.001.001', null, 10",
         {"ItemDisp.txt", "linha 2", "QUANT"}},
        {"item without total", &kItemDispFile, {}, "1, 5, 1, '001.001.001', 2, null",
         {"ItemDisp.txt", "linha 2", "VALOR_TOTAL"}},
        {"item of zero quantity", &kItemDispFile, {}, "1, 6, 3, '001.001.002', 0, 10",
         {"ItemDisp.txt", "item 3 do fornecedor 6 do processo 0012/08", "zero"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied, so each case starts from one process with at most one item.
        db.exec("delete from PARTDISP; delete from DISPINEX; commit;");
        Proc p = c.proc;
        p.codigo = "1";
        process(p);
        // Only the ItemDisp cases need an item. A null quantity or total, or a zero quantity, is
        // what cannot be written.
        if (c.item) item(c.item);
        // Cleared so that the check below sees only the files closed during this case.
        obs.closed.clear();
        try {
            // Writes the one file straight through the exporter. Reaching the next line means no
            // GenerationError was thrown.
            c.file->write(*ex);
            ADD_FAILURE() << "no error";
        } catch (const GenerationError& e) {
            const std::string msg = e.what();
            for (const std::string& part : c.parts) EXPECT_NE(msg.find(part), std::string::npos) << msg;
        }
        // Closes the partly written file so it can be read back. "linha 2" in the message is the
        // first record after the header.
        ex->closeExportFile();
        // Only the header remains, because the failing record and the trailer were never written.
        EXPECT_EQ(fileLines(c.file->name), (std::vector<std::string>{"1200703"}));
        EXPECT_TRUE(obs.closed.empty());
    }
    EXPECT_EQ(logEntries(), 0);
}
