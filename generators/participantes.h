#pragma once
// The register of participants (CadPart): every supplier of DESFOR.
namespace tcese {

struct FileFormat;

extern const FileFormat kCadPart;

}  // namespace tcese
