// The supplier, product and agreement lookups and the certificate type list:
// what they list, how they search (the typed text is a parameter, never SQL) and
// what they hand back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

#include "register_support.h"
#include "screens/pescertidao.h"
#include "screens/pesconv.h"
#include "screens/pesfornec.h"
#include "screens/pesprod.h"
#include "testdb.h"

using namespace tcese;
using namespace tcese::screens;
using namespace tcese::testing;

namespace {

// Fixture shared by the lookup tests: it fills the tables the three lookups read, connects the
// DataModule and records every message box in `sink` instead of showing it.
class PesquisaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The rows are picked to tell search rules apart. Two names begin with "SILVA" and one
        // only contains it. One name has an apostrophe and accents. One CNPJ is stored with its
        // punctuation. The agreements are inserted with their codes out of order, and their names
        // sort the other way from their codes.
        db.exec(
            "insert into DESFOR (CODIF, CODTIP, INSMF, NOME) values (9, '01', '11222333000181', 'D''ÁVILA COMÉRCIO "
            "LTDA');"
            "insert into DESFOR (CODIF, CODTIP, INSMF, NOME) values (29, '02', '16171209300', 'SILVA & FILHOS');"
            "insert into DESFOR (CODIF, CODTIP, INSMF, NOME) values (3, '01', '33444555000172', 'SILVANO MATERIAIS');"
            "insert into DESFOR (CODIF, CODTIP, INSMF, NOME) values (4, '01', '44.555.666/0001-00', 'ANTONIO SILVA');"
            "insert into CADEST (CADPRO, DISC1, UNID1) values ('001.002.003', 'ARROZ TIPO 1', 'KG');"
            "insert into CADEST (CADPRO, DISC1, UNID1) values ('001.002.004', 'FEIJÃO CARIOCA', 'KG');"
            "insert into CADEST (CADPRO, DISC1, UNID1) values ('002.000.001', 'CANETA AZUL', 'UN');"
            "insert into CADCONV (CONVENIO, NUMCONV, NOME) values (2, '015/2007', 'MERENDA ESCOLAR');"
            "insert into CADCONV (CONVENIO, NUMCONV, NOME) values (1, '004/2006', 'SAÚDE DA FAMÍLIA');"
            "commit;");
        // The connection is made only after the script's commit, so the screens read rows that are
        // already committed.
        db.connect(dm);
    }

    // Returns column `col` of every grid row as text, in grid order. An empty grid gives an empty
    // list, which is how "nothing found" is compared.
    static QStringList column(SearchDialog& d, int col) {
        QStringList l;
        for (int r = 0; r < d.gridModel()->rowCount(); ++r) l << d.gridModel()->index(r, col).data().toString();
        return l;
    }

    TestDatabase db;
    DataModule dm;
    RecordingSink sink;
};

// One row of the table-driven test below. It covers the screen to build, what it must show on
// opening, which option and text to search with, and what it must list and hand back.
struct SearchCase {
    const char* name;
    // A factory rather than a dialog, so each case opens a fresh dialog on the same DataModule and
    // sink.
    std::function<std::unique_ptr<SearchDialog>(DataModule&, ui::MessageSink&)> make;
    QString caption;
    QStringList titles;
    QStringList opening;  // first column of every row on opening
    // By the cases below, 1 is the code. 2 is the name or description. 3 is the CPF/CNPJ, the unit
    // or the agreement number, depending on the screen.
    int radio;            // 1..3
    QString typed;
    QStringList found;  // first column after the search
    QString returned;   // of the first row found
};

}  // namespace

// Every lookup opens sorted with "Código" chosen, and searches with the chosen option when Enter
// is pressed. It then hands back the code of the first row found.
TEST_F(PesquisaTest, ListSearchAndReturnedValue) {
    // On opening, suppliers come in name order: ANTONIO SILVA (4), D'ÁVILA (9), SILVA & FILHOS
    // (29), SILVANO (3). Products come in description order: ARROZ, CANETA, FEIJÃO. Agreements
    // come as 1, 2, while name order would put MERENDA (2) first. "silva" finding 29 and 3 but not
    // 4 shows that names match by prefix. The CPF/CNPJ cases show punctuation being ignored on
    // both sides: a punctuated entry finds a digits-only row, and digits find a punctuated row.
    const SearchCase cases[] = {
        {"fornecedor por nome, com aspas",
         [](DataModule& dm, ui::MessageSink& s) { return std::make_unique<TFrmPesFornec>(dm, s); },
         "Pesquisa de Fornecedores",
         {QString::fromUtf8("Código"), "Nome", "CPF/CNPJ"},
         {"4", "9", "29", "3"},
         2,
         QString::fromUtf8("d'ávila"),
         {"9"},
         "9"},
        {"fornecedor por nome: prefixo",
         [](DataModule& dm, ui::MessageSink& s) { return std::make_unique<TFrmPesFornec>(dm, s); },
         "Pesquisa de Fornecedores",
         {QString::fromUtf8("Código"), "Nome", "CPF/CNPJ"},
         {"4", "9", "29", "3"},
         2,
         "silva",
         {"29", "3"},
         "29"},
        {"fornecedor por código",
         [](DataModule& dm, ui::MessageSink& s) { return std::make_unique<TFrmPesFornec>(dm, s); },
         "Pesquisa de Fornecedores",
         {QString::fromUtf8("Código"), "Nome", "CPF/CNPJ"},
         {"4", "9", "29", "3"},
         1,
         "29",
         {"29"},
         "29"},
        {"fornecedor por CPF/CNPJ exato",
         [](DataModule& dm, ui::MessageSink& s) { return std::make_unique<TFrmPesFornec>(dm, s); },
         "Pesquisa de Fornecedores",
         {QString::fromUtf8("Código"), "Nome", "CPF/CNPJ"},
         {"4", "9", "29", "3"},
         3,
         "33444555000172",
         {"3"},
         "3"},
        {"fornecedor por CPF/CNPJ: pontuado o digitado",
         [](DataModule& dm, ui::MessageSink& s) { return std::make_unique<TFrmPesFornec>(dm, s); },
         "Pesquisa de Fornecedores",
         {QString::fromUtf8("Código"), "Nome", "CPF/CNPJ"},
         {"4", "9", "29", "3"},
         3,
         "33.444.555/0001-72",
         {"3"},
         "3"},
        {"fornecedor por CPF/CNPJ: pontuado o gravado",
         [](DataModule& dm, ui::MessageSink& s) { return std::make_unique<TFrmPesFornec>(dm, s); },
         "Pesquisa de Fornecedores",
         {QString::fromUtf8("Código"), "Nome", "CPF/CNPJ"},
         {"4", "9", "29", "3"},
         3,
         "44555666000100",
         {"4"},
         "4"},
        {"produto por descrição",
         [](DataModule& dm, ui::MessageSink& s) { return std::make_unique<TFrmPesprod>(dm, s); },
         "Consulta Produtos",
         {QString::fromUtf8("Código"), QString::fromUtf8("Descrição"), "Unidade"},
         {"001.002.003", "002.000.001", "001.002.004"},
         2,
         QString::fromUtf8("feij"),
         {"001.002.004"},
         "001.002.004"},
        {"produto por unidade",
         [](DataModule& dm, ui::MessageSink& s) { return std::make_unique<TFrmPesprod>(dm, s); },
         "Consulta Produtos",
         {QString::fromUtf8("Código"), QString::fromUtf8("Descrição"), "Unidade"},
         {"001.002.003", "002.000.001", "001.002.004"},
         3,
         "kg",
         {"001.002.003", "001.002.004"},
         "001.002.003"},
        {"produto por código",
         [](DataModule& dm, ui::MessageSink& s) { return std::make_unique<TFrmPesprod>(dm, s); },
         "Consulta Produtos",
         {QString::fromUtf8("Código"), QString::fromUtf8("Descrição"), "Unidade"},
         {"001.002.003", "002.000.001", "001.002.004"},
         1,
         "002.000.001",
         {"002.000.001"},
         "002.000.001"},
        {"convênio por número",
         [](DataModule& dm, ui::MessageSink& s) { return std::make_unique<TFrmPesConv>(dm, s); },
         QString::fromUtf8("Consulta Convênios"),
         {QString::fromUtf8("Código"), "Nome", QString::fromUtf8("Núm.Convênio")},
         {"1", "2"},
         3,
         "015/2007",
         {"2"},
         "2"},
        {"convênio por nome",
         [](DataModule& dm, ui::MessageSink& s) { return std::make_unique<TFrmPesConv>(dm, s); },
         QString::fromUtf8("Consulta Convênios"),
         {QString::fromUtf8("Código"), "Nome", QString::fromUtf8("Núm.Convênio")},
         {"1", "2"},
         2,
         QString::fromUtf8("saúde"),
         {"1"},
         "1"},
    };
    // SCOPED_TRACE labels any failure with the case name, since all cases run inside one test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own dialog. It is destroyed at the end of the iteration, while `dm`
        // and `sink` carry over.
        auto d = c.make(dm, sink);
        d->show();
        EXPECT_EQ(d->windowTitle(), c.caption);
        ASSERT_EQ(d->gridModel()->columnCount(), c.titles.size());
        for (int i = 0; i < c.titles.size(); ++i)
            EXPECT_EQ(d->gridModel()->headerData(i, Qt::Horizontal).toString(), c.titles[i]);
        // Each dialog opens with the first option ("Código") chosen, whatever the screen.
        EXPECT_TRUE(d->RadioButton1->isChecked());
        EXPECT_EQ(column(*d, 0), c.opening);

        // Maps the case's 1-based option onto the three radio buttons. For example, radio 3
        // selects RadioButton3.
        QRadioButton* radios[] = {d->RadioButton1, d->RadioButton2, d->RadioButton3};
        radios[c.radio - 1]->setChecked(true);
        d->PES->setFocus();
        // typeText sends the characters to the box, so the box's own upper-casing applies.
        // "d'ávila" arrives as "D'ÁVILA", which then matches the stored name in spite of its
        // apostrophe.
        typeText(d->PES, c.typed);
        EXPECT_EQ(d->PES->text(), c.typed.toUpper());  // the box turns letters to upper case
        QTest::keyClick(d->PES, Qt::Key_Return);       // Enter searches
        EXPECT_EQ(column(*d, 0), c.found);
        // After the search the current row is the first row found. value() therefore hands back
        // that row's code, for example "29" for "silva" ahead of "3".
        EXPECT_EQ(d->value(), c.returned);
        // A search that finds something shows no box. `sink` is shared by every case, so it must
        // still be empty at the last one.
        EXPECT_TRUE(sink.shown.empty()) << sink.texts();
    }
}

// Three ways out of a lookup: a double-click picks the row, "Fechar" rejects, and "Confirmar"
// accepts even when nothing is listed.
TEST_F(PesquisaTest, ConfirmDoubleClickAndClose) {
    {
        TFrmPesFornec d(dm, sink);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        // Double-clicking a row picks it as Confirmar does.
        const QModelIndex second = d.gridModel()->index(1, 1);
        d.DBGrid1->setCurrentIndex(second);
        const QRect r = d.DBGrid1->visualRect(second);
        // The single click comes before the double-click, as a user's would, at the centre of the
        // row's cell.
        QTest::mouseClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, r.center());
        // A double-click closes the dialog as accepted, with the row's code.
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.value(), "9");
    }
    {
        TFrmPesFornec d(dm, sink);
        d.show();
        // Leaving with "Fechar" rejects, and shows nothing.
        d.Fechar->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    {
        // Nothing found: the search says so; Confirmar still says OK and hands back an empty value.
        TFrmPesprod d(dm, sink);
        d.show();
        d.RadioButton2->setChecked(true);
        // The typed "xyz" is upper-cased by the box, which is why the message quotes "XYZ".
        QTest::keyClicks(d.PES, "xyz");
        d.Pesquisar->click();
        EXPECT_EQ(d.gridModel()->rowCount(), 0);
        // The empty result is reported once through the sink, naming the chosen option and the
        // text.
        ASSERT_EQ(sink.shown.size(), 1u) << sink.texts();
        EXPECT_EQ(sink.shown[0].text, QString::fromUtf8("Nenhum registro encontrado com Descrição \"XYZ\"."));
        d.Confirmar->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // With no rows, the accepted dialog hands back an empty code.
        EXPECT_EQ(d.value(), "");
    }
    // Counts all three dialogs: the "nothing found" message is the only box shown in the whole
    // test.
    EXPECT_EQ(sink.shown.size(), 1u) << sink.texts();
}

// A name typed under "Código" is looked for as a name; no box ever shows SQL, a
// parameter number or the engine's words (those stay under the details).
TEST_F(PesquisaTest, CodeSearchWithLettersLooksForTheNameAndNeverShowsSql) {
    // One search typed under the default "Código" option, with the codes it must list.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<SearchDialog>(DataModule&, ui::MessageSink&)> make;
        const char* typed;
        QStringList codes;
    };
    // "SILVA" under "Código" lists 29 and 3, which are the name-prefix results from the table
    // test. "2" is still taken as a code.
    const Case cases[] = {
        {"supplier",
         [](DataModule& dm, ui::MessageSink& s) { return std::make_unique<TFrmPesFornec>(dm, s); },
         "SILVA",
         {"29", "3"}},
        {"agreement",
         [](DataModule& dm, ui::MessageSink& s) { return std::make_unique<TFrmPesConv>(dm, s); },
         "merenda",
         {"2"}},
        {"agreement by code",
         [](DataModule& dm, ui::MessageSink& s) { return std::make_unique<TFrmPesConv>(dm, s); },
         "2",
         {"2"}},
    };
    // The sink is shared, so every case must leave it empty for the check that follows the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = c.make(dm, sink);
        d->show();
        EXPECT_TRUE(d->RadioButton1->isChecked());  // "Código"
        QTest::keyClicks(d->PES, c.typed);
        d->Pesquisar->click();
        // Letters under "Código" are no error: no box is shown.
        EXPECT_TRUE(sink.shown.empty()) << sink.texts();
        EXPECT_EQ(column(*d, 0), c.codes);
    }
    // The database refusing a search: a plain message, the engine's words under the details.
    dm.Conexao.execute("ALTER TABLE CADCONV DROP NUMCONV");
    TFrmPesConv d(dm, sink);
    d.show();
    // Option 3 of the agreement lookup searches the agreement number, the column that was just
    // dropped.
    d.RadioButton3->setChecked(true);
    QTest::keyClicks(d.PES, "015");
    d.Pesquisar->click();
    // Exactly one box. The earlier cases added none.
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].kind, MessageKind::Error);
    // The box text must carry none of the SQL, the parameter wording or the dropped column's name.
    for (const char* leak : {"SELECT", "Parâmetro", "SQL", "NUMCONV"})
        EXPECT_FALSE(sink.shown[0].text.contains(QString::fromUtf8(leak))) << sink.texts();
    // A failed search leaves the grid empty.
    EXPECT_EQ(d.gridModel()->rowCount(), 0);
}

// The certificate type list needs no database. It is a fixed, non-editable list that hands back
// the whole chosen entry, code and name together.
TEST(PesCert, EightTypesFirstSelectedWholeTextReturned) {
    TFrmPesCert d;
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Opções de Certidão"));
    ASSERT_EQ(d.ComboBox1->count(), 8);
    EXPECT_FALSE(d.ComboBox1->isEditable());
    EXPECT_EQ(d.ComboBox1->currentIndex(), 0);
    // value() is the full item text ("01 - INSS"), not just its code.
    EXPECT_EQ(d.value(), "01 - INSS");
    EXPECT_EQ(d.ComboBox1->itemText(3), "04 - IPES");
    EXPECT_EQ(d.ComboBox1->itemText(7), QString::fromUtf8("99 - OUTRAS CERTIDÕES"));
    // Index 5 is the sixth entry, so its text is what Confirmar hands back.
    d.ComboBox1->setCurrentIndex(5);
    d.Confirmar->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.value(), "06 - FAZENDA ESTADUAL");
}
