#pragma once
// The entity's money: the month's movement of every ledger account (MovCont), bank
// branches (Agencia) and accounts (ContaBan), the bank reconciliation at the month's
// end (Concilia) with its reconciling items (ValConc), and revenue collected (ArrecRec).
#include <string>

namespace tcese {

struct FileFormat;
struct Period;

extern const FileFormat kMovCont;
extern const FileFormat kAgencia;
extern const FileFormat kContaBan;
extern const FileFormat kConcilia;
extern const FileFormat kValConc;
extern const FileFormat kArrecRec;

// The date CONCILIA takes, "dd.mm.yyyy" of the month's last day.
std::string reconciliationDate(const Period& ctx);

}  // namespace tcese
