#pragma once
// An entity's supporting documents (".DOC"), uploaded through the page into the folder
// every run of that entity looks in. Only the names the court files may carry are
// kept; a document is written whole or not at all, never through a link.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tcese::server {

class DocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The forms the files name a document by, for the message that refuses another:
// "CONTR<código>.DOC, OBRA<número><ano>.DOC, ...".
std::string documentForms();

// A plain name (no separator, "%", NUL or leading dot), ending in ".DOC" in any case,
// of one of those forms.
bool acceptedDocumentName(std::string_view name);

struct StoredDocument {
    std::string name;
    std::uintmax_t bytes = 0;
    std::string date;  // "13/12/2026 19:20:01", local time, as the file list shows dates
};

// The regular files of `folder`, by name; none when it does not exist yet.
std::vector<StoredDocument> listDocuments(const std::filesystem::path& folder);

// Writes `bytes` as `folder`/`name`: a unique temporary name inside the folder, flushed
// to disk, then renamed over any earlier one. The folder (and its parent) is created
// when missing; neither may be a link. Throws DocumentError; nothing is left behind.
void storeDocument(const std::filesystem::path& folder, const std::string& name, std::string_view bytes);

// False when there was no such document.
bool removeDocument(const std::filesystem::path& folder, const std::string& name);

}  // namespace tcese::server
