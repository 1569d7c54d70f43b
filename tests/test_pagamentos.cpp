// The payment files NotaPag, CtaPag, RetenEmp, EstNotPg and EstNotCt from
// RATEIO_PAGAMENTO, DESPES, DESCON and the court's chart of accounts.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/datapacket.h"
#include "engine/fileformat.h"
#include "engine_support.h"
#include "generator_fixture.h"
#include "generators/pagamentos.h"

using namespace tcese;
using namespace tcese::testing;
namespace fs = std::filesystem;

namespace {

// Places of the fields these tests read, from the court's layouts.
// clang-format off
const CourtField kCtaPagAt[] = {  // CtaPag.txt
    {"ANO_EMPENHO", 2, 4},
    {"EMPENHO", 6, 16},
    {"PROC", 30, 20},
    {"BANCO", 50, 4},
    {"AGENCIA", 54, 6},
    {"CONTA", 60, 10},
    {"DIGITO", 70, 2},
    {"DOC", 72, 10},
    {"VALOR", 97, 15},
    {"TIPO_DOC", 112, 2},
};
// Start positions count from 1, as the records built below show: the leading record type 2 takes
// position 1, so ANO_EMPENHO spans 2 to 5 and EMPENHO 6 to 21. In EstNotCt the fields add up to
// its 76 characters, ending with FORMA_ESTORNO at 75 and 76.
const CourtField kEstNotCtAt[] = {  // EstNotCt.txt
    {"ANO_EMPENHO", 2, 4},
    {"EMPENHO", 6, 16},
    {"DATA_PAG", 22, 8},
    {"DATA_ESTORNO", 30, 8},
    {"BANCO", 38, 4},
    {"AGENCIA", 42, 6},
    {"CONTA", 48, 10},
    {"DIGITO", 58, 2},
    {"VALOR", 60, 15},
    {"FORMA_ESTORNO", 75, 2},
};
// clang-format on

const GeneratedFile kNotaPagFile{kNotaPag, 64};
// The second value is the record length in characters; LayoutLengths checks it against each
// layout, and the record tests assert their built strings have it before comparing.
const GeneratedFile kCtaPagFile{kCtaPag, 233};
const GeneratedFile kRetenEmpFile{kRetenEmp, 102};
const GeneratedFile kEstNotPgFile{kEstNotPg, 322};
const GeneratedFile kEstNotCtFile{kEstNotCt, 76};

// One DESPES row; every member is SQL text. The defaults: commitment 123 of
// February 2007 on appropriation 1 (entity 1, budgetary).
struct Mov {
    // PKEMP, quoted by movement(); it has no default, so each test names it, and shares and
    // revenue entries find their movement by it.
    std::string pk;
    // PKEMPA links a reversal movement to the movement it reverses; EstNotCt takes DATA_PAG from
    // that movement's positive share, and without a link DATA_PAG stays blank.
    std::string pkempa = "null";
    // The commitment date gives ANO_EMPENHO; as null the year field is blank and reported.
    std::string datae = "'2007-02-10'";
    // With null, NotaPag, EstNotPg and RetenEmp write sixteen zeros but CtaPag sixteen spaces, and
    // the error location loses its number.
    std::string nempg = "123";
    // Joins DESDIS as seeded in SetUp: 1 is entity 1 budgetary, 2 entity 2, 3 extra-budgetary, 4
    // entity 0.
    std::string ficha = "1";
    // PROC of the reversal note and of the retentions; the payment note and account records take
    // PROC from the share's ORDPG instead.
    std::string proc = "'P-55'";
    // Retentions count only movements paid in the month, so an April date drops one; the reversal
    // note also writes this date as DT_PAG.
    std::string dtpag = "'2007-03-15'";
    // Each RECEIT row of the movement adds this amount to its ledger account's record, so 30 with
    // two INSS rows gives 60; zero gives no record.
    std::string desco = "null";
};

// One RATEIO_PAGAMENTO row; the defaults pay from the bank account of entity 1.
struct Share {
    // PKEMP of the movement this share pays or reverses.
    std::string pkemp;
    // Positive values are payments for NotaPag and CtaPag, negative ones reversals for EstNotPg
    // and EstNotCt.
    std::string valor;
    std::string nempg = "123";
    // The paying entity; NotaPag, CtaPag and EstNotPg select by it, while RetenEmp and EstNotCt go
    // by the appropriation's entity.
    std::string empresa = "1";
    // Payment shares outside March 2007 are left out; for a reversal this date becomes DATA_BAIXA
    // and DATA_ESTORNO.
    std::string dtlan = "'2007-03-15'";
    // Becomes PROC of the payment note and account records; null or blank is reported.
    std::string ordpg = "'OP-7'";
    // DOC of the account record and the reason of a reversal note.
    std::string cheqn = "'CH 900'";
    // Looked up by CONTA in DESCON: the seeded 1112 ledger accounts give bank data and TIPO_DOC
    // 05, 111101 is the cash account with TIPO_DOC 04, and for reversals 311101 gives
    // FORMA_ESTORNO 01.
    std::string conta = "'12345-6'";
};

// Location text of most error entries; an empty number gives the location of commitments without
// one.
std::string contas(const std::string& empenho) { return "MÓDULO CONTAS - (EMPENHO Nº " + empenho + ") !"; }
// Location the payment note uses when the commitment's year or number is missing.
std::string menu(const std::string& empenho) {
    return "MÓDULO CONTAS - MENU DESPESAS > 01 - EMPENHO - (EMPENHO Nº " + empenho + ") !";
}

// Fixture seeding appropriations, accounts and the court's chart, with helpers that insert rows
// and find records in the written files.
class PagamentosTest : public GeneratorTest {
protected:
    void SetUp() override {
        // Appropriations 1 to 4, then DESCON accounts whose agency and account are written with
        // digits only, as 1234-5 to AGENCIA 012345 and 12345-6 to CONTA 0000123456, and the
        // SEQ_TCE of each retention ledger account.
        db.exec(
            "insert into DESDIS (FICHA, EMPRESA, EXTRA) values (1, 1, 'N');"
            "insert into DESDIS (FICHA, EMPRESA, EXTRA) values (2, 2, 'N');"
            "insert into DESDIS (FICHA, EMPRESA, EXTRA) values (3, 1, 'S');"
            "insert into DESDIS (FICHA, EMPRESA, EXTRA) values (4, 0, 'N');"
            // EMPRESA, BALCO, BANCO, AGENCIA, CONTA.
            "insert into DESCON values (1, '111201', '001', '1234-5', '12345-6', null);"
            "insert into DESCON values (1, '111101', '000', '0000-0', 'CX', null);"
            "insert into DESCON values (2, '111202', '104', '0001-2', '555', null);"
            "insert into DESCON values (1, '311101', '001', '4321-0', 'TES', null);"
            "insert into DESCON values (1, '211801', null, null, 'IR', null);"
            "insert into DESCON values (1, '211802', null, null, 'ISS', null);"
            "insert into DESCON values (1, '211803', null, null, 'INSS', null);"
            "insert into CONPLA (BALCO, SEQ_TCE) values ('211801', '12');"
            "insert into CONPLA (BALCO, SEQ_TCE) values ('211802', '9');"
            "insert into CONPLA (BALCO, SEQ_TCE) values ('211803', '5');"
            "commit;");
        // Out of sequence order: the lookup goes by sequence, so "12" is 12, not 120.
        writeChart({{120, "2008"}, {12, "2007"}, {5, "2005"}});
    }

    // Writes the court's chart as a datapacket under TABDEF; RetenEmp takes a record's year from
    // dt_AnoAtivacao of the row whose sequence equals SEQ_TCE, so 12 gives 2007, 5 gives 2005, and
    // 9, absent, leaves the year blank.
    void writeChart(std::initializer_list<std::pair<int, const char*>> rows) {
        RecordSet rs("PLANO");
        rs.addField({"nu_SequencialTC", FieldType::Int32});
        rs.addField({"cd_ContaTC", FieldType::String, 20});
        rs.addField({"dt_AnoAtivacao", FieldType::String, 4});
        rs.createDataSet();
        for (const auto& [seq, year] : rows) {
            rs.append();
            rs.field("nu_SequencialTC").setValue(std::int64_t{seq});
            rs.field("cd_ContaTC").setAsString("1.1");
            rs.field("dt_AnoAtivacao").setAsString(year);
            rs.post();
        }
        // The path RetentionsWithoutChart deletes to make generation fail.
        saveDatapacket(rs, db.dir() / "TABDEF" / "PLANO_CONTAS_SE.XML");
    }

    // Members are pasted as SQL text, so string values carry their own quotes while pk is quoted
    // here; each insert commits at once so the generator sees it.
    void movement(const Mov& m) {
        db.exec("insert into DESPES (PKEMP, PKEMPA, DATAE, NEMPG, FICHA, PROC, DTPAG, DESCO) values ('" + m.pk + "', " +
                m.pkempa + ", " + m.datae + ", " + m.nempg + ", " + m.ficha + ", " + m.proc + ", " + m.dtpag + ", " +
                m.desco + "); commit;");
    }

    // As in movement(), only pkemp is quoted here and the rest is SQL as given, so a null conta or
    // a concatenated CHEQN expression works.
    void share(const Share& s) {
        db.exec("insert into RATEIO_PAGAMENTO (PKEMP, NEMPG, EMPRESA, DTLAN, ORDPG, VALOR, CHEQN, CONTA) values ('" +
                s.pkemp + "', " + s.nempg + ", " + s.empresa + ", " + s.dtlan + ", " + s.ordpg + ", " + s.valor + ", " +
                s.cheqn + ", " + s.conta + "); commit;");
    }

    // Each RECEIT row ties a movement to a DESCON account, which RetenEmp resolves to that
    // account's ledger BALCO.
    void revenue(const std::string& pkemp, const std::string& conta) {
        db.exec("insert into RECEIT (PKEMP, CONTA) values ('" + pkemp + "', '" + conta + "'); commit;");
    }

    // The line of the file (header = 1) holding `record`.
    long lineOf(const GeneratedFile& f, const std::string& record) {
        // The whole written file, header included.
        const std::string bytes = readBytes(out.path() / (std::string(f.name) + ".txt"));
        const std::size_t at = bytes.find(record);
        // -1 when the record is absent, which makes an expected error entry built from it fail to
        // match.
        if (at == std::string::npos) return -1;
        return 1 + static_cast<long>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(at), '\n'));
    }
};

}  // namespace

// Each file's layout must add up to the record length declared for it above.
TEST_F(PagamentosTest, LayoutLengths) {
    // clang-format off
    const std::pair<const GeneratedFile*, const Layout*> cases[] = {
        {&kNotaPagFile, &kNotaPag.layout}, {&kCtaPagFile, &kCtaPag.layout},     {&kRetenEmpFile, &kRetenEmp.layout},
        {&kEstNotPgFile, &kEstNotPg.layout}, {&kEstNotCtFile, &kEstNotCt.layout},
    };
    // clang-format on
    for (const auto& [f, layout] : cases) EXPECT_EQ(layout->recordLength(), f->length) << f->name;
}

// The statements are the court's texts with month, year and entity inserted; with
// "00" three files drop the entity filter and two keep it. A month without payments
// gives empty files.
TEST_F(PagamentosTest, QueriesAndEmptyMonth) {
    // The entity filter the court's text holds for entity 01.
    const std::string filter = " AND R.EMPRESA = '01'";
    for (const GeneratedFile* f : {&kNotaPagFile, &kCtaPagFile, &kRetenEmpFile, &kEstNotPgFile, &kEstNotCtFile}) {
        SCOPED_TRACE(f->name);
        std::string expected = courtQuery(f->name);

        setEntity("01");
        // No rows exist yet, so each file is empty for the month and its statement must be the
        // court's text unchanged.
        expectEmptyMonth(*f, expected);

        setEntity("00");
        // Only header and trailer; the trailer ends with the record count, zero here, as 3000001
        // holds one record in later tests.
        EXPECT_EQ(lines(*f), (std::vector<std::string>{"1200703", "3000000"}));
        const std::size_t at = expected.find(filter);
        // These two have no R.EMPRESA filter to drop; their entity condition stays and only takes
        // the code 00, 14 being the length of EMPRESA = '01'.
        if (f == &kRetenEmpFile || f == &kEstNotCtFile) {
            ASSERT_EQ(at, std::string::npos);
            const std::size_t one = expected.find("EMPRESA = '01'");
            ASSERT_NE(one, std::string::npos);
            expected.replace(one, 14, "EMPRESA = '00'");
        } else {
            ASSERT_NE(at, std::string::npos);
            expected.erase(at, filter.size());
        }
        // The statement actually run through CdsGeral for entity 00.
        EXPECT_EQ(dm.CdsGeral.source().sql, expected);
    }
    // Neither entity gives a log entry.
    EXPECT_TRUE(entries().empty());
}

// Two positive shares of one order make one payment note with their sum and two
// account records: one from the bank, one from the cash account without bank data.
// Reversals and other months stay out.
TEST_F(PagamentosTest, PaymentNoteAndItsShares) {
    // PKEMP 1 with the default commitment 123 of 2007.
    movement({.pk = "1"});
    share({.pkemp = "1", .valor = "100.50"});
    share({.pkemp = "1", .valor = "49.50", .cheqn = "'CH 901'", .conta = "'CX'"});
    // A negative share is a reversal, and the two below fall outside March 2007, so none reaches
    // NotaPag or CtaPag.
    share({.pkemp = "1", .valor = "-20"});
    share({.pkemp = "1", .valor = "10", .dtlan = "'2007-04-02'"});
    share({.pkemp = "1", .valor = "10", .dtlan = "'2006-03-15'"});

    // Values are written in cents with no separator, zero-filled to fifteen digits.
    const std::string note =
        "2"
        "2007"              // ANO_EMPENHO
        "0000000000000123"  // EMPENHO, zero-filled
        "20070315"          // DT_PAG
        "OP-7" +
        sp(16) +            // PROC
        "000000000015000";  // VLR_BRUTO 100,50 + 49,50
    ASSERT_EQ(note.size(), 64u);
    EXPECT_EQ(lines(kNotaPagFile), (std::vector<std::string>{"1200703", note, "3000001"}));
    EXPECT_TRUE(entries().empty());

    // Unlike the note, CtaPag writes EMPENHO left-aligned with spaces.
    const std::string bank =
        "2"
        "2007"
        "123" +
        sp(13) +  // EMPENHO, left-aligned
        "20070315"
        "OP-7" +
        sp(16) +
        "001 "             // BANCO
        "012345"           // AGENCIA 1234-5
        "0000123456"       // CONTA 12345-6
        "00"               // DIGITO never supplied
        "CH 900    "       // DOC
        "000000000010050"  // VLR_DOC
        "000000000010050"  // VALOR
        "05" +
        sp(120);
    // CX is the cash account 111101, so the bank fields and DOC are blank and TIPO_DOC is 04; CH
    // 901 does not appear.
    const std::string cash =
        "2"
        "2007"
        "123" +
        sp(13) +
        "20070315"
        "OP-7" +
        sp(16) + sp(4) + sp(6) + sp(10) + sp(2) + sp(10) +  // no bank data, no document
        "000000000004950"
        "000000000004950"
        "04" +
        sp(120);
    ASSERT_EQ(bank.size(), 233u);
    ASSERT_EQ(cash.size(), 233u);
    // Output order is not asserted, so lines are compared sorted; the cash record sorts first
    // because its blank BANCO has a space where the bank record has 0.
    EXPECT_EQ(sortedLines(kCtaPagFile), (std::vector<std::string>{"1200703", cash, bank, "3000002"}));
    // Only the bank record is reported, for its missing digit; lineOf finds which line it took.
    EXPECT_EQ(entries(), (std::vector<std::string>{errorEntry("CTAPAG.TXT", lineOf(kCtaPagFile, bank),
                                                              "DIGITO DA CONTA BANCÁRIA NÃO PODE FICAR EM BRANCO",
                                                              contas("123"))}));
}

// "00" takes every entity's payments in three files; the retentions and the
// reversal accounts go by the appropriation's entity, "00" included.
TEST_F(PagamentosTest, EntityOfEachFile) {
    // Each movement retains 5 with an IR revenue entry below, so RetenEmp has a record for each.
    movement({.pk = "1", .desco = "5"});
    // Appropriation 2 belongs to entity 2.
    movement({.pk = "2", .nempg = "200", .ficha = "2", .desco = "5"});
    // Appropriation 4 belongs to entity 0.
    movement({.pk = "3", .nempg = "300", .ficha = "4", .desco = "5"});
    share({.pkemp = "1", .valor = "100"});
    share({.pkemp = "1", .valor = "-10"});
    share({.pkemp = "2", .valor = "200", .nempg = "200", .empresa = "2", .conta = "'555'"});
    share({.pkemp = "2", .valor = "-20", .nempg = "200", .empresa = "2", .conta = "'555'"});
    // Paid by entity 1 from an appropriation of entity 0.
    share({.pkemp = "3", .valor = "300", .nempg = "300"});
    // The negative shares give each commitment a reversal in EstNotPg and EstNotCt.
    share({.pkemp = "3", .valor = "-30", .nempg = "300"});
    for (const char* pk : {"1", "2", "3"}) revenue(pk, "IR");

    struct Case {
        const GeneratedFile* file;
        const char* entity;
        std::vector<long long> numbers;  // sorted
    };
    // clang-format off
    const Case cases[] = {
        {&kNotaPagFile, "01", {123, 300}},  {&kNotaPagFile, "02", {200}},  {&kNotaPagFile, "00", {123, 200, 300}},
        {&kCtaPagFile, "01", {123, 300}},   {&kCtaPagFile, "00", {123, 200, 300}},
        {&kEstNotPgFile, "01", {123, 300}}, {&kEstNotPgFile, "00", {123, 200, 300}},
        {&kRetenEmpFile, "01", {123}},      {&kRetenEmpFile, "02", {200}}, {&kRetenEmpFile, "00", {300}},
        {&kEstNotCtFile, "01", {123}},      {&kEstNotCtFile, "02", {200}}, {&kEstNotCtFile, "00", {300}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file->name) + " " + c.entity);
        // Commitment numbers start at position 6, as EMPENHO does in the tables above. With 01,
        // NotaPag includes 300, paid by entity 1, while RetenEmp and EstNotCt leave it out since
        // its appropriation is entity 0's, and with 00 they keep only 300.
        EXPECT_EQ(numbersFor(*c.file, c.entity, 6), c.numbers);  // field 3 in every file
    }
}

// The checks of the payment note, with the two resolutions it uses.
TEST_F(PagamentosTest, PaymentNoteChecks) {
    struct Case {
        const char* what;
        Mov mov;
        Share share;
        std::string record;
        std::vector<std::string> messages;
    };
    // In the first case a null ORDPG leaves PROC as twenty spaces. In the second, null DATAE and
    // NEMPG give four spaces and sixteen zeros, year and number errors take the menu location and
    // the order error the contas one, a blank ORDPG counts as missing, and 0.05 is written as 5
    // cents.
    const Case cases[] = {
        {"no order",
         {.pk = "1"},
         {.pkemp = "1", .valor = "100", .ordpg = "null"},
         "2"
         "2007"
         "0000000000000123"
         "20070315" +
             sp(20) + "000000000010000",
         {errorEntry("NOTAPAG.TXT", 2, "PROCESSO ADMINISTRATIVO DA NOTA DE PAGAMENTO NÃO PODE FICAR EM BRANCO",
                     contas("123"))}},
        {"commitment without date and number",
         {.pk = "2", .datae = "null", .nempg = "null"},
         {.pkemp = "2", .valor = "0.05", .ordpg = "'  '"},
         "2" + sp(4) + zeros(16) + "20070315" + sp(20) + "000000000000005",
         {errorEntry("NOTAPAG.TXT", 2, "ANO DO EMPENHO DA NOTA DE PAGAMENTO NÃO PODE FICAR EM BRANCO", menu("")),
          errorEntry("NOTAPAG.TXT", 2, "NÚMERO DO EMPENHO DA NOTA DE PAGAMENTO NÃO PODE FICAR EM BRANCO", menu("")),
          errorEntry("NOTAPAG.TXT", 2, "PROCESSO ADMINISTRATIVO DA NOTA DE PAGAMENTO NÃO PODE FICAR EM BRANCO",
                     contas(""))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shares are cleared between cases but movements remain; the first case's movement then
        // has no share and gives no note.
        db.exec("delete from RATEIO_PAGAMENTO; commit;");
        // Empties the log so each case sees only its own entries.
        clearLog();
        movement(c.mov);
        share(c.share);
        EXPECT_EQ(lines(kNotaPagFile), (std::vector<std::string>{"1200703", c.record, "3000001"}));
        EXPECT_EQ(entries(), c.messages);
    }
}

// One share per case: bank checks only for payments from a bank account.
TEST_F(PagamentosTest, AccountShareChecks) {
    // Three more bank accounts of entity 1: bank 237 with an all-zero agency, one without a bank
    // code, and bank 104 whose account is one space.
    db.exec(
        "insert into DESCON values (1, '111203', '237', '0000-0', '777', null);"
        "insert into DESCON values (1, '111204', null, '0002-3', '888', null);"
        "insert into DESCON values (1, '111205', '104', '0678-9', ' ', null); commit;");
    movement({.pk = "1"});
    // Movement 2 has no commitment date or number, for the last case.
    movement({.pk = "2", .datae = "null", .nempg = "null"});

    using Fields = std::vector<std::pair<const char*, std::string>>;
    struct Case {
        const char* what;
        Share share;
        Fields fields;
        std::vector<std::string> messages;
    };
    // An all-zero agency is written as 000000 yet reported as missing, as is a blank account
    // number; the cash share reports nothing even without an order, and every bank record reports
    // the missing digit.
    const Case cases[] = {
        {"bank account without agency",
         {.pkemp = "1", .valor = "10", .conta = "'777'"},
         {{"BANCO", "237 "}, {"AGENCIA", "000000"}, {"CONTA", "0000000777"}, {"DIGITO", "00"}, {"TIPO_DOC", "05"}},
         {"CÓDIGO DA AGÊNCIA NÃO PODE FICAR EM BRANCO", "DIGITO DA CONTA BANCÁRIA NÃO PODE FICAR EM BRANCO"}},
        {"bank share without order, document and bank code",
         {.pkemp = "1", .valor = "10", .ordpg = "null", .cheqn = "null", .conta = "'888'"},
         {{"PROC", sp(20)}, {"BANCO", sp(4)}, {"AGENCIA", "000023"}, {"DOC", sp(10)}, {"TIPO_DOC", "05"}},
         {"PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO", "CÓDIGO DO BANCO NÃO PODE FICAR EM BRANCO",
          "DIGITO DA CONTA BANCÁRIA NÃO PODE FICAR EM BRANCO",
          "NÚMERO DO DOCUMENTO UTILIZADO PARA PAGAMENTO DO EMPENHO NÃO PODE FICAR EM BRANCO"}},
        {"bank account without number",
         {.pkemp = "1", .valor = "10", .conta = "' '"},
         {{"BANCO", "104 "}, {"AGENCIA", "006789"}, {"CONTA", "0000000000"}, {"TIPO_DOC", "05"}},
         {"NÚMERO DA CONTA BANCÁRIA NÃO PODE FICAR EM BRANCO", "DIGITO DA CONTA BANCÁRIA NÃO PODE FICAR EM BRANCO"}},
        {"cash share without order",
         {.pkemp = "1", .valor = "10", .ordpg = "null", .conta = "'CX'"},
         {{"PROC", sp(20)}, {"AGENCIA", sp(6)}, {"CONTA", sp(10)}, {"DIGITO", sp(2)}, {"TIPO_DOC", "04"}},
         {}},
        {"commitment without date and number",
         {.pkemp = "2", .valor = "10", .nempg = "null", .conta = "'CX'"},
         {{"ANO_EMPENHO", sp(4)}, {"EMPENHO", sp(16)}},
         {"ANO DO EMPENHO NÃO PODE FICAR EM BRANCO", "NÚMERO DO EMPENHO NÃO PODE FICAR EM BRANCO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec("delete from RATEIO_PAGAMENTO; commit;");
        clearLog();
        share(c.share);
        const std::vector<std::string> file = lines(kCtaPagFile);
        // Header, the one record and the trailer.
        ASSERT_EQ(file.size(), 3u);
        ASSERT_EQ(file[1].size(), 233u);
        for (const auto& [name, value] : c.fields) EXPECT_EQ(fieldAt(kCtaPagAt, file[1], name), value) << name;
        // Movement 2 has no number, so its location is empty.
        const std::string numero = c.share.pkemp == "1" ? "123" : "";
        std::vector<std::string> expected;
        for (const std::string& m : c.messages) expected.push_back(errorEntry("CTAPAG.TXT", 2, m, contas(numero)));
        EXPECT_EQ(entries(), expected);
    }
}

// A reversal of -80,00 to the bank: the note keeps the sign, the account record
// drops it and takes the payment date from the first positive share of PKEMPA.
TEST_F(PagamentosTest, ReversalNoteAndAccount) {
    // Movement 1E reverses movement 1 through PKEMPA.
    movement({.pk = "1"});
    movement({.pk = "1E", .pkempa = "'1'", .datae = "'2007-02-10'", .dtpag = "'2007-03-15'"});
    // Movement 1's positive share of 12 March supplies the reversal's DATA_PAG.
    share({.pkemp = "1", .valor = "200", .dtlan = "'2007-03-12'"});
    share({.pkemp = "1E", .valor = "-80", .dtlan = "'2007-03-20'", .cheqn = "'CHEQUE DEVOLVIDO'"});

    // EstNotPg takes PROC and DT_PAG from the reversal movement, not from the share's order and
    // date.
    const std::string note =
        "2"
        "2007"
        "0000000000000123"
        "20070315"  // DT_PAG of the reversal movement
        "P-55" +
        sp(16) +                          // PROC
        "20070320"                        // DATA_BAIXA
        + pad("CHEQUE DEVOLVIDO", 250) +  // CHEQN
        "-00000000008000";                // VLR_BAIXA, sign in front
    ASSERT_EQ(note.size(), 322u);
    EXPECT_EQ(lines(kEstNotPgFile), (std::vector<std::string>{"1200703", note, "3000001"}));
    EXPECT_TRUE(entries().empty());

    // EstNotCt writes BANCO zero-filled as 0001 where CtaPag writes 001 and a space, DIGITO as
    // spaces where CtaPag writes 00, and 02 as FORMA_ESTORNO for a bank account.
    const std::string account =
        "2"
        "2007"
        "0000000000000123"
        "20070312"         // DATA_PAG
        "20070320"         // DATA_ESTORNO
        "0001"             // BANCO
        "012345"           // AGENCIA
        "0000123456"       // CONTA
        "  "               // DIGITO
        "000000000008000"  // VALOR without sign
        "02";
    ASSERT_EQ(account.size(), 76u);
    EXPECT_EQ(lines(kEstNotCtFile), (std::vector<std::string>{"1200703", account, "3000001"}));
    // Only EstNotCt reports the missing digit; the note gives no entry.
    EXPECT_EQ(entries(), (std::vector<std::string>{errorEntry(
                             "ESTNOTCT.TXT", 2, "DIGITO DA CONTA NÃO PODE FICAR EM BRANCO", contas("123"))}));

    // The auxiliary statement is the court's second EstNotCt text with the reversal's PKEMPA '1'
    // as its parameter.
    EXPECT_EQ(dm.CdsAux.source().sql, asParameter(courtQuery("EstNotCt_2"), "'1'"));
}

// The account a reversal returned to, and its payment date, one reversal per case.
TEST_F(PagamentosTest, ReversalAccountCases) {
    // Movement 1 and its share of 200 on 12 March persist through all cases, giving DATA_PAG when
    // PKEMPA is '1'.
    movement({.pk = "1"});
    share({.pkemp = "1", .valor = "200", .dtlan = "'2007-03-12'"});
    movement({.pk = "9"});  // a commitment without a positive share

    using Fields = std::vector<std::pair<const char*, std::string>>;
    struct Case {
        const char* what;
        std::string pkempa;
        std::string conta;
        Fields fields;
        std::vector<std::string> messages;
    };
    // The treasury account writes zeros with FORMA_ESTORNO 01 and reports nothing. An account
    // missing from DESCON keeps its text, zero-filled on the left; a null or blank one writes
    // zeros and also reports the account. Without a positive share or without PKEMPA, DATA_PAG is
    // eight spaces and reported.
    const Case cases[] = {
        {"treasury account 3111",
         "'1'",
         "'TES'",
         {{"BANCO", "0000"}, {"AGENCIA", "000000"}, {"CONTA", zeros(10)}, {"DIGITO", sp(2)}, {"FORMA_ESTORNO", "01"}},
         {}},
        {"account missing from DESCON",
         "'1'",
         "'ZZ9'",
         {{"BANCO", "0000"},
          {"AGENCIA", "000000"},
          {"CONTA", "0000000ZZ9"},
          {"DIGITO", sp(2)},
          {"FORMA_ESTORNO", "02"}},
         {"BANCO NÃO PODE FICAR EM BRANCO", "AGÊNCIA NÃO PODE FICAR EM BRANCO",
          "DIGITO DA CONTA NÃO PODE FICAR EM BRANCO"}},
        // A share without its account: no bank data at all, every part of it reported.
        {"account NULL",
         "'1'",
         "null",
         {{"BANCO", "0000"}, {"AGENCIA", "000000"}, {"CONTA", zeros(10)}, {"DIGITO", sp(2)}, {"FORMA_ESTORNO", "02"}},
         {"BANCO NÃO PODE FICAR EM BRANCO", "AGÊNCIA NÃO PODE FICAR EM BRANCO", "CONTA NÃO PODE FICAR EM BRANCO",
          "DIGITO DA CONTA NÃO PODE FICAR EM BRANCO"}},
        {"account blank",
         "'1'",
         "'   '",
         {{"BANCO", "0000"}, {"AGENCIA", "000000"}, {"CONTA", zeros(10)}, {"DIGITO", sp(2)}, {"FORMA_ESTORNO", "02"}},
         {"BANCO NÃO PODE FICAR EM BRANCO", "AGÊNCIA NÃO PODE FICAR EM BRANCO", "CONTA NÃO PODE FICAR EM BRANCO",
          "DIGITO DA CONTA NÃO PODE FICAR EM BRANCO"}},
        {"commitment without a positive share",
         "'9'",
         "'TES'",
         {{"DATA_PAG", sp(8)}, {"DATA_ESTORNO", "20070320"}},
         {"DATA DE PAGAMENTO DO EMPENHO NÃO PODE FICAR EM BRANCO"}},
        {"reversal without PKEMPA",
         "null",
         "'TES'",
         {{"DATA_PAG", sp(8)}},
         {"DATA DE PAGAMENTO DO EMPENHO NÃO PODE FICAR EM BRANCO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's reversal share and movement while keeping movement 1's
        // positive share and movement 9.
        db.exec("delete from RATEIO_PAGAMENTO where VALOR < 0; delete from DESPES where PKEMP = '1E'; commit;");
        clearLog();
        // The reversal keeps the default number 123, so every location is contas("123").
        movement({.pk = "1E", .pkempa = c.pkempa});
        share({.pkemp = "1E", .valor = "-80", .dtlan = "'2007-03-20'", .conta = c.conta});
        const std::vector<std::string> file = lines(kEstNotCtFile);
        ASSERT_EQ(file.size(), 3u);
        ASSERT_EQ(file[1].size(), 76u);
        // VALOR drops the sign of -80 in every case.
        EXPECT_EQ(fieldAt(kEstNotCtAt, file[1], "VALOR"), "000000000008000");
        for (const auto& [name, value] : c.fields) EXPECT_EQ(fieldAt(kEstNotCtAt, file[1], name), value) << name;
        std::vector<std::string> expected;
        for (const std::string& m : c.messages) expected.push_back(errorEntry("ESTNOTCT.TXT", 2, m, contas("123")));
        EXPECT_EQ(entries(), expected);
    }
}

// A reversal with nothing but its share: every blank is reported; the reason is
// one Windows-1252 line of 250 characters.
TEST_F(PagamentosTest, ReversalNoteChecks) {
    // Everything but the key is null: year blank, number zeros, no payment date and no PROC.
    movement({.pk = "1E", .datae = "null", .nempg = "null", .proc = "null", .dtpag = "null"});
    share({.pkemp = "1E", .valor = "-80", .dtlan = "'2007-03-20'", .cheqn = "null"});
    // CHEQN here holds a CR LF between two words.
    share({.pkemp = "1E",
           .valor = "-1.5",
           .dtlan = "'2007-03-21'",
           .cheqn = "'DEVOLUÇÃO' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'BANCO'"});

    // A null CHEQN leaves the 250-character reason as spaces.
    const std::string blank = "2" + sp(4) + zeros(16) + sp(8) + sp(20) + "20070320" + sp(250) + "-00000000008000";
    // The CR and LF each become a space, keeping the reason on one line, and -1.5 is written as a
    // minus and 150 cents in fourteen digits.
    const std::string reason =
        "2" + sp(4) + zeros(16) + sp(8) + sp(20) + "20070321" + pad("DEVOLU\xC7\xC3O  BANCO", 250) + "-00000000000150";
    ASSERT_EQ(reason.size(), 322u);
    EXPECT_EQ(sortedLines(kEstNotPgFile), (std::vector<std::string>{"1200703", blank, reason, "3000002"}));
    // Both records' lines are looked up since output order is not fixed, and entries are expected
    // in line order.
    const long b = lineOf(kEstNotPgFile, blank);
    const long r = lineOf(kEstNotPgFile, reason);
    auto at = [&](long line, const char* descricao) { return errorEntry("ESTNOTPG.TXT", line, descricao, contas("")); };
    std::vector<std::string> expected;
    for (long line : {std::min(b, r), std::max(b, r)}) {
        expected.push_back(at(line, "ANO DO EMPENHO NÃO PODE FICAR EM BRANCO"));
        expected.push_back(at(line, "NÚMERO DO EMPENHO NÃO PODE FICAR EM BRANCO"));
        expected.push_back(at(line, "DATA DE PAGAMENTO NÃO PODE FICAR EM BRANCO"));
        expected.push_back(at(line, "PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO"));
        // Only the record without CHEQN reports a missing reason.
        if (line == b) expected.push_back(at(line, "MOTIVO DO ESTORNO NÃO PODE FICAR EM BRANCO"));
    }
    EXPECT_EQ(entries(), expected);
}

// A retention of 30,00 with revenue entries in two ledger accounts gives two records
// of 30,00; two entries in one account give one of 60,00. Only retentions of
// budgetary appropriations paid in the month count.
TEST_F(PagamentosTest, Retentions) {
    // Retention 30 with entries in IR and ISS: two records of 30.
    movement({.pk = "1", .desco = "30"});
    revenue("1", "IR");
    revenue("1", "ISS");
    // Two INSS entries are summed into one record of 60; the accented process name takes one byte
    // per character in the file, padded to 20.
    movement({.pk = "2", .nempg = "124", .proc = "'PROCESSÃO 7'", .desco = "30"});
    revenue("2", "INSS");
    revenue("2", "INSS");
    // Left out of RetenEmp.
    movement({.pk = "3", .nempg = "125", .ficha = "3", .desco = "30"});  // extra-budgetary
    revenue("3", "IR");
    // A zero retention gives no record.
    movement({.pk = "4", .nempg = "126", .desco = "0"});
    revenue("4", "IR");
    // Paid in April, outside the month.
    movement({.pk = "5", .nempg = "127", .dtpag = "'2007-04-01'", .desco = "30"});
    revenue("5", "IR");

    const std::string begin =
        "2"
        "2007"
        "0000000000000123"
        "20070315"
        "P-55" +
        sp(16);
    // The ledger account BALCO is padded to 34 characters, and the year before it comes from the
    // chart.
    const std::string ir = begin + "2007" + pad("211801", 34) + "000000000003000";  // SEQ_TCE 12
    const std::string iss = begin + sp(4) + pad("211802", 34) + "000000000003000";  // SEQ_TCE 9: not in the chart
    const std::string inss =
        "2"
        "2007"
        "0000000000000124"
        "20070315" +
        pad("PROCESS\xC3O 7", 20) + "2005" + pad("211803", 34) + "000000000006000";
    ASSERT_EQ(ir.size(), 102u);
    ASSERT_EQ(inss.size(), 102u);
    // Sorted, ISS comes first since its blank year has spaces where the others have 2007; IR and
    // INSS then order by commitment number.
    EXPECT_EQ(sortedLines(kRetenEmpFile), (std::vector<std::string>{"1200703", iss, ir, inss, "3000003"}));
    // Only ISS, whose SEQ_TCE 9 has no chart row, is reported, with a location naming its ledger
    // account.
    EXPECT_EQ(entries(),
              (std::vector<std::string>{errorEntry("RETENEMP.TXT", lineOf(kRetenEmpFile, iss),
                                                   "CONTA CONTÁBIL NÃO ENCONTRADA NO PLANO DE CONTAS DO TCE/SE",
                                                   "MÓDULO TCE - PLANO DE CONTAS - (CONTA 211802) !")}));
}

TEST_F(PagamentosTest, RetentionChecks) {
    // A PROC of two spaces counts as missing just as null does.
    movement({.pk = "1", .datae = "null", .nempg = "null", .proc = "'  '", .desco = "30"});
    revenue("1", "INSS");
    // RetenEmp writes a missing year as spaces and a missing number as sixteen zeros.
    const std::string record =
        "2" + sp(4) + zeros(16) + "20070315" + sp(20) + "2005" + pad("211803", 34) + "000000000003000";
    EXPECT_EQ(lines(kRetenEmpFile), (std::vector<std::string>{"1200703", record, "3000001"}));
    EXPECT_EQ(entries(),
              (std::vector<std::string>{
                  errorEntry("RETENEMP.TXT", 2, "ANO DO EMPENHO NÃO PODE FICAR EM BRANCO", contas("")),
                  errorEntry("RETENEMP.TXT", 2, "EMPENHO NÃO PODE FICAR EM BRANCO", contas("")),
                  errorEntry("RETENEMP.TXT", 2, "PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO", contas("")),
              }));
}

// Without the court's chart the file stops after its header, never reported as done.
TEST_F(PagamentosTest, RetentionsWithoutChart) {
    // A retention that would otherwise give a record.
    movement({.pk = "1", .desco = "30"});
    revenue("1", "IR");
    fs::remove(db.dir() / "TABDEF" / "PLANO_CONTAS_SE.XML");
    try {
        writeFile(*ex, kRetenEmp);
        // Reaching here means writeFile returned without an error.
        FAIL() << "no error";
    } catch (const GenerationError& e) {
        const std::string msg = e.what();
        // The message names both the file and the missing chart.
        for (const char* part : {"RetenEmp.txt", "PLANO_CONTAS_SE.XML"})
            EXPECT_NE(msg.find(part), std::string::npos) << part << " not in: " << msg;
    }
    // The header was written, with CRLF, before the failure and nothing after it.
    EXPECT_EQ(readBytes(out.path() / "RetenEmp.txt"), "1200703\r\n");
    // The first file row keeps kStateFilling and obs.closed stays empty.
    EXPECT_EQ(ex->fileRows().at(0).stateIndex, kStateFilling);
    EXPECT_TRUE(obs.closed.empty());
}
