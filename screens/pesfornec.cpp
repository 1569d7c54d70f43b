/*
 * Supplier lookup over DESFOR, ordered by NOME and handing back CODIF.
 */
#include "screens/pesfornec.h"

namespace tcese::screens {

// Código is numeric, so non-digit text typed there becomes a Nome prefix search. CPF/CNPJ is
// compared on digits alone, with the column's dots, slashes, dashes and spaces stripped.
TFrmPesFornec::TFrmPesFornec(DataModule& dm, ui::MessageSink& sink, QWidget* parent)
    : SearchDialog({"FrmPesFornec",
                    QString::fromUtf8("Pesquisa de Fornecedores"),
                    "DESFOR",
                    "NOME",
                    {{{QString::fromUtf8("Código"), "CODIF", false, true},
                      {QString::fromUtf8("Nome"), "NOME", true},
                      {QString::fromUtf8("CPF/CNPJ"), "INSMF", false, false, true}}},
                    {{"CODIF", QString::fromUtf8("Código")},
                     {"NOME", QString::fromUtf8("Nome")},
                     {"INSMF", QString::fromUtf8("CPF/CNPJ")}},
                    "CODIF"},
                   dm, sink, parent) {}

}  // namespace tcese::screens
