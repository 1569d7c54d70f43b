#pragma once
// The entity as a managing unit of the court: its register data (ATUNGEST), its
// expense authoriser (Ordena) and its accountant (RespCont), all from TABEMPRESA.
namespace tcese {

struct FileFormat;

extern const FileFormat kAtUnGest;
extern const FileFormat kOrdena;
extern const FileFormat kRespCont;

}  // namespace tcese
