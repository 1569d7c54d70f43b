#pragma once
// The commitments of the month (Empenho), each as its single item (ItemEmp), their
// annulments (AnulaEmp) and the cancellations of carried-over commitments (CancRest),
// all from DESPES and its appropriation DESDIS.
namespace tcese {

struct FileFormat;

extern const FileFormat kEmpenho;
extern const FileFormat kItemEmp;
extern const FileFormat kAnulaEmp;
extern const FileFormat kCancRest;

}  // namespace tcese
