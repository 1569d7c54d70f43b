#pragma once
// A run takes the folder it writes its files into for itself: a second run on the same
// folder (another process, or another run of this one) is refused at once and told who
// holds it, so that two runs never leave a mixed set. The lock lives as long as the
// object; a lock left by a process that is gone is taken over.
#include <filesystem>
#include <optional>
#include <string>

namespace tcese {

// Who takes the folder, written into the lock file for whoever finds it taken.
struct LockHolder {
    std::string entity;  // two characters
    std::string month;   // "01".."12" or "14"
};

class FolderLock {
public:
    // The lock file's name inside the folder.
    static constexpr const char* kFileName = ".tcese.lock";

    // Takes `folder` (which exists). Returns nothing when a live run holds it, with
    // `refusal` saying who; throws std::runtime_error when the lock cannot be written.
    static std::optional<FolderLock> take(const std::filesystem::path& folder, const LockHolder& who,
                                          std::string& refusal);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

private:
    void release() noexcept;
    FolderLock(std::filesystem::path file, int fd) : file_(std::move(file)), fd_(fd) {}
    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace tcese
