#pragma once
// The managing-unit screen: the register data of every entity in TABEMPRESA
// (CNPJ, address, telephones, subtype and the court's code CODAUDESP), edited in
// a grid and written back row by row.
#include <string>

#include "screens/register.h"

namespace tcese::screens {

class TFrmUnidGestora : public GridRegister {
    Q_OBJECT
public:
    TFrmUnidGestora(DataModule& dm, ui::MessageSink& sink, QWidget* parent = nullptr);

    static constexpr const char* kQuery = "SELECT * FROM TABEMPRESA ORDER BY NOME ASCENDING";

    // The table that receives the record set's changes.
    static std::string DspEntidadeGetTableName() { return "TABEMPRESA"; }

    RecordSet& entidades() { return table_; }

protected:
    bool reload() override;
    void sizeColumns() override;
    bool canAlter() const override;
};

}  // namespace tcese::screens
