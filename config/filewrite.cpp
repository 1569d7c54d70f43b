#include "config/filewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "config/syserror.h"

namespace tcese {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const fs::path& file, const std::string& reason) {
    throw FileWriteError("não foi possível gravar o arquivo " + file.string() + ": " + reason);
}

// Every byte, or false with errno set.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

void writeWholeFile(const fs::path& file, std::string_view bytes) {
    struct stat st {};
    const bool exists = ::stat(file.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) fail(file, systemReason(errno));
    if (exists && S_ISDIR(st.st_mode)) fail(file, systemReason(EISDIR));
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe: there is no file to put beside it.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) fail(file, systemReason(errno));
        if (!writeAll(fd, bytes)) {
            const int err = errno;
            ::close(fd);
            fail(file, systemReason(err));
        }
        if (::close(fd) != 0) fail(file, systemReason(errno));
        return;
    }

    fs::path target = file;
    std::error_code ec;
    if (exists) {
        const fs::path real = fs::canonical(file, ec);
        if (!ec) target = real;
    }
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // A name no other writer uses, created only if nothing (not even a link) is there.
    std::random_device random;
    fs::path tmp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        tmp = dir / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                     std::to_string(random()) + ".tmp");
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || (errno == EEXIST && attempt < 100)) continue;
        const int err = errno;
        if (err == ENOENT && !fs::is_directory(dir, ec)) fail(file, "a pasta " + dir.string() + " não existe");
        fail(file, systemReason(err));
    }
    if (exists) ::fchmod(fd, st.st_mode & 07777);  // the old file's permissions
    const auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        fail(file, systemReason(err));
    };
    if (!writeAll(fd, bytes)) abandon(errno);
    // A full disk may only show when the data reaches it.
    if (::fsync(fd) != 0) abandon(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail(file, systemReason(err));
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail(file, systemReason(err));
    }
    // The rename reaches the disk with its folder.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace tcese
