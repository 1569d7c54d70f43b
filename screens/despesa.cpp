#include "screens/despesa.h"

#include <algorithm>
#include <map>

#include "engine/courttables.h"

#include "screens/pesdespesa.h"
#include "ui/messagesink.h"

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
    // A deactivated code picked there was agreed to there.
    if (dialog.exec() == QDialog::Accepted && table_.recordCount() > 0)
        agreed_.insert(table_.field("BALCO_TCE").asString());
}

bool TFrmDespesa::save() {
    // A code typed by hand is checked against the court's table, as the lookup would.
    RecordSet court("court");
    try {
        loadCourtTable(court, ini_, kDespesaTable);
    } catch (const std::exception&) {
        return GridRegister::save();  // without the table, nothing to check against
    }
    std::map<std::string, std::string> deactivated;  // by code, the year it was deactivated (blank if never)
    for (court.first(); !court.eof(); court.next())
        deactivated[court.field("CODRE").asString()] = court.field("ANO_DESATIVA").asString();
    const int editing = table_.mode() == RecordSet::Mode::Edit ? table_.recNo() - 1 : -1;
    for (int r = 0; r < table_.recordCount(); ++r) {
        if (r != editing && table_.rows()[static_cast<std::size_t>(r)].state == RowState::Unchanged) continue;
        const QString code = model_->index(r, ColBalcoTce).data().toString().trimmed();
        if (code.isEmpty()) continue;
        const auto it = deactivated.find(code.toStdString());
        if (it != deactivated.end() &&
            (QString::fromStdString(it->second).trimmed().isEmpty() || agreed_.count(it->first)))
            continue;
        DBGrid1->setCurrentIndex(model_->index(r, ColBalcoTce));
        if (it == deactivated.end()) {
            showError(QStringLiteral("O Código da Despesa %1 não existe na tabela de despesas do TCE/SE (%2).")
                          .arg(code, QString::fromLatin1(kDespesaTable.data(), kDespesaTable.size())));
            return false;
        }
        // Deactivated: taken only when the user says so, as in the lookup.
        if (!sink_.ask(this, QStringLiteral("Atenção"),
                       deactivatedExpenseQuestion(code, QString::fromStdString(it->second))))
            return false;
        agreed_.insert(it->first);
    }
    return GridRegister::save();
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
