/*
 * Serializes work on the month log in two ways. A process-wide mutex is taken in the member
 * initializer, then a blocking exclusive flock is taken on a file beside the log, retried on
 * EINTR. If that file fails, only the mutex is held. The destructor's close frees the flock before
 * the mutex unlocks.
 */
#include "engine/monthloglock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace tcese {

namespace {

std::mutex& processMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

MonthLogLock::MonthLogLock(const std::filesystem::path& logFile) : inProcess_(processMutex()) {
    const std::filesystem::path file = logFile.parent_path() / kFileName;
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

MonthLogLock::~MonthLogLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the flock
}

}  // namespace tcese
