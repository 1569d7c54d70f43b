#pragma once
// The style sheet, the script and the icons, compiled into the program (the security
// policy allows nothing inline and nothing from elsewhere).
#include <cstddef>
#include <string>
#include <string_view>

namespace tcese::server {

struct Asset {
    std::string_view name;  // "tcese.js"
    std::string_view type;  // the Content-Type
    std::string_view hash;  // of the bytes: a new version is a new address
    std::string_view bytes;
};

extern const Asset kAssets[];
extern const std::size_t kAssetCount;

const Asset* findAsset(std::string_view name);

// "/assets/tcese.js?v=<hash>": the address the pages use.
std::string assetUrl(std::string_view name);

}  // namespace tcese::server
