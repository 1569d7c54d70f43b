#pragma once
// The year folder's month log is one file for every entity: two runs (of this process
// or of another program beside it) must never read, merge and save it at the same
// time, or one run's save would be made from what the other has just replaced.
#include <filesystem>
#include <mutex>

namespace tcese {

class MonthLogLock {
public:
    // The lock file's name in the log's folder.
    static constexpr const char* kFileName = ".tcese-log.lock";

    // Waits until no other run of this process or another holds the folder of `logFile`.
    // A folder where the lock file cannot be made is held by this process alone: its
    // save fails anyway and says why.
    explicit MonthLogLock(const std::filesystem::path& logFile);
    ~MonthLogLock();
    MonthLogLock(const MonthLogLock&) = delete;
    MonthLogLock& operator=(const MonthLogLock&) = delete;

private:
    std::unique_lock<std::mutex> inProcess_;
    int fd_ = -1;
};

}  // namespace tcese
