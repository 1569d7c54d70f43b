#pragma once
// The contracts signed in the month (Contrato), their amendments (AditCont), the
// contracts cancelled in the month (CancCont) and the contractor of each contract
// (PartCont), from CONTRATOS and CONTRATOSADITAMENTO.
namespace tcese {

struct FileFormat;

extern const FileFormat kContrato;
extern const FileFormat kAditCont;
extern const FileFormat kCancCont;
extern const FileFormat kPartCont;

}  // namespace tcese
