/*
 * Takes a folder with an exclusive, non-blocking flock on a lock file inside it and records who
 * holds it as key=value lines. A second taker reads those lines to build its refusal. The kernel
 * drops a flock when its process dies, so a leftover file is simply locked again. The lock lives
 * in a move-only FolderLock, whose release unlinks the file before closing it, and take retries
 * when that unlink races its open.
 */
#include "engine/folderlock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "config/syserror.h"

namespace tcese {

namespace fs = std::filesystem;

namespace {

std::string userName() {
    // Falls back from the passwd entry to USER, then to the numeric user id.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
    if (const char* u = std::getenv("USER")) return u;
    return std::to_string(::geteuid());
}

std::string hostName() {
    char host[256] = {};
    // Passing one byte less than the zeroed buffer keeps the name terminated even when it is
    // truncated.
    if (::gethostname(host, sizeof host - 1) != 0) return "?";
    return host;
}

std::string nowText() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
    return buf;
}

std::string readAll(int fd) {
    std::string out;
    char buf[1024];
    ::lseek(fd, 0, SEEK_SET);
    // The 4096 cap is checked after each read, so up to 5119 bytes (4095 + 1024) may be kept.
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0 && out.size() < 4096;) out.append(buf, static_cast<std::size_t>(n));
    return out;
}

// "chave=valor" lines of a lock file.
std::string valueOf(const std::string& text, const std::string& key) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Matching the key plus = at the start of a line keeps mes from matching a longer key such
        // as mesa; a missing key gives a question mark.
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return "?";
}

}  // namespace

std::optional<FolderLock> FolderLock::take(const fs::path& folder, const LockHolder& who, std::string& refusal) {
    const fs::path file = folder / kFileName;
    // A few tries: the holder may remove its file between our open and our lock.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // O_NOFOLLOW refuses a symlink placed at the lock's name; failing to open or create the
        // file throws with the system's reason.
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("Não é possível gravar na pasta " + folder.string() + ": " +
                                     systemReason(errno) + ". Escolha outra pasta ou libere a gravação nela.");
        // The kernel lets go of the lock when its process ends: a file without one is stale.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // errno is saved before readAll and close can overwrite it; only EWOULDBLOCK means a
            // live holder, and any other error throws.
            const int err = errno;
            const std::string text = readAll(fd);
            ::close(fd);
            if (err != EWOULDBLOCK)
                throw std::runtime_error("Não é possível travar a pasta " + folder.string() + ": " +
                                         systemReason(err) + ".");
            refusal = "A pasta " + folder.string() + " está em uso por outra geração: " + valueOf(text, "programa") +
                      " (usuário " + valueOf(text, "usuario") + ", máquina " + valueOf(text, "maquina") +
                      ", processo " + valueOf(text, "processo") + "), entidade " + valueOf(text, "entidade") +
                      ", mês " + valueOf(text, "mes") + ", iniciada em " + valueOf(text, "inicio") +
                      ". Aguarde o fim dela ou escolha outra pasta.";
            return std::nullopt;
        }
        // Still the file at that name (not one its holder removed meanwhile)?
        struct stat held{}, named{};
        // If the holder released the lock between our open and our flock, we locked an unlinked
        // inode; comparing device and inode with the file now at the name detects that, and the
        // loop retries with a fresh open.
        if (::fstat(fd, &held) != 0 || ::lstat(file.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
            held.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        const std::string text = std::string("programa=") + program_invocation_short_name + "\nusuario=" +
                                 userName() + "\nmaquina=" + hostName() + "\nprocesso=" +
                                 std::to_string(::getpid()) + "\nentidade=" + who.entity + "\nmes=" + who.month +
                                 "\ninicio=" + nowText() + "\n";
        // Truncating first drops a stale holder's longer text; a failed write removes the file so
        // that no half-written lock remains.
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
            const int err = errno;
            ::unlink(file.c_str());
            ::close(fd);
            throw std::runtime_error("Não é possível gravar na pasta " + folder.string() + ": " +
                                     systemReason(err) + ". Escolha outra pasta ou libere a gravação nela.");
        }
        return FolderLock(file, fd);
    }
    // Reached only after five opens have each lost the name to a removal.
    throw std::runtime_error("Não é possível travar a pasta " + folder.string() + ": outra geração a disputa.");
}

// Setting fd to -1 makes the moved-from object's destructor do nothing.
FolderLock::FolderLock(FolderLock&& other) noexcept : file_(std::move(other.file_)), fd_(other.fd_) { other.fd_ = -1; }

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        // The lock this object held is given up before it takes over the other's.
        release();
        file_ = std::move(other.file_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FolderLock::~FolderLock() { release(); }

void FolderLock::release() noexcept {
    if (fd_ < 0) return;
    // Removed while still held: whoever opened it meanwhile sees it is no longer the named file.
    ::unlink(file_.c_str());
    ::close(fd_);
    fd_ = -1;
}

}  // namespace tcese
