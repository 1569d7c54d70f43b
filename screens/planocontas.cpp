/*
 * Chart-of-accounts mapping screen over CONPLA. In its grid only CODIGO_TCE is typed, the court's
 * account is filled in by TFrmPesConta, and rows without a SEQ_TCE stand out in bold red. New rows
 * are refused by cancelling any insert.
 */
#include "screens/planocontas.h"

#include "screens/pesconta.h"

namespace tcese::screens {

namespace fs = std::filesystem;

namespace {

// These are PlanoModel's column indexes of BALCO, CODIGO_TCE and SEQ_TCE.
constexpr int kContaColumn = 0;
constexpr int kCodigoTceColumn = 2;
constexpr int kSeqTceColumn = 3;

// Only the parent account is typed; the court account comes from the lookup.
class PlanoModel : public RecordSetModel {
public:
    explicit PlanoModel(QObject* parent)
        : RecordSetModel({{"BALCO", QStringLiteral("Conta")},
                          {"TITCO", QStringLiteral("Título")},
                          {"CODIGO_TCE", QStringLiteral("Conta Superior"), 20},
                          {"SEQ_TCE", QStringLiteral("Código TCE")}},
                         parent) {}

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = RecordSetModel::flags(index);
        // Every column but CODIGO_TCE drops the editable flag the base would grant.
        if (index.column() != kCodigoTceColumn) f &= ~Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Conta is centred in its cells and header alike; every other column keeps the base
        // alignment.
        if (role == Qt::TextAlignmentRole && index.column() == kContaColumn)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return RecordSetModel::data(index, role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal && section == kContaColumn)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return RecordSetModel::headerData(section, orientation, role);
    }
};

}  // namespace

TFrmPlano::TFrmPlano(DataModule& dm, fs::path iniFile, ui::MessageSink& sink, QWidget* parent)
    : GridRegister(dm, sink, parent, "FrmPlano", QStringLiteral("Elenco do Plano de Contas"), {900, 560}, "CdsPlano"),
      ini_(std::move(iniFile)) {
    const Search search{QStringLiteral("Consulta Plano de Contas"),
                        {{QStringLiteral("Conta"), "BALCO"}, {QStringLiteral("Descrição"), "TITCO"}}};
    // The title takes the room left; bold red titles must not be cut short.
    build(new PlanoModel(this), 1, &search);
    RadioButton1 = way(0);
    RadioButton2 = way(1);
}

// CONPLA, through DspPlanoGetTableName, is passed as the table that receives the changes.
bool TFrmPlano::reload() { return openQuery("SELECT * FROM CONPLA", DspPlanoGetTableName()); }

void TFrmPlano::lookup() {
    // The dialog works on table_, this grid's own record set, and writes SEQ_TCE into its current
    // row.
    TFrmPesConta dialog(table_, ini_, sink_, this);
    dialog.exec();
}

void TFrmPlano::CdsPlanoAfterInsert() {
    // Any insert is undone at once, so this screen never adds accounts.
    if (table_.mode() == RecordSet::Mode::Insert) table_.cancel();
}

CellStyle TFrmPlano::DBGrid1DrawColumnCell(const QModelIndex& index, CellState state) const {
    CellStyle s = GridRegister::DBGrid1DrawColumnCell(index, state);
    // A blank SEQ_TCE means no court account yet: the row is painted red and bold over the base
    // striping.
    const bool unmapped = model_->index(index.row(), kSeqTceColumn).data().toString().trimmed().isEmpty();
    s.text = unmapped ? QColor(255, 0, 0) : QColor(Qt::black);
    s.bold = unmapped;
    return s;
}

}  // namespace tcese::screens
