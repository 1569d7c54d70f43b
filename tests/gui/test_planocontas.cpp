// The chart-of-accounts mapping screen and its court-account lookup through their
// real widgets: listing and colours, search, mapping, save, cancel and failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/messagesink.h"
#include "data/datapacket.h"
#include "register_support.h"
#include "screens/pesconta.h"
#include "screens/planocontas.h"
#include "testdb.h"

using namespace tcese;
using namespace tcese::screens;
using namespace tcese::testing;
namespace fs = std::filesystem;

namespace {

// Grid column positions of the chart screen, in the order the header titles are checked.
enum Col { Conta, Titulo, Superior, CodigoTce };

// Fixture for the chart screen. It holds three accounts and a three-row court table written to a
// file. InstalledScreenTest supplies `ini`, `shown` and `whileModalOpen`.
class PlanoContasTest : public InstalledScreenTest {
protected:
    void SetUp() override {
        // Account 211 has SEQ_TCE NULL and 111 has only blanks; both count as unmapped. Account
        // 112 is mapped to court sequence 7.
        db.exec(
            "insert into CONPLA (BALCO, TIP, TITCO, SEQ_TCE) values ('211', 'S', 'Fornecedores', NULL);"
            "insert into CONPLA (BALCO, TIP, TITCO, SEQ_TCE) values ('111', 'S', 'Caixa Geral', '  ');"
            "insert into CONPLA (BALCO, TIP, TITCO, SEQ_TCE) values ('112', 'A', 'Bancos', '7');"
            "commit;");
        // The court table is written before the DataModule connects, so it is in place when the
        // screen opens.
        writeCourtTable();
        db.connect(dm);
    }

    // The court lookup reads this file, in TABDEF under the database folder; one test removes it.
    fs::path courtFile() const { return db.dir() / "TABDEF" / "PLANO_CONTAS_SE.XML"; }

    // Builds the court table as a datapacket with three accounts. Sequence 12 was deactivated in
    // 2005. Sequences 7 and 25 have an empty deactivation year and a blank one, which after
    // trimming both count as active.
    void writeCourtTable() const {
        RecordSet rs("PLANO");
        rs.addField({"nu_SequencialTC", FieldType::Int32});
        rs.addField({"cd_ContaTC", FieldType::String, 34});
        rs.addField({"de_ContaTC", FieldType::String, 100});
        rs.addField({"dt_AnoAtivacao", FieldType::String, 4});
        rs.addField({"dt_AnoDesativacao", FieldType::String, 4});
        rs.createDataSet();
        const std::vector<std::vector<std::string>> rows = {{"7", "1111", "BANCOS CONTA MOVIMENTO", "2000", ""},
                                                            {"12", "1112", "Caixa", "2000", "2005"},
                                                            {"25", "2111", "FORNECEDORES", "2000", " "}};
        // Every value is set as text; nu_SequencialTC is an Int32 field, so "7" is stored as the
        // number 7.
        for (const auto& r : rows) {
            rs.append();
            rs.field("nu_SequencialTC").setAsString(r[0]);
            rs.field("cd_ContaTC").setAsString(r[1]);
            rs.field("de_ContaTC").setAsString(r[2]);
            rs.field("dt_AnoAtivacao").setAsString(r[3]);
            rs.field("dt_AnoDesativacao").setAsString(r[4]);
            rs.post();
        }
        // saveDatapacket writes the record set to the file the lookup opens.
        saveDatapacket(rs, courtFile());
    }

    // Opens the chart screen shown, in browse mode, on `dm`, `ini` and the recording sink.
    std::unique_ptr<TFrmPlano> open() {
        auto f = std::make_unique<TFrmPlano>(dm, ini, sink);
        f->show();
        return f;
    }

    // SEQ_TCE and CODIGO_TCE of an account as the database holds them.
    std::string stored(const std::string& balco, const char* column = "SEQ_TCE") {
        // Reads the database directly, bypassing the screen, so a test can tell saved values from
        // what the grid shows. By the tests, NULL reads as "" while blanks come back as they are
        // ("  ").
        RecordSet rs("check");
        dm.Conexao.open(rs, std::string("select ") + column + " from CONPLA where BALCO = '" + balco + "'");
        return rs.field(column).asString();
    }

    // Display text of one grid cell.
    static QString cell(const TFrmPlano& f, int row, int col) {
        return f.gridModel()->index(row, col).data().toString();
    }
    // Finds a row by account number, since the tests do not rely on grid order. When the account
    // is missing it records a failure and returns row 0, so the caller still gets a valid index.
    static int rowOf(const TFrmPlano& f, const QString& balco) {
        for (int r = 0; r < f.gridModel()->rowCount(); ++r)
            if (cell(f, r, Conta) == balco) return r;
        ADD_FAILURE() << "no account " << balco.toStdString();
        return 0;
    }
    // Makes the account's row current, on the only editable column.
    static void goTo(TFrmPlano& f, const QString& balco) {
        f.DBGrid1->setCurrentIndex(f.gridModel()->index(rowOf(f, balco), Superior));
    }
    // Asks the grid's drawing hook how the title cell of `row` is styled, with default options,
    // without painting.
    static CellStyle style(const TFrmPlano& f, int row) {
        return f.DBGrid1DrawColumnCell(f.gridModel()->index(row, Titulo), {});
    }

    // Opens the lookup with F1 from the grid and picks the court account found by
    // searching `text` in the sequence column.
    void pick(TFrmPlano& f, const QString& seq) {
        // whileModalOpen is given the callback before F1 is pressed, because the lookup then runs
        // modally and F1 does not return until it closes. Inside, the sequence is typed, Enter
        // searches with the default sequence option, and Confirmar takes the row found.
        whileModalOpen<TFrmPesConta>([seq](TFrmPesConta& d) {
            QTest::keyClicks(d.MaskEdit1, seq);
            QTest::keyClick(d.MaskEdit1, Qt::Key_Return);
            d.Confirmar->click();
        });
        // F1 on the grid opens the lookup only in edit mode, so callers press "Alterar" first.
        QTest::keyClick(f.DBGrid1, Qt::Key_F1);
    }

    // The browse-mode state: only "Alterar" is offered, the close button reads "Fecha&r" and the
    // parent column cannot be edited.
    void expectBrowseMode(const TFrmPlano& f) {
        EXPECT_FALSE(f.editMode());
        EXPECT_TRUE(f.Alterar->isEnabled());
        EXPECT_FALSE(f.Confirmar->isEnabled());
        EXPECT_FALSE(f.Pesquisa->isEnabled());
        EXPECT_EQ(f.Fechar->text(), "Fecha&r");
        EXPECT_FALSE(f.gridModel()->flags(f.gridModel()->index(0, Superior)) & Qt::ItemIsEditable);
    }
};

}  // namespace

// Accounts with no court mapping stand out in the grid.
TEST_F(PlanoContasTest, ListsTheChartInBrowseModeWithUnmappedAccountsInBoldRed) {
    auto f = open();
    EXPECT_EQ(f->windowTitle(), "Elenco do Plano de Contas");
    expectBrowseMode(*f);
    const QStringList titles = {"Conta", "Título", "Conta Superior", "Código TCE"};
    for (int c = 0; c < titles.size(); ++c)
        EXPECT_EQ(f->gridModel()->headerData(c, Qt::Horizontal).toString(), titles[c]);
    ASSERT_EQ(f->gridModel()->rowCount(), 3);

    struct Case {
        QString balco;
        bool unmapped;
    };
    // NULL and blanks are both unmapped.
    for (const Case& c : {Case{"211", true}, Case{"111", true}, Case{"112", false}}) {
        const CellStyle s = style(*f, rowOf(*f, c.balco));
        EXPECT_EQ(s.bold, c.unmapped) << c.balco.toStdString();
        EXPECT_EQ(s.text, c.unmapped ? QColor(255, 0, 0) : QColor(Qt::black)) << c.balco.toStdString();
    }
    // Drawing the grid shows no box.
    EXPECT_TRUE(shown.empty());
}

// Search moves the current row and never filters the grid.
TEST_F(PlanoContasTest, SearchMovesToTheFirstAccountBeginningWithTheText) {
    auto f = open();
    struct Case {
        bool byTitle;
        const char* typed;
        QString expected;
    };
    // Typed letters become upper case and the match ignores case; no match leaves the row.
    const Case cases[] = {
        {false, "11", "111"}, {true, "caixa", "111"}, {false, "2", "211"}, {true, "ban", "112"}, {false, "99", "112"}};
    for (const Case& c : cases) {
        (c.byTitle ? f->RadioButton2 : f->RadioButton1)->setChecked(true);
        // Each case starts from an empty box, so texts do not add up.
        f->MaskEdit1->clear();
        QTest::keyClicks(f->MaskEdit1, QString::fromLatin1(c.typed));
        EXPECT_EQ(f->MaskEdit1->text(), QString::fromLatin1(c.typed).toUpper());
        // Enter in the box starts the search.
        QTest::keyClick(f->MaskEdit1, Qt::Key_Return);
        // The screen's current record and the grid's current row must agree on the account found.
        EXPECT_EQ(f->displayed().field("BALCO").asString(), c.expected.toStdString()) << c.typed;
        EXPECT_EQ(f->DBGrid1->currentIndex().row(), rowOf(*f, c.expected)) << c.typed;
    }
}

// The court lookup is reachable only in edit mode, and from there by both the button and F1.
TEST_F(PlanoContasTest, LookupOpensOnlyInEditModeByButtonOrF1) {
    auto f = open();
    // In browse mode F1 and the button do nothing (a lookup would block here).
    QTest::keyClick(f->DBGrid1, Qt::Key_F1);
    f->Pesquisa->click();
    // F1 is not taken by the form's key handler in browse mode.
    EXPECT_FALSE(f->FormKeyDown(Qt::Key_F1));

    f->Alterar->click();
    EXPECT_TRUE(f->Pesquisa->isEnabled());
    bool opened = false;
    // Checks the lookup as it opens: default option, three court rows, styling, searches. It then
    // leaves without choosing.
    whileModalOpen<TFrmPesConta>([&](TFrmPesConta& d) {
        opened = true;
        EXPECT_EQ(d.windowTitle(), "Pesquisa Elenco de Contas do TCE/SE");
        EXPECT_TRUE(d.RadioButton1->isChecked());
        EXPECT_EQ(d.gridModel()->rowCount(), 3);
        EXPECT_EQ(d.gridModel()->headerData(0, Qt::Horizontal).toString(), "Cód. Conta");
        // Deactivated (a year after trimming) in bold red, the others black.
        const bool deactivated[] = {false, true, false};
        for (int r = 0; r < 3; ++r) {
            const CellStyle s = d.DBGrid1DrawColumnCell(d.gridModel()->index(r, 2), {});
            EXPECT_EQ(s.bold, deactivated[r]) << r;
            EXPECT_EQ(s.text, deactivated[r] ? QColor(255, 0, 0) : QColor(Qt::black)) << r;
        }
        // Each entry is an option, a text and the row expected to become current. "2111" by code
        // lands on row 2 and "caixa" by description on row 1. "7" by sequence lands on row 0, and
        // "ZZZ" finds nothing, so the row stays at 0.
        expectSearches(d, {{d.RadioButton2, "2111", 2},
                           {d.RadioButton3, "caixa", 1},
                           {d.RadioButton1, "7", 0},
                           {d.RadioButton3, "ZZZ", 0}});
        // Leaving without choosing changes nothing on the screen.
        d.Fechar->click();  // "Cancela&r": nothing chosen
    });
    QTest::keyClick(f->DBGrid1, Qt::Key_F1);
    EXPECT_TRUE(opened);
    // The current account is still 211 and its mapping is still NULL.
    EXPECT_EQ(f->displayed().field("BALCO").asString(), "211");
    EXPECT_TRUE(f->displayed().field("SEQ_TCE").isNull());
}

// A choice and a typed parent account reach CONPLA only with "Confirmar".
TEST_F(PlanoContasTest, MappedAccountAndParentAreSavedToConpla) {
    auto f = open();
    f->Alterar->click();
    // 111 is unmapped (blanks), so the pick below visibly maps it.
    goTo(*f, "111");
    // A deactivated court account can still be chosen.
    pick(*f, "12");
    const int row = rowOf(*f, "111");
    EXPECT_EQ(cell(*f, row, CodigoTce), "12");
    // Once mapped, the row loses its bold red.
    EXPECT_FALSE(style(*f, row).bold);
    // The database still holds the blanks until "Confirmar".
    EXPECT_EQ(stored("111"), "  ");  // not before "&Confirmar"

    // The parent account is typed in the grid; the other columns are not editable.
    for (int c : {Conta, Titulo, CodigoTce})
        EXPECT_FALSE(f->gridModel()->flags(f->gridModel()->index(row, c)) & Qt::ItemIsEditable) << c;
    const QModelIndex idx = f->gridModel()->index(row, Superior);
    f->DBGrid1->setCurrentIndex(idx);
    // Opens the delegate editor on the parent column so typing goes through it, not through
    // setData.
    f->DBGrid1->edit(idx);
    auto* editor = qobject_cast<QLineEdit*>(f->DBGrid1->indexWidget(idx));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "1.1.1");

    // The save runs in its own transaction. Afterwards one info box with caption "Atenção" is
    // shown, and the screen is back in browse mode with no transaction left open.
    f->Confirmar->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Alteração efetuada com Sucesso!");
    EXPECT_EQ(shown[0].kind, MessageKind::Info);
    EXPECT_EQ(shown[0].caption, "Atenção");
    expectBrowseMode(*f);
    EXPECT_FALSE(dm.Conexao.inTransaction());
    // Only the changed row is written: 111 gets 12 and "1.1.1", and 211 stays NULL (read as "").
    EXPECT_EQ(stored("111"), "12");
    EXPECT_EQ(stored("111", "CODIGO_TCE"), "1.1.1");
    EXPECT_EQ(stored("211"), "");
    EXPECT_EQ(cell(*f, rowOf(*f, "111"), CodigoTce), "12");
}

// Cancelling a pending choice discards it without writing or showing a box.
TEST_F(PlanoContasTest, CancelAfterChoosingLeavesConplaUnchanged) {
    auto f = open();
    f->Alterar->click();
    goTo(*f, "211");
    pick(*f, "25");
    EXPECT_EQ(cell(*f, rowOf(*f, "211"), CodigoTce), "25");
    // In edit mode the close button becomes the cancel button.
    EXPECT_EQ(f->Fechar->text(), "Cancela&r");
    f->Fechar->click();
    expectBrowseMode(*f);
    // Cancel keeps the window open; only a second press in browse mode closes it.
    EXPECT_TRUE(f->isVisible());
    // The grid goes back to what the database holds, an empty mapping for 211.
    EXPECT_EQ(cell(*f, rowOf(*f, "211"), CodigoTce), "");
    EXPECT_EQ(stored("211"), "");
    EXPECT_TRUE(shown.empty());
    f->Fechar->click();  // browse mode: closes
    EXPECT_FALSE(f->isVisible());
}

// "Confirmar" with no pending change still reports success and leaves the data alone.
TEST_F(PlanoContasTest, ConfirmWithoutChangesReportsSuccess) {
    auto f = open();
    f->Alterar->click();
    f->Confirmar->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Alteração efetuada com Sucesso!");
    expectBrowseMode(*f);
    EXPECT_EQ(stored("112"), "7");
}

// A row changed elsewhere since it was read makes the save fail. The screen stays in edit mode
// with the choice kept, so the user can cancel and reload.
TEST_F(PlanoContasTest, FailedSaveRollsBackAndKeepsTheChoiceForAnotherTry) {
    auto f = open();
    f->Alterar->click();
    goTo(*f, "211");
    pick(*f, "25");
    // The row changed in the database since it was read: its update finds nothing.
    dm.Conexao.execute("update CONPLA set TITCO = 'Outro' where BALCO = '211'");
    // The outside change is committed so it is visible to the save.
    if (dm.Conexao.inTransaction()) dm.Conexao.commit();

    f->Confirmar->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Erro ao Alterar as Informações!");
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    // The reason goes under the details: another user, not a bad value.
    EXPECT_TRUE(shown[0].detail.contains("alterado por outro usuário")) << shown[0].detail.toStdString();
    EXPECT_TRUE(f->editMode());
    EXPECT_TRUE(f->Confirmar->isEnabled());
    // The failed save's transaction was rolled back, not left open.
    EXPECT_FALSE(dm.Conexao.inTransaction());
    // The choice of 25 remains in the grid for another attempt, while the database keeps NULL.
    EXPECT_EQ(cell(*f, rowOf(*f, "211"), CodigoTce), "25");
    EXPECT_EQ(stored("211"), "");

    // "Cancela&r" reloads what the database holds.
    f->Fechar->click();
    // After cancel, the grid shows the title changed elsewhere and drops the choice.
    EXPECT_EQ(cell(*f, rowOf(*f, "211"), Titulo), "Outro");
    EXPECT_EQ(cell(*f, rowOf(*f, "211"), CodigoTce), "");
}

// A save that throws (the connection is gone) is a failed save too.
TEST_F(PlanoContasTest, SaveThatThrowsKeepsEditModeAndTheChoice) {
    // Same outcome as a refused update, but here the save throws because the connection is closed.
    auto f = open();
    f->Alterar->click();
    goTo(*f, "211");
    pick(*f, "25");
    dm.Conexao.close();

    f->Confirmar->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Erro ao Alterar as Informações!");
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(f->editMode());
    EXPECT_TRUE(f->Confirmar->isEnabled());
    EXPECT_EQ(cell(*f, rowOf(*f, "211"), CodigoTce), "25");
}

// Without the court file the lookup cannot open. The user is told which file is missing, and the
// account stays unmapped.
TEST_F(PlanoContasTest, MissingCourtTableNamesTheFileAndChangesNothing) {
    fs::remove(courtFile());
    auto f = open();
    f->Alterar->click();
    goTo(*f, "211");
    // No whileModalOpen is needed: the dialog reports and closes itself before any modal loop
    // would wait.
    f->Pesquisa->click();  // the dialog reports and closes by itself
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(shown[0].text.contains("PLANO_CONTAS_SE.XML")) << shown[0].text.toStdString();
    EXPECT_TRUE(f->editMode());
    EXPECT_EQ(cell(*f, rowOf(*f, "211"), CodigoTce), "");
}

// Pressing Down past the last row must not append a row, either in the grid or in the screen's
// record set, and so none reaches CONPLA.
TEST_F(PlanoContasTest, MovingPastTheLastRowAddsNoRow) {
    auto f = open();
    f->Alterar->click();
    // Row 2 is the last of the three.
    f->DBGrid1->setCurrentIndex(f->gridModel()->index(2, Superior));
    f->DBGrid1->setFocus();
    QTest::keyClick(f->DBGrid1, Qt::Key_Down);
    QTest::keyClick(f->DBGrid1, Qt::Key_Down);
    EXPECT_EQ(f->gridModel()->rowCount(), 3);
    EXPECT_EQ(f->displayed().recordCount(), 3);
    // The save goes through; the count then shows that no extra row was written.
    f->Confirmar->click();
    RecordSet rs("count");
    dm.Conexao.open(rs, "select count(*) as N from CONPLA");
    EXPECT_EQ(rs.field("N").asInteger(), 3);
}

// A picture of the screen for the documentation: runs only when
// TCESE_SCREENSHOT_DIR names a folder (under xvfb-run with QT_QPA_PLATFORM=xcb).
TEST_F(PlanoContasTest, Screenshot) {
    // Without the variable the test skips, so ordinary runs never write an image.
    const QString dir = qEnvironmentVariable("TCESE_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "TCESE_SCREENSHOT_DIR not set";
    // Extra accounts whose parent codes chain 1, 11, 1113, so the picture shows a small hierarchy.
    for (const char* sql :
         {"insert into CONPLA (BALCO, TIP, TITCO, CODIGO_TCE, SEQ_TCE) values ('1', 'S', 'ATIVO', NULL, '1')",
          "insert into CONPLA (BALCO, TIP, TITCO, CODIGO_TCE, SEQ_TCE) values ('11', 'S', 'ATIVO CIRCULANTE', '1', "
          "'2')",
          "insert into CONPLA (BALCO, TIP, TITCO, CODIGO_TCE, SEQ_TCE) values ('1113', 'A', 'APLICACOES FINANCEIRAS', "
          "'11', NULL)"})
        dm.Conexao.execute(sql);
    // Committed before the screen opens so that the screen reads them.
    if (dm.Conexao.inTransaction()) dm.Conexao.commit();
    auto f = open();
    f->Alterar->click();
    goTo(*f, "111");
    f->DBGrid1->setFocus();
    // Lets pending layout and paint events run before the widget is grabbed.
    QApplication::processEvents();
    QDir().mkpath(dir);
    ASSERT_TRUE(f->grab().save(QDir(dir).filePath("planocontas.png"), "PNG"));
}

// The parent column takes at most 20 characters. The limit is checked both when a value is set on
// the model directly and when it is typed in the editor.
TEST_F(PlanoContasTest, ParentAccountTakesAtMostTwentyCharacters) {
    auto f = open();
    f->Alterar->click();
    const QModelIndex idx = f->gridModel()->index(rowOf(*f, "111"), Superior);
    // A value that does not come through the editor is refused, naming the column.
    EXPECT_FALSE(f->gridModel()->setData(idx, QString(27, QLatin1Char('1'))));
    // The refusal's box is checked only after pending events run.
    QApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_EQ(shown[0].text, "O campo \"Conta Superior\" aceita no máximo 20 caracteres.");

    // The editor stops at the twentieth character; that much is saved.
    f->DBGrid1->setCurrentIndex(idx);
    f->DBGrid1->edit(idx);
    auto* editor = qobject_cast<QLineEdit*>(f->DBGrid1->indexWidget(idx));
    ASSERT_NE(editor, nullptr);
    // Types 27 characters (14 digits, 13 dots). The editor keeps the first 20, ending on a dot.
    QTest::keyClicks(editor, "1.1.1.1.1.1.1.1.1.1.1.1.1.1");
    EXPECT_EQ(editor->text(), "1.1.1.1.1.1.1.1.1.1.");
    f->Confirmar->click();
    // The second box is the success message; the first was the refusal above.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Alteração efetuada com Sucesso!");
    EXPECT_EQ(stored("111", "CODIGO_TCE"), "1.1.1.1.1.1.1.1.1.1.");
}

// CONPLA.CODIGO_TCE holds 34 characters, the column takes 20.
TEST_F(PlanoContasTest, ParentAccountStoredWiderIsShownWholeAndNotSavedCut) {
    // 13 digits and 12 dots make 25 characters. That is within CONPLA's 34 but over the column's
    // 20.
    const std::string wide = "1.1.1.1.1.1.1.1.1.1.1.1.1";  // 25 characters
    dm.Conexao.execute("update CONPLA set CODIGO_TCE = '" + wide + "' where BALCO = '111'");
    if (dm.Conexao.inTransaction()) dm.Conexao.commit();
    auto f = open();
    f->Alterar->click();
    const QModelIndex idx = f->gridModel()->index(rowOf(*f, "111"), Superior);
    // The editor shows the whole 25 characters; it does not cut them on opening.
    f->DBGrid1->setCurrentIndex(idx);
    f->DBGrid1->edit(idx);
    auto* editor = qobject_cast<QLineEdit*>(f->DBGrid1->indexWidget(idx));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().toStdString(), wide);
    // The pick changes the same row, so the save has to write the over-long value.
    pick(*f, "12");  // a change to the same row

    f->Confirmar->click();
    QApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Erro ao Alterar as Informações!");
    // The detail states the limit, the actual length and the value itself.
    EXPECT_EQ(shown[0].detail.toStdString(),
              "O campo \"Conta Superior\" aceita no máximo 20 caracteres e tem 25: \"" + wide + "\".");
    EXPECT_TRUE(f->editMode());
    // Nothing from the row is saved: the parent code keeps its 25 characters and SEQ_TCE keeps its
    // blanks.
    EXPECT_EQ(stored("111", "CODIGO_TCE"), wide);
    EXPECT_EQ(stored("111"), "  ");
}

// The lookup opens on the court account the row already has, and picks with a
// double-click or Enter as with "Confirmar".
TEST_F(PlanoContasTest, LookupOpensOnTheCurrentCodeAndPicksWithDoubleClickOrEnter) {
    // Maps 112 to sequence 25, which is court row 2, so the first opening has a code to start on.
    db.exec("update CONPLA set SEQ_TCE = '25' where BALCO = '112'; commit;");
    struct Case {
        const char* name;
        int openedOn;  // court row, from 0
        int picked;
        bool doubleClick;
        const char* stored;
    };
    // The second case relies on the first. After the double-click maps 112 to 12 (row 1), the
    // lookup opens on row 1 and Enter on row 0 picks 7.
    const Case cases[] = {
        {"double-click", 2, 1, true, "12"},
        {"Enter", 1, 0, false, "7"},
    };
    auto f = open();
    f->Alterar->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        goTo(*f, "112");
        int openedOn = -1;
        // recNo() is 1-based, hence the minus one to compare with grid rows.
        whileModalOpen<TFrmPesConta>([&openedOn, c](TFrmPesConta& d) {
            openedOn = d.courtTable().recNo() - 1;
            const QModelIndex row = d.gridModel()->index(c.picked, 0);
            if (c.doubleClick) {
                const QPoint at = d.DBGrid1->visualRect(row).center();
                QTest::mouseClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, at);
            } else {
                d.DBGrid1->setCurrentIndex(row);
                QTest::keyClick(d.DBGrid1, Qt::Key_Return);
            }
            // Either way of picking closes the lookup, as "Confirmar" does.
            EXPECT_FALSE(d.isVisible());
        });
        QTest::keyClick(f->DBGrid1, Qt::Key_F1);
        EXPECT_EQ(openedOn, c.openedOn);
        EXPECT_EQ(cell(*f, rowOf(*f, "112"), CodigoTce), c.stored);
    }
    // Only the last pick, 7, is saved.
    f->Confirmar->click();
    EXPECT_EQ(stored("112"), "7");
}
