#pragma once
// Orcmto.txt: the year's budget law framework, one record from ORC_TCE_SE.XML.
namespace tcese {

struct FileFormat;

extern const FileFormat kOrcmto;

}  // namespace tcese
