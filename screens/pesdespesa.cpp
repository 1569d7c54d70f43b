/*
 * A modal dialog, built by hand, that picks a code from the court's expense table and writes it
 * into BALCO_TCE of the caller's current row. The table is loaded on the first show only. The
 * search moves the cursor to the first row whose code or name starts with the text, case ignored.
 * Confirmar asks before it takes a deactivated code and then edits the caller's row; Fechar
 * rejects without writing anything.
 */
#include "screens/pesdespesa.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "app/messagesink.h"
#include "engine/courttables.h"
#include "screens/funcoes.h"

namespace tcese::screens {

namespace fs = std::filesystem;

namespace {

// These are indexes into pesColumns, in the same order.
enum Column { ColCodre, ColNomre, ColAtiva, ColDesativa, ColSituacao, ColRedutor };

std::vector<GridColumn> pesColumns() {
    return {{"CODRE", QStringLiteral("Cód.Despesa")},      {"NOMRE", QStringLiteral("Descrição Despesa")},
            {"ANO_ATIVA", QStringLiteral("Ano Ativa")},    {"ANO_DESATIVA", QStringLiteral("Ano Desativa")},
            {"SITUACAO_ITEM", QStringLiteral("Situação")}, {"REDUTOR", QStringLiteral("Redutor")}};
}

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

TFrmPesDespesa::TFrmPesDespesa(RecordSet& despesa, fs::path iniFile, app::MessageSink& sink, QWidget* parent)
    : QDialog(parent), despesa_(despesa), ini_(std::move(iniFile)), sink_(sink) {
    build();
}

// model_ is a child of the dialog and is deleted only after this body runs; detaching it first
// keeps it from pointing at the record set while the dialog comes apart.
TFrmPesDespesa::~TFrmPesDespesa() { model_->setRecordSet(nullptr); }

void TFrmPesDespesa::build() {
    setObjectName(QStringLiteral("FrmPesDespesa"));
    setWindowTitle(QStringLiteral("Pesquisa Despesa TCE/SE"));
    setModal(true);
    resize(860, 500);

    auto* outer = new QVBoxLayout(this);

    const SearchBox search = searchBox(this, QStringLiteral("Consulta Despesa"),
                                       {QStringLiteral("Cód. Despesa TCE/SE"), QStringLiteral("Descrição")}, 0,
                                       [this] { PesquisarClick(); });
    GroupBox1 = search.box;
    MaskEdit1 = search.text;
    RadioButton1 = search.ways[0];
    RadioButton2 = search.ways[1];
    Pesquisar = search.button;
    outer->addWidget(GroupBox1);

    model_ = new RecordSetModel(pesColumns(), this);
    DBGrid1 = listGrid(this, model_, ColNomre, [this](const QModelIndex& index, CellState state) {
        return DBGrid1DrawColumnCell(index, state);
    });
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    outer->addWidget(DBGrid1, 1);

    Confirmar = confirmarButton(this);
    Fechar = cancelarButton(this);
    outer->addLayout(buttonRow({}, {Confirmar, Fechar}, 0));

    connect(Confirmar, &QPushButton::clicked, this, &TFrmPesDespesa::ConfirmarClick);
    connect(Fechar, &QPushButton::clicked, this, &TFrmPesDespesa::FecharClick);
}

void TFrmPesDespesa::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only the first show loads the table; a dialog shown again keeps its rows and cursor.
    if (shown_) return;
    shown_ = true;
    // Without the table there is nothing to choose: the dialog goes away once shown.
    if (!FormShow()) QTimer::singleShot(0, this, [this] { QDialog::reject(); });
}

bool TFrmPesDespesa::FormShow() {
    return openCourtLookup(this, sink_, ini_, kDespesaTable, CdsPes_, pesColumns(), model_, DBGrid1);
}

void TFrmPesDespesa::PesquisarClick() {
    if (!CdsPes_.active()) return;
    // A checked second button searches by name; any other state, the first button included,
    // searches by code.
    const char* field = RadioButton2->isChecked() ? "NOMRE" : "CODRE";
    const QByteArray text = MaskEdit1->text().toUtf8();
    // A text that matches nothing leaves the cursor where it was, and the grid is not moved.
    if (CdsPes_.locate(field, std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                       LocateCaseInsensitive | LocatePartialKey))
        DBGrid1->followCursor();
}

void TFrmPesDespesa::ConfirmarClick() {
    // With nothing to choose, the dialog closes as accepted without touching despesa_.
    if (!CdsPes_.active() || CdsPes_.recordCount() == 0) {
        accept();
        return;
    }
    const std::string code = CdsPes_.field("CODRE").asString();
    const QString deactivated = qs(CdsPes_.field("ANO_DESATIVA").asString()).trimmed();
    // The check trims ANO_DESATIVA but the message shows it as stored; answering no keeps the
    // dialog open with nothing written.
    if (!deactivated.isEmpty() &&
        !sink_.ask(this, QStringLiteral("Atenção"),
                   QStringLiteral("O Código da Despesa ") + qs(code) + QStringLiteral(" foi desativada em ") +
                       qs(CdsPes_.field("ANO_DESATIVA").asString()) + QStringLiteral(" !\rDeseja Continuar?")))
        return;
    // With no row in despesa_ the choice is dropped, but the dialog still accepts.
    if (despesa_.active() && despesa_.recordCount() > 0) {
        try {
            // A row already in edit or insert takes the code on top of its pending values.
            if (despesa_.mode() == RecordSet::Mode::Browse) despesa_.edit();
            // Left in edit mode: the next move or "&Confirmar" posts it.
            despesa_.field("BALCO_TCE").setAsString(code);
        } catch (const std::exception& e) {
            // A write that fails keeps the dialog open and shows the exception's text.
            sink_.show(this, MessageKind::Error, QString::fromUtf8(e.what()));
            return;
        }
    }
    accept();
}

void TFrmPesDespesa::FecharClick() { reject(); }

CellStyle TFrmPesDespesa::DBGrid1DrawColumnCell(const QModelIndex& index, CellState state) const {
    CellStyle s = stripedCellStyle(index.row() + 1, state, DBGrid1->palette().color(QPalette::Base));
    // ColDesativa is the model column of ANO_DESATIVA; any non-blank year paints the whole row red
    // and bold.
    const bool deactivated = !model_->index(index.row(), ColDesativa).data().toString().trimmed().isEmpty();
    s.text = deactivated ? QColor(255, 0, 0) : QColor(Qt::black);
    s.bold = deactivated;
    return s;
}

}  // namespace tcese::screens
