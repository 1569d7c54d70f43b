/*
 * Finds a compiled-in asset by exact name with a linear scan and builds its page address, adding
 * the hash query only when the asset exists.
 */
#include "server/assets.h"

namespace tcese::server {

const Asset* findAsset(std::string_view name) {
    for (std::size_t i = 0; i < kAssetCount; ++i)
        if (kAssets[i].name == name) return &kAssets[i];
    return nullptr;
}

std::string assetUrl(std::string_view name) {
    const Asset* a = findAsset(name);
    std::string url = "/assets/" + std::string(name);
    if (a) url += "?v=" + std::string(a->hash);
    return url;
}

}  // namespace tcese::server
