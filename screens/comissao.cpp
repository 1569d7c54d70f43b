/*
 * A register screen for commissions and their members. build() lays out the COMISSAO fields, a
 * list of commissions and a MEMBROS grid linked by CODCOMISS, and the overridden MasterRegister
 * hooks move data between these widgets and the record: showRecord fills them, checkFields
 * validates them, storeRecord writes them back and keyDetails numbers the member rows before they
 * are saved. A commission's type is stored as one digit and shown as the tipos() label at index
 * digit - 1, both in the combo box and in the list's ComModel.
 */
#include "screens/comissao.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "screens/datebox.h"
#include "screens/funcoes.h"

namespace tcese::screens {

// Item i starts with the digit i + 1: storeRecord saves that first character, while showRecord and
// ComModel map a digit d back to index d - 1. Reordering the items or adding a tenth type, with
// two digits, would break that round trip.
QStringList TFrmComissao::tipos() {
    return {QStringLiteral("1 - Permanente"), QStringLiteral("2 - Especial"), QString::fromUtf8("3 - Avaliação"),
            QString::fromUtf8("4 - Concurso Público"), QStringLiteral("5 - Pregoeiro")};
}

TFrmComissao::TFrmComissao(DataModule& dm, ui::MessageSink& sink, QWidget* parent)
    : MasterRegister(dm, sink, parent, "FrmComissao",
                     QString::fromUtf8("Cadastro de Comissão de Licitação/Dispensa/Inexigibilidade"), {900, 640},
                     {"COMISSAO", "CODCOMISS", "SELECT * FROM COMISSAO", {"MEMBROS"}}) {
    build();
}

void TFrmComissao::build() {
    auto* fields = new QGroupBox(this);
    auto* grid = new QGridLayout(fields);
    grid->setVerticalSpacing(4);
    // Each caption sits in row 0 above its field in row 1 of the same column and is the field's
    // buddy, so its mnemonic focuses the field.
    auto place = [grid, fields](const QString& caption, QWidget* field, int col) {
        auto* l = new QLabel(caption, fields);
        l->setBuddy(field);
        grid->addWidget(l, 0, col);
        grid->addWidget(field, 1, col);
    };
    auto dateBox = [fields](const char* field, const char* name) {
        auto* d = new DateBox(fields);
        d->setObjectName(QString::fromLatin1(name));
        bind(d, field);
        return d;
    };
    edtCodigo = new QLineEdit(fields);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setReadOnly(true);
    edtCodigo->setMaximumWidth(80);
    DBEdit2 = new QLineEdit(fields);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setMaxLength(15);
    // DBEdit2KeyPress: digits only (pasted text too).
    DBEdit2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), DBEdit2));
    bind(DBEdit2, "PORTARIA");
    edtData = dateBox("DATA", "edtData");
    cbTipo = new QComboBox(fields);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    cbTipo->addItems(tipos());
    // No type is selected at first, so a new commission does not silently get "1 - Permanente".
    cbTipo->setCurrentIndex(-1);
    bind(cbTipo, "TIPO");
    edtDtIniVige = dateBox("DT_INI_VIGE", "edtDtIniVige");
    edtDtFimVige = dateBox("DT_FIM_VIGE", "edtDtFimVige");
    edtDtIniPi = dateBox("DT_INI_PI", "edtDtIniPi");
    place(QString::fromUtf8("Código"), edtCodigo, 0);
    place(QStringLiteral("Portaria"), DBEdit2, 1);
    place(QStringLiteral("Data"), edtData, 2);
    place(QString::fromUtf8("Tipo de Comissão"), cbTipo, 3);
    place(QString::fromUtf8("Inicio Vigência"), edtDtIniVige, 4);
    place(QString::fromUtf8("Fim Vigência"), edtDtFimVige, 5);
    place(QString::fromUtf8("Início do Ato"), edtDtIniPi, 6);
    // Only the type column stretches, leaving the code and date columns at their own width.
    grid->setColumnStretch(3, 1);
    outer_->addWidget(fields);
    fields->setContentsMargins(8, 0, 8, 0);
    order_ = {DBEdit2, edtData, cbTipo, edtDtIniVige, edtDtFimVige, edtDtIniPi};

    // The list shows the type's text, not its digit.
    class ComModel : public RecordSetModel {
    public:
        using RecordSetModel::RecordSetModel;
        QVariant data(const QModelIndex& index, int role) const override {
            QVariant v = RecordSetModel::data(index, role);
            // Column 3 is TIPO in the column list below. A stored " 4" trims to 4 and shows "4 -
            // Concurso Público"; a blank, non-numeric or out-of-range value is shown unchanged.
            if (role != Qt::DisplayRole || index.column() != 3) return v;
            bool ok = false;
            const int tipo = v.toString().trimmed().toInt(&ok);
            const QStringList names = tipos();
            return ok && tipo >= 1 && tipo <= names.size() ? names.at(tipo - 1) : v;
        }
    };
    buildList(new ComModel({{"CODCOMISS", QString::fromUtf8("Código")},
                            {"PORTARIA", QStringLiteral("Portaria")},
                            {"DATA", QStringLiteral("Data")},
                            {"TIPO", QString::fromUtf8("Tipo de Comissão")},
                            {"DT_INI_VIGE", QString::fromUtf8("Inicio Vigência")},
                            {"DT_FIM_VIGE", QString::fromUtf8("Fim Vigência")}},
                           this),
              -1);

    memModel_ = new RecordSetModel({{"NOME", QStringLiteral("Nome")},
                                    {"CPF", QStringLiteral("CPF"), 0, TaxId::Cpf},
                                    {"CARGO", QString::fromUtf8("Qualificação")},
                                    {"FORMACAO_PROF", QString::fromUtf8("Formação")}},
                                   this);
    DBGrid2 = addDetail(this, "DBGrid2", cdsMem_, memModel_, "MEMBROS", "CODCOMISS", {"CODIGO"});
    // The grid's own delete row is this screen's "Excluir Membro (F2)".
    for (QAction* a : DBGrid2->actions()) DBGrid2->removeAction(a);
    ExcluirMembro1 = new QAction(QStringLiteral("Excluir Membro (F2)"), DBGrid2);
    ExcluirMembro1->setObjectName(QStringLiteral("ExcluirMembro1"));
    DBGrid2->addAction(ExcluirMembro1);
    // Hidden until modeChanged(true) shows it, so members are removed only while editing.
    ExcluirMembro1->setVisible(false);
    connect(ExcluirMembro1, &QAction::triggered, this, &TFrmComissao::ExcluirMembro1Click);

    auto* lists = new QVBoxLayout;
    lists->setContentsMargins(8, 0, 8, 0);
    lists->addWidget(DBGrid1, 1);
    lists->addWidget(
        new QLabel(QString::fromUtf8("Membros da Comissão (seta para baixo na última linha: novo membro)"), this));
    lists->addWidget(DBGrid2, 1);
    outer_->addLayout(lists, 1);
    buildActions();
}

void TFrmComissao::showRecord() {
    const bool any = anyRecord();
    edtCodigo->setText(text("CODCOMISS"));
    DBEdit2->setText(text("PORTARIA"));
    showDates(dates(), any);
    // The list is positioned by the type's number; a commission without a type shows none.
    bool ok = false;
    // For example, TIPO "2" selects index 1, "2 - Especial"; "9", "0" or a blank leaves the box
    // with no selection.
    const int tipo = text("TIPO").trimmed().toInt(&ok);
    cbTipo->setCurrentIndex(ok && tipo >= 1 && tipo <= cbTipo->count() ? tipo - 1 : -1);
}

MasterRegister::Dates TFrmComissao::dates() const {
    return {{edtData, "DATA"}, {edtDtIniVige, "DT_INI_VIGE"}, {edtDtFimVige, "DT_FIM_VIGE"}, {edtDtIniPi, "DT_INI_PI"}};
}

void TFrmComissao::modeChanged(bool edit) {
    ExcluirMembro1->setVisible(edit);
    // The code is given by the save: it stays grey.
    if (edit) {
        QPalette grey = edtCodigo->palette();
        grey.setColor(QPalette::Base, QColor(kLockedColour));
        edtCodigo->setPalette(grey);
    }
}

QString TFrmComissao::recordName() {
    // For example, "Comissão 12 - Portaria 345".
    return QStringLiteral("Comissão %1 - Portaria %2").arg(text("CODCOMISS"), text("PORTARIA"));
}

QWidget* TFrmComissao::firstField() const { return DBEdit2; }

bool TFrmComissao::checkFields() {
    // Only the portaria is required; the type may stay empty, and each date is then checked with
    // its caption for the message.
    if (DBEdit2->text().trimmed().isEmpty()) {
        fail(DBEdit2, QString::fromUtf8("Campo Portaria Inválido!"));
        return false;
    }
    return checkDates({{edtData, "Data"},
                       {edtDtIniVige, "Inicio Vigência"},
                       {edtDtFimVige, "Fim Vigência"},
                       {edtDtIniPi, "Início do Ato"}});
}

void TFrmComissao::storeRecord() {
    setText("PORTARIA", DBEdit2->text().trimmed());
    // Only the label's first character, its digit, is saved; with no selection TIPO is written as
    // an empty text.
    setText("TIPO", cbTipo->currentIndex() < 0 ? QString() : cbTipo->currentText().left(1));
    storeDates(dates());
}

// DspMemBeforeUpdateRecord: every new or changed member is written after the
// last member its commission keeps, in the order of the grid.
void TFrmComissao::keyDetails(std::int64_t codcomiss) {
    // With no member changed there is nothing to number and no query is run.
    if (cdsMem_.changeCount() == 0) return;
    const int codigoCol = cdsMem_.fieldIndex("CODIGO");
    std::set<std::int64_t> deleted;
    // The codes of members deleted in this session are collected so they do not count towards the
    // highest code kept; a deleted row whose CODIGO is not an integer is skipped.
    for (const auto& row : cdsMem_.deletedRows())
        if (codigoCol >= 0 && std::holds_alternative<std::int64_t>(row[static_cast<std::size_t>(codigoCol)]))
            deleted.insert(std::get<std::int64_t>(row[static_cast<std::size_t>(codigoCol)]));
    RecordSet codes("codes");
    dm_.Conexao.open(codes, "SELECT CODIGO FROM MEMBROS WHERE CODCOMISS = ?", {Value(codcomiss)});
    // For example, stored codes 1, 2 and 5 with 5 deleted give last = 2, so two new or changed
    // rows get 3 and 4, in grid order.
    std::int64_t last = 0;
    for (codes.first(); !codes.eof(); codes.next()) {
        const std::int64_t c = codes.field("CODIGO").asInteger();
        if (!deleted.count(c)) last = std::max(last, c);
    }
    for (int row = 0; row < cdsMem_.recordCount(); ++row) {
        // Changed rows are renumbered as well as new ones, each taking the next code above last.
        if (cdsMem_.rows()[static_cast<std::size_t>(row)].state == RowState::Unchanged) continue;
        // setRecNo counts from 1, hence row + 1.
        cdsMem_.setRecNo(row + 1);
        cdsMem_.edit();
        cdsMem_.field("CODCOMISS").setAsInteger(codcomiss);
        // Pre-increment: the first row numbered gets last + 1.
        cdsMem_.field("CODIGO").setAsInteger(++last);
        cdsMem_.post();
    }
}

void TFrmComissao::ExcluirMembro1Click() { deleteDetailRow(DBGrid2); }

bool TFrmComissao::detailKey(RecordSetView* grid, int key) {
    // Only F2 on the member grid is handled here; returning false leaves other keys and grids to
    // the base class.
    if (grid != DBGrid2 || key != Qt::Key_F2) return false;
    ExcluirMembro1Click();
    return true;
}

}  // namespace tcese::screens
