#pragma once
// The files of a run as the browser gets them: the whole set as one zip, or one file
// by a name that cannot lead outside the run's folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tcese::server {

// A plain file name: letters, digits, ".", "_", "-" and spaces, not starting with a
// dot, up to 128 characters. Anything with a separator, "%", NUL or a control is not.
bool plainFileName(std::string_view name);

// The regular file `name` directly inside `dir` (both under `root`), when the name is
// plain and the file, symbolic links followed, is still inside `root`.
std::optional<std::filesystem::path> fileInside(const std::filesystem::path& root, const std::filesystem::path& dir,
                                                std::string_view name);

// Writes `zipFile` (beside, then renamed) with the set `Anual/` or `Mensal/` of
// `runFolder` under that same name inside, every file's bytes as on disk; returns the
// zip's SHA-256 in hex. Throws std::runtime_error.
std::string zipSet(const std::filesystem::path& runFolder, const std::filesystem::path& zipFile);

// SHA-256 of a file's bytes, in hex.
std::string sha256File(const std::filesystem::path& file);

}  // namespace tcese::server
