// The managing-unit screen through its real widgets and database, and the
// browse/edit switches of the register forms.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/messagesink.h"
#include "register_support.h"
#include "screens/funcoes.h"
#include "screens/unidgestora.h"
#include "testdb.h"

using namespace tcese;
using namespace tcese::screens;
using namespace tcese::testing;

namespace {

// Column indices of the grid model, in the order of the header titles checked below, from Empresa
// as 0 to Codaudesp as 9; the tests index cells with these, so the model must keep exactly this
// column order.
enum Col { Empresa, Cgc, Nome, Endereco, Bairro, Cep, Fone, Fax, Tipo, Codaudesp };

// Each test gets a fresh database holding two entities. The grid lists entity 1 as row 0 and
// entity 2 as row 1, even though entity 2 is inserted first, so row numbers here follow the code
// and not the order of insertion.
class UnidGestoraTest : public ::testing::Test {
protected:
    // Entity 1 has an empty CGC and no address columns. Entity 2 also has BANCO, which the screen
    // does not show, so a save can be checked for leaving unshown columns alone.
    void SetUp() override {
        db.exec(
            "insert into TABEMPRESA (EMPRESA, NOME, CGC, ENDERECO, CEP, TIPO, CODAUDESP, BANCO)"
            " values (2, 'FUNDO MUNICIPAL DE SAUDE', '11.222.333/0001-81', 'RUA B', '49000-000', 3, 12, '001');"
            "insert into TABEMPRESA (EMPRESA, NOME, CGC, CODAUDESP) values (1, 'CAMARA MUNICIPAL', '', 123456);"
            "commit;");
        // The rows are committed before dm connects, so the screen's connection sees them when the
        // form opens.
        db.connect(dm);
    }

    // The caller owns the shown form, so it is destroyed at the end of each test or loop
    // iteration, before the fixture's members.
    std::unique_ptr<TFrmUnidGestora> open() {
        auto f = std::make_unique<TFrmUnidGestora>(dm, sink);
        f->show();
        return f;
    }

    // Reads the model's display text, so formatted values come back formatted: CODAUDESP 12 reads
    // "000012".
    static QString cell(const TFrmUnidGestora& f, int row, int col) {
        return f.gridModel()->index(row, col).data().toString();
    }

    // Types into a cell through its editor and leaves it open, as a user would before confirming.
    static void type(TFrmUnidGestora& f, int row, int col, const QString& text) {
        // The cell is made current before edit() so the editor opens on it and the grid's current
        // row follows it. Moving to another row is what posts the previous row's edit.
        const QModelIndex idx = f.gridModel()->index(row, col);
        f.DBGrid1->setCurrentIndex(idx);
        f.DBGrid1->edit(idx);
        // indexWidget gives the editor that edit() opened. A failed ASSERT here returns only from
        // this helper, so the caller goes on.
        auto* editor = qobject_cast<QLineEdit*>(f.DBGrid1->indexWidget(idx));
        ASSERT_NE(editor, nullptr) << col;
        // Select-all and Backspace clear the cell's old value, so the typed text replaces it
        // instead of being appended.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
    }

    // Reads one column straight from TABEMPRESA through the screen's own connection, as the
    // database holds it and not as the grid formats it: CODAUDESP 77 comes back as "77", not
    // "000077".
    std::string column(int empresa, const std::string& name) {
        RecordSet rs;
        dm.Conexao.open(rs, "select " + name + " from TABEMPRESA where EMPRESA = " + std::to_string(empresa));
        return rs.field(name).asString();
    }

    // Checks every visible sign of the mode at once. Browse mode enables Alterar, disables
    // Confirmar, labels Fechar "Fecha&r", selects whole rows and makes CNPJ read-only. Edit mode
    // flips all of these.
    static void expectMode(const TFrmUnidGestora& f, bool edit) {
        EXPECT_EQ(f.editMode(), edit);
        EXPECT_EQ(f.Alterar->isEnabled(), !edit);
        EXPECT_EQ(f.Confirmar->isEnabled(), edit);
        EXPECT_EQ(f.Fechar->text(), edit ? "Cancela&r" : "Fecha&r");
        EXPECT_EQ(f.DBGrid1->selectionBehavior(),
                  edit ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
        // The CNPJ cell is the sample for editability because Empresa and Nome stay locked even in
        // edit mode.
        EXPECT_EQ(bool(f.gridModel()->flags(f.gridModel()->index(0, Cgc)) & Qt::ItemIsEditable), edit);
    }

    // Members are built in declaration order and destroyed in reverse, so the database outlives
    // the data module that connects to it. shown is bound to sink.shown only after sink exists.
    TestDatabase db;
    DataModule dm;
    RecordingSink sink;
    std::vector<Shown>& shown = sink.shown;
};

}  // namespace

// Opening the screen must show no message at all, and it must start in browse mode.
TEST_F(UnidGestoraTest, ShowsEveryEntityByNameReadOnly) {
    auto f = open();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(f->windowTitle(), "Cadastro da Unidade Gestora");
    EXPECT_EQ(f->pnTitulo->text(), "Cadastro da Unidade Gestora");

    const auto* m = f->gridModel();
    // Accented titles go through fromUtf8 so they compare equal to the model's QString headers.
    const QStringList titles = {QString::fromUtf8("Cód. Entidade"),
                                "CNPJ",
                                "Nome",
                                QString::fromUtf8("Endereço"),
                                "Bairro",
                                "CEP",
                                "Telefone",
                                "Fax",
                                "SubTipo",
                                QString::fromUtf8("Cód. TCE")};
    ASSERT_EQ(m->columnCount(), titles.size());
    for (int c = 0; c < m->columnCount(); ++c) EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), titles[c]);
    // The code column's header alone is also checked for centred alignment and bold font.
    EXPECT_EQ(m->headerData(Empresa, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_TRUE(m->headerData(Empresa, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());

    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(cell(*f, 0, Nome), "CAMARA MUNICIPAL");
    EXPECT_EQ(cell(*f, 0, Codaudesp), "123456");
    EXPECT_EQ(cell(*f, 1, Empresa), "2");
    EXPECT_EQ(cell(*f, 1, Cep), "49000-000");
    // The court code is padded to six digits for display: 12 shows as "000012", while 123456
    // already fills the width.
    EXPECT_EQ(cell(*f, 1, Codaudesp), "000012");
    expectMode(*f, false);
}

TEST_F(UnidGestoraTest, EditedFieldsAreSavedToTheirRowsAndCodeAndNameStayLocked) {
    auto f = open();
    QTest::mouseClick(f->Alterar, Qt::LeftButton);
    expectMode(*f, true);
    // Code and name stay read-only after Alterar, even though other cells of the same row become
    // editable.
    for (int col : {Empresa, Nome})
        EXPECT_FALSE(f->gridModel()->flags(f->gridModel()->index(0, col)) & Qt::ItemIsEditable);

    // Row 1's phone is typed first. Typing into row 0 then moves the current row, which posts row
    // 1. The court-code editor is still open when Confirmar is clicked, and the saved 77 shows
    // that Confirmar takes it too.
    type(*f, 1, Fone, "7932221111");
    type(*f, 0, Codaudesp, "77");  // moving rows posts the first edit
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);

    ASSERT_EQ(shown.size(), 1u) << shown[0].text.toStdString();
    EXPECT_EQ(shown[0].kind, MessageKind::Info);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("Alteração efetuada com Sucesso!"));
    EXPECT_EQ(shown[0].caption, QString::fromUtf8("Atenção"));
    expectMode(*f, false);
    // A successful save must leave no transaction open on the screen's connection.
    EXPECT_FALSE(dm.Conexao.inTransaction());
    EXPECT_EQ(column(2, "FONE"), "7932221111");
    EXPECT_EQ(column(1, "CODAUDESP"), "77");
    // The columns the screen does not show are kept.
    EXPECT_EQ(column(2, "BANCO"), "001");
    // After the save the grid shows the stored 77 with its display padding.
    EXPECT_EQ(cell(*f, 0, Codaudesp), "000077");

    // Confirming again without changes writes nothing and still succeeds.
    QTest::mouseClick(f->Alterar, Qt::LeftButton);
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, MessageKind::Info);
    EXPECT_EQ(f->entidades().changeCount(), 0);
}

// Cancelar shows what the database holds: rows posted in the grid are dropped too.
TEST_F(UnidGestoraTest, CancelRestoresWhatTheDatabaseHolds) {
    auto f = open();
    QTest::mouseClick(f->Alterar, Qt::LeftButton);
    type(*f, 0, Bairro, "CENTRO");
    f->DBGrid1->setCurrentIndex(f->gridModel()->index(1, Bairro));  // posts row 0
    type(*f, 1, Bairro, "SIQUEIRA");
    QTest::mouseClick(f->Fechar, Qt::LeftButton);

    expectMode(*f, false);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(cell(*f, 1, Bairro), "");
    EXPECT_EQ(cell(*f, 0, Bairro), "");  // posted, but never saved
    EXPECT_EQ(column(1, "BAIRRO"), "");

    // In browse mode the same button closes the form and deactivates its dataset, and the database
    // is still untouched.
    QTest::mouseClick(f->Fechar, Qt::LeftButton);
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->entidades().active());
    EXPECT_EQ(column(1, "BAIRRO"), "");
}

// The address typed in row 0 is posted by moving to row 1. The phone of the current record, entity
// 2, is then set through the dataset to 20 characters, longer than the column allows.
TEST_F(UnidGestoraTest, RefusedSaveRollsBackKeepsTheEditAndCanBeCorrected) {
    auto f = open();
    QTest::mouseClick(f->Alterar, Qt::LeftButton);
    type(*f, 0, Endereco, "AV. NOVA");
    f->DBGrid1->setCurrentIndex(f->gridModel()->index(1, Fone));
    // Longer than the column (not typed in the grid): refused before anything is written.
    f->entidades().edit();
    f->entidades().field("FONE").setAsString("12345678901234567890");
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("Erro ao Alterar as Informações!"));
    EXPECT_FALSE(shown[0].detail.isEmpty());
    // After the refusal the screen stays in edit mode, with the transaction rolled back and one
    // apply error counted.
    expectMode(*f, true);
    EXPECT_FALSE(dm.Conexao.inTransaction());
    EXPECT_EQ(dm.lastApplyErrors, 1);
    // Both rows go in one transaction, so the valid address of entity 1 is rolled back with the
    // bad phone, yet the grid still holds it for the retry.
    EXPECT_EQ(column(1, "ENDERECO"), "");  // the good row went back with the bad one
    EXPECT_EQ(cell(*f, 0, Endereco), "AV. NOVA");

    // Correcting the phone and confirming again saves both rows, including the address kept from
    // the failed attempt.
    type(*f, 1, Fone, "32221111");
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, MessageKind::Info);
    EXPECT_EQ(column(1, "ENDERECO"), "AV. NOVA");
    EXPECT_EQ(column(2, "FONE"), "32221111");
}

// A save that throws (the connection is gone) is a failed save too.
TEST_F(UnidGestoraTest, SaveThatThrowsKeepsEditModeAndTheTypedValue) {
    // Closing the connection makes the save throw instead of reporting apply errors. It must still
    // report the same error, keep edit mode and keep the typed value.
    auto f = open();
    QTest::mouseClick(f->Alterar, Qt::LeftButton);
    type(*f, 0, Endereco, "AV. NOVA");
    dm.Conexao.close();
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("Erro ao Alterar as Informações!"));
    expectMode(*f, true);
    EXPECT_EQ(cell(*f, 0, Endereco), "AV. NOVA");
}

// The 12-character CEP is refused, and CEP accepts at most 9 as tested below. Fechar then returns
// to browse mode without a second message and leaves the form open.
TEST_F(UnidGestoraTest, CancelAfterAFailedSaveJustReturnsToBrowseMode) {
    auto f = open();
    QTest::mouseClick(f->Alterar, Qt::LeftButton);
    f->entidades().field("CEP").setAsString("123456789012");
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    QTest::mouseClick(f->Fechar, Qt::LeftButton);
    EXPECT_EQ(shown.size(), 1u);
    expectMode(*f, false);
    EXPECT_TRUE(f->isVisible());
}

// Letters never reach the subtype: the cell refuses them as they are typed.
TEST_F(UnidGestoraTest, NonNumericSubtypeCannotBeTyped) {
    // The subtype editor takes only digits, so typing "a1b" leaves "1", which is saved as TIPO 1
    // for entity 1 with the usual success message.
    auto f = open();
    QTest::mouseClick(f->Alterar, Qt::LeftButton);
    type(*f, 0, Tipo, "a1b");
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Info);
    expectMode(*f, false);
    EXPECT_EQ(column(1, "TIPO"), "1");
}

// Row 0 takes kOddRowColour and row 1 the grid's own Base colour. The first flag of the passed
// state turns the background to kSelectedColour, and the second gives black text.
TEST_F(UnidGestoraTest, RowColours) {
    auto f = open();
    const QColor base = f->DBGrid1->palette().color(QPalette::Base);
    const auto idx0 = f->gridModel()->index(0, Nome);
    const auto idx1 = f->gridModel()->index(1, Nome);
    EXPECT_EQ(f->DBGrid1DrawColumnCell(idx0, {}).background, QColor(kOddRowColour));
    EXPECT_EQ(f->DBGrid1DrawColumnCell(idx1, {}).background, base);
    EXPECT_EQ(f->DBGrid1DrawColumnCell(idx1, {true, false}).background, QColor(kSelectedColour));
    EXPECT_EQ(f->DBGrid1DrawColumnCell(idx1, {false, true}).text, QColor(Qt::black));
}

// TCESE_SCREENSHOT_DIR names a folder (under xvfb-run with QT_QPA_PLATFORM=xcb).
TEST_F(UnidGestoraTest, Screenshot) {
    // Without the variable the test is skipped, not failed. Waiting for exposure and processing
    // events lets the form lay itself out before it is grabbed.
    const QString dir = qEnvironmentVariable("TCESE_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "TCESE_SCREENSHOT_DIR not set";
    auto f = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    QApplication::processEvents();
    ASSERT_TRUE(f->grab().save(QDir(dir).filePath("unidgestora.png"), "PNG"));
}

// ---- BloqueiaCampos / LiberaCampos ---------------------------------------

namespace {

// A sample of each kind of control that BloqueiaCampos and LiberaCampos tell apart. All are
// children of w, which deletes them.
struct Form {
    QWidget w;
    QLineEdit* bound = new QLineEdit(&w);
    QLineEdit* plain = new QLineEdit(&w);
    QPlainTextEdit* memo = new QPlainTextEdit(&w);
    QPlainTextEdit* memo99 = new QPlainTextEdit(&w);
    QComboBox* combo = new QComboBox(&w);
    QCheckBox* check = new QCheckBox(&w);
    QDateEdit* date = new QDateEdit(&w);
    QToolButton* speed = new QToolButton(&w);
    QTableView* grid = new QTableView(&w);
    QTableView* grid2 = new QTableView(&w);
    QTableView* grid55 = new QTableView(&w);
    QWidget* nav = new QWidget(&w);
    QPushButton* action = new QPushButton(&w);
    QPushButton* action2 = new QPushButton(&w);
    QPushButton* ok = new QPushButton(&w);
    QPushButton* own = new QPushButton(&w);

    // The marks that change how the helpers treat a control: a data field, tags 2, 55 and 99, the
    // navigator flag, the btnOk name and the self-managed flag.
    Form() {
        bound->setProperty(kDataFieldProperty, "NOME");
        memo99->setProperty(kTagProperty, 99);
        grid2->setProperty(kTagProperty, 2);
        grid55->setProperty(kTagProperty, 55);
        nav->setProperty(kNavigatorProperty, true);
        action2->setProperty(kTagProperty, 2);
        ok->setObjectName("btnOk");
        own->setProperty(kSelfManagedProperty, true);
        // own and memo99 start disabled, and the memos and edits start with text, so the test can
        // see which controls the helpers clear or leave alone.
        own->setEnabled(false);
        combo->addItems({"A", "B"});
        combo->setCurrentIndex(1);
        for (auto* e : {bound, plain}) e->setText("x");
        for (auto* m : {memo, memo99}) m->setPlainText("texto");
        memo99->setEnabled(false);
    }
};

// The Base colour of a widget's palette, which the helpers repaint to show a locked or editable
// control.
QColor base(const QWidget* w) { return w->palette().color(QPalette::Base); }

}  // namespace

TEST(EditModeHelpers, SwitchEveryControlKind) {
    Form f;
    // Default palette colours to compare against: Base for unlocked editors and Button for the
    // grids' inactive colour.
    const QColor window = QPalette().color(QPalette::Base);
    const QColor face = QPalette().color(QPalette::Button);

    // After BloqueiaCampos only the untagged grid, the tag-55 grid, the navigator and the plain
    // button stay enabled. Tag 2 and the btnOk name disable a grid or button.
    BloqueiaCampos(&f.w);
    struct Expect {
        QWidget* w;
        bool browseEnabled;
    };
    // clang-format off
    const std::vector<Expect> cases = {
        {f.bound, false}, {f.plain, false}, {f.memo, false},  {f.combo, false}, {f.check, false},
        {f.date, false},  {f.speed, false}, {f.grid, true},   {f.grid2, false}, {f.grid55, true},
        {f.nav, true},    {f.action, true}, {f.action2, false}, {f.ok, false},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(c.w->isEnabled(), c.browseEnabled) << c.w->metaObject()->className();
    // Each of the five editor kinds is painted kLockedColour when locked.
    for (QWidget* w : {static_cast<QWidget*>(f.bound), static_cast<QWidget*>(f.plain), static_cast<QWidget*>(f.memo),
                       static_cast<QWidget*>(f.combo), static_cast<QWidget*>(f.date)})
        EXPECT_EQ(base(w), QColor(kLockedColour)) << w->metaObject()->className();
    // The data-bound edit keeps its record's value, while the unbound edit, the memo and the combo
    // are cleared.
    EXPECT_EQ(f.bound->text(), "x");  // data-bound: its record's value
    EXPECT_EQ(f.plain->text(), "");
    EXPECT_EQ(f.memo->toPlainText(), "");
    EXPECT_EQ(f.combo->currentIndex(), -1);
    // The untagged grid is painted kGridColour when locked and Button colour when unlocked, and
    // tags 2 and 55 reverse this. The tag-55 grid is still enabled when locked, so enabling and
    // colour follow different rules.
    EXPECT_EQ(base(f.grid), QColor(kGridColour));
    EXPECT_EQ(base(f.grid2), face);
    EXPECT_EQ(base(f.grid55), face);
    // Left alone: the memo with tag 99 and the screen's own buttons.
    EXPECT_EQ(f.memo99->toPlainText(), "texto");
    EXPECT_FALSE(f.memo99->isEnabled());
    EXPECT_FALSE(f.own->isEnabled());

    // LiberaCampos clears the unbound edit again, so text typed between the two calls does not
    // survive.
    f.plain->setText("y");
    // LiberaCampos inverts the enabled state of every listed case, and the tag-99 memo and the
    // self-managed button stay as they were.
    LiberaCampos(&f.w);
    for (const auto& c : cases) EXPECT_EQ(c.w->isEnabled(), !c.browseEnabled) << c.w->metaObject()->className();
    EXPECT_EQ(base(f.bound), window);
    EXPECT_EQ(base(f.combo), window);
    EXPECT_EQ(f.plain->text(), "");
    EXPECT_EQ(base(f.grid), face);
    EXPECT_EQ(base(f.grid2), QColor(kGridColour));
    EXPECT_EQ(base(f.grid55), QColor(kGridColour));
    EXPECT_EQ(f.memo99->toPlainText(), "texto");
    EXPECT_FALSE(f.own->isEnabled());
}

// Every entity's name, address and district are filled to 80, 60 and 60 characters, so the widest
// values must still fit.
TEST_F(UnidGestoraTest, FitsA1024By768DesktopWithTheCourtCodeInView) {
    // Names and addresses as long as their columns.
    dm.Conexao.execute("update TABEMPRESA set NOME = '" + std::string(80, 'N') + "', ENDERECO = '" +
                       std::string(60, 'E') + "', BAIRRO = '" + std::string(60, 'B') + "'");
    // The update is committed if it left a transaction open, so the screen's dataset reads the
    // long values.
    if (dm.Conexao.inTransaction()) dm.Conexao.commit();
    auto f = open();
    // Processing events lets the layout settle before sizes are measured.
    QApplication::processEvents();
    EXPECT_LE(f->frameGeometry().width(), 1024);
    EXPECT_LE(f->frameGeometry().height(), 768);
    // The right edge of the court-code column must lie inside the viewport, so the last column
    // shows without scrolling on a 1024 by 768 screen.
    const int right = f->DBGrid1->columnViewportPosition(Codaudesp) + f->DBGrid1->columnWidth(Codaudesp);
    EXPECT_LE(right, f->DBGrid1->viewport()->width());
    EXPECT_GE(f->DBGrid1->columnWidth(Codaudesp),
              f->DBGrid1->fontMetrics().horizontalAdvance(QString::fromUtf8("Cód. TCE")));
}

// setData must refuse each value and report an error that names the column by its header title
// ("SubTipo", "Cód. TCE", "CEP") and not by its field. Events are processed before the message is
// checked.
TEST_F(UnidGestoraTest, RefusedValuesAreNamedByTheirColumnTitle) {
    auto f = open();
    QTest::mouseClick(f->Alterar, Qt::LeftButton);
    struct Case {
        int col;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {Tipo, "abc", "'abc' não é um número inteiro válido para o campo \"SubTipo\""},
        {Codaudesp, "99999999999", "'99999999999' não é um número inteiro válido para o campo \"Cód. TCE\""},
        {Cep, "49000-0000", "O campo \"CEP\" aceita no máximo 9 caracteres."},
    };
    for (const Case& c : cases) {
        shown.clear();
        EXPECT_FALSE(f->gridModel()->setData(f->gridModel()->index(0, c.col), QString::fromLatin1(c.text)));
        QApplication::processEvents();
        ASSERT_EQ(shown.size(), 1u) << c.text;
        EXPECT_EQ(shown[0].kind, MessageKind::Error);
        EXPECT_EQ(shown[0].text, QString::fromUtf8(c.message));
    }
}

// Another program holds the row in an open transaction: the save waits a few
// seconds, not for as long as that transaction lasts, and says why.
TEST_F(UnidGestoraTest, RowLockedByAnotherUserFailsInBoundedTimeAndKeepsTheEdit) {
    // A second connection updates entity 2 inside an open transaction, so it holds the row that
    // the screen will try to save.
    DataModule other;
    db.connect(other);
    other.Conexao.startTransaction();
    other.Conexao.execute("update TABEMPRESA set FAX = '3211-0000' where EMPRESA = 2");
    ASSERT_TRUE(other.Conexao.inTransaction());

    auto f = open();
    QTest::mouseClick(f->Alterar, Qt::LeftButton);
    // Entity 2 is grid row 1, so this save runs into the held row.
    type(*f, 1, Endereco, "RUA NOVA");
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("Erro ao Alterar as Informações!"));
    EXPECT_TRUE(shown[0].detail.contains(QString::fromUtf8("Outro usuário está alterando o mesmo registro")))
        << shown[0].detail.toStdString();
    expectMode(*f, true);
    // The failed save must leave no transaction open and keep the typed address for the retry.
    EXPECT_FALSE(dm.Conexao.inTransaction());
    EXPECT_EQ(cell(*f, 1, Endereco), "RUA NOVA");

    // Once the other user lets go, the same save goes through.
    other.Conexao.rollback();
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 2u) << shown[1].detail.toStdString();
    EXPECT_EQ(shown[1].kind, MessageKind::Info);
    EXPECT_EQ(column(2, "ENDERECO"), "RUA NOVA");
}

// The server dropped the screen's connection (a restart): the next save opens a new
// one once and goes through.
TEST_F(UnidGestoraTest, SaveAfterTheConnectionWasLostReconnectsOnce) {
    auto f = open();
    QTest::mouseClick(f->Alterar, Qt::LeftButton);
    type(*f, 1, Endereco, "RUA NOVA");
    // Returns the id of the attachment that dm's connection currently runs on, so the test can
    // tell whether the save opened a new one.
    auto attachment = [&] {
        RecordSet id;
        dm.Conexao.open(id, "select CURRENT_CONNECTION from RDB$DATABASE");
        return id.field(0).asInteger();
    };
    const std::int64_t before = attachment();
    {
        DataModule other;
        db.connect(other);
        other.Conexao.execute("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    }
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u) << shown[0].text.toStdString() << " | " << shown[0].detail.toStdString();
    EXPECT_EQ(shown[0].kind, MessageKind::Info);
    EXPECT_EQ(column(2, "ENDERECO"), "RUA NOVA");
    expectMode(*f, false);
    // A different attachment id after the save shows it ran on a fresh connection.
    EXPECT_NE(attachment(), before) << "the save ran on the connection that was lost";
}

// The CNPJ is typed through its mask, digits only, and stored as the digits; a number
// whose check digits are wrong is said naming the column (and kept as typed). A CNPJ
// left as it was stored, punctuation included, is written back unchanged.
TEST_F(UnidGestoraTest, CnpjCellTakesDigitsThroughItsMaskAndSaysWrongCheckDigits) {
    // Each case runs on a newly opened form. Afterwards entity 1's CGC is reset, because all cases
    // share one database.
    struct Case {
        const char* typed;
        const char* edited;  // the cell's editor as the mask shows it
        const char* stored;
        const char* warning;  // nullptr: none
    };
    // Valid digits are stored bare. Letters are filtered out as typed. Wrong check digits give a
    // warning but are stored. A six-digit value warns about its length and is stored as typed.
    const Case cases[] = {
        {"11222333000181", "11.222.333/0001-81", "11222333000181", nullptr},
        {"11a222.333b000181", "11.222.333/0001-81", "11222333000181", nullptr},  // letters never get in
        {"11222333000191", "11.222.333/0001-91", "11222333000191",
         "O CNPJ 11.222.333/0001-91 do campo \"CNPJ\" tem os dígitos verificadores errados. Confira o número."},
        {"112223", "11.222.3__/____-__", "112223", "O campo \"CNPJ\" tem 6 dígitos; um CNPJ tem 14."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        shown.clear();
        auto f = open();
        QTest::mouseClick(f->Alterar, Qt::LeftButton);
        // The editor is still open afterwards, as the next lines read its masked text from it.
        typeInCell(f->DBGrid1, 0, Cgc, QString::fromLatin1(c.typed), false);
        auto* editor = qobject_cast<QLineEdit*>(f->DBGrid1->indexWidget(f->gridModel()->index(0, Cgc)));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->displayText(), QString::fromLatin1(c.edited));
        // Return posts the cell. runQueued delivers the queued warning before it is checked.
        QTest::keyClick(editor, Qt::Key_Return);
        runQueued();
        if (c.warning) {
            ASSERT_EQ(shown.size(), 1u) << sink.texts();
            EXPECT_EQ(shown[0].kind, MessageKind::Warning);
            EXPECT_EQ(shown[0].text, QString::fromUtf8(c.warning));
        } else {
            EXPECT_TRUE(shown.empty()) << sink.texts();
        }
        // The other entity's CNPJ: its editor opened and closed with nothing typed.
        typeInCell(f->DBGrid1, 1, Endereco, "RUA C");
        f->DBGrid1->setCurrentIndex(f->gridModel()->index(1, Cgc));
        f->DBGrid1->edit(f->gridModel()->index(1, Cgc));
        f->DBGrid1->finishEditing();
        shown.clear();
        QTest::mouseClick(f->Confirmar, Qt::LeftButton);
        ASSERT_EQ(shown.size(), 1u) << sink.texts();
        EXPECT_EQ(shown[0].kind, MessageKind::Info);
        EXPECT_EQ(column(1, "CGC"), c.stored);
        EXPECT_EQ(column(2, "CGC"), "11.222.333/0001-81");
        EXPECT_EQ(cell(*f, 1, Cgc), "11.222.333/0001-81");
        // Only a full 14-digit CNPJ is shown in the grid through the mask. Shorter values are not
        // checked there.
        if (std::string(c.stored).size() == 14) {
            EXPECT_EQ(cell(*f, 0, Cgc), QString::fromLatin1(c.edited));
        }
        // Resets entity 1's CNPJ so the next case starts from an empty value.
        db.exec("update TABEMPRESA set CGC = '' where EMPRESA = 1; commit;");
    }
}

// With nothing typed, Escape and the close box leave edit mode without a question; a
// value still being typed in its cell is something typed (the close box asks, and "No"
// keeps it).
TEST_F(UnidGestoraTest, EscapeAndTheCloseBoxAskOnlyWhenSomethingWasTyped) {
    // The sink answers No to any question. With nothing typed, the close box and Escape leave edit
    // mode without asking. With an address still in its editor, the close box asks, and No keeps
    // edit mode.
    struct Case {
        const char* name;
        bool closeBox;
        const char* typing;  // left open in the address cell; nullptr: nothing
    };
    const Case cases[] = {
        {"close box", true, nullptr},
        {"Escape", false, nullptr},
        {"close box, a cell being typed", true, "RUA D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        sink.answer = false;
        auto f = open();
        QTest::mouseClick(f->Alterar, Qt::LeftButton);
        if (c.typing) type(*f, 0, Endereco, QString::fromLatin1(c.typing));
        if (c.closeBox)
            f->close();
        else
            QTest::keyClick(f->DBGrid1, Qt::Key_Escape);
        // In every case the form stays open, because in edit mode these keys leave edit mode or
        // ask instead of closing it.
        EXPECT_TRUE(f->isVisible());
        if (c.typing) {
            ASSERT_EQ(shown.size(), 1u) << sink.texts();
            EXPECT_TRUE(shown[0].question);
            expectMode(*f, true);
            // After No, finishing the open editor posts the typed address, showing that the answer
            // kept it.
            f->DBGrid1->finishEditing();
            EXPECT_EQ(cell(*f, 0, Endereco), QString::fromLatin1(c.typing));
        } else {
            EXPECT_TRUE(shown.empty()) << sink.texts();
            expectMode(*f, false);
        }
    }
}
