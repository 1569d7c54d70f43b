#pragma once
// The annual budget structure: revenue forecast, budget units, projects and
// activities, programmes, bodies and appropriations. The monthly run writes the
// unit, project, programme and body files from its own queries with these layouts.
#include "engine/filegenerator.h"

namespace tcese {

struct FileFormat;

extern const FileFormat kPrevRec;
extern const FileFormat kUnidOrc;
extern const FileFormat kProjativ;
extern const FileFormat kPrograma;
extern const FileFormat kOrgao;
extern const FileFormat kDotacao;

// The former shape of the four shared layouts, for the monthly files until they are
// values too (they then take kUnidOrc.layout and the others).
extern const Layout& kUnidOrcLayout;
extern const Layout& kProjativLayout;
extern const Layout& kProgramaLayout;
extern const Layout& kOrgaoLayout;

void unidOrcValues(Exporter& ex, RecordSet& rs, Record& rec);
void projativValues(Exporter& ex, RecordSet& rs, Record& rec);
void programaValues(Exporter& ex, RecordSet& rs, Record& rec);
void orgaoValues(Exporter& ex, RecordSet& rs, Record& rec);

}  // namespace tcese
