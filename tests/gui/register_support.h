#pragma once
// What the register screens' tests share: a message recorder that answers the
// questions as told, and a way to drive a modal dialog the screen opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/datamodule.h"
#include "data/recordset.h"
#include "screens/recordsetmodel.h"
#include "testdb.h"
#include "ui/messagesink.h"

namespace tcese::testing {

struct Shown {
    MessageKind kind;
    QString caption;  // the kind's caption for show; the one given for inform and ask
    QString text;
    QString detail;
    bool question = false;
};

// Records every box; a question gets the next of `answers`, then `answer`.
class RecordingSink : public ui::MessageSink {
public:
    void show(QWidget*, MessageKind kind, const QString& text, const QString& detail) override {
        shown.push_back({kind, QString::fromUtf8(messageCaption(kind)), text, detail});
    }
    void inform(QWidget*, const QString& caption, const QString& text) override {
        shown.push_back({MessageKind::Info, caption, text, {}});
    }
    bool ask(QWidget*, const QString& caption, const QString& text) override {
        shown.push_back({MessageKind::Warning, caption, text, {}, true});
        if (answers.empty()) return answer;
        const bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::string texts() const {
        std::string s;
        for (const auto& m : shown) s += m.text.toStdString() + " | " + m.detail.toStdString() + "\n";
        return s;
    }

    std::vector<Shown> shown;
    std::vector<bool> answers;
    bool answer = false;
};

// A screen test in a local installation of the year 2007: its private database, a
// data module (the test connects it once its rows are in) and the boxes shown.
class InstalledScreenTest : public ::testing::Test {
protected:
    TestDatabase db;
    std::filesystem::path ini = db.installAsYear("2007");
    DataModule dm;
    RecordingSink sink;
    std::vector<Shown>& shown = sink.shown;
};

// Types text key by key; letters outside ASCII (JOSÉ) go as key events carrying their text.
inline void typeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Types into a grid's cell in place of what it holds; `commit` closes the editor as
// Enter does, otherwise it stays open.
inline void typeInCell(screens::RecordSetView* grid, int row, int col, const QString& text, bool commit = true) {
    const QModelIndex idx = grid->model()->index(row, col);
    grid->setCurrentIndex(idx);
    grid->edit(idx);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(idx));
    ASSERT_NE(editor, nullptr) << col;
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    editor->home(false);
    typeText(editor, text);
    if (commit) QTest::keyClick(editor, Qt::Key_Return);
}

// Lets the queued work of the screen run: Enter writes a cell after the key is
// handled, and what is said about the value comes after that.
inline void runQueued() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The rows a query gives, fields joined by "|", a line each.
inline std::string queryRows(DataModule& dm, const std::string& sql) {
    RecordSet rs;
    dm.Conexao.open(rs, sql);
    std::string out;
    for (rs.first(); !rs.eof(); rs.next()) {
        for (int c = 0; c < rs.fieldCount(); ++c) out += (c ? "|" : "") + rs.field(c).asString();
        out += "\n";
    }
    return out;
}

// A search in a court-table lookup: the way of looking, the text typed, and the row
// (from 0) the cursor must land on after "Pesquisar".
struct LookupSearch {
    QRadioButton* radio;
    const char* typed;
    int row;
};
template <class D>
void expectSearches(D& d, std::initializer_list<LookupSearch> cases) {
    for (const LookupSearch& c : cases) {
        c.radio->setChecked(true);
        d.MaskEdit1->clear();
        QTest::keyClicks(d.MaskEdit1, QString::fromLatin1(c.typed));
        d.Pesquisar->click();
        EXPECT_EQ(d.courtTable().recNo(), c.row + 1) << c.typed;
    }
}

// While a dialog of type D is open (modal), `act` drives it; whatever happens, it closes.
template <class D>
void whileModalOpen(std::function<void(D&)> act) {
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (d == nullptr) {
            ADD_FAILURE() << "the dialog is not open";
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        act(*d);
        if (d->isVisible()) d->reject();
    });
}

}  // namespace tcese::testing
