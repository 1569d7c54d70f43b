#pragma once
// The public works registered in the month (ObraServ), their location (LocObra),
// their supervising professionals (RespObra) and the agreements and contracts of
// the month tied to a work of the same entity (ObraConv, ObraCont) or of another
// one (ObraOCnv, ObraOCnt, files ObraOConv and ObraOCont), from CADOBRA and the
// tables around it.
namespace tcese {

struct FileFormat;

extern const FileFormat kObraServ;
extern const FileFormat kLocObra;
extern const FileFormat kRespObra;
extern const FileFormat kObraConv;
extern const FileFormat kObraOCnv;
extern const FileFormat kObraCont;
extern const FileFormat kObraOCnt;

}  // namespace tcese
