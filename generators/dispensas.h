#pragma once
// The waiver (dispensa) and non-requirement (inexigibilidade) processes of the month
// from the waiver register DISPINEX: the processes (DispInex), their suppliers
// (PartDisp), the items bought (ItemDisp), the suppliers' certificates (CertDisp),
// the agreements that pay them, of the same entity (CnvDisp) or of another one
// (CnvODisp, file CnvODis), the cancellations (CancDisp) and the responsible person
// (RespDisp). Nothing is checked or logged: the register is written as it is.
namespace tcese {

struct FileFormat;

extern const FileFormat kDispInex;
extern const FileFormat kPartDisp;
extern const FileFormat kItemDisp;
extern const FileFormat kCertDisp;
extern const FileFormat kCnvDisp;
extern const FileFormat kCnvODisp;
extern const FileFormat kCancDisp;
extern const FileFormat kRespDisp;

}  // namespace tcese
