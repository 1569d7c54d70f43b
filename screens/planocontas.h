#pragma once
// The chart-of-accounts mapping screen: every CONPLA account gets the court's
// account (SEQ_TCE, picked in TFrmPesConta) and its parent account (CODIGO_TCE).
#include <filesystem>

#include "screens/register.h"

namespace tcese::screens {

class TFrmPlano : public GridRegister {
    Q_OBJECT
public:
    TFrmPlano(DataModule& dm, std::filesystem::path iniFile, ui::MessageSink& sink, QWidget* parent = nullptr);

    void CdsPlanoAfterInsert();
    CellStyle DBGrid1DrawColumnCell(const QModelIndex& index, CellState state) const override;
    // The table that receives the record set's changes.
    static const char* DspPlanoGetTableName() { return "CONPLA"; }

    const std::filesystem::path& iniFile() const { return ini_; }

    QRadioButton* RadioButton1 = nullptr;  // "Conta"
    QRadioButton* RadioButton2 = nullptr;  // "Descrição"

protected:
    bool reload() override;
    void lookup() override;

private:
    std::filesystem::path ini_;
};

}  // namespace tcese::screens
