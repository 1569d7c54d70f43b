#pragma once
// The liquidations of the month with the type of their supporting document
// (NotaLiq), the invoices (Nota), payrolls (Folha), daily allowances (Diaria) and
// tickets (Bilhete) that support them, and the liquidation reversals of payroll,
// allowance and ticket commitments (EstLiqPg), from VIEWLIQ and DESPES.
namespace tcese {

struct FileFormat;

extern const FileFormat kNotaLiq;
extern const FileFormat kNota;
extern const FileFormat kFolha;
extern const FileFormat kDiaria;
extern const FileFormat kBilhete;
extern const FileFormat kEstLiqPg;

}  // namespace tcese
