/*
 * Shared building blocks of the register and lookup screens. At its core, setMode (behind
 * BloqueiaCampos and LiberaCampos) walks a form's widgets, skips the inner parts of composite
 * controls, and sets each control's enabled state, background and content from the edit flag and
 * the widget's tag, data-field, navigator and self-managed properties. The other functions build
 * the standard pieces of a screen (title band, action buttons, search box, list grid, button rows,
 * action bar) and connect their clicks to the caller's handlers. openCourtLookup fills a lookup
 * grid from a court table, and rollbackQuietly undoes a transaction without raising.
 */
#include "screens/funcoes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QValidator>
#include <QWidget>

#include "data/connection.h"
#include "engine/courttables.h"
#include "ui/messagesink.h"

// At global scope: Q_INIT_RESOURCE declares the loader in the enclosing namespace.
static void loadIcons() {
    // A function-local static is initialised only once, so the resources are registered on the
    // first call and later calls do nothing.
    static const bool done = [] {
        Q_INIT_RESOURCE(screens);
        return true;
    }();
    (void)done;
}

namespace tcese::screens {

namespace {

class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The typed text is rewritten in place and always accepted, so nothing typed is rejected, only
    // upper-cased.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

bool isDataBound(const QWidget* w) { return !w->property(kDataFieldProperty).toString().isEmpty(); }
// A widget without the property gives 0, which none of the special tags 2, 55 or 99 match.
int tagOf(const QWidget* w) { return w->property(kTagProperty).toInt(); }

// The colour a control paints its content with (an item view: its cells).
void setBackground(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

// Both read a default-constructed palette, so grids and fields fall back to the application's
// colours rather than the widget's current ones.
QColor windowColour() { return QPalette().color(QPalette::Base); }
QColor buttonFace() { return QPalette().color(QPalette::Button); }

// The parts of a composite control (a grid's headers, a combo box's list, a spin
// box's editor) go with the control.
// A popup (a date box's calendar) is a window of its own: its day grid is no data grid.
bool insideControl(const QWidget* w, const QWidget* form) {
    // Only the ancestors are tested, never w itself, so a grid or combo box is still handled while
    // its headers, list or editor are skipped; a QDateTimeEdit is a spin box, so its inner line
    // edit is never cleared.
    if (w->window() != form->window()) return true;
    for (const QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QTextEdit*>(p) ||
            qobject_cast<const QPlainTextEdit*>(p) || qobject_cast<const QCalendarWidget*>(p))
            return true;
    }
    return false;
}

void clearText(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->clear();
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->clear();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->clear();
}

void setMode(QWidget* form, bool edit) {
    if (!form) return;
    const QColor fieldColour = edit ? windowColour() : QColor(kLockedColour);
    // Children in creation order, nested ones included.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Without this skip an editable combo box's inner line edit or a spin box's editor would
        // be matched below as a plain line edit and cleared.
        if (insideControl(w, form)) continue;
        const int tag = tagOf(w);
        const bool bound = isDataBound(w);
        const bool isMemo = qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);

        // Date and time pickers are data controls whether bound or not.
        if ((bound && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || isMemo)) ||
            qobject_cast<QDateTimeEdit*>(w)) {
            w->setEnabled(edit);
            setBackground(w, fieldColour);
        } else if (qobject_cast<QCheckBox*>(w)) {
            w->setEnabled(edit);
        } else if (bound && qobject_cast<QGroupBox*>(w)) {
            // A bound group box is unlocked in edit mode but never locked again here; its enabled
            // state in browse mode stays whatever it was.
            if (edit) w->setEnabled(true);
        } else if (isMemo) {
            // A plain memo tagged 99 keeps its state, colour and text in both modes.
            if (tag == 99) continue;
            w->setEnabled(edit);
            setBackground(w, fieldColour);
            clearText(w);
        } else if (qobject_cast<QLineEdit*>(w)) {
            w->setEnabled(edit);
            setBackground(w, fieldColour);
            clearText(w);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            w->setEnabled(edit);
            setBackground(w, fieldColour);
            // Only browse mode drops the selection; entering edit mode keeps whatever index the
            // combo box had.
            if (!edit) combo->setCurrentIndex(-1);
        } else if (qobject_cast<QToolButton*>(w)) {
            w->setEnabled(edit);
        } else if (w->property(kNavigatorProperty).toBool()) {
            // A navigator tagged 2 is usable only while editing; any other navigator only while
            // browsing.
            w->setEnabled(tag == 2 ? edit : !edit);
        } else if (qobject_cast<QAbstractItemView*>(w)) {
            if (tag == 2) {
                w->setEnabled(edit);
                setBackground(w, edit ? QColor(kGridColour) : buttonFace());
            } else {
                w->setEnabled(!edit);
                // For tag 0 in browse mode (false == false) the grid is cream, in edit mode
                // button-face; for tag 55 it is the reverse: cream while editing, button-face
                // while browsing.
                const bool cream = (tag == 55) == edit;
                setBackground(w, cream ? QColor(kGridColour) : buttonFace());
            }
        } else if (qobject_cast<QPushButton*>(w)) {
            // Self-managed buttons, such as those addActionBar creates, are left to the screen.
            if (w->property(kSelfManagedProperty).toBool()) continue;
            const QString name = w->objectName().toUpper();
            const bool dialogButton = name == QLatin1String("BTNOK") || name == QLatin1String("BTNCANCEL");
            // The name is compared upper-cased, so "btnOk" counts too. With tag 0, a plain button
            // is usable only in browse mode and BTNOK or BTNCANCEL only in edit mode; tag 2 swaps
            // both.
            const bool enabledInEdit = dialogButton ? tag != 2 : tag == 2;
            w->setEnabled(edit ? enabledInEdit : !enabledInEdit);
        }
    }
}

}  // namespace

void BloqueiaCampos(QWidget* form) { setMode(form, false); }

void LiberaCampos(QWidget* form) { setMode(form, true); }

QLabel* titlePanel(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("pnTitulo"));
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80));
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    // The font grows by 1.4, e.g. from 9 points to 12.6.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    l->setFont(f);
    l->setContentsMargins(12, 10, 12, 10);
    return l;
}

QPushButton* actionButton(QWidget* parent, const char* name, const QString& caption, const QIcon& icon,
                          int minimumWidth) {
    auto* b = new QPushButton(icon, caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setDefault(false);
    // Zero or a negative width keeps Qt's own minimum; searchBox passes 0 so its button stays
    // small.
    if (minimumWidth > 0) b->setMinimumWidth(minimumWidth);
    return b;
}

void loadScreenResources() { loadIcons(); }

void setUpperCase(QLineEdit* edit) { edit->setValidator(new UpperCaseValidator(edit)); }

SearchBox searchBox(QWidget* form, const QString& title, const QStringList& ways, int checked,
                    const std::function<void()>& search) {
    SearchBox s;
    s.box = new QGroupBox(title, form);
    auto* row = new QHBoxLayout(s.box);
    s.text = new QLineEdit(s.box);
    s.text->setObjectName(QStringLiteral("MaskEdit1"));
    setUpperCase(s.text);
    for (const QString& way : ways) s.ways.push_back(new QRadioButton(way, s.box));
    // at() throws std::out_of_range when `checked` is not the index of one of the ways.
    s.ways.at(static_cast<std::size_t>(checked))->setChecked(true);
    s.button =
        actionButton(s.box, "Pesquisar", QString(), form->style()->standardIcon(QStyle::SP_FileDialogContentsView), 0);
    row->addWidget(s.text, 1);
    for (QRadioButton* r : s.ways) row->addWidget(r);
    row->addWidget(s.button);
    // The form is the connections' context, so they end when the form is destroyed.
    QObject::connect(s.button, &QPushButton::clicked, form, search);
    QObject::connect(s.text, &QLineEdit::returnPressed, form, search);
    return s;
}

RecordSetView* listGrid(QWidget* form, RecordSetModel* model, int stretch, RecordSetDelegate::DrawColumnCell draw) {
    auto* grid = new RecordSetView(form);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setRecordSetModel(model);
    grid->delegate()->setDrawColumnCell(std::move(draw));
    if (stretch >= 0) grid->horizontalHeader()->setSectionResizeMode(stretch, QHeaderView::Stretch);
    return grid;
}

bool openCourtLookup(QWidget* form, ui::MessageSink& sink, const std::filesystem::path& iniFile, std::string_view table,
                     RecordSet& rs, const std::vector<GridColumn>& columns, RecordSetModel* model,
                     RecordSetView* grid) {
    // The model is detached first, so the grid reads nothing while the table is loaded, or while
    // it is closed after a failure.
    model->setRecordSet(nullptr);
    try {
        loadCourtTable(rs, iniFile, table);
        // Every grid column must name a field of the table; the first missing one is reported with
        // the table file's path.
        for (const auto& col : columns)
            if (rs.fieldIndex(col.field) < 0)
                throw RecordSetError("O arquivo " + courtTablePath(iniFile, table).string() + " não tem o campo " +
                                     col.field);
    } catch (const std::exception& e) {
        // Any failure, whether reading or a missing field, leaves the table closed and the model
        // detached.
        rs.close();
        sink.show(form, MessageKind::Error, QString::fromUtf8(e.what()));
        return false;
    }
    rs.first();
    model->setRecordSet(&rs);
    grid->resizeColumnsToContents();
    grid->followCursor();
    return true;
}

void rollbackQuietly(Connection& c) {
    try {
        // Only std::exception is swallowed.
        c.rollback();
    } catch (const std::exception&) {
    }
}

QHBoxLayout* insetRow(QWidget* w, int margin) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(margin, 0, margin, 0);
    row->addWidget(w);
    return row;
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right, int margin) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(margin, 0, margin, 0);
    for (QWidget* w : left) row->addWidget(w);
    // The stretch between the groups pushes the `right` buttons to the right edge.
    row->addStretch();
    for (QWidget* w : right) row->addWidget(w);
    return row;
}

QPushButton* confirmarButton(QWidget* form) {
    return actionButton(form, "Confirmar", QStringLiteral("&Confirmar"),
                        form->style()->standardIcon(QStyle::SP_DialogApplyButton));
}

QPushButton* fecharButton(QWidget* form) {
    return actionButton(form, "Fechar", QStringLiteral("Fecha&r"), QIcon(QStringLiteral(":/screens/fechar.png")));
}

QPushButton* cancelarButton(QWidget* form) {
    // The object name is the same as fecharButton's, so code that looks up "Fechar" finds either
    // button.
    return actionButton(form, "Fechar", QStringLiteral("Cancela&r"), QIcon(QStringLiteral(":/screens/cancelar.png")));
}

ActionBar addActionBar(QWidget* form, QBoxLayout* outer, const ActionHandlers& on) {
    auto button = [form](const char* name, const QString& caption, const QIcon& icon) {
        QPushButton* b = actionButton(form, name, caption, icon);
        // The property makes setMode skip these buttons, so locking or unlocking fields never
        // enables or disables them.
        b->setProperty(kSelfManagedProperty, true);
        return b;
    };
    QStyle* style = form->style();
    ActionBar bar;
    bar.incluir = button("BTNINCLUIR", QStringLiteral("&Incluir"), style->standardIcon(QStyle::SP_FileIcon));
    bar.alterar =
        button("btnAlterar", QStringLiteral("&Alterar"), style->standardIcon(QStyle::SP_FileDialogDetailedView));
    bar.excluir = button("Btnexcluir", QStringLiteral("&Excluir"), style->standardIcon(QStyle::SP_TrashIcon));
    bar.confirmar = confirmarButton(form);
    bar.confirmar->setProperty(kSelfManagedProperty, true);
    bar.fechar = fecharButton(form);
    bar.fechar->setProperty(kSelfManagedProperty, true);
    outer->addLayout(buttonRow({bar.incluir, bar.alterar, bar.excluir}, {bar.confirmar, bar.fechar}));

    auto onClick = [form](QPushButton* b, const std::function<void()>& handler) {
        // An empty handler leaves its button unconnected, so clicking it does nothing.
        if (handler) QObject::connect(b, &QPushButton::clicked, form, handler);
    };
    onClick(bar.incluir, on.incluir);
    onClick(bar.alterar, on.alterar);
    onClick(bar.excluir, on.excluir);
    onClick(bar.confirmar, on.confirmar);
    onClick(bar.fechar, on.fechar);
    return bar;
}

}  // namespace tcese::screens
