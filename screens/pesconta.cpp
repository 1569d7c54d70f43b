#include "screens/pesconta.h"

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

std::vector<GridColumn> pesColumns() {
    return {{"nu_SequencialTC", QStringLiteral("Cód. Conta")},
            {"cd_ContaTC", QStringLiteral("Conta")},
            {"de_ContaTC", QStringLiteral("Título")},
            {"dt_AnoAtivacao", QStringLiteral("Ano Ativ.")},
            {"dt_AnoDesativacao", QStringLiteral("Ano Desat.")}};
}

}  // namespace

TFrmPesConta::TFrmPesConta(RecordSet& plano, fs::path iniFile, app::MessageSink& sink, QWidget* parent)
    : QDialog(parent), plano_(plano), ini_(std::move(iniFile)), sink_(sink) {
    build();
}

TFrmPesConta::~TFrmPesConta() { model_->setRecordSet(nullptr); }

void TFrmPesConta::build() {
    setObjectName(QStringLiteral("FrmPesConta"));
    setWindowTitle(QStringLiteral("Pesquisa Elenco de Contas do TCE/SE"));
    setModal(true);
    resize(820, 480);

    auto* outer = new QVBoxLayout(this);

    const SearchBox search =
        searchBox(this, QStringLiteral("Consulta Plano"),
                  {QStringLiteral("Sequência"), QStringLiteral("Cód. Conta"), QStringLiteral("Descrição")}, 0,
                  [this] { PesquisarClick(); });
    GroupBox1 = search.box;
    MaskEdit1 = search.text;
    RadioButton1 = search.ways[0];
    RadioButton2 = search.ways[1];
    RadioButton3 = search.ways[2];
    Pesquisar = search.button;
    outer->addWidget(GroupBox1);

    model_ = new RecordSetModel(pesColumns(), this);
    DBGrid1 = listGrid(this, model_, 2, [this](const QModelIndex& index, CellState state) {
        return DBGrid1DrawColumnCell(index, state);
    });
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    outer->addWidget(DBGrid1, 1);

    Confirmar = confirmarButton(this);
    Fechar = cancelarButton(this);
    outer->addLayout(buttonRow({}, {Confirmar, Fechar}, 0));

    connect(Confirmar, &QPushButton::clicked, this, &TFrmPesConta::ConfirmarClick);
    connect(Fechar, &QPushButton::clicked, this, &TFrmPesConta::FecharClick);
}

void TFrmPesConta::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (shown_) return;
    shown_ = true;
    // Without the table there is nothing to choose: the dialog goes away once shown.
    if (!FormShow()) QTimer::singleShot(0, this, [this] { QDialog::reject(); });
}

bool TFrmPesConta::FormShow() {
    return openCourtLookup(this, sink_, ini_, kPlanoContasTable, CdsPes_, pesColumns(), model_, DBGrid1);
}

void TFrmPesConta::PesquisarClick() {
    if (!CdsPes_.active()) return;
    const char* field = RadioButton2->isChecked()   ? "cd_ContaTC"
                        : RadioButton3->isChecked() ? "de_ContaTC"
                                                    : "nu_SequencialTC";
    const QByteArray text = MaskEdit1->text().toUtf8();
    if (CdsPes_.locate(field, std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                       LocateCaseInsensitive | LocatePartialKey))
        DBGrid1->followCursor();
}

void TFrmPesConta::ConfirmarClick() {
    if (CdsPes_.active() && CdsPes_.recordCount() > 0 && plano_.active() && plano_.recordCount() > 0) {
        try {
            if (plano_.mode() == RecordSet::Mode::Browse) plano_.edit();
            plano_.field("SEQ_TCE").setAsString(CdsPes_.field("nu_SequencialTC").asString());
            plano_.post();
            plano_.edit();
        } catch (const std::exception& e) {
            // The row keeps what it had and stays in edit mode; the message says why.
            sink_.show(this, MessageKind::Error, QString::fromUtf8(e.what()));
            return;
        }
    }
    accept();
}

void TFrmPesConta::FecharClick() { reject(); }

CellStyle TFrmPesConta::DBGrid1DrawColumnCell(const QModelIndex& index, CellState state) const {
    CellStyle s = stripedCellStyle(index.row() + 1, state, DBGrid1->palette().color(QPalette::Base));
    const QString desat = model_->index(index.row(), 4).data().toString().trimmed();
    s.text = desat.isEmpty() ? QColor(Qt::black) : QColor(255, 0, 0);
    s.bold = !desat.isEmpty();
    return s;
}

}  // namespace tcese::screens
