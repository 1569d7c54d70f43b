// The budget parameters screen through its real widgets: first opening, edit,
// cancel, save with its defaults, refused values, file errors and row colours.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/messagesink.h"
#include "config/pegacaminho.h"
#include "data/datapacket.h"
#include "engine/orcparams.h"
#include "engine_support.h"
#include "register_support.h"
#include "screens/orcamento.h"
#include "testdb.h"

using namespace tcese;
using namespace tcese::screens;
using namespace tcese::testing;
namespace fs = std::filesystem;

namespace {

// Finds the position of a field name in orcParamFields(), and the tests use that position as the
// grid column. The header check in the first test ties the grid to that same order. An unknown
// name records a non-fatal failure and falls back to column 0, so the test goes on and reports the
// mismatches that follow.
int column(std::string_view field) {
    const auto fields = orcParamFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == field) return static_cast<int>(i);
    ADD_FAILURE() << "no field " << field;
    return 0;
}

using Values = std::map<std::string, std::string>;

// Every test here drives a real TFrmOrcamento. db, dm, ini, sink and shown are not declared in
// this class, so they come from InstalledScreenTest; shown holds the messages the screen gave, in
// order, as the tests read them.
class OrcamentoTest : public InstalledScreenTest {
protected:
    // Connecting db to dm first lets paramorc() put rows in PARAMORC before the screen reads them
    // when it is opened.
    void SetUp() override { db.connect(dm); }

    // Inserts one committed PARAMORC row. The first test shows where its columns land: LEI becomes
    // LEI_ORC "30/2006", '2005-12-01' shows as "01/12/2005", PERCE 12.5 becomes PERC_SUPLEMENTACAO
    // "12,50" and PORCENTO 54 becomes PERC_MAX_PESSOAL "54,00".
    void paramorc() {
        db.exec(
            "insert into PARAMORC (LEI_PPA, DTPUBLICACAO_PPA, LEI_LDO, DTPUBLICACAO_LDO, LEI, DTPUBLICACAO, PERCE, "
            "PORCENTO)"
            " values ('10/2005', '2005-12-01', '20/2006', '2006-06-30', '30/2006', '2006-12-20', 12.5, 54);"
            "commit;");
    }

    // The screen loads and saves ORC_TCE_SE.XML inside the folder PegaCaminho gives for "D" and
    // ini. Every file check in these tests goes through this path.
    fs::path paramFile() const { return fs::path(PegaCaminho("D", ini)) / "ORC_TCE_SE.XML"; }

    // A parameter file with these rows, written as the program writes it.
    void writeRows(const std::vector<Values>& rows) const {
        // Uses the screen's own field definitions but clears required on each of them, so a row
        // that sets only a few fields can still be posted and written.
        RecordSet rs("ORC");
        for (auto d : orcParamFieldDefs()) {
            d.required = false;
            rs.addField(d);
        }
        // createDataSet must come after every addField and before the first append.
        rs.createDataSet();
        for (const auto& row : rows) {
            rs.append();
            // Each key must name a field of orcParamFieldDefs(), and the values go in as text. The
            // screenshot row passes its percentage as "12.5", while the grid shows decimals with a
            // comma.
            for (const auto& [k, v] : row) rs.field(k).setAsString(v);
            rs.post();
        }
        // Replacing the file here while a screen is open leaves that screen holding an older copy,
        // which the two changed-file tests rely on.
        saveDatapacket(rs, paramFile());
    }

    // Loads a fresh RecordSet from disk on each call, so a check sees what was saved and not what
    // the screen holds.
    RecordSet readFile() const {
        RecordSet rs("ORC");
        loadDatapacket(rs, paramFile());
        return rs;
    }

    // Each call builds a separate screen on the same dm, ini and sink. Opening it reads the file
    // and creates the file from PARAMORC when it does not yet exist.
    std::unique_ptr<TFrmOrcamento> open() {
        auto f = std::make_unique<TFrmOrcamento>(dm, ini, sink);
        f->show();
        return f;
    }

    // Returns the text the grid model displays, not the stored value: a blank percentage saved as
    // "0" reads back here as "0,00".
    static QString cell(const TFrmOrcamento& f, int row, std::string_view field) {
        return f.gridModel()->index(row, column(field)).data().toString();
    }

    // Types into a cell through its editor, which stays open (the next cell or the
    // save writes it, as in the grid). Empty text clears the cell.
    static void type(TFrmOrcamento& f, int row, std::string_view field, const QString& text) {
        const QModelIndex idx = f.gridModel()->index(row, column(field));
        f.DBGrid1->setCurrentIndex(idx);
        f.DBGrid1->edit(idx);
        // A failed ASSERT ends only this helper, not the calling test, which carries on. A null
        // editor means the cell could not be edited, as in browse mode.
        auto* editor = qobject_cast<QLineEdit*>(f.DBGrid1->indexWidget(idx));
        ASSERT_NE(editor, nullptr) << field;
        // Selecting all and pressing Backspace empties the editor through a key event, so an empty
        // text argument leaves the cell blank.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        // QTest types ASCII only.
        bool ascii = true;
        // One character at 128 or above sends the whole text down the insert() path. For example,
        // "PPA Revisão.DOC" is inserted whole, while "2x5,5" is typed key by key.
        for (QChar c : text) ascii = ascii && c.unicode() < 128;
        if (ascii) {
            // Typing key by key lets the editor refuse characters one at a time, which the
            // number-cell test depends on.
            QTest::keyClicks(editor, text);
        } else {
            editor->insert(text);
        }
    }

    // Browse mode is checked by five signs together: editMode() false, Alterar enabled, Confirmar
    // disabled, Fechar captioned "Fecha&r" and cell (0,0) not editable.
    static void expectBrowseMode(const TFrmOrcamento& f) {
        EXPECT_FALSE(f.editMode());
        EXPECT_TRUE(f.Alterar->isEnabled());
        EXPECT_FALSE(f.Confirmar->isEnabled());
        EXPECT_EQ(f.Fechar->text(), "Fecha&r");
        EXPECT_FALSE(f.gridModel()->flags(f.gridModel()->index(0, 0)) & Qt::ItemIsEditable);
    }
    // The mirror of browse mode: Fechar's caption turns to "Cancela&r", and in this mode the
    // button drops the edit instead of closing the screen.
    static void expectEditMode(const TFrmOrcamento& f) {
        EXPECT_TRUE(f.editMode());
        EXPECT_FALSE(f.Alterar->isEnabled());
        EXPECT_TRUE(f.Confirmar->isEnabled());
        EXPECT_EQ(f.Fechar->text(), "Cancela&r");
        EXPECT_TRUE(f.gridModel()->flags(f.gridModel()->index(0, 0)) & Qt::ItemIsEditable);
    }
};

}  // namespace

// The file is absent before the first opening and present after it, with no message shown. The
// single PARAMORC row becomes the grid's only row.
TEST_F(OrcamentoTest, FirstOpeningCreatesTheFileAndShowsItReadOnly) {
    paramorc();
    ASSERT_FALSE(fs::exists(paramFile()));
    auto f = open();
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(fs::exists(paramFile()));
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Orçamento"));
    EXPECT_EQ(f->pnTitulo->text(), QString::fromUtf8("Parâmetros do Orçamento"));

    const auto* m = f->gridModel();
    ASSERT_EQ(m->columnCount(), 24);
    // Checks all 24 headers in field order, which is what lets column() map a field name to a grid
    // column.
    for (int c = 0; c < 24; ++c) {
        const auto title = orcParamFields()[static_cast<std::size_t>(c)].title;
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(title.data(), title.size()));
    }
    // PERC_MIN_EDU "25", PERC_LIM_OP_CRED "0" and PPA_NOVO_ALTERADO "0" below are filled in
    // although the PARAMORC insert sets none of them. Fields with no value show as empty text.
    ASSERT_EQ(m->rowCount(), 1);
    // clang-format off
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"LEI_PPA", "10/2005"},           {"DTPUBLICACAO_PPA", "01/12/2005"}, {"LEI_ORC", "30/2006"},
        {"DTPUBLICACAO_ORC", "20/12/2006"}, {"PERC_SUPLEMENTACAO", "12,50"},  {"PERC_LIM_OP_CRED", "0"},
        {"ATO_DET_DESPESA", ""},          {"DATA_ENV_LEG_PPA", ""},           {"NOME_ARQ_PPA", ""},
        {"PERC_MIN_EDU", "25"},           {"PERC_MAX_PESSOAL", "54,00"},      {"PPA_NOVO_ALTERADO", "0"},
    };
    // clang-format on
    for (const auto& [field, text] : expected) EXPECT_EQ(cell(*f, 0, field), text) << field;

    expectBrowseMode(*f);
    const QModelIndex idx = m->index(0, column("LEI_LDO"));
    // Qt prints this warning when edit() is called on a cell that cannot be edited; ignoreMessage
    // keeps it out of the output.
    QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    f->DBGrid1->edit(idx);
    EXPECT_EQ(f->DBGrid1->indexWidget(idx), nullptr) << "the grid is read-only in browse mode";

    // In browse mode Fechar hides the screen.
    QTest::mouseClick(f->Fechar, Qt::LeftButton);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(OrcamentoTest, EveryWayOfCancellingRestoresTheFileAndKeepsTheScreenOpen) {
    paramorc();
    const std::vector<std::pair<const char*, std::function<void(TFrmOrcamento&)>>> ways = {
        {"Cancela&r", [](TFrmOrcamento& f) { QTest::mouseClick(f.Fechar, Qt::LeftButton); }},
        {"close box", [](TFrmOrcamento& f) { f.close(); }},
        {"Escape", [](TFrmOrcamento& f) { QTest::keyClick(f.DBGrid1, Qt::Key_Escape); }},
    };
    sink.answer = true;  // drop what was typed
    // Each way of cancelling gets a new screen over the same file, so one way's edit cannot leak
    // into the next.
    for (const auto& [name, cancel] : ways) {
        SCOPED_TRACE(name);
        auto f = open();
        // The file's bytes before editing are the measure of "nothing written" at the end of each
        // pass.
        const std::string before = readBytes(paramFile());
        QTest::mouseClick(f->Alterar, Qt::LeftButton);
        expectEditMode(*f);
        // The displayed record set goes into Edit mode together with the screen.
        EXPECT_EQ(f->displayed().mode(), RecordSet::Mode::Edit);
        type(*f, 0, "LEI_LDO", "99/2099");
        type(*f, 0, "PERC_MIN_EDU", "");  // the previous cell is written on leaving it
        // LEI_LDO already shows the typed text, so the cancel below has a written cell to undo,
        // besides the one still in its editor.
        EXPECT_EQ(cell(*f, 0, "LEI_LDO"), "99/2099");

        if (std::string(name) == "Escape") f->DBGrid1->cancelEditing();  // the first Escape closes the cell editor
        cancel(*f);
        EXPECT_TRUE(f->isVisible());
        expectBrowseMode(*f);
        EXPECT_EQ(f->displayed().mode(), RecordSet::Mode::Browse);
        // Cancelling restores both the written cell and the open one to their PARAMORC values,
        // "20/2006" and "25", and leaves the file's bytes unchanged.
        EXPECT_EQ(cell(*f, 0, "LEI_LDO"), "20/2006");
        EXPECT_EQ(cell(*f, 0, "PERC_MIN_EDU"), "25");
        EXPECT_EQ(readBytes(paramFile()), before);

        cancel(*f);  // from browse mode it closes
        EXPECT_FALSE(f->isVisible());
    }
    // Escape and the close box ask before they drop what was typed; "Cancela&r" is asked for.
    ASSERT_EQ(shown.size(), 2u);
    for (const Shown& s : shown) EXPECT_TRUE(s.question) << s.text.toStdString();
}

TEST_F(OrcamentoTest, EscapeAndTheCloseBoxKeepWhatWasTypedWhenTheUserSaysNo) {
    paramorc();
    const std::vector<std::pair<const char*, std::function<void(TFrmOrcamento&)>>> ways = {
        {"close box", [](TFrmOrcamento& f) { f.close(); }},
        {"Escape", [](TFrmOrcamento& f) { QTest::keyClick(f.DBGrid1, Qt::Key_Escape); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        // Clearing shown on each pass makes the single expected message this pass's question.
        shown.clear();
        auto f = open();
        QTest::mouseClick(f->Alterar, Qt::LeftButton);
        type(*f, 0, "LEI_LDO", "99/2099");
        // finishEditing writes the typed text into the cell and closes the editor, so the close or
        // the Escape reaches the screen and not the editor.
        f->DBGrid1->finishEditing();
        sink.answer = false;
        // Answering no means keep editing: the screen must stay visible, in edit mode, with the
        // typed value still there.
        leave(*f);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, QString::fromUtf8("Existem alterações que não foram gravadas.\rDeseja descartá-las?"));
        EXPECT_TRUE(f->isVisible());
        expectEditMode(*f);
        EXPECT_EQ(cell(*f, 0, "LEI_LDO"), "99/2099");
    }
}

TEST_F(OrcamentoTest, ConfirmSavesTheTypedValuesWithTheDefaultsOfBlankPercentages) {
    paramorc();
    auto f = open();
    QTest::mouseClick(f->Alterar, Qt::LeftButton);
    type(*f, 0, "LEI_ORC", "1234567890");  // the field holds 8 characters
    type(*f, 0, "NOME_ARQ_PPA", QString::fromUtf8("PPA Revisão.DOC"));
    type(*f, 0, "DATA_ENV_LEG_PPA", "15/08/2005");
    type(*f, 0, "LEI_LDO", "");
    type(*f, 0, "PERC_SUPLEMENTACAO", "");
    type(*f, 0, "PERC_LIM_OP_CRED", "");
    type(*f, 0, "PERC_MAX_PESSOAL", "");  // still in its editor when Confirmar is pressed
    // Confirmar must first write PERC_MAX_PESSOAL's open editor; otherwise the file would keep
    // "54" and not get the blank's default.
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);

    ASSERT_EQ(shown.size(), 1u) << shown[0].text.toStdString();
    EXPECT_EQ(shown[0].kind, MessageKind::Info);
    EXPECT_EQ(shown[0].text, "Arquivo Salvo com Sucesso!");
    expectBrowseMode(*f);
    // After the save the blank percentage displays "0,00", while the file holds "0".
    EXPECT_EQ(cell(*f, 0, "PERC_SUPLEMENTACAO"), "0,00");
    // The ten typed characters end as their first eight, "12345678".
    EXPECT_EQ(cell(*f, 0, "LEI_ORC"), "12345678");

    // LEI_LDO, cleared, is saved as empty text, while the three cleared percentages become "0".
    // PERC_MIN_EDU, untouched, keeps "25", and the accented file name is saved unchanged.
    RecordSet saved = readFile();
    ASSERT_EQ(saved.recordCount(), 1);
    // clang-format off
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"LEI_PPA", "10/2005"},         {"LEI_ORC", "12345678"},          {"NOME_ARQ_PPA", "PPA Revisão.DOC"},
        {"DATA_ENV_LEG_PPA", "15/08/2005"}, {"LEI_LDO", ""},              {"PERC_SUPLEMENTACAO", "0"},
        {"PERC_LIM_OP_CRED", "0"},      {"PERC_MAX_PESSOAL", "0"},        {"PERC_MIN_EDU", "25"},
        {"PPA_NOVO_ALTERADO", "0"},
    };
    // clang-format on
    for (const auto& [field, text] : expected) EXPECT_EQ(saved.field(field).asString(), text) << field;
}

TEST_F(OrcamentoTest, RequiredFieldLeftEmptyStopsTheSaveAndStaysInEditMode) {
    paramorc();
    // The message names the column as the grid titles it.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"PERC_MIN_EDU", "O campo \"Percentual Mínimo Educação\" deve ter um valor"},
        {"PPA_NOVO_ALTERADO", "O campo \"PPA Novo ou Alterado - (0) Não (1) Sim\" deve ter um valor"},
    };
    for (const auto& [field, message] : cases) {
        SCOPED_TRACE(field);
        shown.clear();
        auto f = open();
        const std::string before = readBytes(paramFile());
        QTest::mouseClick(f->Alterar, Qt::LeftButton);
        type(*f, 0, "LEI_LDO", "5/2007");
        // The required field is emptied after LEI_LDO, so LEI_LDO's editor has already been
        // written to its cell.
        type(*f, 0, field, "");
        QTest::mouseClick(f->Confirmar, Qt::LeftButton);
        // processEvents lets any queued second message arrive, so a count of one proves the
        // refusal is shown once.
        QApplication::processEvents();

        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, MessageKind::Error);
        EXPECT_EQ(shown[0].text, QString::fromUtf8(message));
        expectEditMode(*f);
        EXPECT_EQ(readBytes(paramFile()), before);
        EXPECT_EQ(cell(*f, 0, "LEI_LDO"), "5/2007") << "what was typed is still there";

        // Filled in, the same save goes through.
        type(*f, 0, field, "1");
        QTest::mouseClick(f->Confirmar, Qt::LeftButton);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].kind, MessageKind::Info);
        // The retry saves both the earlier LEI_LDO edit and the newly filled field.
        EXPECT_EQ(readFile().field("LEI_LDO").asString(), "5/2007");
        EXPECT_EQ(readFile().field(field).asString(), "1");
    }
}

TEST_F(OrcamentoTest, ValueThatDoesNotFitItsFieldIsRefusedAndNothingIsSaved) {
    paramorc();
    // 31/02/2006 is not a calendar date, and 2147483648 is one past 2147483647, the largest 32-bit
    // signed integer, so the save refuses both.
    struct Case {
        const char* field;
        const char* text;
        const char* message;  // correct Portuguese, naming the column by its title
    };
    // clang-format off
    const Case cases[] = {
        {"DTPUBLICACAO_LDO", "31/02/2006", "'31/02/2006' não é uma data válida para o campo \"Publ. LDO\""},
        {"ATO_DET_DESPESA", "2147483648", "'2147483648' não é um número inteiro válido para o campo \"Nº Ato Detalhamento da Despesa\""},
    };
    // clang-format on
    for (const auto& [field, text, message] : cases) {
        SCOPED_TRACE(field);
        shown.clear();
        auto f = open();
        const std::string before = readBytes(paramFile());
        // The old text is taken before editing because a refused value must not stay in the cell,
        // which goes back to showing this text.
        const QString old = cell(*f, 0, field);
        QTest::mouseClick(f->Alterar, Qt::LeftButton);
        type(*f, 0, field, text);
        QTest::mouseClick(f->Confirmar, Qt::LeftButton);
        QApplication::processEvents();  // no second box for the same value

        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, MessageKind::Error);
        EXPECT_EQ(shown[0].text, QString::fromUtf8(message));
        expectEditMode(*f);
        EXPECT_EQ(cell(*f, 0, field), old);
        EXPECT_EQ(readBytes(paramFile()), before);
    }
}

TEST_F(OrcamentoTest, EmptyParamorcGivesAnEmptyFileAndAlterarAddsItsRow) {
    // With no PARAMORC row, the first opening still writes a file, holding no records, and shows
    // no message.
    auto f = open();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(readFile().recordCount(), 0);
    EXPECT_EQ(f->gridModel()->rowCount(), 0);

    // Alterar on an empty file adds one row, which the vertical header marks "*".
    QTest::mouseClick(f->Alterar, Qt::LeftButton);
    expectEditMode(*f);
    ASSERT_EQ(f->gridModel()->rowCount(), 1);
    EXPECT_EQ(f->gridModel()->headerData(0, Qt::Vertical).toString(), "*");
    // Only LEI_PPA and the two required fields are typed. The other fields are left to the save.
    type(*f, 0, "LEI_PPA", "1/2007");
    type(*f, 0, "PERC_MIN_EDU", "30");
    type(*f, 0, "PPA_NOVO_ALTERADO", "1");
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);

    ASSERT_EQ(shown.size(), 1u) << shown[0].text.toStdString();
    EXPECT_EQ(shown[0].kind, MessageKind::Info);
    RecordSet saved = readFile();
    ASSERT_EQ(saved.recordCount(), 1);
    EXPECT_EQ(saved.field("LEI_PPA").asString(), "1/2007");
    EXPECT_EQ(saved.field("PERC_MIN_EDU").asString(), "30");
    // PERC_SUPLEMENTACAO, left blank, is saved as "0", like the cleared percentages in the confirm
    // test.
    EXPECT_EQ(saved.field("PERC_SUPLEMENTACAO").asString(), "0");
    EXPECT_EQ(f->gridModel()->rowCount(), 1);
}

TEST_F(OrcamentoTest, MovingToAnotherRowPostsTheEditAndTheSaveKeepsTheLastRow) {
    // The file holds two rows here, a state the screen's own save never leaves behind, as the end
    // of this test shows.
    writeRows({{{"LEI_PPA", "1/2005"}, {"PERC_MIN_EDU", "25"}, {"PPA_NOVO_ALTERADO", "0"}},
               {{"LEI_PPA", "2/2005"}, {"PERC_MIN_EDU", "26"}, {"PPA_NOVO_ALTERADO", "1"}}});
    auto f = open();
    ASSERT_EQ(f->gridModel()->rowCount(), 2);
    QTest::mouseClick(f->Alterar, Qt::LeftButton);

    // A row that cannot be posted keeps the grid on it.
    type(*f, 0, "PPA_NOVO_ALTERADO", "");
    // Making row 1 current tries to post row 0, and processEvents lets the refusal message
    // through.
    f->DBGrid1->setCurrentIndex(f->gridModel()->index(1, column("LEI_PPA")));
    QApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("O campo \"PPA Novo ou Alterado - (0) Não (1) Sim\" deve ter um valor"));
    EXPECT_EQ(f->DBGrid1->currentIndex().row(), 0);
    // The grid stays on row 0 and the record set on its first record; recNo counts from 1.
    EXPECT_EQ(f->displayed().recNo(), 1);

    type(*f, 0, "PPA_NOVO_ALTERADO", "1");
    type(*f, 0, "LEI_LDO", "10/2006");
    type(*f, 1, "LEI_LDO", "20/2006");  // leaving row 1 posted it
    // valueAt counts rows from 0, so this reads the first row's LEI_LDO, already posted when the
    // grid moved to row 1.
    EXPECT_EQ(f->displayed().valueAt(0, f->displayed().fieldIndex("LEI_LDO")), Value(std::string("10/2006")));
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, MessageKind::Info);
    RecordSet saved = readFile();
    // Only the last row is saved: LEI_PPA "2/2005" and LEI_LDO "20/2006" come from row 1, while
    // row 0's "10/2006" is dropped. The grid is left with that single row.
    ASSERT_EQ(saved.recordCount(), 1);
    EXPECT_EQ(saved.field("LEI_PPA").asString(), "2/2005");
    EXPECT_EQ(saved.field("LEI_LDO").asString(), "20/2006");
    EXPECT_EQ(f->gridModel()->rowCount(), 1);
}

TEST_F(OrcamentoTest, FileThatCannotBeReadOrWrittenIsNamedInTheMessage) {
    paramorc();
    // This folder is removed and created again below to make the first opening fail.
    const fs::path dataDir = paramFile().parent_path();

    // Not a datapacket: nothing to change, the screen still closes.
    writeBytes(paramFile(), "isto não é XML");
    {
        shown.clear();
        auto f = open();
        // The error names the file's full path, the grid stays empty and Alterar stays disabled,
        // so no edit can start on an unreadable file.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, MessageKind::Error);
        EXPECT_TRUE(shown[0].text.contains(QString::fromStdString(paramFile().string())))
            << shown[0].text.toStdString();
        EXPECT_EQ(f->gridModel()->rowCount(), 0);
        EXPECT_FALSE(f->Alterar->isEnabled());
        QTest::mouseClick(f->Fechar, Qt::LeftButton);
        EXPECT_FALSE(f->isVisible());
    }

    // No data folder: the first opening cannot create the file.
    fs::remove_all(dataDir);
    {
        // remove_all also took away the unreadable file inside the folder, so this opening tries
        // to create the file and cannot.
        shown.clear();
        auto f = open();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, MessageKind::Error);
        // Only the file name is checked here, not the whole path.
        EXPECT_TRUE(shown[0].text.contains("ORC_TCE_SE.XML")) << shown[0].text.toStdString();
        EXPECT_FALSE(f->Alterar->isEnabled());
    }

    // A save that cannot write keeps the old file and what was typed.
    fs::create_directories(dataDir);
    // With the folder back, this opening creates a fresh file from PARAMORC, and that file's bytes
    // are kept as the measure.
    auto f = open();
    const std::string before = readBytes(paramFile());
    shown.clear();
    QTest::mouseClick(f->Alterar, Qt::LeftButton);
    type(*f, 0, "LEI_LDO", "7/2007");
    {
        // The file written beside it cannot be written: the disk's quota is met.
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        // Inside this block, before is the saved rlimit, hiding the file bytes of the same name
        // outside it. With SIGXFSZ ignored, a write past the limit fails with an error instead of
        // ending the test process.
        const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = before;
        // Only the soft limit drops, to 16 bytes, so the later setrlimit can raise it back to the
        // saved value without extra privileges.
        tiny.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        QTest::mouseClick(f->Confirmar, Qt::LeftButton);
        ::setrlimit(RLIMIT_FSIZE, &before);
        // The limit and the signal handler are put back right after the click, so readBytes and
        // the retry below can work with full-size files.
        std::signal(SIGXFSZ, signalBefore);
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(shown[0].text.contains(QString::fromStdString(paramFile().string()))) << shown[0].text.toStdString();
    expectEditMode(*f);
    EXPECT_EQ(cell(*f, 0, "LEI_LDO"), "7/2007");
    // The failed save left the parameter file's bytes as they were.
    EXPECT_EQ(readBytes(paramFile()), before);

    // Removes the side file "ORC_TCE_SE.XML.tmp" before retrying. fs::remove returns false without
    // throwing when the file is not there.
    fs::remove(fs::path(paramFile()) += ".tmp");
    // Retrying from the same edit mode saves the typed "7/2007".
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, MessageKind::Info);
    EXPECT_EQ(readFile().field("LEI_LDO").asString(), "7/2007");
}

TEST_F(OrcamentoTest, RowColours) {
    // The numbers are 00BBGGRR.
    EXPECT_EQ(kOddRowColour, qRgb(215, 232, 227));
    EXPECT_EQ(kSelectedColour, qRgb(255, 204, 102));
    const QColor base(Qt::white);
    // Odd recNo values 1 and 3 get kOddRowColour, and the even 2 gets the base colour passed in.
    // Selected, focused or both turn the row kSelectedColour, and the text stays black in every
    // case.
    struct Case {
        int recNo;
        CellState state;
        QRgb background;
    };
    // clang-format off
    const Case cases[] = {
        {1, {false, false}, kOddRowColour}, {2, {false, false}, base.rgb()},   {3, {false, false}, kOddRowColour},
        {1, {true, false}, kSelectedColour}, {2, {false, true}, kSelectedColour}, {2, {true, true}, kSelectedColour},
    };
    // clang-format on
    for (const auto& c : cases) {
        const CellStyle s = stripedCellStyle(c.recNo, c.state, base);
        EXPECT_EQ(s.background.rgb(), c.background) << c.recNo << c.state.selected << c.state.focused;
        EXPECT_EQ(s.text.rgb(), qRgb(0, 0, 0));
    }

    // As the grid paints them: row 1 odd, row 2 the window background, the current cell orange.
    writeRows(
        {{{"PERC_MIN_EDU", "25"}, {"PPA_NOVO_ALTERADO", "0"}}, {{"PERC_MIN_EDU", "25"}, {"PPA_NOVO_ALTERADO", "0"}}});
    auto f = open();
    // processEvents lets the grid paint the new current cell before the viewport is grabbed.
    f->DBGrid1->setCurrentIndex(f->gridModel()->index(0, 0));
    QApplication::processEvents();
    // Grabs the painted viewport and samples the centre pixel of each cell.
    const QImage image = f->DBGrid1->viewport()->grab().toImage();
    auto colourAt = [&](int row, int col) {
        const QRect r = f->DBGrid1->visualRect(f->gridModel()->index(row, col));
        return image.pixelColor(r.center()).rgb();  // the cells sampled hold no text
    };
    EXPECT_EQ(colourAt(0, 0), kSelectedColour);
    EXPECT_EQ(colourAt(0, column("LEI_LDO")), kOddRowColour);
    // Row 1 is compared with the grid palette's Base colour rather than white, because that is
    // what the grid paints behind even rows.
    EXPECT_EQ(colourAt(1, column("LEI_LDO")), f->DBGrid1->palette().color(QPalette::Base).rgb());
}

// A picture of the screen with data for the documentation: runs only when
// TCESE_SCREENSHOT_DIR names a folder (under xvfb-run with QT_QPA_PLATFORM=xcb).
TEST_F(OrcamentoTest, Screenshot) {
    // With the variable unset the test is skipped before any file is written.
    const QString dir = qEnvironmentVariable("TCESE_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "TCESE_SCREENSHOT_DIR not set";
    writeRows({{{"LEI_PPA", "1.234/2005"},
                {"DTPUBLICACAO_PPA", "01/12/2005"},
                {"LEI_LDO", "1.301/2006"},
                {"DTPUBLICACAO_LDO", "30/06/2006"},
                {"LEI_ORC", "1.322/06"},
                {"DTPUBLICACAO_ORC", "20/12/2006"},
                {"PERC_SUPLEMENTACAO", "12.5"},
                {"PERC_LIM_OP_CRED", "0"},
                {"ATO_DET_DESPESA", "15"},
                {"DT_ATO_DET_DESPESA", "02/01/2007"},
                {"NOME_ARQ_PPA", "PPA2006-2009.DOC"},
                {"PERC_MIN_EDU", "25"},
                {"PERC_MAX_PESSOAL", "54"},
                {"PPA_NOVO_ALTERADO", "0"}}});
    auto f = open();
    // Setting the current cell and the focus makes the picture show LEI_LDO in the selected
    // colour.
    f->DBGrid1->setCurrentIndex(f->gridModel()->index(0, column("LEI_LDO")));
    f->DBGrid1->setFocus();
    QApplication::processEvents();
    // mkpath creates the folder, including missing parents, when it does not exist yet.
    QDir().mkpath(dir);
    ASSERT_TRUE(f->grab().save(QDir(dir).filePath("orcamento.png"), "PNG"));
}

// PARAMORC.LEI is wider than LEI_ORC: the file is created holding the wide value.
TEST_F(OrcamentoTest, ValueWiderThanItsFieldIsShownWholeAndTheSaveRefusesIt) {
    // "12345/2006" is 10 characters, two more than the 8 LEI_ORC holds.
    db.exec(
        "insert into PARAMORC (LEI_PPA, LEI_LDO, LEI, PERCE, PORCENTO) values ('10/2005', '20/2006', '12345/2006', 1, "
        "2);"
        "commit;");
    auto f = open();
    EXPECT_EQ(cell(*f, 0, "LEI_ORC"), "12345/2006");
    QTest::mouseClick(f->Alterar, Qt::LeftButton);

    // Opening its editor (to look, or tabbing through) cuts nothing.
    const QModelIndex idx = f->gridModel()->index(0, column("LEI_ORC"));
    f->DBGrid1->setCurrentIndex(idx);
    f->DBGrid1->edit(idx);
    auto* editor = qobject_cast<QLineEdit*>(f->DBGrid1->indexWidget(idx));
    ASSERT_NE(editor, nullptr);
    // The editor shows the full 10 characters: opening it cuts nothing.
    EXPECT_EQ(editor->text(), "12345/2006");
    type(*f, 0, "LEI_LDO", "21/2006");  // leaving the cell writes its editor back
    // Leaving the editor wrote the whole text back, so the cell still holds all 10 characters.
    EXPECT_EQ(cell(*f, 0, "LEI_ORC"), "12345/2006");

    const std::string before = readBytes(paramFile());
    // The save refuses the width, gives the counts 8 and 10 in its message, and leaves the file
    // and the typed LEI_LDO alone.
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u) << shown[0].text.toStdString();
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_EQ(shown[0].text,
              QString::fromUtf8("O campo \"Lei Orçamento\" aceita no máximo 8 caracteres e tem 10: \"12345/2006\"."));
    expectEditMode(*f);
    EXPECT_EQ(readBytes(paramFile()), before);
    EXPECT_EQ(cell(*f, 0, "LEI_LDO"), "21/2006") << "what was typed is still there";

    // Shortened by the user, it is saved.
    type(*f, 0, "LEI_ORC", "12345/06");
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Arquivo Salvo com Sucesso!");
    // "12345/06" is exactly 8 characters, so this save goes through.
    EXPECT_EQ(readFile().field("LEI_ORC").asString(), "12345/06");
    EXPECT_EQ(readFile().field("LEI_LDO").asString(), "21/2006");
}

TEST_F(OrcamentoTest, CharacterTheExportCannotWriteIsRefusedNamingTheField) {
    paramorc();
    struct Case {
        const char* field;
        const char* text;
        const char* message;  // empty: saved
    };
    // clang-format off
    const Case cases[] = {
        {"LEI_PPA", "Ł-10/2005", "O campo \"Lei PPA\" tem o caractere \"Ł\", que não pode ser gravado (não existe no Windows-1252 dos arquivos do TCE)."},
        {"NOME_ARQ_LDO", "LDO→2006.DOC", "O campo \"Arquivo da LDO\" tem o caractere \"→\", que não pode ser gravado (não existe no Windows-1252 dos arquivos do TCE)."},
        {"NOME_ARQ_LDO", "LDO € JOSÉ CONCEIÇÃO.DOC", ""},  // € is 0x80 in Windows-1252
    };
    // clang-format on
    for (const auto& [field, text, message] : cases) {
        SCOPED_TRACE(field);
        shown.clear();
        auto f = open();
        const std::string before = readBytes(paramFile());
        QTest::mouseClick(f->Alterar, Qt::LeftButton);
        // These texts are not ASCII, so type() inserts them whole instead of key by key.
        type(*f, 0, field, QString::fromUtf8(text));
        QTest::mouseClick(f->Confirmar, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(shown.size(), 1u);
        // An empty message marks a case that is expected to save.
        if (*message == '\0') {
            EXPECT_EQ(shown[0].text, "Arquivo Salvo com Sucesso!");
            // The saved field reads back equal to the UTF-8 text typed, with € and the accented
            // letters intact.
            EXPECT_EQ(readFile().field(field).asString(), text);
            continue;
        }
        EXPECT_EQ(shown[0].kind, MessageKind::Error);
        EXPECT_EQ(shown[0].text, QString::fromUtf8(message));
        expectEditMode(*f);
        // A refused character stays in the cell for the user to change.
        EXPECT_EQ(cell(*f, 0, field), QString::fromUtf8(text)) << "what was typed is still there";
        EXPECT_EQ(readBytes(paramFile()), before);
    }
}

// Two workstations: A saves the PPA law, then B, opened before A's save, saves the LDO law.
TEST_F(OrcamentoTest, SaveOfAFileChangedSinceItWasLoadedIsRefusedAndOffersAReload) {
    paramorc();
    // Both screens open before any save, so b holds the file as it was before a's change.
    auto a = open();
    auto b = open();
    QTest::mouseClick(a->Alterar, Qt::LeftButton);
    type(*a, 0, "LEI_PPA", "11/2005");
    QTest::mouseClick(a->Confirmar, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Arquivo Salvo com Sucesso!");
    // a's saved bytes are the measure that b's declined and accepted attempts must leave
    // unchanged.
    const std::string afterA = readBytes(paramFile());

    // B declines the reload: nothing written, still editing what it typed.
    QTest::mouseClick(b->Alterar, Qt::LeftButton);
    type(*b, 0, "LEI_LDO", "21/2006");
    QTest::mouseClick(b->Confirmar, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 2u);
    // The refusal is a warning, not an error, because it offers a way on.
    EXPECT_EQ(shown[1].kind, MessageKind::Warning);
    EXPECT_EQ(shown[1].text,
              QString::fromUtf8("O arquivo ORC_TCE_SE.XML foi alterado por outro usuário depois que esta tela o leu; "
                                "gravar agora desfaria a alteração dele, por isso nada foi gravado.\r\r"
                                "Deseja recarregar o arquivo? O que você digitou será posto de novo sobre ele, "
                                "para conferir e confirmar outra vez."));
    EXPECT_EQ(readBytes(paramFile()), afterA);
    expectEditMode(*b);
    EXPECT_EQ(cell(*b, 0, "LEI_LDO"), "21/2006");
    // b still shows the LEI_PPA it loaded, "10/2005", not a's "11/2005".
    EXPECT_EQ(cell(*b, 0, "LEI_PPA"), "10/2005");

    // B accepts: A's law comes in, B's typed law stays, nothing is written until B confirms again.
    sink.answer = true;
    // Accepting the reload shows the same warning again (the third message), writes nothing,
    // brings in a's LEI_PPA and keeps b's typed LEI_LDO.
    QTest::mouseClick(b->Confirmar, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(readBytes(paramFile()), afterA);
    expectEditMode(*b);
    EXPECT_EQ(cell(*b, 0, "LEI_PPA"), "11/2005");
    EXPECT_EQ(cell(*b, 0, "LEI_LDO"), "21/2006");

    // The confirm after the reload saves both changes.
    QTest::mouseClick(b->Confirmar, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[3].text, "Arquivo Salvo com Sucesso!");
    EXPECT_EQ(readFile().field("LEI_PPA").asString(), "11/2005");
    EXPECT_EQ(readFile().field("LEI_LDO").asString(), "21/2006");
}

// Another program rewrites the file with the same size in the same second: its content tells.
TEST_F(OrcamentoTest, RewrittenFileOfTheSameSizeIsNoticedToo) {
    // "1/2005" and "2/2005" have the same length, so the rewrite below leaves the file size
    // unchanged.
    writeRows({{{"LEI_PPA", "1/2005"}, {"PERC_MIN_EDU", "25"}, {"PPA_NOVO_ALTERADO", "0"}}});
    auto f = open();
    writeRows({{{"LEI_PPA", "2/2005"}, {"PERC_MIN_EDU", "25"}, {"PPA_NOVO_ALTERADO", "0"}}});
    const std::string other = readBytes(paramFile());
    QTest::mouseClick(f->Alterar, Qt::LeftButton);
    type(*f, 0, "LEI_LDO", "3/2006");
    // The save still notices the change and warns instead of writing.
    QTest::mouseClick(f->Confirmar, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Warning);
    // The other program's file is left exactly as it wrote it.
    EXPECT_EQ(readBytes(paramFile()), other);
    EXPECT_EQ(cell(*f, 0, "LEI_LDO"), "3/2006");
}

// A number cell refuses letters as they are typed: what reaches the cell is only
// what a number can hold.
TEST_F(OrcamentoTest, NumberCellsRefuseLettersAsTheyAreTyped) {
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"PERC_MIN_EDU", "vinte", ""},
        {"PERC_MIN_EDU", "2x5,5", "25,5"},
        {"ATO_DET_DESPESA", "12a", "12"},
    };
    // With no PARAMORC row, Alterar adds the row these cells are typed into.
    auto f = open();
    QTest::mouseClick(f->Alterar, Qt::LeftButton);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The cases are ASCII, so type() sends them key by key and the editor can drop each letter
        // as it comes.
        type(*f, 0, c.field, QString::fromLatin1(c.typed));
        auto* editor = qobject_cast<QLineEdit*>(f->DBGrid1->indexWidget(f->DBGrid1->currentIndex()));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.shown));
        // cancelEditing closes the editor, as in the Escape case, so each case starts on an
        // unchanged cell.
        f->DBGrid1->cancelEditing();
    }
    // Refused keystrokes produce no message.
    EXPECT_TRUE(shown.empty());
}
