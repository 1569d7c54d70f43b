/*
 * Qt model, delegate and view that show a RecordSet in an editable grid. RecordSetModel maps each
 * GridColumn to a record field by name, shows one extra row while inserting and shows the pending
 * values of the row in edit. Its setData first moves the record cursor, posting the row left,
 * before it writes the converted text. RecordSetDelegate paints through an optional cell-style
 * callback, builds editors for dates, numbers and tax ids, and hands a refused value to
 * RecordSetView, which reopens the editor with it. The view keeps the grid's current row and the
 * record cursor together.
 */
#include "screens/recordsetmodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <algorithm>

#include "config/encoding.h"
#include "screens/datebox.h"

namespace tcese::screens {

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// recNo counts from one: row index 0 is passed as 1 and takes the odd-row colour, index 1 the base
// colour. Selection or focus overrides either.
CellStyle stripedCellStyle(int recNo, CellState state, const QColor& base) {
    CellStyle s;
    s.text = Qt::black;
    s.background = (recNo % 2 != 0) ? QColor(kOddRowColour) : base;
    if (state.selected || state.focused) s.background = QColor(kSelectedColour);
    return s;
}

namespace {

// These types are shown with grouped thousands and a decimal comma, and are read back through
// parseAmount.
bool fractional(FieldType t) { return t == FieldType::Float || t == FieldType::Fixed || t == FieldType::FixedFMT; }

// "-1234567.5" as "-1.234.567,5".
QString grouped(const QString& plain) {
    // section with index 1 takes all that follows the first point; whole is the part before it, or
    // the whole text when there is no point.
    QString whole = plain.section(QLatin1Char('.'), 0, 0);
    const QString decimals = plain.section(QLatin1Char('.'), 1);
    QString sign;
    if (whole.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        whole.remove(0, 1);
    }
    // Dots go in from the right every three digits while digits remain on the left: "1234567" gets
    // one at 4 and then one at 1, and "123" gets none.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char('.'));
    return sign + whole + (decimals.isEmpty() ? QString() : QLatin1Char(',') + decimals);
}

}  // namespace

QString cellText(const FieldDef& def, const Value& v) {
    if (isNull(v)) return {};
    std::string text;
    // Only a Decimal in a field with decimals gets a fixed number of places, clamped to 0..4, so
    // decimals 6 gives four places.
    if (const Decimal* d = std::get_if<Decimal>(&v); d && def.decimals > 0) {
        text = d->toFixed(std::clamp(def.decimals, 0, 4));
    } else {
        text = valueToText(v);
    }
    // Fractional types are grouped whatever the value's form, so "1500.5" shows as "1.500,5".
    if (fractional(def.type)) return grouped(qs(text));
    return qs(text);
}

std::optional<std::string> parseAmount(const QString& typed) {
    // The text is either properly grouped thousands or plain digits, followed by an optional comma
    // part: "1.500,50" and "1500,50" pass, while "1.50" and "1,500.50" do not.
    static const QRegularExpression form(QStringLiteral("^-?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d+)?$"));
    QString t = typed.trimmed();
    if (!form.match(t).hasMatch()) return std::nullopt;
    // Dots can only be thousands here, so removing them and turning the comma into a point gives
    // "1500.50".
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const auto d = Decimal::tryParse(t.toStdString());
    if (!d) return std::nullopt;
    // The Decimal's own text form is returned, not the typed one.
    return d->toString();
}

QString amountText(const QString& plain, int decimals) {
    const auto d = Decimal::tryParse(plain.toStdString());
    // Text that is not a number comes back unchanged.
    if (!d) return plain;
    // For example, "1500.5" with 2 decimals becomes "1500.50" and then "1.500,50".
    return grouped(qs(d->toFixed(decimals)));
}

QString amountError(const QString& title, const QString& typed) {
    return QStringLiteral(
               "O campo \"%1\" não aceita \"%2\": escreva o número como 1.500,50 "
               "(ponto separando os milhares, vírgula antes dos centavos).")
        .arg(title, typed.trimmed());
}

// ---- RecordSetModel -------------------------------------------------------

RecordSetModel::RecordSetModel(std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {
    // No column has a field until a record set is set; -1 means no field.
    fieldIndex_.assign(columns_.size(), -1);
}

void RecordSetModel::mapColumns() {
    // This runs on every set or refresh, so the columns follow the fields of whichever record set
    // is current.
    for (std::size_t c = 0; c < columns_.size(); ++c) fieldIndex_[c] = rs_ ? rs_->fieldIndex(columns_[c].field) : -1;
}

void RecordSetModel::setRecordSet(RecordSet* rs) {
    // A full reset makes views drop the rows and indexes they cached from the previous set.
    beginResetModel();
    rs_ = rs;
    mapColumns();
    endResetModel();
}

// Re-reads the same set in full, for when rows have appeared or vanished.
void RecordSetModel::refresh() { setRecordSet(rs_); }

int RecordSetModel::fieldIndexOf(int column) const {
    if (column < 0 || column >= static_cast<int>(fieldIndex_.size())) return -1;
    return fieldIndex_[static_cast<std::size_t>(column)];
}

TaxId RecordSetModel::taxId(int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return TaxId::None;
    return columns_[static_cast<std::size_t>(column)].taxId;
}

const FieldDef* RecordSetModel::fieldDef(int column) const {
    const int f = fieldIndexOf(column);
    // A column with a field implies rs_ is set, since mapping leaves -1 everywhere without one.
    return f < 0 ? nullptr : &rs_->fields()[static_cast<std::size_t>(f)];
}

int RecordSetModel::maxLength(int column) const {
    // A limit given on the column wins over the one derived from the field.
    if (column >= 0 && column < static_cast<int>(columns_.size()) &&
        columns_[static_cast<std::size_t>(column)].maxLength > 0)
        return columns_[static_cast<std::size_t>(column)].maxLength;
    const FieldDef* def = fieldDef(column);
    if (!def) return 0;
    switch (def->type) {
        case FieldType::String:
            return def->width;
        case FieldType::Int16:
            return 6;  // -32768
        case FieldType::Int32:
            return 11;  // -2147483648
        case FieldType::Int64:
            return 20;
        case FieldType::Fixed:
        case FieldType::FixedFMT:
            // A Fixed field of width 10 allows 10 + 2 + 3 = 15 characters.
            return def->width > 0 ? def->width + 2 + def->width / 3 : 0;  // sign, comma and thousands
        case FieldType::Date:
            return 10;  // dd/mm/yyyy
        case FieldType::DateTime:
        case FieldType::SQLDateTime:
            return 19;  // dd/mm/yyyy hh:mm:ss
        case FieldType::Time:
            return 8;
        // Other types have no limit (0).
        default:
            return 0;
    }
}

QString RecordSetModel::errorText(const std::exception& e) const {
    // Only a RecordSetError that names a field is reworded, with the column's title in quotes;
    // fields match by name with case ignored.
    const auto* r = dynamic_cast<const RecordSetError*>(&e);
    if (!r || r->field().empty()) return QString::fromUtf8(e.what());
    for (const GridColumn& c : columns_) {
        if (iequals(c.field, r->field()))
            return qs(r->messageFor((QLatin1Char('"') + c.title + QLatin1Char('"')).toStdString()));
    }
    return QString::fromUtf8(e.what());
}

QString RecordSetModel::valueError(bool changedOnly) const {
    if (!rs_ || !rs_->active()) return {};
    // In Browse no row is pending; otherwise the current row, possibly the insert row past the
    // stored ones, counts as changed.
    const int current = rs_->mode() == RecordSet::Mode::Browse ? -1 : currentRow();
    for (int r = 0; r < rowCount(); ++r) {
        // The r < recordCount check keeps the extra insert row from indexing rows().
        const bool changed = r == current || (r < rs_->recordCount() &&
                                              rs_->rows()[static_cast<std::size_t>(r)].state != RowState::Unchanged);
        if (changedOnly && !changed) continue;
        for (int c = 0; c < columnCount(); ++c) {
            const int max = maxLength(c);
            // The displayed text is what gets measured, so a grouped amount counts its dots and
            // comma, which the Fixed limit leaves room for.
            const QString text = data(index(r, c)).toString();
            const QString& title = columns_[static_cast<std::size_t>(c)].title;
            if (max > 0 && text.size() > max)
                return QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres e tem %3: \"%4\".")
                    .arg(title)
                    .arg(max)
                    .arg(text.size())
                    .arg(text);
            // The first character outside Windows-1252 stops the check with a message that names
            // it; an empty result means every checked cell passed.
            for (const char32_t cp : text.toUcs4()) {
                if (cp1252FromCodePoint(cp) >= 0) continue;
                return QStringLiteral(
                           "O campo \"%1\" tem o caractere \"%2\", que não pode ser gravado "
                           "(não existe no Windows-1252 dos arquivos do TCE).")
                    .arg(title, QString::fromUcs4(&cp, 1));
            }
        }
    }
    return {};
}

int RecordSetModel::currentRow() const {
    if (!rs_ || !rs_->active()) return -1;
    // The insert row sits after the stored rows; recNo counts from one, so record 1 is row 0.
    if (rs_->mode() == RecordSet::Mode::Insert) return rs_->recordCount();
    return rs_->recordCount() == 0 ? -1 : rs_->recNo() - 1;
}

bool RecordSetModel::blankNewRow() const {
    // Fields named in newRowFields_ may hold values filled in automatically and still count as
    // blank.
    if (!rs_ || !rs_->active() || rs_->mode() != RecordSet::Mode::Insert) return false;
    for (int f = 0; f < rs_->fieldCount(); ++f) {
        const std::string& name = rs_->fields()[static_cast<std::size_t>(f)].name;
        const bool automatic = std::any_of(newRowFields_.begin(), newRowFields_.end(),
                                           [&name](const std::string& n) { return iequals(n, name); });
        if (!automatic && !rs_->field(f).isNull()) return false;
    }
    return true;
}

bool RecordSetModel::pendingTyped() const {
    if (!rs_ || !rs_->active() || rs_->mode() == RecordSet::Mode::Browse) return false;
    // An insert has typing once any other field holds a value; an edit has it once any field
    // differs from its stored value.
    if (rs_->mode() == RecordSet::Mode::Insert) return !blankNewRow();
    const int row = rs_->recNo() - 1;
    for (int f = 0; f < rs_->fieldCount(); ++f)
        if (rs_->field(f).value() != rs_->valueAt(row, f)) return true;
    return false;
}

bool RecordSetModel::anythingTyped() const {
    if (!rs_ || !rs_->active()) return false;
    // Deleted rows, rows changed since loading and the row in edit all count.
    if (!rs_->deletedRows().empty()) return true;
    for (const auto& r : rs_->rows())
        if (r.state != RowState::Unchanged) return true;
    return pendingTyped();
}

bool RecordSetModel::moveTo(int row) {
    if (!rs_ || !rs_->active()) return false;
    const int from = currentRow();
    // Staying on the current row neither posts nor redraws.
    if (row == from) return true;
    // The insert row, at index recordCount, is never a target, only a row to leave.
    if (row < 0 || row >= rs_->recordCount()) return false;
    // An untouched new row is cancelled, not posted, so leaving it adds nothing.
    if (blankNewRow()) {
        // A new row left without a value typed goes away, as in a data grid.
        beginRemoveRows({}, from, from);
        rs_->cancel();
        endRemoveRows();
        rs_->setRecNo(row + 1);
        emit headerDataChanged(Qt::Vertical, 0, std::max(rowCount() - 1, 0));
        return true;
    }
    try {
        // Leaving a row posts it. If the post throws, the cursor stays and the error is emitted
        // instead.
        if (rs_->mode() != RecordSet::Mode::Browse) rs_->post();
        rs_->setRecNo(row + 1);
    } catch (const std::exception& e) {
        emit dataError(errorText(e));
        return false;
    }
    // The row left is redrawn with its stored values, and the row indicators move.
    if (from >= 0) emit dataChanged(index(from, 0), index(from, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    return true;
}

int RecordSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !rs_ || !rs_->active()) return 0;
    // An insert adds one row past the stored ones.
    return rs_->recordCount() + (rs_->mode() == RecordSet::Mode::Insert ? 1 : 0);
}

int RecordSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const {
    const int f = fieldIndexOf(index.column());
    if (!index.isValid() || f < 0 || index.row() >= rowCount()) return {};
    const FieldDef& def = rs_->fields()[static_cast<std::size_t>(f)];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            // The record being edited shows its pending values.
            const bool pending = rs_->mode() != RecordSet::Mode::Browse && index.row() == currentRow();
            // The current row in edit or insert shows the field's pending value; every other row
            // shows its stored one.
            const QString text = cellText(def, pending ? rs_->field(f).value() : rs_->valueAt(index.row(), f));
            // Only the displayed text gets the tax-id formatting; an editor sees the plain text.
            return role == Qt::DisplayRole ? taxIdText(taxId(index.column()), text) : text;
        }
        case Qt::TextAlignmentRole:
            return isNumeric(def.type) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
        return columns_[static_cast<std::size_t>(section)].title;
    }
    // The record indicator: current row, being edited, being appended.
    if (section != currentRow()) return QString();
    switch (rs_->mode()) {
        case RecordSet::Mode::Browse:
            return QStringLiteral("\u25B6");
        case RecordSet::Mode::Edit:
            return QStringLiteral("I");
        case RecordSet::Mode::Insert:
            return QStringLiteral("*");
    }
    return {};
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A column without a field is never editable, even while editing is on.
    if (editable_ && fieldIndexOf(index.column()) >= 0) f |= Qt::ItemIsEditable;
    return f;
}

bool RecordSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int f = fieldIndexOf(index.column());
    if (role != Qt::EditRole || !editable_ || f < 0 || !index.isValid()) return false;
    // Writing a cell first moves the cursor to its row, posting the row left; if that fails,
    // nothing is written.
    if (!moveTo(index.row())) return false;
    const QString text = value.toString();
    // For example, with a limit of 20 a 25-character value is refused unless it is exactly what
    // the cell already held.
    if (const int max = maxLength(index.column()); max > 0 && text.size() > max) {
        // A value stored wider than its column comes back from its editor as it was.
        if (text == data(index, Qt::EditRole).toString()) return true;
        // An editor stops at the limit; a value that comes another way is refused here.
        emit dataError(QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres.")
                           .arg(columns_[static_cast<std::size_t>(index.column())].title)
                           .arg(max));
        return false;
    }
    const int before = rowCount();
    try {
        // From Browse the row goes into edit, or an append starts when the set is empty.
        if (rs_->mode() == RecordSet::Mode::Browse) {
            if (rs_->recordCount() == 0) {
                rs_->append();
            } else {
                rs_->edit();
            }
        }
        Field field = rs_->field(f);
        const TaxId kind = taxId(index.column());
        if (kind != TaxId::None) {
            // The digits are stored; a number whose digits did not change stays as it was.
            const QString before = qs(field.asString());
            // taxIdToStore also gets the old value; an empty result stores null.
            const QString stored = taxIdToStore(text, before);
            if (stored.isEmpty())
                field.setNull();
            else
                field.setAsString(stored.toStdString());
            // Only a number typed anew is said.
            if (stored != before)
                if (const QString warning =
                        taxIdWarning(kind, columns_[static_cast<std::size_t>(index.column())].title, stored);
                    !warning.isEmpty())
                    emit dataWarning(warning);
        } else if (text.isEmpty()) {
            // An empty cell stores null rather than an empty string.
            field.setNull();
        } else if (fractional(field.def().type)) {
            const auto plain = parseAmount(text);
            // A refused amount leaves the field as it was, while the record stays in the mode set
            // above.
            if (!plain) {
                emit dataError(amountError(columns_[static_cast<std::size_t>(index.column())].title, text));
                return false;
            }
            field.setAsString(*plain);
        } else {
            field.setAsString(text.toStdString());
        }
    } catch (const std::exception& e) {
        emit dataError(errorText(e));
        return false;
    }
    // The row count changes when an append adds the insert row; the model then resets, and
    // otherwise only this row and its indicator are redrawn.
    if (rowCount() != before) {
        refresh();
    } else {
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, index.row(), index.row());
    }
    return true;
}

// ---- RecordSetDelegate ----------------------------------------------------

CellStyle RecordSetDelegate::cellStyle(const QModelIndex& index, CellState state) const {
    // A grid's own callback decides everything; without one the application palette's colours are
    // used, selection included.
    if (draw_) return draw_(index, state);
    const QPalette pal = QApplication::palette();
    CellStyle s;
    s.background = state.selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
    s.text = state.selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    return s;
}

void RecordSetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const CellState state{(opt.state & QStyle::State_Selected) != 0, (opt.state & QStyle::State_HasFocus) != 0};
    const CellStyle s = cellStyle(index, state);
    // Our colours replace the style's selection colours and its tinted focus frame.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    opt.backgroundBrush = s.background;
    opt.palette.setColor(QPalette::Text, s.text);
    // HighlightedText is set too, so the text colour holds whichever palette role the style reads.
    opt.palette.setColor(QPalette::HighlightedText, s.text);
    if (s.bold) opt.font.setBold(true);
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
}

QSize RecordSetDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    // The size is measured with the bold font the cell would use, so bold text is not cut short;
    // the state passed is empty.
    if (cellStyle(index, {}).bold) opt.font.setBold(true);
    return QStyledItemDelegate::sizeHint(opt, index);
}

QWidget* RecordSetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    const auto* m = qobject_cast<const RecordSetModel*>(index.model());
    // A date as in the screens' date boxes: typed through its mask, or picked from a calendar.
    if (const FieldDef* def = m ? m->fieldDef(index.column()) : nullptr; def && def->type == FieldType::Date) {
        auto* box = new DateBox(parent);
        box->setFrame(false);
        box->setMaximumWidth(QWIDGETSIZE_MAX);
        // The fiscal year comes from the view only when the delegate's parent is a RecordSetView.
        if (const auto* view = qobject_cast<const RecordSetView*>(this->parent())) box->setFiscalYear(view->fiscalYear());
        return box;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (m) {
        // A value already wider than its column is shown whole, never cut by its editor.
        if (const int max = m->maxLength(index.column()); max > 0)
            edit->setMaxLength(std::max(max, static_cast<int>(m->data(index, Qt::EditRole).toString().size())));
        edit->setAlignment(Qt::Alignment(m->data(index, Qt::TextAlignmentRole).toInt()));
        // A number cell refuses letters as they are typed.
        if (const FieldDef* def = m->fieldDef(index.column()); def && isNumeric(def->type)) {
            // The validator only filters characters; the full form of an amount is checked by
            // parseAmount when it is committed.
            const QString allowed = fractional(def->type) ? QStringLiteral("-?[0-9.,]*") : QStringLiteral("-?[0-9]*");
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), edit));
        }
        // A CPF or CNPJ takes digits only; the mask shows the punctuation.
        if (const TaxId kind = m->taxId(index.column());
            kind != TaxId::None && fitsTaxIdMask(kind, m->data(index, Qt::EditRole).toString()))
            edit->setInputMask(taxIdMask(kind));
    }
    return edit;
}

void RecordSetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (!e) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString text = index.data(Qt::EditRole).toString();
    // A CPF or CNPJ mask is filled with the digits; its own punctuation goes between them.
    const auto* m = qobject_cast<const RecordSetModel*>(index.model());
    const bool taxIdMask = !e->inputMask().isEmpty() && m && m->taxId(index.column()) != TaxId::None;
    // For example, a masked editor for "12.345.678/0001-90" receives only its digits.
    e->setText(taxIdMask ? digitsOf(text) : text);
}

void RecordSetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    // A date box left blank shows only its mask's slashes: no date.
    if (auto* d = qobject_cast<DateBox*>(editor); d && d->isBlank())
        commit(QString(), model, index);
    else if (auto* e = qobject_cast<QLineEdit*>(editor))
        commit(e->text(), model, index);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

void RecordSetDelegate::commit(const QString& text, QAbstractItemModel* model, const QModelIndex& index) const {
    // A refused value is not lost: the view reopens the editor with it.
    if (model->setData(index, text, Qt::EditRole)) return;
    if (auto* view = qobject_cast<RecordSetView*>(parent())) view->reopenWith(index, text);
}

// ---- RecordSetView --------------------------------------------------------

RecordSetView::RecordSetView(QWidget* parent) : QTableView(parent) {
    delegate_ = new RecordSetDelegate(this);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // No cell can be edited until setEditing(true) is called.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows have a fixed height of the font's height plus 8 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void RecordSetView::setRecordSetModel(RecordSetModel* model) {
    model_ = model;
    setModel(model);
}

void RecordSetView::setEditing(bool on) {
    // The model's flag and the view's triggers change together, so while editing is off a cell
    // neither opens an editor nor takes a value.
    if (model_) model_->setEditable(on);
    setEditTriggers(on ? (QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed)
                       : QAbstractItemView::NoEditTriggers);
}

QWidget* RecordSetView::openEditor() const {
    // The current cell's widget is taken only while the view is in its editing state.
    if (state() != QAbstractItemView::EditingState) return nullptr;
    return indexWidget(currentIndex());
}

void RecordSetView::finishEditing() {
    if (QWidget* editor = openEditor()) {
        // Closing alone would drop the text, so it is committed to setData first; cancelEditing
        // closes without committing.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void RecordSetView::cancelEditing() {
    if (QWidget* editor = openEditor()) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void RecordSetView::followCursor() {
    if (!model_) return;
    const int row = model_->currentRow();
    if (row < 0) return;
    // The column last visited is kept, clamped to the model's columns, so a move to another row
    // does not jump sideways.
    setCurrentIndex(model_->index(row, std::clamp(column_, 0, std::max(model_->columnCount() - 1, 0))));
}

bool RecordSetView::editorTyped() const {
    // Only an editor that is a QLineEdit with its modified flag set counts as typed.
    const auto* e = qobject_cast<const QLineEdit*>(openEditor());
    return e && e->isModified();
}

void RecordSetView::reopenWith(const QModelIndex& index, const QString& typed) {
    const QPersistentModelIndex at(index);
    // The call is queued so that it runs after the refusing editor has closed; the persistent
    // index turns invalid if a reset drops the row.
    QMetaObject::invokeMethod(
        this,
        [this, at, typed] {
            // Gone with a reload, or the grid left edit mode meanwhile.
            if (!at.isValid() || !model_ || !model_->editable() || state() == QAbstractItemView::EditingState) return;
            setCurrentIndex(at);
            edit(at);
            if (auto* e = qobject_cast<QLineEdit*>(indexWidget(at))) {
                e->setText(typed);
                // The text is marked modified so that editorTyped sees it as typed.
                e->setModified(true);
            }
        },
        Qt::QueuedConnection);
}

void RecordSetView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The editor of the previous cell is written first, into the record it belongs to.
    QTableView::currentChanged(current, previous);
    // The column is remembered even when the row cannot change.
    if (current.isValid()) column_ = current.column();
    if (!model_ || !current.isValid() || current.row() == model_->currentRow()) return;
    // moveTo posts the record left before the cursor changes rows; a queued call puts the grid
    // back once Qt has finished this change.
    if (!model_->moveTo(current.row())) {
        // The record could not be posted: the grid stays on it.
        QTimer::singleShot(0, this, [this] { followCursor(); });
    }
}

}  // namespace tcese::screens
