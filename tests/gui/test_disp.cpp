// The waiver register through its real widgets and database: showing a process,
// the field checks, saving with items and certificates, a failed save, deletion,
// the lookup keys and the agreement check.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>

#include "register_support.h"
#include "screens/datebox.h"
#include "screens/datebox.h"
#include "screens/disp.h"
#include "screens/pescertidao.h"
#include "screens/pesconv.h"
#include "screens/pesfornec.h"
#include "screens/pesprod.h"
#include "testdb.h"

using namespace tcese;
using namespace tcese::screens;
using namespace tcese::testing;

namespace {

// Column positions in the item grid's model. The cells after ValorTotal hold names: column 5 is
// the supplier's name and column 6 the product's description (see NamesStandBesideTheirCodes).
enum PartCol { Item, Codif, Cadpro, Quant, ValorTotal };
// Column positions in the certificate grid's model. Column 6, after Especif, holds the supplier's
// name.
enum CertCol { CCodif, Ncert, Tipo, DtCert, DtVali, Especif };

// Fixture for every test: fresh seeded rows, a data module connected to them, and a sink that
// records each message the form shows and supplies the answers to its questions.
class DispTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Seeds two entities, suppliers 9 and 29, one product, agreement 1 and processes 3 and 7.
        // Only process 7 has an item and a certificate, is cancelled and belongs to entity 2, so
        // selecting it changes every field from what process 3 showed. The doubled quote in the
        // supplier name is SQL's way of writing an apostrophe.
        db.exec(
            "insert into TABEMPRESA (EMPRESA, NOME) values (1, 'PREFEITURA MUNICIPAL');"
            "insert into TABEMPRESA (EMPRESA, NOME) values (2, 'CAMARA MUNICIPAL');"
            "insert into DESFOR (CODIF, CODTIP, INSMF, NOME) values (9, '01', '11222333000181', 'D''ÁVILA COMÉRCIO "
            "LTDA');"
            "insert into DESFOR (CODIF, CODTIP, INSMF, NOME) values (29, '02', '16171209300', 'SILVA & FILHOS');"
            "insert into CADEST (CADPRO, DISC1, UNID1) values ('001.002.003', 'ARROZ TIPO 1', 'KG');"
            "insert into CADCONV (CONVENIO, NUMCONV, NOME, EMPRESA) values (1, '015/2007', 'MERENDA', 1);"
            "insert into DISPINEX (CODIGO, NUMDISP, MODALIDADE, TIPO_FUNDAM, OBJETO, BALSE_LEGAL, VALOR, EMPRESA, "
            "DT_INICIO)"
            " values (3, '0003/07', '08', '02 - PORTARIA', 'MATERIAL', '04 - DISPENSAVEL, ART. 24, INCISO I', 10, 1, "
            "'2007-02-01');"
            "insert into DISPINEX (CODIGO, NUMDISP, MODALIDADE, TIPO_FUNDAM, NUM_FUNDAM, OBJETO, BALSE_LEGAL, VALOR, "
            "EMPRESA,"
            " DT_INICIO, CANCELADO, NUMCONV)"
            " values (7, '0012/07', '09', '05 - LEI', '123', 'SERVIÇOS', '26 - DISPENSAVEL, ART. 17, PARAGRAF', "
            "1500.5, 2,"
            " '2007-03-06', 'S', 1);"
            "insert into PARTDISP (CODIGO, CODIF, ITEM, CADPRO, QUANT, VALOR_TOTAL) values (7, 9, 1, '001.002.003', "
            "10, 100);"
            "insert into CERTDISP (CODIGO, CODIF, NCERT, TIPO) values (7, 9, 'C-1', '01 - INSS');"
            "commit;");
        // Connects only after the rows are committed, so every form opened in a test reads them.
        db.connect(dm);
    }

    // The form is shown because the tests drive it through focus, clicks and key presses. The
    // unique_ptr closes it at the end of its scope, which is why tests that need a second form
    // open it in a nested block or a loop.
    std::unique_ptr<TFrmDisp> open() {
        auto f = std::make_unique<TFrmDisp>(dm, sink);
        f->show();
        return f;
    }

    // Clicks the centre of the row's first cell in the viewport, so the selection arrives as a
    // user's would and the form reloads its fields and detail grids from that row.
    static void selectRow(RecordSetView* grid, int row) {
        const QModelIndex idx = grid->model()->index(row, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(idx).center());
    }

    // Every field of "Cadastro" valid.
    static void fill(TFrmDisp& f) {
        // Each value here passes its field check; a test then breaks one field to provoke exactly
        // that field's warning.
        f.edtNumDisp->setText("0013/07");
        f.cbModalidade->setCurrentIndex(0);
        f.cbTipoFundam->setCurrentIndex(1);
        f.edtNumFundam->setText("45");
        f.edtDtInicio->setText("15/03/2007");
        f.edtObjeto->setText(QString::fromUtf8("AQUISIÇÃO DE GÊNEROS"));
        f.cbBaseLegal->setCurrentIndex(3);
        f.edtValor->setText("2.345,67");
        // The entity is chosen by its name, so the choice does not depend on the order of the
        // combo's entries.
        f.cbEntidade->setCurrentIndex(f.cbEntidade->findText("PREFEITURA MUNICIPAL"));
    }

    // Returns the rows as text, with fields joined by "|" and each row ended by a newline, as the
    // expectations show; "2\n" is a single count of 2.
    std::string query(const std::string& sql) { return queryRows(dm, sql); }

    // Checks the whole browse/edit switch at once: the buttons, Fechar's caption, which inputs are
    // enabled, and whether the detail models accept edits.
    static void expectMode(const TFrmDisp& f, bool edit) {
        EXPECT_EQ(f.editMode(), edit);
        EXPECT_EQ(f.BTNINCLUIR->isEnabled(), !edit);
        EXPECT_EQ(f.btnAlterar->isEnabled(), !edit);
        EXPECT_EQ(f.Btnexcluir->isEnabled(), !edit);
        EXPECT_EQ(f.Confirmar->isEnabled(), edit);
        EXPECT_EQ(f.Fechar->text(), edit ? "Cancela&r" : "Fecha&r");
        EXPECT_EQ(f.edtObjeto->isEnabled(), edit);
        EXPECT_EQ(f.SpeedButton2->isEnabled(), edit);
        EXPECT_EQ(f.DBGrid1->isEnabled(), !edit);
        // The item grid stays enabled in both modes, so its keys still reach the form in browse
        // mode. Whether a cell can change is governed by the model's editable flag instead.
        EXPECT_TRUE(f.DBGrid2->isEnabled());
        EXPECT_EQ(f.partModel()->editable(), edit);
        EXPECT_EQ(f.certModel()->editable(), edit);
    }

    // Members are constructed in declaration order: the database, then the data module, then the
    // sink. Forms are local to each test and are destroyed before any of these.
    TestDatabase db;
    DataModule dm;
    RecordingSink sink;
};

}  // namespace

TEST_F(DispTest, ListsAndFieldsOfTheProcessChosen) {
    // The list has 41 entries and has no code 25. Up to index 23 the code is the index plus 1;
    // from index 24 on it is the index plus 2, so index 30 is code 32 and index 40 is code 42.
    EXPECT_EQ(TFrmDisp::basesLegais().size(), 41);
    EXPECT_EQ(TFrmDisp::basesLegais()[3], "04 - DISPENSAVEL, ART. 24, INCISO IV, LEI 8.666/93");
    EXPECT_EQ(TFrmDisp::basesLegais()[23], "24 - DISPENSAVEL, ART. 24, INCISO XXIV, LEI 8.666/93");
    EXPECT_EQ(TFrmDisp::basesLegais()[24].left(2), "26");
    EXPECT_EQ(TFrmDisp::basesLegais()[30], "32 - DISPENSADO\t2000\t");
    EXPECT_EQ(TFrmDisp::basesLegais()[40], "42 - DACAO EM PAGAMENTO, ARTIGO 14, LEI 5666/05");

    auto f = open();
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Dispensas/Inexigibilidades de Licitações"));
    expectMode(*f, false);
    // The two seeded processes give two rows. The form starts on the first one, process 3, which
    // has no items.
    ASSERT_EQ(f->dispModel()->rowCount(), 2);
    EXPECT_EQ(f->dispModel()->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("N.º Disp./Inexig."));
    EXPECT_EQ(f->edtNumDisp->text(), "0003/07");
    // Process 3 stored "04 - DISPENSAVEL, ART. 24, INCISO I", which is shorter than entry 3's full
    // text, yet entry 3 is chosen: a stored text is matched to the list by its leading code.
    EXPECT_EQ(f->cbBaseLegal->currentIndex(), 3);
    EXPECT_EQ(f->partModel()->rowCount(), 0);

    // Row 1 is process 7.
    selectRow(f->DBGrid1, 1);
    EXPECT_EQ(f->edtCodigo->text(), "7");
    EXPECT_EQ(f->cbModalidade->currentText(), "09 - Inexigibilidade");
    EXPECT_EQ(f->cbTipoFundam->currentText(), "05 - LEI");   // there is no 04
    EXPECT_EQ(f->cbBaseLegal->currentText().left(2), "26");  // there is no 25
    // Amounts as written in Brazil: a point between thousands, a comma before the cents.
    EXPECT_EQ(f->edtValor->text(), "1.500,50");
    // Column 4 of the list shows the amount in the same format as the edit box.
    EXPECT_EQ(f->dispModel()->index(1, 4).data().toString(), "1.500,50");
    EXPECT_EQ(f->edtDtInicio->text(), "06/03/2007");
    EXPECT_EQ(f->edtNumFundam->text(), "123");
    // DBEdit7 holds the agreement code.
    EXPECT_EQ(f->DBEdit7->text(), "1");
    EXPECT_TRUE(f->chkCancelado->isChecked());
    EXPECT_EQ(f->cbEntidade->currentText(), "CAMARA MUNICIPAL");
    // The detail grids follow the selected process: no items for process 3, one item and one
    // certificate for process 7.
    ASSERT_EQ(f->partModel()->rowCount(), 1);
    EXPECT_EQ(f->partModel()->index(0, Cadpro).data().toString(), "001.002.003");
    ASSERT_EQ(f->certModel()->rowCount(), 1);
    EXPECT_EQ(f->certModel()->index(0, Tipo).data().toString(), "01 - INSS");
}

TEST_F(DispTest, EachFieldCheckStopsTheSaveOnItsField) {
    struct Case {
        const char* message;
        std::function<void(TFrmDisp&)> breakIt;
        std::function<QWidget*(TFrmDisp&)> field;
    };
    // One case per field check, each with the warning it must give and the widget that must then
    // have focus. "12/0" fills the number mask only partly, and 31/02/2007 is a day that does not
    // exist.
    const Case cases[] = {
        {"Campo Número da Dispensa/Inexigibilidade Inválido!", [](TFrmDisp& f) { f.edtNumDisp->clear(); },
         [](TFrmDisp& f) -> QWidget* { return f.edtNumDisp; }},
        {"Campo Número da Dispensa/Inexigibilidade Inválido!", [](TFrmDisp& f) { f.edtNumDisp->setText("12/0"); },
         [](TFrmDisp& f) -> QWidget* { return f.edtNumDisp; }},
        {"Campo Modalidade Inválido!", [](TFrmDisp& f) { f.cbModalidade->setCurrentIndex(-1); },
         [](TFrmDisp& f) -> QWidget* { return f.cbModalidade; }},
        {"Campo Tipo de Fundamento Inválido!", [](TFrmDisp& f) { f.cbTipoFundam->setCurrentIndex(-1); },
         [](TFrmDisp& f) -> QWidget* { return f.cbTipoFundam; }},
        {"Campo Base Legal Inválido!", [](TFrmDisp& f) { f.cbBaseLegal->setCurrentIndex(-1); },
         [](TFrmDisp& f) -> QWidget* { return f.cbBaseLegal; }},
        {"Campo Objeto Inválido!", [](TFrmDisp& f) { f.edtObjeto->setText("   "); },
         [](TFrmDisp& f) -> QWidget* { return f.edtObjeto; }},
        {"Campo Valor Previsto Inválido!", [](TFrmDisp& f) { f.edtValor->setText(" "); },
         [](TFrmDisp& f) -> QWidget* { return f.edtValor; }},
        {"Campo Data de Início Inválido!", [](TFrmDisp& f) { f.edtDtInicio->clear(); },
         [](TFrmDisp& f) -> QWidget* { return f.edtDtInicio; }},
        {"Campo Entidade Inválido!", [](TFrmDisp& f) { f.cbEntidade->setCurrentIndex(-1); },
         [](TFrmDisp& f) -> QWidget* { return f.cbEntidade; }},
        {"Campo Dt.Ratif.Ord. Inválido!", [](TFrmDisp& f) { f.edtDtRetif->setText("31/02/2007"); },
         [](TFrmDisp& f) -> QWidget* { return f.edtDtRetif; }},
    };
    auto f = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case starts from a fresh insert, so the one field broken below is the only invalid
        // one.
        f->BTNINCLUIR->click();
        // Untouched, the number box shows only the slash of its mask.
        EXPECT_EQ(f->edtNumDisp->text(), "/");
        fill(*f);
        c.breakIt(*f);
        // Moving to the items tab first shows that a failed check brings the Cadastro tab back.
        f->PageControl1->setCurrentWidget(f->TabItens);
        sink.shown.clear();
        f->Confirmar->click();
        // Exactly one message: the checks stop at the first invalid field instead of listing every
        // one.
        ASSERT_EQ(sink.shown.size(), 1u) << sink.texts();
        EXPECT_EQ(sink.shown[0].kind, MessageKind::Warning);
        EXPECT_EQ(sink.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(f->PageControl1->currentWidget(), f->TabCadastro);
        EXPECT_EQ(f->focusWidget(), c.field(*f));
        EXPECT_TRUE(f->editMode());
        // In edit mode this button reads Cancelar and drops the new record.
        f->Fechar->click();  // Cancelar
        expectMode(*f, false);
    }
    // None of the cases wrote a row.
    EXPECT_EQ(query("select count(*) from DISPINEX"), "2\n");
}

TEST_F(DispTest, NewProcessIsSavedWithItsItemsAndCertificatesUnderTheNextCode) {
    auto f = open();
    f->BTNINCLUIR->click();
    expectMode(*f, true);
    // The code stays 0 until the save assigns one.
    EXPECT_EQ(f->edtCodigo->text(), "0");
    // Typing goes through the masks from their first position.
    QTest::keyClicks(f->edtNumDisp, "001307");
    EXPECT_EQ(f->edtNumDisp->text(), "0013/07");
    // The date mask turns "15032007" into "15/03/2007". fill then writes the same values again.
    QTest::keyClicks(f->edtDtInicio, "15032007");
    EXPECT_EQ(f->edtDtInicio->text(), "15/03/2007");
    fill(*f);
    f->DBEdit7->setText("1");
    f->edtCpfResp->setText("16171209300");
    f->edtNomeResp->setText(QString::fromUtf8("JOSÉ DA CONCEIÇÃO"));

    f->PageControl1->setCurrentWidget(f->TabItens);
    // typeInCell commits each cell unless its last argument is false.
    typeInCell(f->DBGrid2, 0, Item, "1");
    typeInCell(f->DBGrid2, 0, Codif, "9");
    typeInCell(f->DBGrid2, 0, Cadpro, "001002003");
    typeInCell(f->DBGrid2, 0, Quant, "10");
    typeInCell(f->DBGrid2, 0, ValorTotal, "55,5");
    QTest::keyClick(f->DBGrid2, Qt::Key_Down);  // a new item at the end
    ASSERT_EQ(f->partModel()->rowCount(), 2);
    typeInCell(f->DBGrid2, 1, Item, "2");
    typeInCell(f->DBGrid2, 1, Codif, "29");
    // Row 1 gets no product, and it is saved with an empty CADPRO.
    typeInCell(f->DBGrid2, 1, Quant, "1");
    typeInCell(f->DBGrid2, 1, ValorTotal, "10", false);  // still being typed when Confirmar is pressed

    f->PageControl1->setCurrentWidget(f->TabCertidoes);
    typeInCell(f->DBGrid3, 0, CCodif, "9");
    typeInCell(f->DBGrid3, 0, Ncert, "123/2007");
    typeInCell(f->DBGrid3, 0, DtCert, "01/03/2007", false);

    // Confirmar has to take in the cell editors still open in both grids, or the total 10 and the
    // certificate date would not appear in the rows checked below.
    f->Confirmar->click();
    EXPECT_TRUE(sink.shown.empty()) << sink.texts();
    expectMode(*f, false);
    // The save's transaction has ended.
    EXPECT_FALSE(dm.Conexao.inTransaction());
    // The new process takes code 8, one above the highest existing code 7, not the row count plus
    // one, which would be 3. Amounts are stored as numbers: "2.345,67" becomes 2345.67 and "55,5"
    // becomes 55.5. The unchecked cancelled box is stored as N. The legal basis is stored as the
    // first 35 characters of entry 3, which end at "INCISO I".
    EXPECT_EQ(
        query("select CODIGO, NUMDISP, MODALIDADE, TIPO_FUNDAM, NUM_FUNDAM, DT_INICIO, OBJETO, BALSE_LEGAL, VALOR,"
              " NUMCONV, CPF_RESP, NOME_RESP, CANCELADO, EMPRESA from DISPINEX where CODIGO = 8"),
        "8|0013/07|08|02 - PORTARIA|45|15/03/2007|AQUISIÇÃO DE GÊNEROS|04 - DISPENSAVEL, ART. 24, INCISO I|"
        "2345.67|1|16171209300|JOSÉ DA CONCEIÇÃO|N|1\n");
    // Both item rows carry the master's code 8, ordered by item number.
    EXPECT_EQ(
        query("select CODIGO, CODIF, ITEM, CADPRO, QUANT, VALOR_TOTAL from PARTDISP where CODIGO = 8 order by ITEM"),
        "8|9|1|001.002.003|10|55.5\n8|29|2||1|10\n");
    EXPECT_EQ(query("select CODIGO, CODIF, NCERT, DT_CERT from CERTDISP where CODIGO = 8"),
              "8|9|123/2007|01/03/2007\n");
    // The process that was there keeps its items.
    EXPECT_EQ(query("select count(*) from PARTDISP where CODIGO = 7"), "1\n");
}

TEST_F(DispTest, FailedSaveRollsBackEverythingAndKeepsWhatWasTyped) {
    auto f = open();
    f->BTNINCLUIR->click();
    fill(*f);
    f->PageControl1->setCurrentWidget(f->TabItens);
    typeInCell(f->DBGrid2, 0, Item, "1");
    typeInCell(f->DBGrid2, 0, Codif, "9");
    typeInCell(f->DBGrid2, 0, Quant, "1");
    typeInCell(f->DBGrid2, 0, ValorTotal, "1");
    QTest::keyClick(f->DBGrid2, Qt::Key_Down);
    typeInCell(f->DBGrid2, 1, Item, "1");  // the same supplier and item twice: the table's key refuses it
    typeInCell(f->DBGrid2, 1, Codif, "9");
    typeInCell(f->DBGrid2, 1, Quant, "2");
    typeInCell(f->DBGrid2, 1, ValorTotal, "2");
    f->Confirmar->click();
    // One error message, with the detail text filled in.
    ASSERT_EQ(sink.shown.size(), 1u) << sink.texts();
    EXPECT_EQ(sink.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(sink.shown[0].text, "Erro ao Gravar os Dados!");
    EXPECT_FALSE(sink.shown[0].detail.isEmpty());
    EXPECT_FALSE(dm.Conexao.inTransaction());
    // Both counts are unchanged: the process row and the first item are undone together with the
    // duplicated one.
    EXPECT_EQ(query("select count(*) from DISPINEX"), "2\n");
    EXPECT_EQ(query("select count(*) from PARTDISP"), "1\n");
    // Still editing, nothing lost.
    EXPECT_TRUE(f->editMode());
    EXPECT_EQ(f->edtObjeto->text(), QString::fromUtf8("AQUISIÇÃO DE GÊNEROS"));
    ASSERT_EQ(f->partModel()->rowCount(), 2);
    // The quantity is shown with a comma and four decimals.
    EXPECT_EQ(f->partModel()->index(1, Quant).data().toString(), "2,0000");

    // Only the duplicated item number changes. The retry saves under code 8 again, so the failed
    // attempt did not use up a code.
    typeInCell(f->DBGrid2, 1, Item, "2");
    sink.shown.clear();
    f->Confirmar->click();
    EXPECT_TRUE(sink.shown.empty()) << sink.texts();
    EXPECT_EQ(query("select ITEM, QUANT from PARTDISP where CODIGO = 8 order by ITEM"), "1|1\n2|2\n");
}

TEST_F(DispTest, DetailRowWithoutItsKeyIsNamedBeforeAnythingIsWritten) {
    struct Case {
        int tab;  // 1 items, 2 certificates
        const char* message;
    };
    // Rows in the messages are counted from 1: here the second item lacks its supplier, and the
    // only certificate lacks its number.
    const Case cases[] = {{1, "Campo Cód.Fornec. Inválido na linha 2 de Itens/Participantes!"},
                          {2, "Campo Certidão Inválido na linha 1 de Certidões!"}};
    auto f = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        f->BTNINCLUIR->click();
        fill(*f);
        f->PageControl1->setCurrentWidget(c.tab == 1 ? f->TabItens : f->TabCertidoes);
        if (c.tab == 1) {
            typeInCell(f->DBGrid2, 0, Item, "1");
            typeInCell(f->DBGrid2, 0, Codif, "9");
            // Down on the last row adds row 1.
            QTest::keyClick(f->DBGrid2, Qt::Key_Down);
            typeInCell(f->DBGrid2, 1, Item, "2");
            typeInCell(f->DBGrid2, 1, Quant, "3");
        } else {
            typeInCell(f->DBGrid3, 0, CCodif, "9");
            typeInCell(f->DBGrid3, 0, Especif, "SEM NUMERO");
        }
        sink.shown.clear();
        f->Confirmar->click();
        ASSERT_EQ(sink.shown.size(), 1u) << sink.texts();
        EXPECT_EQ(sink.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(f->PageControl1->currentWidget(), c.tab == 1 ? f->TabItens : f->TabCertidoes);
        EXPECT_TRUE(f->editMode());
        // The check runs before anything is written.
        EXPECT_EQ(query("select count(*) from DISPINEX"), "2\n");
        // Cancels the insert, so the next case starts from browse mode.
        f->Fechar->click();
    }
}

TEST_F(DispTest, DeleteAsksFirstAndRemovesProcessItemsAndCertificates) {
    auto f = open();
    selectRow(f->DBGrid1, 1);
    // The sink answers No to the question.
    sink.answer = false;
    f->Btnexcluir->click();
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_TRUE(sink.shown[0].question);
    EXPECT_EQ(sink.shown[0].caption, QString::fromUtf8("Atenção"));
    // The question names the process.
    EXPECT_EQ(sink.shown[0].text,
              QString::fromUtf8("Deseja realmente excluir o Registro?\r\rDispensa/Inexigibilidade 0012/07 - SERVIÇOS"));
    // Declining deletes nothing.
    EXPECT_EQ(query("select count(*) from DISPINEX"), "2\n");

    sink.shown.clear();
    sink.answer = true;
    f->Btnexcluir->click();
    // Two messages: the question, then the confirmation.
    ASSERT_EQ(sink.shown.size(), 2u) << sink.texts();
    EXPECT_EQ(sink.shown[1].caption, "OK");
    EXPECT_EQ(sink.shown[1].text, QString::fromUtf8("Registro Excuído com Sucesso!"));
    // Only process 3 is left. Process 7's items and certificates go with it, and the transaction
    // has ended.
    EXPECT_EQ(query("select CODIGO from DISPINEX"), "3\n");
    EXPECT_EQ(query("select count(*) from PARTDISP where CODIGO = 7"), "0\n");
    EXPECT_EQ(query("select count(*) from CERTDISP where CODIGO = 7"), "0\n");
    EXPECT_FALSE(dm.Conexao.inTransaction());

    // The last one: an empty list and empty grids, then nothing left to delete.
    f->Btnexcluir->click();
    // With sink.answer still true, the third click deleted process 3, which stayed selected after
    // 7 was removed.
    EXPECT_EQ(f->dispModel()->rowCount(), 0);
    EXPECT_EQ(f->partModel()->rowCount(), 0);
    EXPECT_EQ(f->edtObjeto->text(), "");
    sink.shown.clear();
    f->Btnexcluir->click();
    // With nothing left, the form warns without asking.
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, QString::fromUtf8("Não existem registros para excluir!"));
}

TEST_F(DispTest, LookupKeysWriteTheChosenValueOnlyInEditMode) {
    auto f = open();
    selectRow(f->DBGrid1, 1);
    // Browse mode: no dialog opens (one that did would be closed and reported).
    QTimer guard;
    bool opened = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w != f.get()) {
            opened = true;
            w->close();
        }
    });
    // With a 0 ms interval the timer fires on every pass of the event loop, including the loop a
    // modal dialog runs, so any dialog the keys open is closed and flagged.
    guard.start(0);
    // F2 and F3 are the supplier and product lookups on the item grid; F4 is the certificate type
    // lookup on the certificate grid.
    for (int key : {Qt::Key_F2, Qt::Key_F3}) QTest::keyClick(f->DBGrid2, Qt::Key(key));
    QTest::keyClick(f->DBGrid3, Qt::Key_F4);
    QApplication::processEvents();
    guard.stop();
    EXPECT_FALSE(opened);

    f->btnAlterar->click();
    f->PageControl1->setCurrentWidget(f->TabItens);
    f->DBGrid2->setCurrentIndex(f->partModel()->index(0, Item));
    // Set up before the key press that opens the dialog. Searching by name for "silva" and
    // confirming picks supplier 29.
    whileModalOpen<TFrmPesFornec>([](TFrmPesFornec& d) {
        d.RadioButton2->setChecked(true);
        QTest::keyClicks(d.PES, "silva");
        d.Pesquisar->click();
        d.Confirmar->click();
    });
    QTest::keyClick(f->DBGrid2, Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(f->partModel()->index(0, Codif).data().toString(), "29") << sink.texts();
    whileModalOpen<TFrmPesprod>([](TFrmPesprod& d) { d.Fechar->click(); });  // closing changes nothing
    QTest::keyClick(f->DBGrid2, Qt::Key_F3);
    // Closing the product lookup with Fechar leaves the code as it was.
    EXPECT_EQ(f->partModel()->index(0, Cadpro).data().toString(), "001.002.003");
    f->PageControl1->setCurrentWidget(f->TabCertidoes);
    whileModalOpen<TFrmPesCert>([](TFrmPesCert& d) {
        // Entry 7 of the dialog's list is expected to write "99 - OUTRAS CERTIDÕES".
        d.ComboBox1->setCurrentIndex(7);
        d.Confirmar->click();
    });
    QTest::keyClick(f->DBGrid3, Qt::Key_F4);
    EXPECT_EQ(f->certModel()->index(0, Tipo).data().toString(), QString::fromUtf8("99 - OUTRAS CERTIDÕES"));

    // The save writes supplier 29 and the new certificate type onto process 7's existing rows.
    f->Confirmar->click();
    EXPECT_TRUE(sink.shown.empty()) << sink.texts();
    EXPECT_EQ(query("select CODIF, CADPRO from PARTDISP where CODIGO = 7"), "29|001.002.003\n");
    EXPECT_EQ(query("select TIPO from CERTDISP where CODIGO = 7"), "99 - OUTRAS CERTIDÕES\n");
}

TEST_F(DispTest, UnknownAgreementOpensTheAgreementLookup) {
    auto f = open();
    f->BTNINCLUIR->click();
    f->DBEdit7->setText("1");  // exists: nothing opens
    // DBEdit7Exit is called directly, as leaving the box would call it.
    f->DBEdit7Exit();
    // There is no agreement 99, so leaving the box opens the lookup.
    f->DBEdit7->setText("99");
    bool opened = false;
    whileModalOpen<TFrmPesConv>([&opened](TFrmPesConv& d) {
        opened = true;
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Consulta Convênios"));
        // Confirming without choosing takes the dialog's current row; with only agreement 1 in
        // CADCONV, that row is 1.
        d.Confirmar->click();
    });
    f->DBEdit7Exit();
    EXPECT_TRUE(opened);
    EXPECT_EQ(f->DBEdit7->text(), "1");
    // Focus goes back to the agreement box.
    EXPECT_EQ(f->focusWidget(), f->DBEdit7);
}

TEST_F(DispTest, EnterAndDownGoToTheNextFieldUpToThePrevious) {
    auto f = open();
    f->BTNINCLUIR->click();
    // fieldOrder is the sequence that the Enter and arrow keys follow.
    const auto& order = f->fieldOrder();
    f->edtNumDisp->setFocus();
    // Return in the number box moves to the second field.
    QTest::keyClick(f->edtNumDisp, Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), order[1]);
    QTest::keyClick(order[1], Qt::Key_Down);
    EXPECT_EQ(f->focusWidget(), order[2]);
    // Up goes back one field.
    QTest::keyClick(order[2], Qt::Key_Up);
    EXPECT_EQ(f->focusWidget(), order[1]);
    EXPECT_EQ(f->cbModalidade->currentIndex(), -1);  // the arrows moved, they did not choose
}

// Amounts and quantities are read as written in Brazil: the point groups thousands,
// the comma comes before the decimals; anything else is refused naming the field.
TEST_F(DispTest, AmountsAreReadAsWrittenInBrazil) {
    struct Case {
        const char* typed;
        const char* stored;  // nullptr: refused
    };
    // "1.500" and "1.500,50" use the point to group thousands, and "1500,5" needs no grouping.
    // "1.50" is refused because a point must be followed by three digits, and "1,5,0" has two
    // commas.
    const Case cases[] = {
        {"1.500", "1500"}, {"1.500,50", "1500.5"}, {"1500,5", "1500.5"}, {"1.50", nullptr}, {"1,5,0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        sink.shown.clear();
        // A snapshot of process 7's amount and its item's figures, to show that a refused save
        // leaves them as they were.
        const std::string before = query("select VALOR from DISPINEX where CODIGO = 7") +
                                   query("select QUANT, VALOR_TOTAL from PARTDISP where CODIGO = 7");
        // Each iteration opens a new form; the previous one was destroyed at the end of the last
        // iteration.
        auto f = open();
        selectRow(f->DBGrid1, 1);
        f->btnAlterar->click();
        // The same text goes into the amount box and into the item's quantity and total, so each
        // case covers three fields.
        f->edtValor->setText(QString::fromLatin1(c.typed));
        f->PageControl1->setCurrentWidget(f->TabItens);
        typeInCell(f->DBGrid2, 0, Quant, QString::fromLatin1(c.typed));
        typeInCell(f->DBGrid2, 0, ValorTotal, QString::fromLatin1(c.typed));
        f->Confirmar->click();
        QApplication::processEvents();
        if (c.stored) {
            EXPECT_TRUE(sink.shown.empty()) << sink.texts();
            EXPECT_EQ(query("select VALOR from DISPINEX where CODIGO = 7"), std::string(c.stored) + "\n");
            EXPECT_EQ(query("select QUANT, VALOR_TOTAL from PARTDISP where CODIGO = 7"),
                      std::string(c.stored) + "|" + c.stored + "\n");
        } else {
            ASSERT_FALSE(sink.shown.empty());
            // The refusal shows the accepted form 1.500,50 and names a quantity or value field.
            EXPECT_TRUE(sink.shown[0].text.contains(QStringLiteral("1.500,50"))) << sink.texts();
            EXPECT_TRUE(sink.shown[0].text.contains(QStringLiteral("Quantidade")) ||
                        sink.shown[0].text.contains(QStringLiteral("Valor")))
                << sink.texts();
            EXPECT_TRUE(f->editMode());
            EXPECT_EQ(query("select VALOR from DISPINEX where CODIGO = 7") +
                          query("select QUANT, VALOR_TOTAL from PARTDISP where CODIGO = 7"),
                      before);
            // Cancels, so the next iteration reads the database as it was.
            f->Fechar->click();
        }
    }
}

// Ctrl+Del deletes the current item or certificate after asking; a blank row that
// would block every save can be removed.
TEST_F(DispTest, DetailRowsAreDeletedAfterAsking) {
    struct Case {
        const char* name;
        // Pointers to members let one body drive either grid and its tab.
        RecordSetView* TFrmDisp::*grid;
        QWidget* TFrmDisp::*tab;
        const char* count;
    };
    const Case cases[] = {
        {"item", &TFrmDisp::DBGrid2, &TFrmDisp::TabItens, "select count(*) from PARTDISP where CODIGO = 7"},
        {"certificate", &TFrmDisp::DBGrid3, &TFrmDisp::TabCertidoes, "select count(*) from CERTDISP where CODIGO = 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.shown.clear();
        auto f = open();
        selectRow(f->DBGrid1, 1);
        f->btnAlterar->click();
        f->PageControl1->setCurrentWidget((*f).*(c.tab));
        RecordSetView* grid = (*f).*(c.grid);
        // Any cell of row 0 will do; column 1 is used.
        grid->setCurrentIndex(grid->model()->index(0, 1));
        grid->setFocus();
        // The two questions are answered No, then Yes, in that order.
        sink.answers = {false, true};
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);  // No: stays
        EXPECT_EQ(grid->model()->rowCount(), 1);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);  // Yes
        EXPECT_EQ(grid->model()->rowCount(), 0);
        ASSERT_EQ(sink.shown.size(), 2u);
        EXPECT_EQ(sink.shown[0].text, QString::fromUtf8("Deseja realmente excluir o Registro?"));
        // The save writes the deletion without showing another message.
        f->Confirmar->click();
        EXPECT_EQ(sink.shown.size(), 2u) << sink.texts();
        EXPECT_EQ(query(c.count), "0\n");
    }
}

// "Nº Ato Fundamento" takes the 10 characters DispInex.txt writes; a value stored
// wider is shown whole and refused at the save, never cut.
TEST_F(DispTest, ActNumberTakesWhatTheCourtFileHolds) {
    {
        auto f = open();
        selectRow(f->DBGrid1, 1);
        f->btnAlterar->click();
        f->edtNumFundam->clear();
        // Twelve digits are typed and ten are kept: the box stops at its limit.
        QTest::keyClicks(f->edtNumFundam, "123456789012");
        EXPECT_EQ(f->edtNumFundam->text(), "1234567890");
        f->Confirmar->click();
        EXPECT_TRUE(sink.shown.empty()) << sink.texts();
        EXPECT_EQ(query("select NUM_FUNDAM from DISPINEX where CODIGO = 7"), "1234567890\n");
    }
    // A 12-character value is written straight into the table, without going through the form.
    db.exec("update DISPINEX set NUM_FUNDAM = '123456789012' where CODIGO = 7; commit;");
    auto f = open();
    selectRow(f->DBGrid1, 1);
    EXPECT_EQ(f->edtNumFundam->text(), "123456789012");
    f->btnAlterar->click();
    // Saving without touching the value fails on its length instead of cutting it to 10.
    f->Confirmar->click();
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text,
              QString::fromUtf8("O campo \"Nº Ato Fundamento\" aceita no máximo 10 caracteres e tem 12."));
    EXPECT_EQ(f->focusWidget(), f->edtNumFundam);
}

// "Alterar" on an empty list says so and stays in browse mode; a new process saved
// stays selected in the list.
TEST_F(DispTest, EmptyListCannotBeChangedAndTheSavedProcessStaysSelected) {
    {
        auto f = open();
        f->BTNINCLUIR->click();
        fill(*f);
        f->Confirmar->click();
        EXPECT_TRUE(sink.shown.empty()) << sink.texts();
        // The new process takes code 8 and is the list's third row, index 2, after processes 3 and
        // 7.
        EXPECT_EQ(f->edtCodigo->text(), "8");
        EXPECT_EQ(f->DBGrid1->currentIndex().row(), 2);
    }
    // Items and certificates are deleted first, and then every table is empty.
    db.exec("delete from PARTDISP; delete from CERTDISP; delete from DISPINEX; commit;");
    auto f = open();
    // Alterar with no rows warns and does not enter edit mode.
    f->btnAlterar->click();
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(sink.shown[0].text, QString::fromUtf8("Não existem registros para alterar!"));
    expectMode(*f, false);
}

// Beside a code, the name it stands for: the agreement's, and the supplier's and the
// product's in the item and certificate grids.
TEST_F(DispTest, NamesStandBesideTheirCodes) {
    auto f = open();
    selectRow(f->DBGrid1, 1);
    EXPECT_EQ(f->lblConvenio->text(), "MERENDA");
    // Column 5 of the item grid is the supplier's name and column 6 the product's description;
    // column 6 of the certificate grid is the supplier's name.
    EXPECT_EQ(f->partModel()->index(0, 5).data().toString(), QString::fromUtf8("D'ÁVILA COMÉRCIO LTDA"));
    EXPECT_EQ(f->partModel()->index(0, 6).data().toString(), "ARROZ TIPO 1");
    EXPECT_EQ(f->certModel()->index(0, 6).data().toString(), QString::fromUtf8("D'ÁVILA COMÉRCIO LTDA"));
    f->btnAlterar->click();
    f->PageControl1->setCurrentWidget(f->TabItens);
    // Changing the supplier code refreshes its name in the same row.
    typeInCell(f->DBGrid2, 0, Codif, "29");
    QApplication::processEvents();
    EXPECT_EQ(f->partModel()->index(0, Codif).data().toString(), "29") << sink.texts();
    EXPECT_EQ(f->partModel()->index(0, 5).data().toString(), "SILVA & FILHOS");
    // There is no agreement 9, so the label empties.
    f->DBEdit7->setText("9");
    EXPECT_EQ(f->lblConvenio->text(), "");
    // A name longer than the room beside the key is cut there and shown whole in its tip.
    const QString longName = QString(30, QLatin1Char('A')) + QString(30, QLatin1Char('Z'));
    db.exec("update CADCONV set NOME = '" + longName.toStdString() + "' where CONVENIO = 1; commit;");
    auto g = open();
    selectRow(g->DBGrid1, 1);
    EXPECT_EQ(g->lblConvenio->toolTip(), longName);
    // The shown text fits within the label's width and keeps the start of the name.
    EXPECT_LE(g->lblConvenio->fontMetrics().horizontalAdvance(g->lblConvenio->text()), g->lblConvenio->width());
    EXPECT_TRUE(g->lblConvenio->text().startsWith(QLatin1String("AAAA"))) << g->lblConvenio->text().toStdString();
}

// "CPF Responsável" takes digits through its mask and keeps them as digits; a CPF whose
// check digits are wrong, or that is short, is said when the box is left, naming it.
// A CPF stored with its punctuation and left alone is saved as it was.
TEST_F(DispTest, ResponsibleCpfTakesDigitsAndSaysWrongCheckDigits) {
    struct Case {
        const char* typed;
        const char* shown;
        const char* stored;
        const char* warning;  // nullptr: none
    };
    // The cases are a CPF with correct check digits; the same digits typed with punctuation and a
    // letter, which the mask drops; the same digits with the last one wrong; only 4 digits; and
    // nothing typed, which keeps the stored punctuated value. The short one is warned about but is
    // still saved as "5299".
    const Case cases[] = {
        {"52998224725", "529.982.247-25", "52998224725", nullptr},
        {"529.982a24725", "529.982.247-25", "52998224725", nullptr},
        {"52998224726", "529.982.247-26", "52998224726",
         "O CPF 529.982.247-26 do campo \"CPF Responsável\" tem os dígitos verificadores errados. Confira o número."},
        {"5299", "529.9__.___-__", "5299", "O campo \"CPF Responsável\" tem 4 dígitos; um CPF tem 11."},
        {"", "111.444.777-35", "111.444.777-35", nullptr},  // left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case resets the stored CPF to its punctuated form, so the untouched case has that
        // value to keep.
        db.exec("update DISPINEX set CPF_RESP = '111.444.777-35' where CODIGO = 7; commit;");
        sink.shown.clear();
        auto f = open();
        // The window must be active for the focus change that triggers the leave-the-box check.
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        selectRow(f->DBGrid1, 1);
        f->btnAlterar->click();
        EXPECT_EQ(f->edtCpfResp->text(), "111.444.777-35");
        f->edtCpfResp->setFocus();
        if (*c.typed) {
            f->edtCpfResp->clear();
            // Typing starts at the mask's first position.
            f->edtCpfResp->setCursorPosition(0);
            QTest::keyClicks(f->edtCpfResp, c.typed);
        }
        // displayText shows the mask's blanks as underscores, so a short CPF shows how many digits
        // are missing.
        EXPECT_EQ(f->edtCpfResp->displayText(), QString::fromLatin1(c.shown));
        f->edtNomeResp->setFocus();  // leaving the box
        // Runs the pending queued calls, so any warning raised by leaving the box has been shown
        // before the check.
        runQueued();
        if (c.warning) {
            ASSERT_EQ(sink.shown.size(), 1u) << sink.texts();
            EXPECT_EQ(sink.shown[0].kind, MessageKind::Warning);
            EXPECT_EQ(sink.shown[0].text, QString::fromUtf8(c.warning));
        } else {
            EXPECT_TRUE(sink.shown.empty()) << sink.texts();
        }
        sink.shown.clear();
        f->Confirmar->click();
        // In every case the save itself raises no message, even for a CPF that was just warned
        // about.
        EXPECT_TRUE(sink.shown.empty()) << sink.texts();
        EXPECT_EQ(query("select CPF_RESP from DISPINEX where CODIGO = 7"), std::string(c.stored) + "\n");
    }
}

// A date the grid refuses comes back in its cell as it was typed, to be corrected.
TEST_F(DispTest, RefusedDateStaysInItsCellForCorrection) {
    auto f = open();
    selectRow(f->DBGrid1, 1);
    f->btnAlterar->click();
    f->PageControl1->setCurrentWidget(f->TabCertidoes);
    // February 2007 has no 31st day.
    typeInCell(f->DBGrid3, 0, DtCert, "31/02/2007");
    runQueued();
    // The grid reports the refused date at once and names the column.
    ASSERT_EQ(sink.shown.size(), 1u) << sink.texts();
    EXPECT_EQ(sink.shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(sink.shown[0].text.contains(QString::fromUtf8("Data Certidão"))) << sink.texts();
    const QModelIndex cell = f->certModel()->index(0, DtCert);
    // The editor stays open on the cell with the rejected text.
    auto* editor = qobject_cast<QLineEdit*>(f->DBGrid3->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "31/02/2007");
    // Corrected in place.
    editor->setCursorPosition(1);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, "2");
    editor->setCursorPosition(2);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, "8");
    // Return commits the corrected cell.
    QTest::keyClick(editor, Qt::Key_Return);
    sink.shown.clear();
    f->Confirmar->click();
    EXPECT_TRUE(sink.shown.empty()) << sink.texts();
    EXPECT_EQ(query("select DT_CERT from CERTDISP where CODIGO = 7"), "28/02/2007\n");
}

// A date cell is typed as the screen's date boxes are: through the mask, or picked from
// a calendar that opens in the database's year; emptied, it holds no date.
TEST_F(DispTest, DateCellsTakeTheMaskAndTheCalendar) {
    // Sets the database's year, which the calendar is expected to open in.
    db.exec("insert into CADCLI (MEXER) values ('2007'); commit;");
    auto f = open();
    selectRow(f->DBGrid1, 1);
    f->btnAlterar->click();
    f->PageControl1->setCurrentWidget(f->TabCertidoes);

    const QModelIndex vali = f->certModel()->index(0, DtVali);
    f->DBGrid3->setCurrentIndex(vali);
    // Opens the editor explicitly, so the test gets the DateBox itself.
    f->DBGrid3->edit(vali);
    auto* box = qobject_cast<DateBox*>(f->DBGrid3->indexWidget(vali));
    ASSERT_NE(box, nullptr);
    // The cell uses the same mask as the screen's date boxes, with _ as the blank.
    EXPECT_EQ(box->inputMask(), "99/99/9999;_");
    // Emptied first, so the year the calendar shows comes from the database rather than from the
    // cell.
    box->clear();
    box->showCalendar();
    ASSERT_NE(box->calendar(), nullptr);
    EXPECT_EQ(box->calendar()->selectedDate().year(), 2007);
    // A click on the calendar writes the date into the box as dd/mm/yyyy.
    emit box->calendar()->clicked(QDate(2007, 6, 30));
    EXPECT_EQ(box->text(), "30/06/2007");
    // Return commits the date to the cell.
    QTest::keyClick(box, Qt::Key_Return);
    // Opened again, the cell's editor holds its date.
    f->DBGrid3->edit(vali);
    box = qobject_cast<DateBox*>(f->DBGrid3->indexWidget(vali));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "30/06/2007");
    QTest::keyClick(box, Qt::Key_Return);

    // Letters never reach the cell; one emptied is no date, not its mask's slashes.
    typeInCell(f->DBGrid3, 0, DtCert, "ab");
    // Typing letters raises no refusal; the cell is simply left without a date.
    runQueued();
    EXPECT_TRUE(sink.shown.empty()) << sink.texts();
    f->Confirmar->click();
    EXPECT_TRUE(sink.shown.empty()) << sink.texts();
    // DT_CERT is stored as null, and DT_VALI holds the date picked from the calendar.
    EXPECT_EQ(query("select coalesce(DT_CERT, 'nula'), DT_VALI from CERTDISP where CODIGO = 7"), "nula|30/06/2007\n");
}

// Each lookup opens on the code the field holds, not on its first row.
TEST_F(DispTest, LookupsOpenOnTheCurrentCode) {
    // Moves process 7's item and certificate to supplier 29, adds a second product, and points the
    // process at a new agreement 2. Each lookup then has more than one row, and the current
    // supplier and agreement codes differ from 9 and 1.
    db.exec(
        "update PARTDISP set CODIF = 29; update CERTDISP set CODIF = 29;"
        "insert into CADEST (CADPRO, DISC1, UNID1) values ('009.009.009', 'ABACAXI', 'UN');"
        "insert into CADCONV (CONVENIO, NUMCONV, NOME, EMPRESA) values (2, '016/2007', 'ESCOLA', 1);"
        "update DISPINEX set NUMCONV = 2 where CODIGO = 7; commit;");
    auto f = open();
    selectRow(f->DBGrid1, 1);
    f->btnAlterar->click();
    QString seen;
    // Records the value each dialog holds when it opens.
    auto see = [&seen](SearchDialog& d) { seen = d.value(); };
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* current;
    };
    const Case cases[] = {
        {"supplier of the item",
         [&] {
             // The first case moves to the items tab; the second relies on still being there.
             whileModalOpen<TFrmPesFornec>(see);
             f->PageControl1->setCurrentWidget(f->TabItens);
             QTest::keyClick(f->DBGrid2, Qt::Key_F2);
         },
         "29"},
        {"product of the item",
         [&] {
             whileModalOpen<TFrmPesprod>(see);
             QTest::keyClick(f->DBGrid2, Qt::Key_F3);
         },
         "001.002.003"},
        {"supplier of the certificate",
         [&] {
             whileModalOpen<TFrmPesFornec>(see);
             f->PageControl1->setCurrentWidget(f->TabCertidoes);
             QTest::keyClick(f->DBGrid3, Qt::Key_F2);
         },
         "29"},
        {"agreement",
         [&] {
             whileModalOpen<TFrmPesConv>(see);
             f->PageControl1->setCurrentWidget(f->TabCadastro);
             // SpeedButton2 opens the agreement lookup from the Cadastro tab.
             f->SpeedButton2->click();
         },
         "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sentinel: if no dialog opens, seen stays "none" and the case fails.
        seen = "none";
        c.open();
        runQueued();
        EXPECT_EQ(seen, QString::fromLatin1(c.current));
    }
    // None of the lookups raised a message.
    EXPECT_TRUE(sink.shown.empty()) << sink.texts();
}
