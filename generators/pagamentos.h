#pragma once
// The payments of the month from RATEIO_PAGAMENTO: payment notes (NotaPag), the
// share paid from each account (CtaPag), the amounts retained at payment
// (RetenEmp), and the reversals of payments (EstNotPg) with their accounts (EstNotCt).
namespace tcese {

struct FileFormat;

extern const FileFormat kNotaPag;
extern const FileFormat kCtaPag;
extern const FileFormat kRetenEmp;
extern const FileFormat kEstNotPg;
extern const FileFormat kEstNotCt;

}  // namespace tcese
