// The liquidation files NotaLiq, Nota, Folha, Diaria, Bilhete and EstLiqPg from
// VIEWLIQ (DESLIQ), DESPES and the supporting-document tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/fileformat.h"
#include "engine/values.h"
#include "engine_support.h"
#include "generator_fixture.h"
#include "generators/liquidacoes.h"

using namespace tcese;
using namespace tcese::testing;

namespace {

// The suffix of every log entry. It names the commitment number, which stays empty when the number
// is NULL.
std::string resolver(const std::string& empenho) { return "MÓDULO CONTAS - (EMPENHO Nº " + empenho + ") !"; }

// Adds the alias of the table whose EMPRESA the entity filter tests. QueriesAndEmptyMonth uses it
// to cut that filter out of the court's text.
struct File : GeneratedFile {
    const char* entityAlias;  // of the entity filter; none in EstLiqPg's main query
};

const File kNotaLiqFile{{kNotaLiq, 66}, "C"};
const File kNotaFile{{kNota, 462}, "C"};
const File kFolhaFile{{kFolha, 423}, "B"};
const File kDiariaFile{{kDiaria, 586}, "E"};
const File kBilheteFile{{kBilhete, 666}, "E"};
// No alias, so no filter is removed for EstLiqPg.
const File kEstLiqPgFile{{kEstLiqPg, 316}, nullptr};

// One commitment; every member is SQL text.
struct Emp {
    // The one bare-text member: commitment() quotes it. The others are SQL literals, so "null"
    // stores NULL.
    std::string pk;
    // The commitment's year becomes the record's year, even when the liquidation falls in another
    // year (2006 in NotaLiqRecordsAndChecks).
    std::string datae = "'2007-03-01'";
    std::string nempg = "10";
    // Appropriation 2 of entity 1, an ordinary expense; 1 is personnel, and 6 and 7 belong to
    // entity 2.
    std::string ficha = "2";
    // Supplier 1 is a person with a CPF; see SetUp.
    std::string codif = "1";
    // Written as text padded to 20 characters.
    std::string proc = "'0010/2007'";
    std::string produ = "'SERVICOS'";
};

// Travel data of a commitment (DESPESAD); SQL text.
struct Travel {
    // By default there is no ticket, so a commitment with allowance documents counts as an
    // allowance and not a ticket.
    std::string numbilh = "null";
    std::string valorbilh = "null";
    std::string databilh = "null";
    std::string destino = "'ARACAJU'";
    std::string motivo = "'REUNIAO'";
    std::string datasai = "'2007-03-05'";
    std::string datache = "'2007-03-07'";
    std::string matricula = "null";
    std::string nomeserv = "null";
    std::string cnpjemi = "null";
};

// Rows are collected in script and run as one batch, with a commit, on the first lines() call.
// SetUp's seed rows and each test's rows therefore land together.
class LiquidacoesTest : public GeneratorTest {
protected:
    // Runs the generator once the pending rows are in the database.
    std::vector<std::string> lines(const File& f) {
        // Clearing the script after running it keeps a later lines() from inserting the same rows
        // again.
        if (!script.empty()) {
            db.exec(script + "commit;");
            script.clear();
        }
        return GeneratorTest::lines(f);
    }

    void SetUp() override {
        // FICHA, EMPRESA, CATEC, EXTRA, BALCO.
        for (const char* d : {"1, 1, '3.1.90.11', 'N', '3311'",      // personnel
                              "2, 1, '3.3.90.14', 'N', '3319'",      // other current expenses
                              "3, 1, '3.3.90.39', 'S', '32360101'",  // extra-budgetary retention
                              "4, 1, '3.3.90.39', 'N', '32370001'", "5, 1, '3.3.90.39', 'N', '32360101'",
                              "6, 2, '3.3.90.39', 'N', '3319'",  // another entity
                              "7, 2, '3.1.90.11', 'N', '3311'"}) {
            // Only collected here; it runs on the first lines().
            seed("insert into DESDIS (FICHA, EMPRESA, CATEC, EXTRA, BALCO) values (" + std::string(d) + ");");
        }
        // Type 02 (person), 01 (company) and 09 with no INSMF: the three person types that Nota
        // and Diaria tell apart.
        seed("insert into DESFOR (CODIF, CODTIP, INSMF) values (1, '02', '123.456.789-09');");
        seed("insert into DESFOR (CODIF, CODTIP, INSMF) values (2, '01', '11.222.333/0001-81');");
        seed("insert into DESFOR (CODIF, CODTIP, INSMF) values (3, '09', null);");
    }

    // Appends a statement. Nothing reaches the database until lines() runs.
    void seed(const std::string& sql) { script += sql + "\n"; }
    void commitment(const Emp& e) {
        seed("insert into DESPES (PKEMP, DATAE, NEMPG, FICHA, CODIF, PROC, PRODU) values ('" + e.pk + "', " + e.datae +
             ", " + e.nempg + ", " + e.ficha + ", " + e.codif + ", " + e.proc + ", " + e.produ + ");");
    }
    // numsub and amount go in as SQL text and the date is quoted. A negative amount is a reversal,
    // which NotaLiq and Folha leave out and EstLiqPg writes.
    void liquidation(const std::string& pk, const std::string& numsub, const std::string& date,
                     const std::string& amount) {
        seed("insert into DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) values ('" + pk + "', " + numsub + ", '" + date + "', " +
             amount + ");");
    }
    // The supporting document's text, whose content decides NotaLiq's document type
    // (NotaLiqDocumentTypes).
    void document(const std::string& pk, const std::string& doc) {
        seed("insert into DESSUB (PKEMP, DOC) values ('" + pk + "', '" + doc + "');");
    }
    // One allowance document. Diaria sums TOTAL over these rows and counts them.
    void allowance(const std::string& pk, const std::string& total) {
        seed("insert into DESPESADDOC (PKEMP, TOTAL) values ('" + pk + "', " + total + ");");
    }
    // Travel data of the commitment. NUMBILH decides whether it is a ticket commitment.
    void travel(const std::string& pk, const Travel& t) {
        seed(
            "insert into DESPESAD (PKEMP, NUMBILH, VALORBILH, DATABILH, DESTINO, MOTIVO, DATASAI, DATACHE, "
            "MATRICULA, NOMESERV, CNPJEMI) values ('" +
            pk + "', " + t.numbilh + ", " + t.valorbilh + ", " + t.databilh + ", " + t.destino + ", " + t.motivo +
            ", " + t.datasai + ", " + t.datache + ", " + t.matricula + ", " + t.nomeserv + ", " + t.cnpjemi + ");");
    }

    // The detail records, sorted: the order of DISTINCT and UNION is the server's.
    std::vector<std::string> details(const File& f) {
        // Goes through this class's lines(), so pending rows are committed first.
        std::vector<std::string> all = lines(f);
        EXPECT_GE(all.size(), 2u);
        if (all.size() < 2) return {};
        std::vector<std::string> r(all.begin() + 1, all.end() - 1);
        for (const std::string& rec : r) EXPECT_EQ(static_cast<int>(rec.size()), f.length) << rec;
        // The trailer is built from the number of detail records, as in the other test file.
        EXPECT_EQ(all.back(), "3" + std::string(6 - std::to_string(r.size()).size(), '0') + std::to_string(r.size()));
        std::sort(r.begin(), r.end());
        return r;
    }

    // "Cancela&r" pressed once the file holds its first detail record. Every pump
    // waits out the throttle so that the next one reaches the observer.
    void cancelAfterFirstRecord(const File& f) {
        // The check needs the file to hold header plus one record, the file to be open, and no
        // cancel yet. It cancels once and only after the first detail line is on disk.
        obs.onEvents = [this, f] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (!ex->ctx().cancelRequested && ex->fileOpen() && fileLines(f.name).size() == 2) ex->cancel();
        };
    }
    // SQL waiting to be run; each statement ends with a newline.
    std::string script;
};

// The fields are joined with "|", and resolver's text is built from the commitment number.
std::string entry(const std::string& file, int line, const std::string& descricao, const std::string& empenho) {
    return file + "|ERRO|" + std::to_string(line) + "|" + descricao + "|" + resolver(empenho);
}

}  // namespace

TEST_F(LiquidacoesTest, LayoutLengths) {
    EXPECT_EQ(kNotaLiq.layout.recordLength(), 66);
    EXPECT_EQ(kNota.layout.recordLength(), 462);
    EXPECT_EQ(kFolha.layout.recordLength(), 423);
    EXPECT_EQ(kDiaria.layout.recordLength(), 586);
    EXPECT_EQ(kBilhete.layout.recordLength(), 666);
    EXPECT_EQ(kEstLiqPg.layout.recordLength(), 316);
}

// The statements are the court's texts with month, year and entity inserted; "00"
// drops the entity filter. EstLiqPg's candidates are narrowed to the commitments
// that can have a reversal in the month (what it writes: EstLiqPgReversals). The
// reversal statement of EstLiqPg names the commitment key 1.
TEST_F(LiquidacoesTest, QueriesAndEmptyMonth) {
    // Each generator runs twice: with entity "01" the statement must carry the filter, and with
    // "00" the same text without it.
    for (const File* f : {&kNotaLiqFile, &kNotaFile, &kFolhaFile, &kDiariaFile, &kBilheteFile, &kEstLiqPgFile}) {
        SCOPED_TRACE(f->name);
        std::string expected = courtQuery(f->name);
        // EstLiqPg's main statement is narrowed, not the court's text, so its SQL is not compared.
        const bool courtText = f != &kEstLiqPgFile;
        setEntity("01");
        EXPECT_EQ(lines(*f), (std::vector<std::string>{"1200703", "3000000"}));
        if (courtText) {
            EXPECT_EQ(dm.CdsGeral.source().sql, expected);
        }

        setEntity("00");
        EXPECT_EQ(lines(*f), (std::vector<std::string>{"1200703", "3000000"}));
        // Removing " AND C.EMPRESA = '01'" (or B., E.) from the expected text must give the
        // statement used for "00". The ASSERT stops before erase could run with npos.
        if (f->entityAlias) {
            const std::string filter = " AND " + std::string(f->entityAlias) + ".EMPRESA = '01'";
            ASSERT_NE(expected.find(filter), std::string::npos);
            expected.erase(expected.find(filter), filter.size());
        }
        if (courtText) {
            EXPECT_EQ(dm.CdsGeral.source().sql, expected);
        }
    }

    // A payroll commitment with allowance documents and a reversed liquidation.
    setEntity("01");
    // Appropriation 1 is personnel, and the allowance document also makes this an allowance
    // commitment.
    commitment({.pk = "1", .ficha = "1"});
    allowance("1", "10");
    liquidation("1", "'1'", "2007-03-10", "10");
    // The reversal in the same month gives EstLiqPg something to write.
    liquidation("1", "'2'", "2007-03-11", "-10");
    EXPECT_EQ(lines(kDiariaFile).size(), 3u);
    // Header, two records and trailer: one reversal record for each type.
    EXPECT_EQ(lines(kEstLiqPgFile).size(), 4u);  // as a payroll and as an allowance commitment
    // The last auxiliary statement is the reversal query with the key '1' in place of its
    // parameter.
    EXPECT_EQ(dm.CdsAux.source().sql, asParameter(courtQuery("EstLiqPg_2"), "'1'"));
}

// The first condition that holds gives the document type; a commitment without
// supporting documents is left out; DISTINCT gives one record per type found.
TEST_F(LiquidacoesTest, NotaLiqDocumentTypes) {
    struct Case {
        const char* what;
        const char* ficha;
        std::vector<std::string> docs;
        int allowanceDocs;
        const char* numbilh;  // SQL text; nullptr: no travel row
        std::vector<std::string> types;
    };
    // The cases run in the order the conditions are tried. Personnel wins over everything, a
    // receipt wins over an allowance, and a ticket needs a non-empty number unless there are no
    // allowance documents. A 3236 account gives 06 only when extra-budgetary; on a budgetary
    // appropriation it gives 99.
    const Case cases[] = {
        {"personnel, whatever its documents", "1", {"NOTA FISCAL 1", "RECIBO 3"}, 1, "'T1'", {"01"}},
        {"receipt before allowance", "2", {"RECIBO 12"}, 2, nullptr, {"02"}},
        {"allowance without travel row", "2", {"DIARIAS"}, 1, nullptr, {"03"}},
        {"allowance with an empty ticket number", "2", {"DIARIAS"}, 1, "''", {"03"}},
        {"empty ticket number without allowance documents", "2", {"PASSAGEM"}, 0, "''", {"04"}},
        {"ticket", "2", {"PASSAGEM"}, 1, "'B-77'", {"04"}},
        {"invoice", "2", {"CONFORME NOTA FISCAL 55"}, 0, nullptr, {"05"}},
        {"extra-budgetary 3236", "3", {"GUIA"}, 0, nullptr, {"06"}},
        {"3237 on a budgetary appropriation", "4", {"GUIA"}, 0, nullptr, {"06"}},
        {"3236 on a budgetary appropriation", "5", {"GUIA"}, 0, nullptr, {"99"}},
        {"receipt and invoice", "2", {"RECIBO 1", "NOTA FISCAL 2"}, 0, nullptr, {"02", "05"}},
        {"no supporting document", "2", {}, 0, nullptr, {}},
        {"another entity", "6", {"NOTA FISCAL 9"}, 0, nullptr, {}},
    };
    int n = 0;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // Case n gets NEMPG 100 + n, so a record can be traced back to its case.
        const std::string pk = "L" + std::to_string(++n);
        const std::string nempg = std::to_string(100 + n);
        commitment({.pk = pk, .nempg = nempg, .ficha = c.ficha});
        // Every case has one positive liquidation in March, so only its documents and
        // appropriation decide.
        liquidation(pk, "'5'", "2007-03-20", "10");
        for (const std::string& d : c.docs) document(pk, d);
        for (int i = 0; i < c.allowanceDocs; ++i) allowance(pk, "1");
        if (c.numbilh) travel(pk, {.numbilh = c.numbilh});
        // A case with several types expects one record for each.
        for (const std::string& t : c.types) expected.push_back(nempg + " " + t + " " + c.what);
    }
    // Reversals and liquidations of other months are not listed.
    commitment({.pk = "X1", .nempg = "201"});
    document("X1", "NOTA FISCAL 3");
    liquidation("X1", "'5'", "2007-03-20", "-10");
    liquidation("X1", "'6'", "2007-04-02", "10");
    liquidation("X1", "'7'", "2006-03-02", "10");

    std::vector<std::string> got;
    for (const std::string& rec : details(kNotaLiqFile)) {
        // NEMPG sits at offset 5 with width 16, and the document type right after it at offset 21.
        const int nempg = std::stoi(rec.substr(5, 16));
        const std::string type = rec.substr(21, 2);
        std::string what = "?";
        // "?" marks a record that no case produced, so it shows up in the failure message.
        if (nempg > 100 && nempg <= 100 + n) what = cases[nempg - 101].what;
        got.push_back(std::to_string(nempg) + " " + type + " " + what);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(entries().empty());
}

TEST_F(LiquidacoesTest, NotaLiqRecordsAndChecks) {
    // A 2006 commitment liquidated in March 2007: the record carries 2006.
    commitment({.pk = "1", .datae = "'2006-12-20'", .nempg = "15", .ficha = "1"});
    document("1", "FOLHA");
    // The number is padded to 20 characters ("0012" and 16 spaces), and 1500.5 becomes
    // "000000000150050".
    liquidation("1", "'0012'", "2007-03-20", "1500.5");
    commitment({.pk = "2", .nempg = "16"});
    document("2", "NOTA FISCAL 1");
    // "0" alone is written as "1", and 0.05 gives "000000000000005".
    liquidation("2", "'0'", "2007-03-21", "0.05");  // process 0 goes out as 1
    commitment({.pk = "3", .nempg = "17"});
    document("3", "NOTA FISCAL 2");
    liquidation("3", "'00'", "2007-03-22", "7");  // only "0" itself is replaced
    // NULL number and NULL sub-number: the record has zeros and blanks, and two entries are
    // logged.
    commitment({.pk = "4", .nempg = "null"});
    document("4", "RECIBO");
    liquidation("4", "null", "2007-03-23", "8");

    const std::vector<std::string> file = lines(kNotaLiqFile);
    ASSERT_EQ(file.size(), 6u);
    std::vector<std::string> recs(file.begin() + 1, file.end() - 1);
    std::sort(recs.begin(), recs.end());
    // Sorted, so the 2006 record comes first and the zero-number record before 16 and 17.
    EXPECT_EQ(recs, (std::vector<std::string>{
                        "2"
                        "2006"
                        "0000000000000015"
                        "01"
                        "0012" +
                            sp(16) +
                            "20070320"
                            "000000000150050",
                        "2"
                        "2007" +
                            zeros(16) + "02" + sp(20) +
                            "20070323"
                            "000000000000800",
                        "2"
                        "2007"
                        "0000000000000016"
                        "05"
                        "1" +
                            sp(19) +
                            "20070321"
                            "000000000000005",
                        "2"
                        "2007"
                        "0000000000000017"
                        "05"
                        "00" +
                            sp(18) +
                            "20070322"
                            "000000000000700",
                    }));
    EXPECT_EQ(file.back(), "3000004");

    // The commitment without number: its line is where the file put it.
    int line = 0;
    // Finds the zero-number record's 1-based line so the expected entries can use it.
    for (std::size_t i = 1; i + 1 < file.size(); ++i)
        if (file[i].substr(5, 16) == zeros(16)) line = static_cast<int>(i) + 1;
    // The empenho is empty because the commitment number is NULL.
    EXPECT_EQ(entries(), (std::vector<std::string>{
                             entry("NOTALIQ.TXT", line, "EMPENHO NÃO PODE FICAR EM BRANCO", ""),
                             entry("NOTALIQ.TXT", line, "PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO", ""),
                         }));
}

TEST_F(LiquidacoesTest, NotaRecordsAndChecks) {
    // CR and LF in the description each become a space, so two spaces appear between the words.
    commitment({.pk = "1",
                .datae = "'2007-02-20'",
                .nempg = "50",
                .codif = "2",
                .proc = "'0099/2007'",
                .produ = "'AQUISIÇÃO DE' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'MATERIAL'"});
    // '001.234' keeps only its digits, padded to "0000001234", and 1234.56 becomes
    // "000000000123456".
    seed("insert into NOTA (PKEMP, NOTA, SERIE, DTLAN, VALOR) values ('1', '001.234', '1', '2007-03-15', 1234.56);");
    // Not this month, or no amount.
    seed("insert into NOTA (PKEMP, NOTA, SERIE, DTLAN, VALOR) values ('1', '9', '1', '2007-04-15', 10);");
    // A zero amount, like the April row above, is left out.
    seed("insert into NOTA (PKEMP, NOTA, SERIE, DTLAN, VALOR) values ('1', '8', '1', '2007-03-15', 0);");

    // The text is single-byte encoded, so the accented letters take one byte each and the record
    // stays 462 long.
    const std::string record =
        "2"
        "2007"
        "0000000000000050"
        "05"
        "0099/2007" +
        sp(11) +
        "0000001234"  // NOTA
        "1 "          // SERIE
        "SE"
        "20070315"
        "000000000123456" +
        sp(8) +  // DT_VALIDADE
        "AQUISI\xC7\xC3O DE  MATERIAL" + sp(228) +
        "2"  // TIPO_PESSOA: a company
        "11222333000181" +
        sp(8) + sp(50) + sp(50) + "0";
    // The record never carries a validity date, so that check logs even for complete data.
    ASSERT_EQ(record.size(), 462u);
    EXPECT_EQ(lines(kNotaFile), (std::vector<std::string>{"1200703", record, "3000001"}));
    EXPECT_EQ(entries(), (std::vector<std::string>{
                             entry("NOTA.TXT", 2, "DATA DE VALIDADE NÃO PODE FICAR EM BRANCO", "50"),
                         }));
}

TEST_F(LiquidacoesTest, NotaPersonTypeAndChecksInOrder) {
    struct Case {
        const char* codif;
        const char* tipo;
    };
    // A person (02) and any other type are "1", a company (01) "2".
    for (const Case& c : {Case{"1", "1"}, Case{"2", "2"}, Case{"3", "1"}}) {
        SCOPED_TRACE(c.codif);
        // Each case starts from empty NOTA and DESPES tables.
        db.exec("delete from NOTA; delete from DESPES; commit;");
        dm.CdsLog.close();
        commitment({.pk = "1", .codif = c.codif});
        seed("insert into NOTA (PKEMP, NOTA, SERIE, DTLAN, VALOR) values ('1', '7', 'A', '2007-03-15', 1);");
        const std::vector<std::string> file = lines(kNotaFile);
        ASSERT_EQ(file.size(), 3u);
        // The offset adds up the widths before TIPO_PESSOA, 338 characters in all.
        EXPECT_EQ(file[1].substr(1 + 4 + 16 + 2 + 20 + 10 + 2 + 2 + 8 + 15 + 8 + 250, 1), c.tipo);
    }

    db.exec("delete from NOTA; delete from DESPES; commit;");
    dm.CdsLog.close();
    // A commitment blank in year, number and process, with supplier 3, which has no INSMF.
    commitment({.pk = "1", .datae = "null", .nempg = "null", .codif = "3", .proc = "'  '", .produ = "null"});
    seed("insert into NOTA (PKEMP, NOTA, SERIE, DTLAN, VALOR) values ('1', null, ' ', '2007-03-15', 1);");
    const std::vector<std::string> file = lines(kNotaFile);
    ASSERT_EQ(file.size(), 3u);
    // A NULL note number becomes ten zeros, and the blank series becomes two spaces.
    EXPECT_EQ(file[1].substr(0, 1 + 4 + 16 + 2 + 20 + 10 + 2),
              "2" + sp(4) + zeros(16) + "05" + sp(20) + zeros(10) + sp(2));
    std::vector<std::string> expected;
    for (const char* d :
         {"ANO DO EMPENHO NÃO PODE FICAR EM BRANCO", "NÚMERO DO EMPENHO NÃO PODE FICAR EM BRANCO",
          "NÚMERO DO PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO", "NÚMERO DA NOTA NÃO PODE FICAR EM BRANCO",
          "NÚMERO DA SÉRIE NÃO PODE FICAR EM BRANCO", "DATA DE VALIDADE NÃO PODE FICAR EM BRANCO",
          "CPF/CNPJ DO EMITENTE DA NOTA NÃO PODE FICAR EM BRANCO"}) {
        expected.push_back(entry("NOTA.TXT", 2, d, ""));
    }
    EXPECT_EQ(entries(), expected);
}

TEST_F(LiquidacoesTest, FolhaRecord) {
    commitment({.pk = "1",
                .nempg = "20",
                .ficha = "1",
                .produ = "'FOLHA DE FEVEREIRO' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'SECRETARIA'"});
    // Written with 25000 as "000000002500000". The reversal on the next line is not.
    liquidation("1", "'0040'", "2007-03-05", "25000");
    liquidation("1", "'0041'", "2007-03-06", "-100");  // a reversal is not a payroll
    commitment({.pk = "2", .nempg = "21", .ficha = "2"});
    // Appropriation 2 is not personnel and 7 belongs to entity 2, so only the first commitment
    // gives a record.
    liquidation("2", "'0042'", "2007-03-05", "300");  // not personnel
    commitment({.pk = "3", .nempg = "22", .ficha = "7"});
    liquidation("3", "'0043'", "2007-03-05", "300");  // another entity

    // March's liquidation refers to February ("2007" "02"), and the CR LF in the description gives
    // two spaces.
    const std::string record =
        "2"
        "2007"
        "0000000000000020"
        "01"
        "0040" +
        sp(16) +
        "000000002500000"
        "2007"
        "02"
        "FOLHA DE FEVEREIRO  SECRETARIA" +
        sp(220) + sp(8) + sp(50) + sp(50) + "0";
    ASSERT_EQ(record.size(), 423u);
    EXPECT_EQ(lines(kFolhaFile), (std::vector<std::string>{"1200703", record, "3000001"}));
    EXPECT_TRUE(entries().empty());
}

// The reference period is the month before the liquidation.
TEST_F(LiquidacoesTest, FolhaReferencePeriod) {
    struct Case {
        const char* year;
        const char* month;
        const char* date;
        const char* period;  // ANO_REF + MES_REF
    };
    // January 2008 refers back to December 2007; month-end and first-day dates stay in their
    // month.
    const Case cases[] = {
        {"2008", "01", "2008-01-10", "200712"},
        {"2007", "02", "2007-02-28", "200701"},
        {"2007", "03", "2007-03-31", "200702"},
        {"2007", "12", "2007-12-01", "200711"},
    };
    commitment({.pk = "1", .ficha = "1"});
    // All four liquidations exist at once; setMonth picks which one is in the period.
    for (const Case& c : cases) liquidation("1", "'1'", c.date, "10");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        setMonth(c.month, c.year);
        const std::vector<std::string> recs = details(kFolhaFile);
        ASSERT_EQ(recs.size(), 1u);
        // ANO_REF and MES_REF follow number, type, process and amount: 1+4+16+2+20+15 = 58.
        EXPECT_EQ(recs[0].substr(1 + 4 + 16 + 2 + 20 + 15, 6), c.period);
    }
}

TEST_F(LiquidacoesTest, FolhaChecks) {
    // A single space counts as a blank description.
    commitment({.pk = "1", .datae = "null", .nempg = "null", .ficha = "1", .produ = "' '"});
    liquidation("1", "null", "2007-03-05", "10");
    const std::vector<std::string> recs = details(kFolhaFile);
    ASSERT_EQ(recs.size(), 1u);
    std::vector<std::string> expected;
    for (const char* d :
         {"ANO DO EMPENHO NÃO PODE FICAR EM BRANCO", "NÚMERO DO EMPENHO NÃO PODE FICAR EM BRANCO",
          "NÚMERO DO PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO", "DESCRIÇÃO NÃO PODE FICAR EM BRANCO"}) {
        expected.push_back(entry("FOLHA.TXT", 2, d, ""));
    }
    EXPECT_EQ(entries(), expected);
}

TEST_F(LiquidacoesTest, DiariaRecord) {
    commitment({.pk = "D1", .datae = "'2007-03-03'", .nempg = "30", .proc = "'0077/2007'"});
    travel("D1", {.destino = "'ARACAJU'", .motivo = "'REUNIÃO NA' || ASCII_CHAR(10) || 'SECRETARIA'"});
    // The three totals add up to 180.50, and three documents give QUANT "00003000" with three
    // implied decimals.
    for (const char* total : {"100", "50.50", "30"}) allowance("D1", total);
    liquidation("D1", "'1'", "2007-03-10", "180.50");
    // A ticket commitment, and an empty ticket number without allowance documents.
    commitment({.pk = "D2", .nempg = "31"});
    travel("D2", {.numbilh = "'T1'"});
    allowance("D2", "10");
    liquidation("D2", "'1'", "2007-03-10", "10");
    commitment({.pk = "D3", .nempg = "32"});
    travel("D3", {.numbilh = "''"});
    liquidation("D3", "'1'", "2007-03-10", "10");

    // The supplier's CPF '123.456.789-09' is written as its digits padded to 14. DESTINO and
    // MOTIVO are padded to 120 and 250, with the LF turned into a space.
    const std::string record =
        "2"
        "2007"
        "0000000000000030"
        "03"
        "0077/2007" +
        sp(11) +
        "000000000018050"  // the three documents
        "1"
        "00012345678909"  // the supplier's CPF
        "0000000000"      // MATRICULA
        "ARACAJU" +
        sp(113) + "REUNI\xC3O NA SECRETARIA" + sp(229) +
        "20070305"
        "20070307"
        "00003000"  // three documents, three decimals
        + sp(8) + sp(50) + sp(50) + "0";
    ASSERT_EQ(record.size(), 586u);
    EXPECT_EQ(lines(kDiariaFile), (std::vector<std::string>{"1200703", record, "3000001"}));
    // The key is a bound value, compared as text.
    EXPECT_EQ(dm.CdsAux.source().sql, "SELECT COUNT(*) AS QUANT FROM DESPESADDOC WHERE PKEMP = ?");
    EXPECT_TRUE(entries().empty());
}

// The count compares a key of digits as a number; a key of another form in
// DESPESADDOC makes that statement fail, and the key is then compared as text.
TEST_F(LiquidacoesTest, DiariaChecksAndCountWithKeysOfAnyForm) {
    // No travel row and a supplier without CPF.
    commitment({.pk = "7", .datae = "null", .nempg = "null", .codif = "3", .proc = "null"});
    // X9 is not a number, so comparing keys as numbers fails and the count falls back to comparing
    // text.
    allowance("7", "10");
    allowance("X9", "1");
    liquidation("7", "'1'", "2007-03-10", "10");
    const std::vector<std::string> recs = details(kDiariaFile);
    ASSERT_EQ(recs.size(), 1u);
    // Supplier 3 has no INSMF: type "1", a zero CPF and a zero registration number.
    EXPECT_EQ(recs[0].substr(1 + 4 + 16 + 2 + 20 + 15, 1 + 14 + 10), "1" + zeros(24));
    // Only row "7" counts after the fallback to text, so QUANT is one document.
    EXPECT_EQ(recs[0].substr(1 + 4 + 16 + 2 + 20 + 15 + 1 + 14 + 10 + 120 + 250 + 8 + 8, 8), "00001000");
    EXPECT_EQ(dm.CdsAux.source().sql, "SELECT COUNT(*) AS QUANT FROM DESPESADDOC WHERE PKEMP = ?");
    std::vector<std::string> expected;
    for (const char* d : {"ANO DO EMPENHO NÃO PODE FICAR EM BRANCO", "NÚMERO DO EMPENHO NÃO PODE FICAR EM BRANCO",
                          "NÚMERO DO PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO", "CPF NÃO PODE FICAR EM BRANCO",
                          "DESTINO NÃO PODE FICAR EM BRANCO", "MOTIVO NÃO PODE FICAR EM BRANCO",
                          "DATA DE SAÍDA NÃO PODE FICAR EM BRANCO", "DATA DE RETORNO NÃO PODE FICAR EM BRANCO"}) {
        expected.push_back(entry("DIARIA.TXT", 2, d, ""));
    }
    EXPECT_EQ(entries(), expected);
}

// A key of digits counts every allowance document whose key reads as the same
// number, as the engine converts text to a number (rounded); NULL and other numbers
// do not count.
TEST_F(LiquidacoesTest, DiariaCountsKeysThatReadAsTheSameNumber) {
    commitment({.pk = "123", .nempg = "40"});
    commitment({.pk = "0124", .nempg = "41"});
    for (const char* pk : {"123", "0124"}) {
        travel(pk, {});
        liquidation(pk, "'1'", "2007-03-10", "10");
    }
    // Keys that read as 123 or 124 once converted to a number count; "1230" and "124.5" (which
    // rounds to 125) do not.
    for (const char* key : {"123", "0123", " 123", "123.4", "122.6", "1.23e2", "1230", "0124", "124", "124.5"})
        allowance(key, "1");
    // A NULL key matches no commitment.
    seed("insert into DESPESADDOC (PKEMP, TOTAL) values (null, 1);");
    const std::vector<std::string> recs = details(kDiariaFile);
    ASSERT_EQ(recs.size(), 2u);
    const std::size_t quant = 1 + 4 + 16 + 2 + 20 + 15 + 1 + 14 + 10 + 120 + 250 + 8 + 8;
    // Records sort by NEMPG, so recs[0] is commitment "123".
    EXPECT_EQ(recs[0].substr(1 + 4, 16), "0000000000000040");
    EXPECT_EQ(recs[0].substr(quant, 8), "00006000");  // 123 0123 ' 123' 123.4 122.6 1.23e2
    EXPECT_EQ(recs[1].substr(quant, 8), "00002000");  // 0124 124; 124.5 reads 125
}

// Allowance documents without any total: the blank amount is logged, then the
// file stops with an error that names it.
TEST_F(LiquidacoesTest, DiariaWithoutAmountStopsTheFile) {
    commitment({.pk = "7", .nempg = "70"});
    travel("7", {});
    // One allowance document whose total is NULL, so the sum is NULL.
    allowance("7", "null");
    liquidation("7", "'1'", "2007-03-10", "10");
    try {
        // Must throw: the amount cannot be formatted.
        lines(kDiariaFile);
        FAIL() << "no error";
    } catch (const GenerationError& e) {
        const std::string msg = e.what();
        // The message names the file, the record's line and the field.
        for (const char* part : {"Diaria.txt", "linha 2", "VLR_DIARIA"})
            EXPECT_NE(msg.find(part), std::string::npos) << part << " not in: " << msg;
    }
    // This empenho is "70" because the commitment has a number.
    EXPECT_EQ(entries(), (std::vector<std::string>{
                             entry("DIARIA.TXT", 2, "VALOR DA DIÁRIA NÃO PODE FICAR EM BRANCO", "70"),
                         }));
}

TEST_F(LiquidacoesTest, BilheteRecordAndChecks) {
    commitment({.pk = "B1", .datae = "'2007-03-04'", .nempg = "40", .proc = "'0088/2007'"});
    // A full ticket. MATRICULA '12.345' keeps only its digits, and the CNPJ of the issuer fills
    // the last document field.
    travel("B1", {.numbilh = "'TK-123456'",
                  .valorbilh = "850",
                  .databilh = "'2007-03-06'",
                  .destino = "'BRASÍLIA'",
                  .motivo = "'CURSO' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'TCE'",
                  .datasai = "'2007-03-08'",
                  .datache = "'2007-03-10'",
                  .matricula = "'12.345'",
                  .nomeserv = "'JOSÉ DA CONCEIÇÃO'",
                  .cnpjemi = "'11.222.333/0001-81'"});
    // A non-empty ticket number outweighs the allowance document, so this stays a ticket
    // commitment.
    allowance("B1", "0");
    liquidation("B1", "'1'", "2007-03-12", "850");
    // An allowance commitment, and an empty ticket number without documents.
    commitment({.pk = "B2", .nempg = "41"});
    travel("B2", {});
    allowance("B2", "10");
    liquidation("B2", "'1'", "2007-03-12", "10");
    commitment({.pk = "B3", .nempg = "42"});
    travel("B3", {.numbilh = "''"});
    liquidation("B3", "'1'", "2007-03-12", "10");

    // CPF_BENE is always zeros here, since the travel row has no beneficiary CPF, which is why
    // that check logs below.
    const std::string record =
        "2"
        "2007"
        "0000000000000040"
        "04"
        "0088/2007" +
        sp(11) +
        "000000000085000"
        "TK-123456" +
        sp(6) +
        "20070306"
        "BRAS\xCDLIA" +
        sp(112) + "CURSO  TCE" + sp(240) +
        "20070308"
        "20070310"
        "1" +
        zeros(14) +   // CPF_BENE
        "0000012345"  // MATRICULA
        "JOS\xC9 DA CONCEI\xC7\xC3O" +
        sp(33) +
        " "  // TIPO_PESSOA
        "11222333000181" +
        sp(8) + sp(50) + sp(50) + "0";
    ASSERT_EQ(record.size(), 666u);
    EXPECT_EQ(lines(kBilheteFile), (std::vector<std::string>{"1200703", record, "3000001"}));
    EXPECT_EQ(entries(), (std::vector<std::string>{
                             entry("BILHETE.TXT", 2, "CPF DO BENEFICIÁRIO NÃO PODE FICAR EM BRANCO", "40"),
                         }));

    // A ticket with only its number.
    db.exec("delete from DESPESAD; delete from DESPESADDOC; delete from DESLIQ; delete from DESPES; commit;");
    dm.CdsLog.close();
    // A ticket with only a number and an amount: each blank field is checked, in layout order.
    commitment({.pk = "B4", .datae = "null", .nempg = "null", .proc = "' '"});
    travel("B4", {.numbilh = "'X'",
                  .valorbilh = "1",
                  .destino = "null",
                  .motivo = "null",
                  .datasai = "null",
                  .datache = "null"});
    allowance("B4", "1");
    liquidation("B4", "'1'", "2007-03-12", "1");
    ASSERT_EQ(details(kBilheteFile).size(), 1u);
    std::vector<std::string> expected;
    for (const char* d :
         {"ANO DO EMPENHO NÃO PODE FICAR EM BRANCO", "NÚMERO DO EMPENHO NÃO PODE FICAR EM BRANCO",
          "NÚMERO DO PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO", "DATA DO BILHETE NÃO PODE FICAR EM BRANCO",
          "DESTINO NÃO PODE FICAR EM BRANCO", "MOTIVO NÃO PODE FICAR EM BRANCO",
          "DATA DA SAÍDA NÃO PODE FICAR EM BRANCO", "DATA DE RETORNO NÃO PODE FICAR EM BRANCO",
          "CPF DO BENEFICIÁRIO NÃO PODE FICAR EM BRANCO", "CPF/CNPJ NÃO PODE FICAR EM BRANCO"}) {
        expected.push_back(entry("BILHETE.TXT", 2, d, ""));
    }
    EXPECT_EQ(entries(), expected);
}

// The ticket file looks at the cancel before it reads a row: the row after the
// cancel logs nothing. The reversal file stops the same way, without trailer.
TEST_F(LiquidacoesTest, CancelAfterTheFirstRecord) {
    // Both commitments are tickets with a liquidation and a reversal, so Bilhete and EstLiqPg each
    // have two candidate rows.
    for (const char* pk : {"1", "2"}) {
        commitment({.pk = pk, .nempg = pk, .ficha = "1"});
        travel(pk, {.numbilh = "'T1'", .valorbilh = "5", .databilh = "'2007-03-02'", .cnpjemi = "'1'"});
        allowance(pk, "5");
        liquidation(pk, "'1'", "2007-03-10", "5");
        liquidation(pk, "'2'", "2007-03-11", "-5");
    }

    cancelAfterFirstRecord(kBilheteFile);
    std::vector<std::string> file = lines(kBilheteFile);
    // Header and the first record only, with no trailer.
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[0], "1200703");
    EXPECT_EQ(file[1].size(), 666u);
    // The row read after the cancel logs nothing.
    EXPECT_EQ(entries().size(), 1u);  // the beneficiary CPF of the first record only
    // A cancelled file is not reported as closed.
    EXPECT_TRUE(obs.closed.empty());

    ex->beginRun();  // a new run: the cancel is over
    // The reversal file stops after its first record in the same way.
    cancelAfterFirstRecord(kEstLiqPgFile);
    file = lines(kEstLiqPgFile);
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[1].size(), 316u);
    EXPECT_TRUE(obs.closed.empty());
}

TEST_F(LiquidacoesTest, EstLiqPgReversals) {
    // A payroll commitment of the month with two reversals (one made later).
    commitment({.pk = "1", .nempg = "60", .ficha = "1", .proc = "'P60'"});
    // The March commitment's reversals of March and April are both written, each with its own
    // date.
    liquidation("1", "'1'", "2007-03-05", "1000");
    liquidation("1", "'2'", "2007-03-10", "-40.5");
    liquidation("1", "'3'", "2007-04-02", "-9.5");
    // A payroll commitment of February reversed in March.
    commitment({.pk = "2", .datae = "'2007-02-15'", .nempg = "61", .ficha = "1"});
    // A February commitment, so its March reversal is not written.
    liquidation("2", "'1'", "2007-03-10", "-5");
    // Both payroll and allowance commitment: written once per type.
    commitment({.pk = "3", .datae = "'2007-03-02'", .nempg = "62", .ficha = "1", .proc = "'P62'"});
    // Commitment 3 is both payroll (appropriation 1) and allowance, so its reversal appears as
    // type 01 and 03.
    allowance("3", "20");
    liquidation("3", "'1'", "2007-03-12", "-20");
    // A ticket commitment without reversal, and a payroll of another entity.
    commitment({.pk = "4", .nempg = "63"});
    travel("4", {.numbilh = "'T1'"});
    allowance("4", "5");
    liquidation("4", "'1'", "2007-03-12", "5");
    commitment({.pk = "5", .nempg = "64", .ficha = "7"});
    liquidation("5", "'1'", "2007-03-12", "-7");
    // A ticket commitment reversed.
    commitment({.pk = "6", .nempg = "65", .proc = "'P65'"});
    travel("6", {.numbilh = "'T2'"});
    allowance("6", "8");
    liquidation("6", "'1'", "2007-03-12", "8");
    liquidation("6", "'2'", "2007-03-20", "-8");

    // The description is the fixed word padded to 250 characters.
    const std::string estorno = "ESTORNO" + sp(243);
    // A reversal is written with a minus sign and 14 digits: -40.5 gives "-00000000004050".
    EXPECT_EQ(details(kEstLiqPgFile), (std::vector<std::string>{
                                          "2"
                                          "2007"
                                          "0000000000000060"
                                          "01"
                                          "P60" +
                                              sp(17) + "20070310" + estorno + "-00000000004050",
                                          "2"
                                          "2007"
                                          "0000000000000060"
                                          "01"
                                          "P60" +
                                              sp(17) + "20070402" + estorno + "-00000000000950",
                                          "2"
                                          "2007"
                                          "0000000000000062"
                                          "01"
                                          "P62" +
                                              sp(17) + "20070312" + estorno + "-00000000002000",
                                          "2"
                                          "2007"
                                          "0000000000000062"
                                          "03"
                                          "P62" +
                                              sp(17) + "20070312" + estorno + "-00000000002000",
                                          "2"
                                          "2007"
                                          "0000000000000065"
                                          "04"
                                          "P65" +
                                              sp(17) + "20070320" + estorno + "-00000000000800",
                                      }));
    // Pairs that can have a reversal written: (1,01) (3,01) (3,03) (6,04).
    EXPECT_EQ(obs.lastFileMax, 4);
    // Progress ended at its maximum: all four candidate pairs were visited.
    EXPECT_EQ(obs.lastFilePos, 4);
    EXPECT_TRUE(entries().empty());
}
