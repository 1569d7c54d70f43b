#pragma once
// The annual budget structure: revenue forecast, budget units, projects and
// activities, programmes, bodies and appropriations. The monthly run writes the
// unit, project, programme and body files from its own queries with these layouts.
namespace tcese {

struct FileFormat;

extern const FileFormat kPrevRec;
extern const FileFormat kUnidOrc;
extern const FileFormat kProjativ;
extern const FileFormat kPrograma;
extern const FileFormat kOrgao;
extern const FileFormat kDotacao;

}  // namespace tcese
