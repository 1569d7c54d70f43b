#pragma once
// The bidding processes opened in the month (CADLIC by DATAE, every entity): the
// process and its commission (Licit), its publication (PublLic), the items put to
// bid (ItemLic), the suppliers invited and taking part (ConviLic, PartLic), each
// participant's price per item (ItemPart) and the appropriations it uses (DotLicit).
namespace tcese {

struct FileFormat;

extern const FileFormat kLicit;
extern const FileFormat kPublLic;
extern const FileFormat kItemLic;
extern const FileFormat kConviLic;
extern const FileFormat kPartLic;
extern const FileFormat kItemPart;
extern const FileFormat kDotLicit;

}  // namespace tcese
