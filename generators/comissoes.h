#pragma once
// The commissions that conduct biddings, waivers and non-requirements, and their
// members, from the commission register (COMISSAO, MEMBROS).
namespace tcese {

struct FileFormat;

extern const FileFormat kComissao;
extern const FileFormat kComMemb;

}  // namespace tcese
