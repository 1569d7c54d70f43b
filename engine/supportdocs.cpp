/*
 * Finds the signed documents that records name, in the documents folder when one is set, else in
 * the folder the user chose, and logs an "INEXISTENTE" entry for each one absent. DocumentFolder
 * keeps a case-folded listing of the last folder it read until forget is called.
 */
#include "engine/supportdocs.h"

#include <filesystem>

#include "config/encoding.h"
#include "engine/exporter.h"

namespace tcese {

namespace {

// The folder the user typed: the run's output folder without its period sub-folder.
std::string chosenFolder(const RunContext& ctx) {
    std::string_view dir = ctx.outputDir;
    // A plain text suffix removal: whatever separator came before periodFolder is kept.
    if (!ctx.periodFolder.empty() && dir.ends_with(ctx.periodFolder)) dir.remove_suffix(ctx.periodFolder.size());
    return std::string(dir);
}

}  // namespace

bool DocumentFolder::has(const std::string& folder, std::string_view document) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // An exact name match avoids listing the folder.
    if (fs::is_regular_file(fs::path(folder) / std::string(document), ec)) return true;
    // A folder that cannot be read gives an empty listing, so every document in it reads as
    // absent.
    if (!listed_ || folder != folder_) {
        names_.clear();
        for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code fec;
            if (it->is_regular_file(fec)) names_.insert(asciiUpper(it->path().filename().string()));
        }
        folder_ = folder;
        listed_ = true;
    }
    return names_.count(asciiUpper(document)) > 0;
}

void DocumentFolder::forget() {
    listed_ = false;
    names_.clear();
}

std::string documentName(std::string_view baseName) {
    std::string name = std::string(baseName) + ".DOC";
    std::erase(name, '/');
    return name;
}

void documentFileCheck(Exporter& ex, std::string_view logFile, std::string_view document, long line) {
    // A set documentsFolder takes the place of the chosen folder.
    const std::string folder = ex.ctx().documentsFolder.empty() ? chosenFolder(ex.ctx()) : ex.ctx().documentsFolder;
    if (ex.documents.has(folder, document)) return;
    // The folder and the name are joined with nothing between them.
    ex.Log(logFile, "INEXISTENTE", "Arquivo " + folder + std::string(document) + " não Encontrado", "", line);
}

}  // namespace tcese
