/*
 * A modal lookup dialog base class, built from a Layout: a search box, a striped grid and the
 * Confirmar and close buttons. Subclasses supply the rows and the searching through load, search
 * and choose. load runs once, on the first show, and an empty result closes the dialog. Each
 * search reads the checked way of looking, and Enter, a double-click and Confirmar all lead to
 * choose, which decides whether the dialog accepts.
 */
#include "screens/lookup.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "screens/funcoes.h"
#include "ui/messagesink.h"

namespace tcese::screens {

LookupDialog::LookupDialog(ui::MessageSink& sink, QWidget* parent, Layout layout)
    : QDialog(parent), sink_(sink), stretch_(layout.stretch) {
    loadScreenResources();
    setObjectName(QString::fromLatin1(layout.objectName));
    setWindowTitle(layout.caption);
    setModal(true);
    resize(layout.size);

    auto* outer = new QVBoxLayout(this);
    const SearchBox box = searchBox(this, layout.group, layout.ways, 0, [this] { PesquisarClick(); });
    GroupBox1 = box.box;
    searchText_ = box.text;
    searchText_->setObjectName(QString::fromLatin1(layout.box));
    // Only the first three ways get names and public pointers; any more are shown but never
    // reported by PesquisarClick.
    QRadioButton** radios[] = {&RadioButton1, &RadioButton2, &RadioButton3};
    for (std::size_t i = 0; i < box.ways.size() && i < 3; ++i) {
        box.ways[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        *radios[i] = box.ways[i];
    }
    Pesquisar = box.button;
    outer->addWidget(GroupBox1);

    model_ = new RecordSetModel(std::move(layout.columns), this);
    DBGrid1 = listGrid(this, model_, stretch_, [this](const QModelIndex& index, CellState state) {
        // Rows are numbered from 1 for the stripes, against the grid's own base colour.
        return stripedCellStyle(index.row() + 1, state, DBGrid1->palette().color(QPalette::Base));
    });
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->installEventFilter(this);
    outer->addWidget(DBGrid1, 1);

    Confirmar = confirmarButton(this);
    Fechar = layout.cancelCaption ? cancelarButton(this) : fecharButton(this);
    outer->addLayout(buttonRow({}, {Confirmar, Fechar}, 0));

    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &LookupDialog::DBGrid1DblClick);
    connect(Confirmar, &QPushButton::clicked, this, &LookupDialog::ConfirmarClick);
    connect(Fechar, &QPushButton::clicked, this, &LookupDialog::FecharClick);
}

// The model is left without a record set before Qt deletes it as the dialog's child.
LookupDialog::~LookupDialog() { model_->setRecordSet(nullptr); }

void LookupDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Later shows, e.g. after the dialog is hidden and reopened, do not reload.
    if (shown_) return;
    shown_ = true;
    // Without rows to read there is nothing to choose: the dialog goes away once shown.
    if (!load()) {
        // The reject is deferred to the event loop, so the dialog closes after the show has
        // finished, not inside it.
        QTimer::singleShot(0, this, [this] { QDialog::reject(); });
        return;
    }
    searchText_->setFocus();
}

bool LookupDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Confirmar->click();
            // The key is consumed, so the grid never acts on it itself.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LookupDialog::showRows(RecordSet* rs) {
    // A closed record set, like a null one, leaves the grid empty.
    model_->setRecordSet(rs && rs->active() ? rs : nullptr);
    DBGrid1->resizeColumnsToContents();
    if (stretch_ >= 0) DBGrid1->horizontalHeader()->setSectionResizeMode(stretch_, QHeaderView::Stretch);
    DBGrid1->followCursor();
}

bool LookupDialog::moveTo(RecordSet& rs, const char* field, const QString& text) {
    if (!rs.active()) return false;
    const QByteArray typed = text.toUtf8();
    // The text goes to locate as UTF-8 bytes; e.g. "sil" matches a row holding "SILVA".
    if (!rs.locate(field, std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())),
                   LocateCaseInsensitive | LocatePartialKey))
        return false;
    // The model is refreshed so the grid shows the row the cursor moved to.
    model_->refresh();
    DBGrid1->followCursor();
    return true;
}

void LookupDialog::PesquisarClick() {
    const QRadioButton* radios[] = {RadioButton1, RadioButton2, RadioButton3};
    int way = 0;
    // The last checked button among the three wins; with none checked, or with fewer than three
    // ways, the index stays 0 or points to the checked one.
    for (int i = 0; i < 3; ++i)
        if (radios[i] && radios[i]->isChecked()) way = i;
    search(way, searchText_->text());
}

void LookupDialog::ConfirmarClick() {
    if (choose()) accept();
}

void LookupDialog::FecharClick() { reject(); }

// The double-click goes through Confirmar, just as Enter does, so both reach choose.
void LookupDialog::DBGrid1DblClick() { Confirmar->click(); }

}  // namespace tcese::screens
