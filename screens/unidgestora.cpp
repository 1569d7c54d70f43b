#include "screens/unidgestora.h"

#include <QFont>

#include <cstdlib>

namespace tcese::screens {

namespace {

enum Column { ColEmpresa, ColCgc, ColNome, ColEndereco, ColBairro, ColCep, ColFone, ColFax, ColTipo, ColCodaudesp };

std::vector<GridColumn> unidColumns() {
    return {{"EMPRESA", QString::fromUtf8("Cód. Entidade")},
            {"CGC", QStringLiteral("CNPJ"), 18, TaxId::Cnpj},
            {"NOME", QStringLiteral("Nome")},
            {"ENDERECO", QString::fromUtf8("Endereço"), 60},
            {"BAIRRO", QStringLiteral("Bairro"), 60},
            {"CEP", QStringLiteral("CEP"), 9},
            {"FONE", QStringLiteral("Telefone"), 15},
            {"FAX", QStringLiteral("Fax"), 15},
            {"TIPO", QStringLiteral("SubTipo")},
            {"CODAUDESP", QString::fromUtf8("Cód. TCE")}};
}

// The entity grid: code and name are the accounting product's, not this screen's.
class UnidModel : public RecordSetModel {
public:
    using RecordSetModel::RecordSetModel;

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = RecordSetModel::flags(index);
        if (index.column() == ColEmpresa || index.column() == ColNome) f &= ~Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        QVariant v = RecordSetModel::data(index, role);
        // The court's code is shown with its six digits.
        if (role == Qt::DisplayRole && index.column() == ColCodaudesp) {
            const QString text = v.toString();
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            if (ok)
                return (n < 0 ? QStringLiteral("-") : QString()) +
                       QString::number(std::llabs(n)).rightJustified(6, '0');
        }
        return v;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && section == ColEmpresa) {
            if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignCenter);
            if (role == Qt::FontRole) {
                QFont f;
                f.setBold(true);
                return f;
            }
        }
        return RecordSetModel::headerData(section, orientation, role);
    }
};

}  // namespace

TFrmUnidGestora::TFrmUnidGestora(DataModule& dm, ui::MessageSink& sink, QWidget* parent)
    : GridRegister(dm, sink, parent, "FrmUnidGestora", QStringLiteral("Cadastro da Unidade Gestora"), {1000, 420},
                   "CdsEntidade") {
    // Fits a 1024 x 768 desktop.
    selectRowsWhenBrowsing_ = true;
    build(new UnidModel(unidColumns(), this), ColNome);
}

bool TFrmUnidGestora::reload() { return openQuery(kQuery, DspEntidadeGetTableName()); }

void TFrmUnidGestora::sizeColumns() {
    // Room to type into columns that are still empty; long addresses are cut short
    // and the name takes what is left, so that the court's code stays in view.
    for (int c : {ColEndereco, ColBairro, ColFone, ColFax})
        DBGrid1->setColumnWidth(c, c == ColEndereco ? 130 : c == ColBairro ? 90 : 80);
}

bool TFrmUnidGestora::canAlter() const { return table_.active() && table_.recordCount() > 0; }

}  // namespace tcese::screens
