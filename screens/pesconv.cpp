/*
 * Agreement lookup over CADCONV, ordered by CONVENIO and handing back CONVENIO.
 */
#include "screens/pesconv.h"

namespace tcese::screens {

// Código compares CONVENIO for equality. Being numeric, it sends text that is not all digits to
// the Nome prefix search. Nº Convênio is an exact match on NUMCONV.
TFrmPesConv::TFrmPesConv(DataModule& dm, ui::MessageSink& sink, QWidget* parent)
    : SearchDialog({"FrmPesConv",
                    QString::fromUtf8("Consulta Convênios"),
                    "CADCONV",
                    "CONVENIO",
                    {{{QString::fromUtf8("Código"), "CONVENIO", false, true},
                      {QString::fromUtf8("Nome"), "NOME", true},
                      {QString::fromUtf8("Nº Convênio"), "NUMCONV", false}}},
                    {{"CONVENIO", QString::fromUtf8("Código")},
                     {"NOME", QString::fromUtf8("Nome")},
                     {"NUMCONV", QString::fromUtf8("Núm.Convênio")}},
                    "CONVENIO"},
                   dm, sink, parent) {}

}  // namespace tcese::screens
