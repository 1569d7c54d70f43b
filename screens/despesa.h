#pragma once
// The expense-element mapping screen: every appropriation record (ficha) of DESDIS
// gets the court's expense code in BALCO_TCE, typed or picked in TFrmPesDespesa.
#include <filesystem>
#include <set>
#include <string>

#include "screens/register.h"

namespace tcese::screens {

class TFrmDespesa : public GridRegister {
    Q_OBJECT
public:
    static constexpr const char* kQuery =
        "SELECT A.ficha, A.CATEC, B.NOME, A.BALCO_TCE\n"
        "FROM DESDIS A\n"
        "INNER JOIN TABCATEC B ON B.CATEC = A.catec AND A.CATEC IS NOT NULL\n"
        "ORDER BY A.CATEC,A.FICHA ASCENDING";

    TFrmDespesa(DataModule& dm, std::filesystem::path iniFile, ui::MessageSink& sink, QWidget* parent = nullptr);

    void CdsDespesaAfterInsert();
    CellStyle DBGrid1DrawColumnCell(const QModelIndex& index, CellState state) const override;
    // The table that receives the record set's changes; NOME (of TABCATEC) is never
    // written nor used to find a row.
    static const char* DspDespesaGetTableName() { return "DESDIS"; }

    QRadioButton* RadioButton1 = nullptr;  // "Catec"
    QRadioButton* RadioButton2 = nullptr;  // "Descrição"
    QRadioButton* RadioButton3 = nullptr;  // "Cód. Despesa TCE"
    QRadioButton* RadioButton4 = nullptr;  // "Ficha"

protected:
    bool reload() override;
    void sizeColumns() override;
    void lookup() override;
    bool save() override;

private:
    std::filesystem::path ini_;
    // Deactivated codes the user agreed to use.
    std::set<std::string> agreed_;
};

}  // namespace tcese::screens
