// The commission register through its real widgets and database: numbering of
// commissions and members, the act number, member deletion, a failed save and
// deletion of a commission.
#include <gtest/gtest.h>

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

#include "register_support.h"
#include "screens/comissao.h"
#include "screens/datebox.h"
#include "testdb.h"

using namespace tcese;
using namespace tcese::screens;
using namespace tcese::testing;

namespace {

// Column numbers of the member grid, in the order the tests index memModel and DBGrid2.
enum MemCol { Nome, Cpf, Cargo, Formacao };

class ComissaoTest : public ::testing::Test {
protected:
    // Two commissions, codes 1 and 3, with three members, all in commission 1; commission 3 has
    // none. A new commission is expected to get code 4, one past the highest and not the count of
    // 2. dm is connected only after the commit, so it reads these rows.
    void SetUp() override {
        db.exec(
            "insert into COMISSAO (CODCOMISS, PORTARIA, DATA, TIPO, DT_FIM_PI) values (1, '0152007', '2007-03-01', "
            "'1', '2007-12-31');"
            "insert into COMISSAO (CODCOMISS, PORTARIA, DATA, TIPO) values (3, '0412006', '2006-12-20', '5');"
            "insert into MEMBROS (CODCOMISS, CODIGO, NOME, CPF, RG) values (1, 1, 'ANA', '1', 'RG-1');"
            "insert into MEMBROS (CODCOMISS, CODIGO, NOME, CPF) values (1, 2, 'BRUNO', '2');"
            "insert into MEMBROS (CODCOMISS, CODIGO, NOME, CPF) values (1, 3, 'CARLA', '3');"
            "commit;");
        db.connect(dm);
    }

    // The window is shown so that visibility, focus and mouse clicks on its grids behave as on
    // screen.
    std::unique_ptr<TFrmComissao> open() {
        auto f = std::make_unique<TFrmComissao>(dm, sink);
        f->show();
        return f;
    }

    std::string query(const std::string& sql) { return queryRows(dm, sql); }

    // The widgets that must switch together between browse mode and edit mode. The member grid
    // stays enabled in both modes.
    static void expectMode(const TFrmComissao& f, bool edit) {
        EXPECT_EQ(f.editMode(), edit);
        EXPECT_EQ(f.BTNINCLUIR->isEnabled(), !edit);
        EXPECT_EQ(f.Confirmar->isEnabled(), edit);
        EXPECT_EQ(f.Fechar->text(), edit ? "Cancela&r" : "Fecha&r");
        EXPECT_EQ(f.DBEdit2->isEnabled(), edit);
        EXPECT_EQ(f.ExcluirMembro1->isVisible(), edit);
        EXPECT_EQ(f.memModel()->editable(), edit);
        EXPECT_TRUE(f.DBGrid2->isEnabled());
    }

    TestDatabase db;
    DataModule dm;
    RecordingSink sink;
};

}  // namespace

// A click on the second commission row moves the cursor. The type, the date and the member list
// follow it, and Up brings back the first commission with its three members.
TEST_F(ComissaoTest, ShowsTheCommissionWithItsTypeAndMembers) {
    auto f = open();
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Cadastro de Comissão de Licitação/Dispensa/Inexigibilidade"));
    expectMode(*f, false);
    ASSERT_EQ(f->comModel()->rowCount(), 2);
    EXPECT_EQ(f->DBEdit2->text(), "0152007");
    EXPECT_EQ(f->cbTipo->currentText(), "1 - Permanente");
    EXPECT_EQ(f->memModel()->rowCount(), 3);
    const QModelIndex second = f->comModel()->index(1, 0);
    QTest::mouseClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, f->DBGrid1->visualRect(second).center());
    EXPECT_EQ(f->cbTipo->currentText(), "5 - Pregoeiro");
    EXPECT_EQ(f->edtData->text(), "20/12/2006");
    EXPECT_EQ(f->memModel()->rowCount(), 0);
    QTest::keyClick(f->DBGrid1, Qt::Key_Up);
    EXPECT_EQ(f->cbTipo->currentText(), "1 - Permanente");
    EXPECT_EQ(f->memModel()->rowCount(), 3);
}

// Typing "12a/3b4" must leave "1234". Type index 1 is stored as TIPO "2". The CPF has valid check
// digits, so no message is expected. The second member is typed with commit false, so its editor
// is still open when Confirmar must take the value.
TEST_F(ComissaoTest, NewCommissionTakesTheNextCodeAndItsMembersOneAndTwo) {
    auto f = open();
    f->BTNINCLUIR->click();
    expectMode(*f, true);
    EXPECT_EQ(f->memModel()->rowCount(), 1);  // a blank row to type the first member in
    // Only digits reach "Portaria".
    f->DBEdit2->setFocus();
    QTest::keyClicks(f->DBEdit2, "12a/3b4");
    EXPECT_EQ(f->DBEdit2->text(), "1234");
    f->edtData->setText("10/03/2007");
    f->cbTipo->setCurrentIndex(1);
    f->edtDtIniVige->setText("10/03/2007");
    f->edtDtIniPi->setText("12/03/2007");
    typeInCell(f->DBGrid2, 0, Nome, QString::fromUtf8("JOSÉ"));
    typeInCell(f->DBGrid2, 0, Cpf, "11144477735");
    QTest::keyClick(f->DBGrid2, Qt::Key_Down);
    typeInCell(f->DBGrid2, 1, Nome, QString::fromUtf8("CONCEIÇÃO"), false);
    f->Confirmar->click();
    EXPECT_TRUE(sink.shown.empty()) << sink.texts();
    expectMode(*f, false);
    EXPECT_EQ(query("select CODCOMISS, PORTARIA, DATA, TIPO, DT_INI_VIGE, DT_INI_PI from COMISSAO where CODCOMISS = 4"),
              "4|1234|10/03/2007|2|10/03/2007|12/03/2007\n");
    EXPECT_EQ(query("select CODCOMISS, CODIGO, NOME from MEMBROS where CODCOMISS = 4 order by CODIGO"),
              "4|1|JOSÉ\n4|2|CONCEIÇÃO\n");
}

// The changed member is written under code 4, one past the highest, and its RG, which the grid
// never showed, comes along with it.
TEST_F(ComissaoTest, ChangedMemberIsWrittenBackAfterTheLastOne) {
    auto f = open();
    f->btnAlterar->click();
    typeInCell(f->DBGrid2, 0, Nome, "ANA MARIA");
    f->Confirmar->click();
    EXPECT_TRUE(sink.shown.empty()) << sink.texts();
    EXPECT_EQ(query("select CODIGO, NOME, RG from MEMBROS where CODCOMISS = 1 order by CODIGO"),
              "2|BRUNO|\n3|CARLA|\n4|ANA MARIA|RG-1\n");
    // The column the screen does not edit is kept.
    EXPECT_EQ(query("select DT_FIM_PI from COMISSAO where CODCOMISS = 1"), "31/12/2007\n");
}

// The database is not reset between the two passes, so Cancelar runs first. Had Confirmar come
// first, BRUNO would already be gone when Cancelar is checked.
TEST_F(ComissaoTest, DeletedMemberGoesAtConfirmarAndStaysAtCancelar) {
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "Confirmar" : "Cancelar");
        auto f = open();
        f->btnAlterar->click();
        f->DBGrid2->setCurrentIndex(f->memModel()->index(1, Nome));
        sink.answers = {true};  // "Deseja realmente excluir o Registro?"
        f->ExcluirMembro1->trigger();
        EXPECT_EQ(f->memModel()->rowCount(), 2);
        (confirm ? f->Confirmar : f->Fechar)->click();
        // The deletion question is the only box: neither Confirmar nor Cancelar shows one.
        ASSERT_EQ(sink.shown.size(), 1u) << sink.texts();
        EXPECT_TRUE(sink.shown[0].question);
        sink.shown.clear();
        EXPECT_EQ(query("select NOME from MEMBROS where CODCOMISS = 1 order by CODIGO"),
                  confirm ? "ANA\nCARLA\n" : "ANA\nBRUNO\nCARLA\n");
        EXPECT_EQ(f->memModel()->rowCount(), confirm ? 2 : 3);
    }
}

// The first window lives in its own block, so it is destroyed before the tables are emptied under
// it.
TEST_F(ComissaoTest, MessagesForAnEmptyActNumberAndAnEmptyList) {
    {
        auto f = open();
        f->BTNINCLUIR->click();
        f->Confirmar->click();
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].kind, MessageKind::Warning);
        EXPECT_EQ(sink.shown[0].text, QString::fromUtf8("Campo Portaria Inválido!"));
        EXPECT_EQ(f->focusWidget(), f->DBEdit2);
        EXPECT_TRUE(f->editMode());
        // In edit mode, Fechar cancels, and the unsaved new commission leaves the list.
        f->Fechar->click();
        EXPECT_EQ(f->comModel()->rowCount(), 2);
    }
    db.exec("delete from MEMBROS; delete from COMISSAO; commit;");
    sink.shown.clear();
    auto f = open();
    f->btnAlterar->click();
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, QString::fromUtf8("Não existem registros para alterar!"));
    expectMode(*f, false);
    sink.shown.clear();
    f->Btnexcluir->click();
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, QString::fromUtf8("Não existem registros para excluir!"));
}

// An RG of 30 characters makes the database refuse the member. Commission and member are saved
// together or not at all: nothing is written, and the window keeps edit mode and what was typed.
TEST_F(ComissaoTest, FailedSaveWritesNeitherCommissionNorMembers) {
    // A member the database refuses (its CPF is longer than the column).
    auto f = open();
    f->BTNINCLUIR->click();
    QTest::keyClicks(f->DBEdit2, "77");
    typeInCell(f->DBGrid2, 0, Nome, "ANA");
    RecordSet& mem = f->cdsMem();
    mem.field("RG").setAsString(std::string(30, '9'));
    f->Confirmar->click();
    ASSERT_EQ(sink.shown.size(), 1u) << sink.texts();
    EXPECT_EQ(sink.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(sink.shown[0].text, "Erro ao Gravar os Dados!");
    EXPECT_EQ(query("select count(*) from COMISSAO"), "2\n");
    EXPECT_EQ(query("select count(*) from MEMBROS"), "3\n");
    EXPECT_TRUE(f->editMode());
    EXPECT_EQ(f->DBEdit2->text(), "77");
    EXPECT_EQ(f->memModel()->rowCount(), 1);

    // The RG is cleared straight in the record set, without the grid. The second Confirmar then
    // saves commission 4 with member 1.
    mem.edit();
    mem.field("RG").setNull();
    mem.post();
    sink.shown.clear();
    f->Confirmar->click();
    EXPECT_TRUE(sink.shown.empty()) << sink.texts();
    EXPECT_EQ(query("select CODCOMISS, CODIGO, NOME from MEMBROS where CODCOMISS = 4"), "4|1|ANA\n");
}

// Commission 3 is selected, and a change to it fails. Fechar must then show the commission as read
// from the database: code 3, portaria 0412006, type 5, and no member row.
TEST_F(ComissaoTest, CancelAfterAFailedChangeShowsTheCommissionAsRead) {
    auto f = open();
    QTest::mouseClick(f->DBGrid1->viewport(), Qt::LeftButton, {},
                      f->DBGrid1->visualRect(f->comModel()->index(1, 0)).center());
    f->btnAlterar->click();
    f->DBEdit2->setText("5");
    f->cbTipo->setCurrentIndex(2);
    f->cdsMem().field("RG").setAsString(std::string(30, '9'));  // the blank row the screen offers, refused
    f->cdsMem().field("NOME").setAsString("ZECA");
    f->Confirmar->click();
    ASSERT_EQ(sink.shown.size(), 1u) << sink.texts();
    f->Fechar->click();
    EXPECT_FALSE(f->editMode());
    EXPECT_EQ(f->edtCodigo->text(), "3");
    EXPECT_EQ(f->DBEdit2->text(), "0412006");
    EXPECT_EQ(f->cbTipo->currentText(), "5 - Pregoeiro");
    EXPECT_EQ(f->memModel()->rowCount(), 0);
    EXPECT_EQ(query("select PORTARIA, TIPO from COMISSAO where CODCOMISS = 3"), "0412006|5\n");
}

// The first pass answers No, the second Yes, and each one asks the same question. After Yes, a
// second box with caption "OK" confirms the deletion. Commission 1 goes with its three members,
// and commission 3 stays.
TEST_F(ComissaoTest, DeleteRemovesMembersAndCommissionOnYesOnly) {
    auto f = open();
    for (bool yes : {false, true}) {
        sink.shown.clear();
        sink.answer = yes;
        f->Btnexcluir->click();
        ASSERT_FALSE(sink.shown.empty());
        EXPECT_TRUE(sink.shown[0].question);
        // The question names the commission.
        EXPECT_EQ(sink.shown[0].text,
                  QString::fromUtf8("Deseja realmente excluir o Registro?\r\rComissão 1 - Portaria 0152007"));
    }
    ASSERT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[1].caption, "OK");
    EXPECT_EQ(sink.shown[1].text, QString::fromUtf8("Registro Excuído com Sucesso!"));
    EXPECT_EQ(query("select CODCOMISS from COMISSAO"), "3\n");
    EXPECT_EQ(query("select count(*) from MEMBROS"), "0\n");
    EXPECT_EQ(f->comModel()->rowCount(), 1);
}

// The calendar's day grid is no data grid of the screen: a day clicked fills the box
// in every edit session, not only in the first.
TEST_F(ComissaoTest, CalendarFillsTheDateInEveryEditSession) {
    auto f = open();
    // Each pass is a separate edit session, closed by Fechar before the next Alterar.
    for (const char* day : {"12", "19"}) {
        SCOPED_TRACE(day);
        f->btnAlterar->click();
        f->edtData->showCalendar();
        QCalendarWidget* calendar = f->edtData->calendar();
        ASSERT_NE(calendar, nullptr);
        calendar->setSelectedDate(QDate(2007, 3, 1));
        auto* days = calendar->findChild<QTableView*>();
        ASSERT_NE(days, nullptr);
        EXPECT_TRUE(days->isEnabled());
        QModelIndex cell;
        // The search starts at row 1. The first cell showing the day ends the inner loop, and the
        // outer loop stops once a cell is found.
        for (int r = 1; r < days->model()->rowCount() && !cell.isValid(); ++r)
            for (int c = 0; c < days->model()->columnCount(); ++c)
                if (days->model()->index(r, c).data().toString() == QLatin1String(day)) {
                    cell = days->model()->index(r, c);
                    break;
                }
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(cell).center());
        EXPECT_EQ(f->edtData->text(), QStringLiteral("%1/03/2007").arg(QLatin1String(day)));
        f->Fechar->click();
    }
    EXPECT_TRUE(sink.shown.empty()) << sink.texts();
}

// A member row begun with Down and left without a value typed is dropped, however the
// user leaves it; a row with something typed is saved like any other.
TEST_F(ComissaoTest, UntouchedNewMemberIsNotSaved) {
    // Down from the last member adds a blank row (3 to 4). Up leaves it untouched, and it is
    // dropped again (4 to 3); Confirmar then writes nothing new.
    auto f = open();
    f->btnAlterar->click();
    f->DBGrid2->setCurrentIndex(f->memModel()->index(2, Nome));
    QTest::keyClick(f->DBGrid2, Qt::Key_Down);  // a blank row appears
    EXPECT_EQ(f->memModel()->rowCount(), 4);
    QTest::keyClick(f->DBGrid2, Qt::Key_Up);
    EXPECT_EQ(f->memModel()->rowCount(), 3);
    f->Confirmar->click();
    EXPECT_TRUE(sink.shown.empty()) << sink.texts();
    EXPECT_EQ(query("select CODIGO, NOME from MEMBROS where CODCOMISS = 1 order by CODIGO"),
              "1|ANA\n2|BRUNO\n3|CARLA\n");
}

// Each of the four dates is checked before anything is written.
TEST_F(ComissaoTest, ImpossibleDateIsRefusedAndNothingSaved) {
    // A pointer to a member lets one loop reach each of the four DateBox fields of the window.
    struct Case {
        const char* message;
        DateBox* TFrmComissao::*box;
    };
    const Case cases[] = {
        {"Campo Data Inválido!", &TFrmComissao::edtData},
        {"Campo Inicio Vigência Inválido!", &TFrmComissao::edtDtIniVige},
        {"Campo Fim Vigência Inválido!", &TFrmComissao::edtDtFimVige},
        {"Campo Início do Ato Inválido!", &TFrmComissao::edtDtIniPi},
    };
    const std::string before =
        query("select CODCOMISS, PORTARIA, DATA, DT_INI_VIGE, DT_FIM_VIGE, DT_INI_PI from COMISSAO");
    auto f = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        sink.shown.clear();
        f->btnAlterar->click();
        DateBox* box = (*f).*(c.box);
        // 31/02/2007 has the right shape but is not a real day. Each case is cancelled with
        // Fechar, and the table must end as it was read before the loop.
        box->setText("31/02/2007");
        f->Confirmar->click();
        ASSERT_EQ(sink.shown.size(), 1u) << sink.texts();
        EXPECT_EQ(sink.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(f->focusWidget(), box);
        EXPECT_TRUE(f->editMode());
        f->Fechar->click();
    }
    EXPECT_EQ(query("select CODCOMISS, PORTARIA, DATA, DT_INI_VIGE, DT_FIM_VIGE, DT_INI_PI from COMISSAO"), before);
}

// The list shows the type's text; F2 in the member grid does what "Excluir Membro (F2)" says.
TEST_F(ComissaoTest, ListShowsTheTypeAndF2DeletesTheMember) {
    auto f = open();
    // Column 3 of the commission list holds the type, shown as its text.
    EXPECT_EQ(f->comModel()->index(0, 3).data().toString(), "1 - Permanente");
    f->btnAlterar->click();
    f->DBGrid2->setCurrentIndex(f->memModel()->index(0, Nome));
    f->DBGrid2->setFocus();
    sink.answers = {true};
    // F2 in the member grid asks the same deletion question, answered Yes from the queue. That
    // leaves BRUNO and CARLA.
    QTest::keyClick(f->DBGrid2, Qt::Key_F2);
    EXPECT_EQ(f->memModel()->rowCount(), 2);
    f->Confirmar->click();
    EXPECT_EQ(query("select NOME from MEMBROS where CODCOMISS = 1 order by CODIGO"), "BRUNO\nCARLA\n");
}

// A member's CPF is typed through its mask and stored as its digits, as ComMemb.txt
// writes it; wrong check digits are said naming the column, and the CPF is kept.
TEST_F(ComissaoTest, MemberCpfIsStoredAsDigitsAndWrongCheckDigitsAreSaid) {
    auto f = open();
    f->btnAlterar->click();
    // The mask drops the letter, and valid digits give no message. The grid shows the CPF with its
    // mask, while the database keeps only the digits.
    typeInCell(f->DBGrid2, 0, Cpf, "111a44477735");  // the letter never gets in
    // The warning about a CPF comes only after the queued cell write, so the queue is run before
    // shown is checked.
    runQueued();
    EXPECT_TRUE(sink.shown.empty()) << sink.texts();
    EXPECT_EQ(f->memModel()->index(0, Cpf).data().toString(), "111.444.777-35");
    // BRUNO gets wrong check digits. The warning names the column, and the value is kept and saved
    // as typed.
    typeInCell(f->DBGrid2, 1, Cpf, "11144477745");
    runQueued();
    ASSERT_EQ(sink.shown.size(), 1u) << sink.texts();
    EXPECT_EQ(sink.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(sink.shown[0].text,
              QString::fromUtf8("O CPF 111.444.777-45 do campo \"CPF\" tem os dígitos verificadores errados. "
                                "Confira o número."));
    sink.shown.clear();
    f->Confirmar->click();
    EXPECT_TRUE(sink.shown.empty()) << sink.texts();
    // ANA and BRUNO were changed, so they are written again after CARLA under higher codes, and
    // CARLA comes first.
    EXPECT_EQ(query("select NOME, CPF from MEMBROS where CODCOMISS = 1 order by CODIGO"),
              "CARLA|3\nANA|11144477735\nBRUNO|11144477745\n");
}

// An empty date box opens its calendar in the year the database keeps, not today's;
// a box with a date opens on it.
TEST_F(ComissaoTest, CalendarOfAnEmptyDateOpensInTheDatabaseYear) {
    // The year the database keeps. Commission 1 has a DATA, so that box opens on its own date; its
    // end date is empty, so that box opens in 2007 in the current month.
    db.exec("insert into CADCLI (MEXER) values ('2007'); commit;");
    auto f = open();
    f->btnAlterar->click();
    f->edtData->showCalendar();
    ASSERT_NE(f->edtData->calendar(), nullptr);
    EXPECT_EQ(f->edtData->calendar()->selectedDate(), QDate(2007, 3, 1));
    f->edtData->calendar()->hide();
    f->edtDtFimVige->showCalendar();
    ASSERT_NE(f->edtDtFimVige->calendar(), nullptr);
    EXPECT_EQ(f->edtDtFimVige->calendar()->selectedDate().year(), 2007);
    EXPECT_EQ(f->edtDtFimVige->calendar()->selectedDate().month(), QDate::currentDate().month());
    f->edtDtFimVige->calendar()->hide();
}

// Escape and the close box ask before they drop what was typed; "No" keeps it, "Yes"
// drops it (Escape returns to browse mode, the close box closes). With nothing typed
// they do not ask.
TEST_F(ComissaoTest, EscapeAndTheCloseBoxAskBeforeDroppingWhatWasTyped) {
    // closeBox picks between the close box and Escape, typed says whether a digit is typed, and
    // yes is the answer queued for the question.
    struct Case {
        const char* name;
        bool closeBox;
        bool typed;
        bool yes;
    };
    const Case cases[] = {
        {"Escape, No", false, true, false},
        {"Escape, Yes", false, true, true},
        {"Escape, nothing typed", false, false, false},
        {"close box, No", true, true, false},
        {"close box, Yes", true, true, true},
        {"close box, nothing typed", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.shown.clear();
        sink.answers = {c.yes};
        auto f = open();
        // A commission without members: the blank member row offered is nothing typed.
        QTest::mouseClick(f->DBGrid1->viewport(), Qt::LeftButton, {},
                          f->DBGrid1->visualRect(f->comModel()->index(1, 0)).center());
        f->btnAlterar->click();
        ASSERT_EQ(f->memModel()->rowCount(), 1);
        if (c.typed) {
            f->DBEdit2->setFocus();
            QTest::keyClicks(f->DBEdit2, "9");
        }
        if (c.closeBox)
            f->close();
        else
            QTest::keyClick(f->DBEdit2, Qt::Key_Escape);
        ASSERT_EQ(sink.shown.size(), c.typed ? 1u : 0u) << sink.texts();
        if (c.typed) {
            EXPECT_TRUE(sink.shown[0].question);
        }
        // What was typed is dropped when nothing was typed or the answer was Yes. A dropped edit
        // through the close box hides the window, while Escape keeps it open in browse mode. A
        // kept edit still shows "9" after 0412006.
        const bool dropped = !c.typed || c.yes;
        EXPECT_EQ(f->editMode(), !dropped);
        EXPECT_EQ(f->isVisible(), !(dropped && c.closeBox));
        if (f->isVisible()) {
            EXPECT_EQ(f->DBEdit2->text(), dropped ? "0412006" : "04120069");
        }
        // No case writes anything: the database keeps 0412006 whatever was answered.
        EXPECT_EQ(query("select PORTARIA from COMISSAO where CODCOMISS = 3"), "0412006\n");
    }
}
