#pragma once
// The month's accounts and budget changes: the chart of accounts mapped to the
// court's chart (Conta), the acts behind the budget changes (FundAlt), the monthly
// budget-structure files (UnidOrc, Projativ, Programa, Orgao), the funding sources
// of the changes (FonteRec) and the changes by appropriation (AltOrc).
namespace tcese {

struct FileFormat;

extern const FileFormat kConta;
extern const FileFormat kFundAlt;
extern const FileFormat kUnidOrcMensal;
extern const FileFormat kProjativMensal;
extern const FileFormat kProgramaMensal;
extern const FileFormat kOrgaoMensal;
extern const FileFormat kFonteRec;
extern const FileFormat kAltOrc;

}  // namespace tcese
