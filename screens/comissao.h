#pragma once
// The register of the commissions that conduct biddings, waivers and
// non-requirements (COMISSAO) with their members (MEMBROS).
#include <cstdint>

#include "screens/register.h"

class QAction;
class QComboBox;
class QLineEdit;

namespace tcese::screens {

class TFrmComissao : public MasterRegister {
    Q_OBJECT
public:
    TFrmComissao(DataModule& dm, ui::MessageSink& sink, QWidget* parent = nullptr);

    static QStringList tipos();

    void ExcluirMembro1Click();

    RecordSet& CdsCom() { return master_; }
    RecordSet& cdsMem() { return cdsMem_; }
    RecordSetModel* comModel() const { return masterModel_; }
    RecordSetModel* memModel() const { return memModel_; }

    QLineEdit* edtCodigo = nullptr;
    QLineEdit* DBEdit2 = nullptr;  // "Portaria"
    DateBox* edtData = nullptr;
    QComboBox* cbTipo = nullptr;
    DateBox* edtDtIniVige = nullptr;
    DateBox* edtDtFimVige = nullptr;
    DateBox* edtDtIniPi = nullptr;
    RecordSetView* DBGrid2 = nullptr;
    QAction* ExcluirMembro1 = nullptr;

protected:
    void showRecord() override;
    void storeRecord() override;
    bool checkFields() override;
    void keyDetails(std::int64_t code) override;
    void modeChanged(bool edit) override;
    QWidget* firstField() const override;
    QString recordName() override;
    // F2 does what "Excluir Membro (F2)" says.
    bool detailKey(RecordSetView* grid, int key) override;

private:
    void build();
    // The four dates of a commission and their columns.
    Dates dates() const;

    RecordSet cdsMem_{"cdsMem"};
    RecordSetModel* memModel_ = nullptr;
};

}  // namespace tcese::screens
