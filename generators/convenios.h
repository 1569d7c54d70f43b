#pragma once
// The agreements celebrated in the month (Convenio), their amendments registered in
// the month (AditConv) and the other party of each agreement (PartConv), from
// CADCONV and CADCONVADITAMENTO.
namespace tcese {

struct FileFormat;

extern const FileFormat kConvenio;
extern const FileFormat kAditConv;
extern const FileFormat kPartConv;

}  // namespace tcese
