/*
 * Runs the modal registration dialogs: RegisterScreen holds the edit-mode flag, the question
 * before discarding typed changes, and error and warning display through the message sink;
 * GridRegister edits one table in a single grid with an optional search box; MasterRegister shows
 * a list of master records with bound fields and detail grids, all saved in one transaction.
 * Alterar or Incluir enters edit mode, Confirmar validates and writes, then returns to browse
 * mode, and Fechar (shown as Cancelar while editing) discards and reloads. Model errors are held
 * in pendingError_ so that Confirmar can show them before saving. Each model is detached from its
 * record set before that record set is closed or destroyed.
 */
#include "screens/register.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "screens/datebox.h"
#include "screens/funcoes.h"
#include "ui/messagesink.h"

namespace tcese::screens {

namespace {

// Builds the QString from the string's explicit size, so no terminator is needed and any zero
// bytes are kept.
QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// ---- RegisterScreen ---------------------------------------------------------

RegisterScreen::RegisterScreen(DataModule& dm, ui::MessageSink& sink, QWidget* parent, const char* objectName,
                               const QString& caption, QSize size, const QString& title)
    : QDialog(parent), dm_(dm), sink_(sink) {
    loadScreenResources();
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);
    setModal(true);
    resize(size);
    // The outer layout has no side or top margin, so the title panel spans the dialog's full
    // width; only an 8 px bottom margin is kept.
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 8);
    outer_->setSpacing(8);
    pnTitulo = titlePanel(this, title.isEmpty() ? caption : title);
    outer_->addWidget(pnTitulo);
}

RegisterScreen::~RegisterScreen() = default;

// FormShow runs on the first show only; shown_ stays set, so showing the dialog again does not
// reopen its data.
void RegisterScreen::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

// Outside edit mode, or while hasChanges reports nothing typed, closing needs no question;
// otherwise the user's answer decides.
bool RegisterScreen::mayDiscard() {
    if (!editMode_ || !hasChanges()) return true;
    return sink_.ask(this, QStringLiteral("Atenção"),
                     QStringLiteral("Existem alterações que não foram gravadas.\rDeseja descartá-las?"));
}

// Escape in edit mode does not close the dialog: once the user agrees to discard, FecharClick
// cancels the edit and the screen stays open in browse mode.
void RegisterScreen::reject() {
    if (!editMode_) {
        QDialog::reject();
        return;
    }
    if (mayDiscard()) FecharClick();
}

// In edit mode the event is ignored first, so a "no" keeps the window open. Without
// closeBoxCloses_ the close box acts as Cancelar; with it, the edit is abandoned and the dialog
// ends as Rejected. Because QDialog::done is called qualified, a subclass's own done is not run on
// this path.
void RegisterScreen::closeEvent(QCloseEvent* e) {
    if (!editMode_) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
    if (!mayDiscard()) return;
    if (!closeBoxCloses_) {
        FecharClick();
        return;
    }
    abandonEdit();
    e->accept();
    QDialog::done(QDialog::Rejected);
}

void RegisterScreen::watch(RecordSetModel* model) {
    connect(model, &RecordSetModel::dataError, this, [this](const QString& text) {
        // Shown once the grid has finished with its editor; a click on "&Confirmar" may come first.
        pendingError_ = text;
        // The zero-delay timer lets the grid finish with its editor first. When ConfirmarClick's
        // showPendingError has already shown and cleared the text, this call finds it empty and
        // shows nothing, so the error appears once. Only one text is held, so a newer refusal
        // replaces one not yet shown.
        QTimer::singleShot(0, this, [this] { showPendingError(); });
    });
    connect(model, &RecordSetModel::dataWarning, this, [this](const QString& text) { warnLater(text); });
}

// The check runs when the user leaves the box, and only in edit mode; the title names the field in
// the warning, and the typed value is not changed.
void RegisterScreen::watch(TaxIdBox* box, const QString& title) {
    connect(box, &QLineEdit::editingFinished, this, [this, box, title] {
        if (!editMode_) return;
        if (const QString warning = box->newWarning(title); !warning.isEmpty()) warnLater(warning);
    });
}

// The queued call runs after the current event returns, so the focus change that ended the editing
// finishes before the message box appears.
void RegisterScreen::warnLater(const QString& text) {
    // Said once the box or the cell has been left; the value stays as typed.
    QMetaObject::invokeMethod(
        this, [this, text] { sink_.show(this, MessageKind::Warning, text); }, Qt::QueuedConnection);
}

// Returns true only when an error was waiting and was shown. The text is cleared before it is
// shown, so the timer queued in watch finds nothing left.
bool RegisterScreen::showPendingError() {
    if (pendingError_.isEmpty()) return false;
    const QString text = pendingError_;
    pendingError_.clear();
    showError(text);
    return true;
}

void RegisterScreen::showError(const QString& text, const QString& detail) {
    sink_.show(this, MessageKind::Error, text, detail);
}

// While editing, the button cancels the edit, so its caption and icon change to Cancelar. Both
// captions put the accelerator on R, so Alt+R keeps working in both modes.
void RegisterScreen::setCloseCaption(QPushButton* fechar, bool edit) {
    fechar->setText(edit ? QStringLiteral("Cancela&r") : QStringLiteral("Fecha&r"));
    fechar->setIcon(QIcon(edit ? QStringLiteral(":/screens/cancelar.png") : QStringLiteral(":/screens/fechar.png")));
}

// Collects the connection's messages from its last apply, one per line; the result is empty when
// that apply reported none.
QString RegisterScreen::applyErrors() const {
    QStringList reasons;
    for (const auto& m : dm_.Conexao.lastApplyErrorMessages()) reasons << qs(m);
    return reasons.join(QStringLiteral("\n"));
}

// ---- GridRegister -------------------------------------------------------------

GridRegister::GridRegister(DataModule& dm, ui::MessageSink& sink, QWidget* parent, const char* objectName,
                           const QString& caption, QSize size, const char* tableName)
    : RegisterScreen(dm, sink, parent, objectName, caption, size), table_(tableName) {}

// Removes the application-wide filter and detaches the model, so the model is not left pointing at
// table_, which is destroyed with this object.
GridRegister::~GridRegister() {
    qApp->removeEventFilter(this);
    if (model_) model_->setRecordSet(nullptr);
}

// Builds the screen around `model`. With a search, a top row holds Alterar, Pesquisa and the
// search group; without one, Alterar joins Confirmar and Fechar at the bottom. The screen ends in
// browse mode.
void GridRegister::build(RecordSetModel* model, int stretch, const Search* search) {
    model_ = model;
    watch(model_);
    Alterar = actionButton(this, "Alterar", QStringLiteral("&Alterar"),
                           style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    if (search) {
        Pesquisa = actionButton(this, "Pesquisa", QStringLiteral("Pesquisar (F1)"),
                                style()->standardIcon(QStyle::SP_FileDialogContentsView));
        QStringList captions;
        // Each search way pairs a radio-button caption with the field it searches, so ways_[i] and
        // wayFields_[i] stay parallel for PesquisarClick.
        for (const auto& [caption, field] : search->ways) {
            captions << caption;
            wayFields_.push_back(field);
        }
        const SearchBox box = searchBox(this, search->title, captions, search->checked, [this] { PesquisarClick(); });
        GroupBox1 = box.box;
        MaskEdit1 = box.text;
        ways_ = box.ways;
        Pesquisar = box.button;
        auto* top = new QHBoxLayout;
        top->setContentsMargins(8, 0, 8, 0);
        top->addWidget(Alterar);
        top->addWidget(Pesquisa);
        top->addWidget(GroupBox1, 1);
        outer_->addLayout(top);
        connect(Pesquisa, &QPushButton::clicked, this, &GridRegister::PesquisaClick);
        // The screen sees every key before its controls (F1 from the grid or the search box).
        qApp->installEventFilter(this);
    }
    // The cell colours of the grid come from DBGrid1DrawColumnCell.
    DBGrid1 = listGrid(this, model_, stretch, [this](const QModelIndex& index, CellState state) {
        return DBGrid1DrawColumnCell(index, state);
    });
    outer_->addLayout(insetRow(DBGrid1), 1);

    Confirmar = confirmarButton(this);
    Fechar = fecharButton(this);
    if (search)
        outer_->addLayout(buttonRow({}, {Confirmar, Fechar}));
    else
        outer_->addLayout(buttonRow({}, {Alterar, Confirmar, Fechar}));
    connect(Alterar, &QPushButton::clicked, this, &GridRegister::AlterarClick);
    connect(Confirmar, &QPushButton::clicked, this, &GridRegister::ConfirmarClick);
    connect(Fechar, &QPushButton::clicked, this, &GridRegister::FecharClick);
    setEditMode(false);
}

// Sees key presses for every widget in the application. Only keys in this dialog's window reach
// FormKeyDown, and a key it handles is consumed, so the focused control never gets it.
bool GridRegister::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && FormKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
    }
    return RegisterScreen::eventFilter(watched, event);
}

// reload is where a screen opens its table; the base version does nothing and returns true.
void GridRegister::FormShow() {
    reload();
    setEditMode(false);
}

// The editor is dropped and the model detached before the table closes, so the grid never reads a
// closed record set.
void GridRegister::FormClose() {
    DBGrid1->cancelEditing();
    model_->setRecordSet(nullptr);
    table_.close();
}

// accept and reject arrive here, so the table is closed whenever the dialog finishes through done.
void GridRegister::done(int result) {
    FormClose();
    RegisterScreen::done(result);
}

// Detaches and closes before reopening. The opened source keeps its SQL and only has updateTable
// replaced. On failure the table stays closed, the error is shown and false is returned, but the
// model is attached again and the columns are still sized. On success the cursor starts on the
// first row and followCursor puts the grid's current cell there.
bool GridRegister::openQuery(const std::string& sql, const std::string& updateTable) {
    DBGrid1->cancelEditing();
    model_->setRecordSet(nullptr);
    table_.close();
    bool ok = true;
    try {
        dm_.Conexao.open(table_, sql);
        RecordSet::Source src = table_.source();
        src.updateTable = updateTable;
        table_.setSource(std::move(src));
    } catch (const std::exception& e) {
        table_.close();
        showError(QString::fromUtf8(e.what()));
        ok = false;
    }
    if (table_.active()) table_.first();
    model_->setRecordSet(&table_);
    DBGrid1->resizeColumnsToContents();
    sizeColumns();
    DBGrid1->followCursor();
    return ok;
}

bool GridRegister::reload() { return true; }

// Pesquisa is offered only in edit mode, because its lookup writes into the row. When
// selectRowsWhenBrowsing_ is set, browsing selects whole rows and editing selects single cells.
void GridRegister::setEditMode(bool on) {
    editMode_ = on;
    setCloseCaption(Fechar, on);
    // Without rows (the table could not be read) there is nothing to change.
    Alterar->setEnabled(!on && canAlter());
    Confirmar->setEnabled(on);
    if (Pesquisa) Pesquisa->setEnabled(on);
    DBGrid1->setEditing(on);
    if (selectRowsWhenBrowsing_)
        DBGrid1->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

// An empty table has no record to put in edit mode; typing into the grid appends one, as setData
// does.
void GridRegister::startEdit() {
    if (table_.recordCount() > 0) table_.edit();
}

// Edit mode is set before startEdit, so even when edit() throws the screen stays in edit mode and
// Cancelar can leave it. refresh and followCursor then show the record's new state.
void GridRegister::AlterarClick() {
    if (editMode_ || !canAlter()) return;
    setEditMode(true);
    clearPendingError();
    try {
        startEdit();
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    model_->refresh();
    DBGrid1->followCursor();
    DBGrid1->setFocus();
}

bool GridRegister::hasChanges() const {
    // The row "&Alterar" put in edit mode is no change until something is typed in it.
    return model_->anythingTyped() || DBGrid1->editorTyped();
}

// Values are checked before anything is written. If saveChanges throws after counting apply
// errors, that count is kept (for example 2); a throw with a count of 0 becomes 1. A column-named
// exception message is preferred over the apply messages. After a failure the current row is put
// back in edit mode, ignoring a refusal, so the user can go on typing.
bool GridRegister::save() {
    // No new rows here: a row the grid began is dropped.
    if (table_.mode() == RecordSet::Mode::Insert) table_.cancel();
    const QString failure = QStringLiteral("Erro ao Alterar as Informações!");
    if (const QString refused = model_->valueError(true); !refused.isEmpty()) {
        dm_.lastApplyErrors = 1;  // nothing written: a row that cannot be saved whole
        showError(failure, refused);
        return false;
    }
    QString detail;
    try {
        dm_.saveChanges(table_);
    } catch (const std::exception& e) {
        // Already rolled back: the changes stay in the record set for another try.
        dm_.lastApplyErrors = dm_.lastApplyErrors != 0 ? dm_.lastApplyErrors : 1;
        detail = model_->errorText(e);
    }
    if (dm_.lastApplyErrors == 0) return true;
    if (detail.isEmpty()) detail = applyErrors();
    if (table_.recordCount() > 0 && table_.mode() == RecordSet::Mode::Browse) {
        try {
            table_.edit();
        } catch (const std::exception&) {
        }
    }
    model_->refresh();
    DBGrid1->followCursor();
    showError(failure, detail);
    return false;
}

// Runs only after a successful Confirmar.
void GridRegister::saved() {
    sink_.inform(this, QStringLiteral("Atenção"), QStringLiteral("Alteração efetuada com Sucesso!"));
}

// finishEditing passes an open editor through setData. A refused value emits dataError at that
// moment, and the handler in watch stores it right away, so showPendingError sees it before any
// save starts.
void GridRegister::ConfirmarClick() {
    if (!editMode_) return;
    DBGrid1->finishEditing();
    // A typed value was refused: nothing is saved until the user sees why.
    if (showPendingError() || !save()) {
        DBGrid1->setFocus();
        return;
    }
    // Back to browse mode exactly as "Cancela&r" does, on the row the user was on.
    const int row = table_.active() ? table_.recNo() : 0;
    FecharClick();
    if (row > 0 && table_.active() && table_.recordCount() > 0) {
        table_.setRecNo(std::min(row, table_.recordCount()));
        DBGrid1->followCursor();
    }
    saved();
}

// In browse mode the button closes the dialog. While editing, the open editor is dropped without
// writing, the record set's edit is cancelled and a waiting error is forgotten.
void GridRegister::FecharClick() {
    if (!editMode_) {
        QDialog::reject();
        return;
    }
    DBGrid1->cancelEditing();
    if (table_.active()) table_.cancel();
    clearPendingError();
    // What the database holds, not what a refused save left on screen.
    reload();
    setEditMode(false);
}

// Only in edit mode on an open table. The grid is refreshed afterwards, because lookup may change
// values and the current row.
void GridRegister::PesquisaClick() {
    if (!editMode_ || !table_.active()) return;
    // A value being typed belongs to the row before the choice is added.
    DBGrid1->finishEditing();
    lookup();
    model_->refresh();
    DBGrid1->followCursor();
}

// The first way is the default when no radio button is checked. The search is case-insensitive and
// takes a prefix, so typing "sil" can reach "Silva". The open editor is written first, because
// moving the cursor posts it.
void GridRegister::PesquisarClick() {
    if (!table_.active() || wayFields_.empty()) return;
    DBGrid1->finishEditing();
    const char* field = wayFields_.front();
    for (std::size_t i = 0; i < ways_.size(); ++i)
        if (ways_[i]->isChecked()) field = wayFields_[i];
    const QByteArray text = MaskEdit1->text().toUtf8();
    try {
        table_.locate(field, std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                      LocateCaseInsensitive | LocatePartialKey);
    } catch (const std::exception& e) {
        // The pending row could not be posted: the cursor stays on it.
        showError(model_->errorText(e));
    }
    model_->refresh();
    DBGrid1->followCursor();
}

// F1 is taken only while Pesquisa exists and is enabled (edit mode); otherwise false lets the key
// reach the focused widget.
bool GridRegister::FormKeyDown(int key) {
    if (key != Qt::Key_F1 || !Pesquisa || !Pesquisa->isEnabled()) return false;
    Pesquisa->click();
    return true;
}

// Rows count from 1 here, so the first row is odd and drawn grey-green.
CellStyle GridRegister::DBGrid1DrawColumnCell(const QModelIndex& index, CellState state) const {
    return stripedCellStyle(index.row() + 1, state, DBGrid1->palette().color(QPalette::Base));
}

// ---- MasterRegister -----------------------------------------------------------

MasterRegister::MasterRegister(DataModule& dm, ui::MessageSink& sink, QWidget* parent, const char* objectName,
                               const QString& caption, QSize size, Definition def)
    : RegisterScreen(dm, sink, parent, objectName, caption, size), def_(std::move(def)) {
    // Here the window's close box drops an edit and closes the dialog, instead of only returning
    // to browse mode.
    setCloseBoxCloses(true);
    // The screen sees the keys of its fields and grids before they do.
    qApp->installEventFilter(this);
}

// If the dialog is destroyed while editing, the open transaction is rolled back, so nothing half
// written stays in the database.
MasterRegister::~MasterRegister() {
    qApp->removeEventFilter(this);
    if (masterModel_) masterModel_->setRecordSet(nullptr);
    for (Detail& d : details_) d.model->setRecordSet(nullptr);
    if (editMode_ && dm_.Conexao.inTransaction()) rollbackQuietly(dm_.Conexao);
}

// The field name is stored on the widget as a dynamic property under kDataFieldProperty.
void MasterRegister::bind(QWidget* w, const char* field) {
    w->setProperty(kDataFieldProperty, QString::fromLatin1(field));
}

namespace {

// The palette is read on each draw, so the even rows follow the grid's current window colour.
void drawStriped(RecordSetView* grid) {
    grid->delegate()->setDrawColumnCell([grid](const QModelIndex& index, CellState state) {
        return stripedCellStyle(index.row() + 1, state, grid->palette().color(QPalette::Base));
    });
}

}  // namespace

// A negative `stretch` lets the last column take the spare width. In browse mode, any move to
// another row reloads that row's details through DBGrid1CellClick.
RecordSetView* MasterRegister::buildList(RecordSetModel* model, int stretch) {
    masterModel_ = model;
    watch(model);
    DBGrid1 = new RecordSetView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setRecordSetModel(model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (stretch >= 0)
        DBGrid1->horizontalHeader()->setSectionResizeMode(stretch, QHeaderView::Stretch);
    else
        DBGrid1->horizontalHeader()->setStretchLastSection(true);
    drawStriped(DBGrid1);
    // A click or a key that reaches another row of the list shows that row's details.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { DBGrid1CellClick(); });
    return DBGrid1;
}

// The key and the zeroed fields are set on every new detail row, so the model is told that a row
// holding only them is blank. Ctrl+Del and the context menu both delete through deleteDetailRow.
RecordSetView* MasterRegister::addDetail(QWidget* parent, const char* name, RecordSet& rs, RecordSetModel* model,
                                         const std::string& table, const std::string& key,
                                         std::vector<std::string> newRowZeros) {
    auto* grid = new RecordSetView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setRecordSetModel(model);
    grid->horizontalHeader()->setStretchLastSection(true);
    drawStriped(grid);
    watch(model);
    std::vector<std::string> automatic = newRowZeros;
    automatic.push_back(key);
    model->setNewRowFields(automatic);
    // Ctrl+Del and the context menu delete the current row, after asking.
    auto* remove = new QAction(QStringLiteral("Excluir Linha (Ctrl+Del)"), grid);
    remove->setObjectName(QStringLiteral("ExcluirLinha"));
    connect(remove, &QAction::triggered, this, [this, grid] { deleteDetailRow(grid); });
    grid->addAction(remove);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    details_.push_back({&rs, model, grid, table, key, std::move(newRowZeros)});
    return grid;
}

void MasterRegister::buildActions() {
    const ActionBar bar = addActionBar(this, outer_,
                                       {.incluir = [this] { BTNINCLUIRClick(); },
                                        .alterar = [this] { btnAlterarClick(); },
                                        .excluir = [this] { BtnexcluirClick(); },
                                        .confirmar = [this] { ConfirmarClick(); },
                                        .fechar = [this] { FecharClick(); }});
    BTNINCLUIR = bar.incluir;
    btnAlterar = bar.alterar;
    Btnexcluir = bar.excluir;
    Confirmar = bar.confirmar;
    Fechar = bar.fechar;
    setButtons(false);
}

// Takes the year from the first CADCLI row's MEXER: "2024 " is trimmed to 2024, while text that is
// not a number, or a year outside 1900 to 9999, gives 0. A read that fails also gives 0.
int MasterRegister::fiscalYear() {
    try {
        dm_.Conexao.open(dm_.CdsAux, "SELECT FIRST 1 MEXER FROM CADCLI");
        if (dm_.CdsAux.recordCount() == 0) return 0;
        bool ok = false;
        const int year = qs(dm_.CdsAux.field("MEXER").asString()).trimmed().toInt(&ok);
        return ok && year >= 1900 && year <= 9999 ? year : 0;
    } catch (const std::exception&) {
        return 0;  // without it the calendars open on today
    }
}

// Order matters: fields are locked, the date boxes and detail calendars get the year, the
// beforeOpen hook runs, then the list and its details open. The detail grids start enabled but
// read-only.
void MasterRegister::FormShow() {
    BloqueiaCampos(this);
    const int year = fiscalYear();
    for (DateBox* d : findChildren<DateBox*>()) d->setFiscalYear(year);
    beforeOpen();
    openList();
    setButtons(false);
    for (Detail& d : details_) {
        d.grid->setFiscalYear(year);
        d.grid->setEnabled(true);
        d.grid->setEditing(false);
    }
    modeChanged(false);
}

// The master model is detached while the query reopens. A failed open leaves the model with no
// record set, so the list shows no rows. Details are then opened for the current record's code,
// which is 0 when there is none.
void MasterRegister::openList() {
    DBGrid1->cancelEditing();
    masterModel_->setRecordSet(nullptr);
    try {
        dm_.Conexao.open(master_, def_.listSql);
    } catch (const std::exception& e) {
        master_.close();
        showError(QString::fromUtf8(e.what()));
    }
    masterModel_->setRecordSet(master_.active() ? &master_ : nullptr);
    DBGrid1->resizeColumnsToContents();
    DBGrid1->followCursor();
    openDetails(currentCode());
    showRecord();
}

// Gives 0 without a record or when the key cannot be read as an integer. 0 is also the key a new,
// unsaved record holds.
std::int64_t MasterRegister::currentCode() {
    if (!anyRecord()) return 0;
    try {
        return master_.field(def_.key).asInteger();
    } catch (const std::exception&) {
        return 0;
    }
}

// A record being inserted into an empty list counts as a record.
bool MasterRegister::anyRecord() const {
    return master_.active() && (master_.recordCount() > 0 || master_.mode() == RecordSet::Mode::Insert);
}

QString MasterRegister::text(const char* field) {
    if (!anyRecord()) return {};
    return qs(master_.field(field).asString());
}

// Each detail is queried by `key = code`, so code 0 finds the rows of a record not yet saved. A
// failed query shows its error and leaves that grid empty. Columns are made at least 110 px wide,
// even when their content is narrower.
void MasterRegister::openDetails(std::int64_t code) {
    for (Detail& d : details_) {
        d.grid->cancelEditing();
        d.model->setRecordSet(nullptr);
        try {
            dm_.Conexao.open(*d.rs, "SELECT * FROM " + d.table + " WHERE " + d.key + " = ?", {Value(code)});
        } catch (const std::exception& e) {
            d.rs->close();
            showError(QString::fromUtf8(e.what()));
        }
        d.model->setRecordSet(d.rs->active() ? d.rs : nullptr);
        d.grid->resizeColumnsToContents();
        for (int c = 0; c < d.model->columnCount(); ++c)
            d.grid->setColumnWidth(c, std::max(d.grid->columnWidth(c), 110));
        d.grid->followCursor();
    }
}

// Fechar stays enabled in both modes, since it either closes the dialog or cancels the edit.
void MasterRegister::setButtons(bool edit) {
    BTNINCLUIR->setEnabled(!edit);
    btnAlterar->setEnabled(!edit);
    Btnexcluir->setEnabled(!edit);
    Confirmar->setEnabled(edit);
    Fechar->setEnabled(true);
    setCloseCaption(Fechar, edit);
}

// Ignored in edit mode, so moving within the list cannot replace details that are being typed.
void MasterRegister::DBGrid1CellClick() {
    if (editMode_) return;
    openDetails(currentCode());
    showRecord();
}

// Edit mode is entered even when append or edit throws; the error is shown and Cancelar can leave.
// A new record gets key 0 and empty details. An empty detail grid gets a row to type into.
// typedFrom_ is taken after showRecord, so hasChanges compares the fields with what they showed
// when editing began.
void MasterRegister::enterEditMode(bool inserting) {
    LiberaCampos(this);
    editMode_ = true;
    inserting_ = inserting;
    clearPendingError();
    setButtons(true);
    try {
        if (inserting) {
            master_.append();
            master_.field(def_.key).setAsInteger(0);  // a new record is 0 until it is saved
            masterModel_->refresh();
            DBGrid1->followCursor();
            openDetails(0);
        } else {
            master_.edit();
            openDetails(currentCode());
        }
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    for (Detail& d : details_) {
        d.grid->setEnabled(true);
        d.grid->setEditing(true);
        // An empty grid offers a row to type in; left blank, it is not saved.
        if (d.rs->active() && d.rs->recordCount() == 0 && d.rs->mode() == RecordSet::Mode::Browse) appendDetail(d.grid);
    }
    modeChanged(true);
    showRecord();
    typedFrom_ = fieldTexts();
    firstField()->setFocus();
}

void MasterRegister::BTNINCLUIRClick() {
    if (editMode_ || !master_.active()) return;
    enterEditMode(true);
}

// Editing needs a current record, so an empty list only warns.
void MasterRegister::btnAlterarClick() {
    if (editMode_ || !master_.active()) return;
    if (master_.recordCount() == 0) {
        sink_.show(this, MessageKind::Warning, QStringLiteral("Não existem registros para alterar!"));
        return;
    }
    enterEditMode(false);
}

// Editors are closed first, so no late setData writes into a record being cancelled. The
// transaction is rolled back before the record sets cancel their pending rows, details before the
// master.
void MasterRegister::discardEdits() {
    DBGrid1->cancelEditing();
    for (Detail& d : details_) d.grid->cancelEditing();
    if (dm_.Conexao.inTransaction()) rollbackQuietly(dm_.Conexao);
    for (Detail& d : details_)
        if (d.rs->active() && d.rs->mode() != RecordSet::Mode::Browse) d.rs->cancel();
    if (master_.active() && master_.mode() != RecordSet::Mode::Browse) master_.cancel();
}

// Details stay enabled but become read-only; modeChanged lets the screen adjust its own controls.
void MasterRegister::leaveEditMode() {
    BloqueiaCampos(this);
    editMode_ = false;
    inserting_ = false;
    setButtons(false);
    for (Detail& d : details_) {
        d.grid->setEnabled(true);
        d.grid->setEditing(false);
    }
    modeChanged(false);
}

// One entry per field in order_: a line edit's text, a combo box's index, a button's checked state
// as "0" or "1". Example: a combo box on index 2 and a checked box give "2" and "1". Other widgets
// add nothing.
QStringList MasterRegister::fieldTexts() const {
    QStringList texts;
    for (const QWidget* w : order_) {
        if (const auto* e = qobject_cast<const QLineEdit*>(w))
            texts << e->text();
        else if (const auto* c = qobject_cast<const QComboBox*>(w))
            texts << QString::number(c->currentIndex());
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            texts << QString::number(b->isChecked());
    }
    return texts;
}

// A change is any field differing from the snapshot taken when editing began, or anything typed in
// a detail grid or its open editor.
bool MasterRegister::hasChanges() const {
    if (fieldTexts() != typedFrom_) return true;
    for (const Detail& d : details_)
        if (d.model->anythingTyped() || d.grid->editorTyped()) return true;
    return false;
}

// editMode_ is cleared first, so the destructor does not roll back a second time.
void MasterRegister::abandonEdit() {
    editMode_ = false;
    discardEdits();
}

// The row is remembered only when editing an existing record. An inserted record has no row to
// return to, so 0 skips the repositioning.
void MasterRegister::FecharClick() {
    if (!editMode_) {
        QDialog::reject();
        return;
    }
    // The record the user was on stays current; the rows are read again as saved.
    const int row = master_.active() && !inserting_ ? master_.recNo() : 0;
    discardEdits();
    leaveEditMode();
    openList();
    if (row > 0 && master_.active() && master_.recordCount() > 0) {
        master_.setRecNo(std::min(row, master_.recordCount()));
        DBGrid1->followCursor();
        openDetails(currentCode());
        showRecord();
    }
}

// The warning is shown first, then focus moves to the field the user has to correct.
void MasterRegister::fail(QWidget* focus, const QString& text) {
    sink_.show(this, MessageKind::Warning, text);
    focus->setFocus();
}

// Stops at the first invalid date box, names it by its UTF-8 caption, and focuses it.
bool MasterRegister::checkDates(const Dates& captions) {
    for (auto [d, caption] : captions) {
        if (!d->isValidInput()) {
            fail(d, QStringLiteral("Campo %1 Inválido!").arg(QString::fromUtf8(caption)));
            return false;
        }
    }
    return true;
}

// An empty text is stored as NULL, not as an empty string.
void MasterRegister::setText(const char* field, const QString& value) {
    Field f = master_.field(field);
    if (value.isEmpty())
        f.setNull();
    else
        f.setAsString(value.toStdString());
}

// A date box with no valid date stores NULL.
void MasterRegister::storeDates(const Dates& fields) {
    for (auto [d, field] : fields) {
        if (const auto date = d->date())
            master_.field(field).setValue(*date);
        else
            master_.field(field).setNull();
    }
}

// With `any` false, every box is cleared, since there is no record to read.
void MasterRegister::showDates(const Dates& fields, bool any) {
    for (auto [d, field] : fields) d->setDate(any ? master_.field(field).asDate() : std::nullopt);
}

// A new row left blank is cancelled, and any other pending edit or insert is posted so the apply
// sees it. A post that throws stops ConfirmarClick before the transaction starts.
void MasterRegister::dropBlankRows() {
    for (Detail& d : details_) {
        if (!d.rs->active()) continue;
        // A new row left without a value typed is dropped, as a data grid does.
        if (d.model->blankNewRow()) d.rs->cancel();
        if (d.rs->mode() != RecordSet::Mode::Browse) d.rs->post();
        d.model->refresh();
    }
}

// Only rows with a pending change get the master's code; rows already keyed with it are left
// alone. Example: a new master saved as code 42 turns its appended detail rows keyed 0 into 42.
// The cursor of each detail is left on its last row visited.
void MasterRegister::keyDetails(std::int64_t code) {
    for (Detail& d : details_) {
        RecordSet& rs = *d.rs;
        for (int row = 0; row < rs.recordCount(); ++row) {
            if (rs.rows()[static_cast<std::size_t>(row)].state == RowState::Unchanged) continue;
            rs.setRecNo(row + 1);
            if (!rs.field(d.key).isNull() && rs.field(d.key).asInteger() == code) continue;
            rs.edit();
            rs.field(d.key).setAsInteger(code);
            rs.post();
        }
    }
}

// Steps in order: open editors are written, refused values shown, fields and details checked,
// blank rows dropped. Then, in one transaction, the master is stored and applied before its
// details get its key. A new record takes MAX+1: with 41 as the highest code it gets 42, and an
// empty table gives 1. Commit happens only when no apply reported an error.
void MasterRegister::ConfirmarClick() {
    if (!editMode_) return;
    for (Detail& d : details_) d.grid->finishEditing();
    // A typed value was refused: nothing is saved until the user sees why.
    if (showPendingError()) return;
    if (!checkFields()) return;
    try {
        dropBlankRows();
        if (!checkDetails()) return;
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }

    dm_.lastApplyErrors = 0;
    QString detail;
    bool failed = false;
    try {
        if (!dm_.Conexao.inTransaction()) dm_.Conexao.startTransaction();
        if (master_.mode() == RecordSet::Mode::Browse) master_.edit();
        storeRecord();
        if (inserting_) {
            dm_.Conexao.open(dm_.CdsAux, "SELECT COALESCE(MAX(" + def_.key + "),0) AS CODIGO FROM " + def_.table);
            master_.field(def_.key).setAsInteger(dm_.CdsAux.field("CODIGO").asInteger() + 1);
        }
        master_.post();
        const std::int64_t code = master_.field(def_.key).asInteger();
        if (master_.changeCount() > 0) {
            dm_.lastApplyErrors += dm_.Conexao.applyUpdates(master_, -1, false);
            if (const QString why = applyErrors(); !why.isEmpty()) detail += why + QLatin1Char('\n');
        }
        keyDetails(code);
        for (Detail& d : details_) {
            if (d.rs->changeCount() == 0) continue;
            dm_.lastApplyErrors += dm_.Conexao.applyUpdates(*d.rs, -1, false);
            if (const QString why = applyErrors(); !why.isEmpty()) detail += why + QLatin1Char('\n');
        }
        if (dm_.lastApplyErrors == 0) dm_.Conexao.commit();
    } catch (const std::exception& e) {
        failed = true;
        detail += QString::fromUtf8(e.what());
    }
    // Any failure rolls back the whole save and keeps the screen in edit mode with everything
    // typed. The collected reasons are shown without the trailing newline.
    if (failed || dm_.lastApplyErrors != 0) {
        rollbackQuietly(dm_.Conexao);
        // Everything typed stays: the record goes back to being edited.
        try {
            if (master_.mode() == RecordSet::Mode::Browse && master_.recordCount() > 0) master_.edit();
        } catch (const std::exception&) {
        }
        masterModel_->refresh();
        for (Detail& d : details_) d.model->refresh();
        sink_.show(this, MessageKind::Error, QStringLiteral("Erro ao Gravar os Dados!"), detail.trimmed());
        return;
    }
    // After the commit the change logs are merged, so the written rows are no longer pending. The
    // list is reopened and the saved key is located, so the saved record stays selected.
    master_.mergeChangeLog();
    for (Detail& d : details_) d.rs->mergeChangeLog();
    // The record saved stays selected.
    const Value saved = master_.field(def_.key).value();
    editMode_ = false;
    leaveEditMode();
    openList();
    if (master_.active() && master_.locate(def_.key, valueToText(saved))) {
        DBGrid1->followCursor();
        openDetails(currentCode());
        showRecord();
    }
}

// Details are deleted by the master's key before the master itself, and everything is done in one
// transaction. The list is reopened whether the delete works or not.
void MasterRegister::BtnexcluirClick() {
    if (editMode_ || !master_.active()) return;
    if (master_.recordCount() == 0) {
        sink_.show(this, MessageKind::Warning, QStringLiteral("Não existem registros para excluir!"));
        return;
    }
    if (!sink_.ask(this, QStringLiteral("Atenção"),
                   QStringLiteral("Deseja realmente excluir o Registro?\r\r") + recordName()))
        return;
    const Value code = master_.field(def_.key).value();
    try {
        if (!dm_.Conexao.inTransaction()) dm_.Conexao.startTransaction();
        for (const std::string& table : def_.detailTables)
            dm_.Conexao.execute("DELETE FROM " + table + " WHERE " + def_.key + " = ?", {code});
        dm_.Conexao.execute("DELETE FROM " + def_.table + " WHERE " + def_.key + " = ?", {code});
        dm_.Conexao.commit();
    } catch (const std::exception& e) {
        // Nothing of the record is removed unless all of it is.
        rollbackQuietly(dm_.Conexao);
        showError(QString::fromUtf8(e.what()));
        openList();
        return;
    }
    sink_.inform(this, QStringLiteral("OK"), QStringLiteral("Registro Excuído com Sucesso!"));
    openList();
}

// Gives nullptr for a grid that was not added through addDetail.
MasterRegister::Detail* MasterRegister::detailOf(RecordSetView* grid) {
    for (Detail& d : details_)
        if (d.grid == grid) return &d;
    return nullptr;
}

// Returns true when the key was used (a row was appended or an error shown), and false to let the
// grid handle it. New rows come only from the last row or while inserting: with 3 rows and the
// cursor on the second, Down returns false and simply moves down. A blank new row already there
// also returns false.
bool MasterRegister::appendDetail(RecordSetView* grid) {
    Detail* d = detailOf(grid);
    if (!editMode_ || !d || !d->rs->active()) return false;
    RecordSet& rs = *d->rs;
    grid->finishEditing();
    // A new row left blank is already there to type in.
    if (d->model->blankNewRow()) return false;
    if (rs.mode() != RecordSet::Mode::Insert && rs.recordCount() > 0 && d->model->currentRow() != rs.recordCount() - 1)
        return false;
    try {
        if (rs.mode() != RecordSet::Mode::Browse) rs.post();
        rs.append();
        for (const std::string& f : d->newRowZeros) rs.field(f).setAsInteger(0);
        rs.field(d->key).setAsInteger(0);
    } catch (const std::exception& e) {
        showError(d->model->errorText(e));
        return true;
    }
    d->model->refresh();
    grid->followCursor();
    return true;
}

// A blank new row is dropped without asking. Otherwise the user is asked; a row being inserted is
// cancelled, and a stored row is deleted in the record set, which is written when Confirmar
// applies it.
void MasterRegister::deleteDetailRow(RecordSetView* grid) {
    Detail* d = detailOf(grid);
    if (!editMode_ || !d || !d->rs->active()) return;
    RecordSet& rs = *d->rs;
    grid->cancelEditing();
    if (d->model->blankNewRow()) {
        rs.cancel();
    } else {
        if (d->model->currentRow() < 0) return;
        if (!sink_.ask(this, QStringLiteral("Atenção"), QStringLiteral("Deseja realmente excluir o Registro?"))) return;
        try {
            if (rs.mode() == RecordSet::Mode::Insert)
                rs.cancel();
            else
                rs.deleteRecord();
        } catch (const std::exception& e) {
            showError(d->model->errorText(e));
        }
    }
    d->model->refresh();
    grid->followCursor();
}

// Writes a value chosen elsewhere into the current detail row. An empty detail first gets a new
// row with its key and zeroed fields; a row in browse mode is put in edit mode. An empty value
// becomes NULL.
void MasterRegister::writeLookup(RecordSetView* grid, const char* field, const QString& value) {
    Detail* d = detailOf(grid);
    if (!d || !d->rs->active()) return;
    RecordSet& rs = *d->rs;
    grid->finishEditing();
    try {
        if (rs.mode() == RecordSet::Mode::Browse) {
            if (rs.recordCount() == 0) {
                rs.append();
                for (const std::string& f : d->newRowZeros) rs.field(f).setAsInteger(0);
                rs.field(d->key).setAsInteger(0);
            } else {
                rs.edit();
            }
        }
        Field f = rs.field(field);
        if (value.isEmpty())
            f.setNull();
        else
            f.setAsString(value.toStdString());
    } catch (const std::exception& e) {
        showError(d->model->errorText(e));
    }
    d->model->refresh();
    grid->followCursor();
    grid->setFocus();
}

// Return, Enter and Down move focus to the next enabled field and Up to the previous one, wrapping
// around. Example: with 4 fields, Down on the fourth gives (3 + 1 + 4) % 4 = 0, the first field.
// Once the field is found, the key is consumed even when no other field is enabled.
bool MasterRegister::DBEdit1KeyDown(QWidget* field, int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Down && key != Qt::Key_Up) return false;
    const auto it = std::find(order_.begin(), order_.end(), field);
    if (it == order_.end()) return false;
    const int step = key == Qt::Key_Up ? -1 : 1;
    const int n = static_cast<int>(order_.size());
    int i = static_cast<int>(it - order_.begin());
    for (int k = 0; k < n; ++k) {
        i = (i + step + n) % n;
        if (order_[static_cast<std::size_t>(i)]->isEnabled()) {
            order_[static_cast<std::size_t>(i)]->setFocus();
            return true;
        }
    }
    return true;
}

// Only key presses in this dialog's window are handled; everything else goes to the base filter.
// Ctrl+Del inside a detail grid or its editor deletes the row. Other Alt or Ctrl combinations pass
// through, so accelerators still work.
bool MasterRegister::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this || event->type() != QEvent::KeyPress)
        return RegisterScreen::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const int key = k->key();
    if (k->modifiers() == Qt::ControlModifier && key == Qt::Key_Delete) {
        for (Detail& d : details_) {
            if (w != d.grid && !d.grid->isAncestorOf(w)) continue;
            deleteDetailRow(d.grid);
            return true;
        }
    }
    if (k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return RegisterScreen::eventFilter(watched, event);
    // The fields (a combo box's popup keeps its arrows).
    if (std::find(order_.begin(), order_.end(), w) != order_.end() && DBEdit1KeyDown(w, key)) return true;
    for (Detail& d : details_) {
        if (w != d.grid && !d.grid->isAncestorOf(w)) continue;
        if (!editMode_) break;
        // An open cell editor keeps Down and Insert; the lookup keys work everywhere in the grid.
        const bool editorOpen = qobject_cast<QLineEdit*>(w) != nullptr;
        const bool arrows = key == Qt::Key_Down || key == Qt::Key_Insert;
        if (arrows) {
            if (!editorOpen && appendDetail(d.grid)) return true;
        } else if (detailKey(d.grid, key)) {
            return true;
        }
    }
    return RegisterScreen::eventFilter(watched, event);
}

}  // namespace tcese::screens
