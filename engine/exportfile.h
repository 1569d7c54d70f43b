#pragma once
// One export file on disk: created empty, written a record at a time (converted to
// Windows-1252, CR LF), closed. Records reach the disk in batches of whole records
// (every 64 KiB, and whenever the run flushes: before it shows anything): a crash
// leaves only whole records, and a large file costs a few system calls, not one per
// record.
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
    // Every record written so far on disk; throws GenerationError naming the file.
    void flush();
    // Throws GenerationError when the system cannot finish the file.
    void close();
    // Closes without a check, keeping the records written so far (a cancel).
    void abandon();
    bool isOpen() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

private:
    static constexpr std::size_t kFlushBytes = 64 * 1024;

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::string pending_;  // whole records not yet written
};

}  // namespace tcese
