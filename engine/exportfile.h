#pragma once
// One export file on disk: created empty, written a record at a time (converted to
// Windows-1252, CR LF, flushed at once so a crash leaves whole records), closed.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tcese {

class ExportFile {
public:
    ExportFile() = default;
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // Replaces any file at `path` with an empty one; throws GenerationError.
    void create(const std::filesystem::path& path);
    // `record` (UTF-8) + CR LF; throws GenerationError naming the file.
    void write(std::string_view record);
    // Throws GenerationError when the system cannot finish the file.
    void close();
    // Closes without a check: the file stays as it is (a cancel).
    void abandon();
    bool isOpen() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::string buffer_;
};

}  // namespace tcese
