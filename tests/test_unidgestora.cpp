// The managing-unit files: ATUNGEST, Ordena and RespCont from TABEMPRESA.
#include <gtest/gtest.h>

#include "engine/fileformat.h"
#include "engine/runstep.h"
#include "engine_support.h"
#include "generator_fixture.h"
#include "generators/unidgestora.h"

using namespace tcese;
using namespace tcese::testing;

namespace {

// The number is the detail record length that lines() checks each written record against; the
// tests below also assert that it equals the layout's recordLength().
const GeneratedFile kAtUnGestFile{kAtUnGest, 241};
const GeneratedFile kOrdenaFile{kOrdena, 30};
const GeneratedFile kRespContFile{kRespCont, 36};

// Hint text that closes every ATUNGEST log entry; kEntidades below closes the ORDENA and RESPCONT
// entries.
const std::string kUnidade = "VERIFIQUE OS PARAMENTROS DA UNIDADE GESTORA NO TCE/SE";
const std::string kEntidades = "MÓDULO CONTAS, NO MENU CADASTROS AUXILIARES > 14 - ENTIDADES CONTÁBEIS";

class UnidGestoraTest : public GeneratorTest {
protected:
    // Three TABEMPRESA rows: entity 1 complete, entity 2 with every checked field blank, NULL or
    // punctuation only, and entity 3 with values of wrong check digits or length; entity 9 has no
    // row.
    void SetUp() override {
        db.exec(
            "insert into TABEMPRESA (EMPRESA, NOME, CGC, ENDERECO, BAIRRO, CEP, FONE, FAX, TIPO, CPF_ORDENA, CPF_CONT,"
            " CRC_CONT, UF_CRC_CONT) values (1, 'PREFEITURA', '11.222.333/0001-81', 'RUA JOSÉ DE ALENCAR, 10',"
            " 'CONCEIÇÃO', '49.000-123', '(79) 3211-4455', null, 3, '111.444.777-35', '11144477735', 'SE-001234',"
            " 'SE');"
            // Everything blank or NULL.
            "insert into TABEMPRESA (EMPRESA, NOME, CGC, ENDERECO, BAIRRO, CEP, FONE, FAX, TIPO, CPF_ORDENA, CPF_CONT,"
            " CRC_CONT, UF_CRC_CONT) values (2, 'CAMARA', '  ', ' ', null, '-', null, null, null, '', null, ' ', null);"
            // Numbers with wrong check digits or length.
            "insert into TABEMPRESA (EMPRESA, NOME, CGC, ENDERECO, BAIRRO, CEP, FONE, FAX, TIPO, CPF_ORDENA, CPF_CONT,"
            " CRC_CONT, UF_CRC_CONT) values (3, 'FUNDO', '11.222.333/0001-82', 'RUA B', 'CENTRO', '49000000',"
            " '7932114455', '7932114456', 1, '111.444.777-36', '1114447773', 'SE-1', 'SE');"
            "commit;");
        // Sets the period seen in every header: "1" + "2008" + "03" gives "1200803".
        setMonth("03", "2008");
    }

    // Writes one file for an entity with a fresh log; returns the file's bytes.
    std::string run(const GeneratedFile& f, const char* entity) {
        // Cleared first so entries() shows only what this run logged, since one test may run
        // several files.
        ex->emptyLog();
        setEntity(entity);
        lines(f);  // each record against its length
        // The file is named after the generator plus ".txt", for example ATUNGEST.txt.
        return readBytes(out.path() / (std::string(f.name) + ".txt"));
    }
};

}  // namespace

TEST_F(UnidGestoraTest, AtUnGestRecordOfACompleteEntity) {
    // Field widths after the record type: 14 cgc, 11 fone, 11 fax, 45 blank, 50 endereço, 50
    // blank, 40 bairro, 8 cep, 10 blank and 1 tipo, 241 bytes in all; accented letters are single
    // Latin-1 bytes, so each counts once.
    const std::string detail =
        "2"
        "11222333000181"                                    // cgc: punctuation removed
        "07932114455"                                       // fone: 10 digits behind one zero
        "00000000000"                                       // fax NULL
        + sp(45) + "RUA JOS\xC9 DE ALENCAR, 10" + sp(27) +  // 23 characters
        sp(50) + "CONCEI\xC7\xC3O" + sp(31) +               // 9 characters
        "49.00012"                                          // hyphen removed, dot kept, cut to 8
        + sp(10) + "3";
    // Guards the expected string itself, so a miscounted literal fails here rather than as a
    // confusing mismatch below.
    ASSERT_EQ(detail.size(), 241u);
    // Header, one detail and a trailer ending in 000001, each followed by CRLF.
    EXPECT_EQ(run(kAtUnGestFile, "01"), "1200803\r\n" + detail + "\r\n3000001\r\n");
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(kAtUnGest.layout.recordLength(), 241);
    ASSERT_EQ(obs.closed.size(), 1u);
    EXPECT_EQ(obs.closed[0].second.fileName, "ATUNGEST.txt");
}

TEST_F(UnidGestoraTest, AtUnGestChecksInFieldOrder) {
    // Entity 2 zero-fills cgc, fone and fax and leaves every text field and tipo as spaces; its
    // CEP '-' loses the hyphen and so is blank too.
    const std::string blankDetail =
        "2" + std::string(14, '0') + std::string(11, '0') + std::string(11, '0') + sp(45 + 50 + 50 + 40 + 8 + 10 + 1);
    // A blank cgc has no digits, so the CNPJ check passes it: one entry only.
    EXPECT_EQ(run(kAtUnGestFile, "02"), "1200803\r\n" + blankDetail + "\r\n3000001\r\n");
    // Entries read file|ERRO|line|message|hint, where 2 is the detail's line after the header.
    const std::string p = "ATUNGEST.TXT|ERRO|2|";
    EXPECT_EQ(entries(), (std::vector<std::string>{
                             p + "CNPJ DA UNIDADE GESTORA NÃO PODE FICAR EM BRANCO|" + kUnidade,
                             p + "TELEFONE DA UNIDADE GESTORA NÃO PODE FICAR EM BRANCO|" + kUnidade,
                             p + "ENDEREÇO DA UNIDADE GESTORA NÃO PODE FICAR EM BRANCO|" + kUnidade,
                             p + "BAIRRO DA UNIDADE GESTORA NÃO PODE FICAR EM BRANCO|" + kUnidade,
                             p + "CEP DO ENDEREÇO DA UNIDADE GESTORA NÃO PODE FICAR EM BRANCO|" + kUnidade,
                             p + "SUBTIPO DA UNIDADE GESTORA NÃO PODE FICAR EM BRANCO|" + kUnidade,
                         }));
    // With entries logged, the observer sees the file closed in the error state.
    EXPECT_EQ(obs.closed.back().second.stateIndex, kStateWithErrors);

    const std::string file = run(kAtUnGestFile, "03");
    // Offset 9 skips the header and its CRLF; the cgc keeps its wrong check digit and only loses
    // its punctuation. The 10-digit fone and 8-digit cep pass, so the CNPJ entry is the only one.
    EXPECT_EQ(file.substr(9, 15), "211222333000182");  // written as read
    EXPECT_EQ(entries(), std::vector<std::string>{p + "CNPJ DA UNIDADE GESTORA NÃO INVÁLIDO|" + kUnidade});
}

TEST_F(UnidGestoraTest, AtUnGestWithoutEntityRowHasNoRecord) {
    // Without a row no detail is written and the trailer ends in 000000.
    EXPECT_EQ(run(kAtUnGestFile, "09"), "1200803\r\n3000000\r\n");
    EXPECT_TRUE(entries().empty());
}

TEST_F(UnidGestoraTest, OrdenaAndRespContWriteOneRecord) {
    // Shared by both files' details, at offset 12 in ORDENA and offset 16 in RESPCONT.
    const std::string ref = "20080302";  // fiscalYear + monthCode + "02"
    struct Case {
        const char* entity;
        std::string ordena;  // detail record
        std::vector<std::string> ordenaLog;
        std::string respCont;
        std::vector<std::string> respContLog;
        const char* trailer;
    };
    // ORDENA details are "2", an 11-digit CPF, ref and 10 spaces; RESPCONT details are "2", "1", a
    // CPF zero-filled to 14, ref, a CRC padded to 10 and a 2-letter UF. Entity 3's 10-digit
    // CPF_CONT becomes 00001114447773 and is logged invalid, while its short CRC is only padded.
    const Case cases[] = {
        {"01",
         "2"
         "11144477735" +
             ref + sp(10),
         {},
         "2"
         "1"
         "00011144477735" +
             ref +
             "SE-001234 "
             "SE",
         {},
         "3000001"},
        {"02",
         "2"
         "00000000000" +
             ref + sp(10),
         {"ORDENA.TXT|ERRO|2|CPF DO ORDENADOR DE DESPESA NÃO PODE FICAR EM BRANCO|" + kEntidades},
         "2"
         "1"
         "00000000000000" +
             ref + sp(10) + sp(2),
         {"RESPCONT.TXT|ERRO|2|CPF DO CONTADOR NÃO PODE FICAR EM BRANCO|" + kEntidades,
          "RESPCONT.TXT|ERRO|2|CRC DO CONTADOR NÃO PODE FICAR EM BRANCO|" + kEntidades,
          "RESPCONT.TXT|ERRO|2|UF DO CRC DO CONTADOR NÃO PODE FICAR EM BRANCO|" + kEntidades},
         "3000001"},
        {"03",
         "2"
         "11144477736" +
             ref + sp(10),
         {"ORDENA.TXT|ERRO|2|CPF DO ORDENADOR DE DESPESA INVÁLIDO|" + kEntidades},
         "2"
         "1"
         "00001114447773" +
             ref + "SE-1" + sp(6) + "SE",
         {"RESPCONT.TXT|ERRO|2|CPF DO CONTADOR INVÁLIDO|" + kEntidades},
         "3000001"},
        // No row: the record is still written, from empty values, at line 0 (no current row).
        {"09",
         "2"
         "00000000000" +
             ref + sp(10),
         {"ORDENA.TXT|ERRO|0|CPF DO ORDENADOR DE DESPESA NÃO PODE FICAR EM BRANCO|" + kEntidades},
         "2"
         "1"
         "00000000000000" +
             ref + sp(12),
         {"RESPCONT.TXT|ERRO|0|CPF DO CONTADOR NÃO PODE FICAR EM BRANCO|" + kEntidades,
          "RESPCONT.TXT|ERRO|0|CRC DO CONTADOR NÃO PODE FICAR EM BRANCO|" + kEntidades,
          "RESPCONT.TXT|ERRO|0|UF DO CRC DO CONTADOR NÃO PODE FICAR EM BRANCO|" + kEntidades},
         "3000000"},
    };
    // Both files run per entity, each with its own emptied log, so ordenaLog and respContLog are
    // compared separately.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        // Guards the hand-built literals against the 30 and 36 byte layouts.
        ASSERT_EQ(c.ordena.size(), 30u);
        ASSERT_EQ(c.respCont.size(), 36u);
        EXPECT_EQ(run(kOrdenaFile, c.entity), "1200803\r\n" + c.ordena + "\r\n" + c.trailer + "\r\n");
        EXPECT_EQ(entries(), c.ordenaLog);
        EXPECT_EQ(run(kRespContFile, c.entity), "1200803\r\n" + c.respCont + "\r\n" + c.trailer + "\r\n");
        EXPECT_EQ(entries(), c.respContLog);
    }
    EXPECT_EQ(kOrdena.layout.recordLength(), 30);
    EXPECT_EQ(kRespCont.layout.recordLength(), 36);
}

// The single-record ORDENA file leaves the file bar at 0 of 1, while ATUNGEST for the same entity
// moves it to 1.
TEST_F(UnidGestoraTest, SingleRecordFilesDoNotStepTheFileBar) {
    run(kOrdenaFile, "01");
    EXPECT_EQ(obs.lastFileMax, 1);
    EXPECT_EQ(obs.lastFilePos, 0);
    run(kAtUnGestFile, "01");
    EXPECT_EQ(obs.lastFilePos, 1);
}
