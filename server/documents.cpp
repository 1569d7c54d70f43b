/*
 * Keeps an entity's uploaded documents in one folder. Names are checked against the accepted
 * forms, and documents are listed with their size and local modification time. Each is written
 * through a hidden temporary file that is flushed and renamed into place, and only regular files
 * are removed. All writes and removals go through directory descriptors opened with O_NOFOLLOW, so
 * each create, rename or unlink is relative to the directory actually opened and never follows a
 * link. Failures surface as DocumentError, naming the step and the system error.
 */
#include "server/documents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "server/archive.h"
#include "server/sessions.h"

namespace tcese::server {

namespace fs = std::filesystem;

namespace {

// What comes before the record's code in each document name the files carry.
struct Form {
    const char* prefix;
    const char* shape;
};
// Order does not matter, since any fitting prefix accepts. ADCONV cannot swallow ADCONVPLAPLIC
// names, because ADCONV must be followed by a digit.
constexpr Form kForms[] = {
    {"ADCONT", "ADCONT<contrato>-<termo>.DOC"},
    {"ADCONV", "ADCONV<convênio>-<termo>.DOC"},
    {"ADCONVPLAPLIC", "ADCONVPLAPLIC<convênio>-<termo>.DOC"},
    {"ATA_ABER", "ATA_ABER<licitação>.DOC"},
    {"CONTR", "CONTR<contrato>.DOC"},
    {"CONV", "CONV<convênio>.DOC"},
    {"DISPINEX", "DISPINEX<número>-<ano>.DOC"},
    {"DISPINEXPAR", "DISPINEXPAR<número>-<ano>.DOC"},
    {"LICIT", "LICIT<licitação>.DOC"},
    {"NOMCOMISSAO", "NOMCOMISSAO<comissão>.DOC"},
    {"OBRA", "OBRA<número><ano>.DOC"},
    {"OBRACRON", "OBRACRON<número><ano>.DOC"},
    {"OBRAORC", "OBRAORC<número><ano>.DOC"},
    {"OBRAPLAN", "OBRAPLAN<número><ano>.DOC"},
    {"PLAPCONV", "PLAPCONV<convênio>.DOC"},
};

// The fields that carry a document's name are 50 characters wide.
constexpr std::size_t kNameWidth = 50;

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
}

bool codeChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

[[noreturn]] void fail(const std::string& what) {
    // errno is read here, so no other system call may run between the failure and this call.
    throw DocumentError("não foi possível gravar o documento (" + what + ": " + std::strerror(errno) + ").");
}

// The directory `name` inside `parent` (-1: a path from here), created when missing, never a link.
int openFolder(int parent, const fs::path& name, bool create) {
    // mkdirat tolerates an existing entry, but the open still refuses it unless it is a real
    // directory, because O_NOFOLLOW fails on a link.
    if (create && ::mkdirat(parent, name.c_str(), 0750) != 0 && errno != EEXIST) return -1;
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The documents' folder: its parent and itself opened without following a link.
int openDocuments(const fs::path& folder, bool create) {
    // The parent is opened by its path from the current directory, then the folder inside it, so
    // neither of these last two components may be a link.
    const Fd parent(openFolder(AT_FDCWD, folder.parent_path(), create));
    if (parent.get() < 0) return -1;
    return openFolder(parent.get(), folder.filename(), create);
}

}  // namespace

std::string documentForms() {
    std::string out;
    for (const Form& f : kForms) out += (out.empty() ? "" : ", ") + std::string(f.shape);
    return out;
}

bool acceptedDocumentName(std::string_view name) {
    // Example: "contr122008a.doc" becomes "CONTR122008A". After CONTR comes the digit 1 and the
    // rest are code characters, so it is accepted. "CONTRATO.DOC" fails because A follows CONTR
    // and no other prefix fits.
    if (!plainFileName(name) || name.size() > kNameWidth) return false;
    const std::string u = upper(name);
    if (!u.ends_with(".DOC")) return false;
    const std::string_view stem = std::string_view(u).substr(0, u.size() - 4);
    return std::any_of(std::begin(kForms), std::end(kForms), [&](const Form& f) {
        const std::string_view p = f.prefix;
        // The code is a number ("12/2008" gives 122008), maybe with letters after it:
        // "CONTRATO.DOC" is not a contract's document.
        return stem.size() > p.size() && stem.starts_with(p) && stem[p.size()] >= '0' && stem[p.size()] <= '9' &&
               std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(p.size()), stem.end(), codeChar);
    });
}

std::vector<StoredDocument> listDocuments(const fs::path& folder) {
    std::vector<StoredDocument> out;
    std::error_code ec;
    // An error opening or advancing the iterator ends the loop with what was gathered, so a
    // missing folder yields an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        struct stat st{};
        // Dot names are skipped, which hides storeDocument's .envio- temporaries while they are
        // written. lstat keeps links and directories out.
        if (name.front() == '.' || ::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::tm tm{};
        ::localtime_r(&st.st_mtime, &tm);
        char date[32];
        std::strftime(date, sizeof date, "%d/%m/%Y %H:%M:%S", &tm);
        out.push_back({name, static_cast<std::uintmax_t>(st.st_size), date});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return out;
}

void storeDocument(const fs::path& folder, const std::string& name, std::string_view bytes) {
    if (!plainFileName(name)) throw DocumentError("nome de documento inválido.");
    const Fd dir(openDocuments(folder, true));
    if (dir.get() < 0) fail("pasta");
    // The leading dot keeps the temporary out of listDocuments and out of reach of any name
    // plainFileName accepts. O_EXCL makes creation fail rather than reuse an existing file.
    const std::string temp = ".envio-" + randomToken() + ".tmp";
    Fd file(::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640));
    if (file.get() < 0) fail("arquivo temporário");
    const auto discard = [&](const char* what) {
        // errno is saved around the unlink so the message reports the failure that caused the
        // discard, not the cleanup.
        const int saved = errno;
        ::unlinkat(dir.get(), temp.c_str(), 0);
        errno = saved;
        fail(what);
    };
    // write may store fewer bytes than asked, so the loop resumes from done. EINTR retries, and a
    // zero-byte write counts as a failure so the loop cannot spin.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) discard("escrita");
        done += static_cast<std::size_t>(n);
    }
    // Flushing before the rename means the final name never points at bytes not yet on disk.
    if (::fsync(file.get()) != 0) discard("gravação em disco");
    if (::close(file.release()) != 0) discard("gravação em disco");
    // renameat replaces any earlier document of that name. The directory is then fsynced so the
    // rename itself persists; that result is unchecked because the document is already in place.
    if (::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) != 0) discard("troca de nome");
    ::fsync(dir.get());
}

bool removeDocument(const fs::path& folder, const std::string& name) {
    if (!plainFileName(name)) return false;
    const Fd dir(openDocuments(folder, false));
    if (dir.get() < 0) return false;
    struct stat st{};
    // A link, a directory or a missing entry returns false without touching anything; only a
    // regular file is unlinked.
    if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::unlinkat(dir.get(), name.c_str(), 0) == 0;
}

}  // namespace tcese::server
