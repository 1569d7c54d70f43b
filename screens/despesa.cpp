#include "screens/despesa.h"

#include <algorithm>

#include "screens/pesdespesa.h"

namespace tcese::screens {

namespace fs = std::filesystem;

namespace {

enum Column { ColFicha, ColCatec, ColNome, ColBalcoTce };

// Only the court's code is typed; the rest belongs to the accounting product.
class DespesaModel : public RecordSetModel {
public:
    explicit DespesaModel(QObject* parent)
        : RecordSetModel({{"FICHA", QStringLiteral("Ficha")},
                          {"CATEC", QStringLiteral("Catec")},
                          {"NOME", QStringLiteral("Descrição")},
                          {"BALCO_TCE", QStringLiteral("Cód.Despesa TCE")}},
                         parent) {}

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = RecordSetModel::flags(index);
        if (index.column() != ColBalcoTce) f &= ~Qt::ItemIsEditable;
        return f;
    }
};

}  // namespace

TFrmDespesa::TFrmDespesa(DataModule& dm, fs::path iniFile, ui::MessageSink& sink, QWidget* parent)
    : GridRegister(dm, sink, parent, "FrmDespesa",
                   QStringLiteral("Relação das Fichas de Despesa com o Código da Despesa do TCE/SE"), {960, 600},
                   "CdsDespesa"),
      ini_(std::move(iniFile)) {
    const Search search{QStringLiteral("Consulta Plano de Contas"),
                        {{QStringLiteral("Catec"), "CATEC"},
                         {QStringLiteral("Descrição"), "NOME"},
                         {QStringLiteral("Cód. Despesa TCE"), "BALCO_TCE"},
                         {QStringLiteral("Ficha"), "FICHA"}},
                        3};
    // The description takes the room left; the court's code stays in view at the right.
    build(new DespesaModel(this), ColNome, &search);
    RadioButton1 = way(0);
    RadioButton2 = way(1);
    RadioButton3 = way(2);
    RadioButton4 = way(3);
}

bool TFrmDespesa::reload() { return openQuery(kQuery, DspDespesaGetTableName()); }

void TFrmDespesa::sizeColumns() {
    // Room to type a code into a column that is still empty.
    DBGrid1->setColumnWidth(ColBalcoTce, std::max(DBGrid1->columnWidth(ColBalcoTce), 130));
}

void TFrmDespesa::lookup() {
    TFrmPesDespesa dialog(table_, ini_, sink_, this);
    dialog.exec();
}

void TFrmDespesa::CdsDespesaAfterInsert() {
    if (table_.mode() == RecordSet::Mode::Insert) table_.cancel();
}

CellStyle TFrmDespesa::DBGrid1DrawColumnCell(const QModelIndex& index, CellState state) const {
    CellStyle s = GridRegister::DBGrid1DrawColumnCell(index, state);
    // Unmapped records in red; unlike the chart of accounts, not bold.
    const bool unmapped = model_->index(index.row(), ColBalcoTce).data().toString().trimmed().isEmpty();
    s.text = unmapped ? QColor(255, 0, 0) : QColor(Qt::black);
    s.bold = false;
    return s;
}

}  // namespace tcese::screens
