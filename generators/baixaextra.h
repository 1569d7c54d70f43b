#pragma once
// Settlements of extra-budgetary items in the month: the payments of commitments
// that carry a deduction on an extra-budgetary revenue (BaixExtOrcReten) and the
// bank movements of those payments (BaixExtOrcContPag).
namespace tcese {

struct FileFormat;

extern const FileFormat kBaixExtOrcReten;
extern const FileFormat kBaixExtOrcContPag;

}  // namespace tcese
