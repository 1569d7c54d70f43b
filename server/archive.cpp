/*
 * Checks requested file names, resolves them inside a root folder, and packs a generation's Anual
 * and Mensal folders into a zip whose SHA-256 is returned. fileInside combines plainFileName with
 * canonical paths and inside. zipSet collects and sorts the entries, builds the zip in a ".tmp"
 * file beside the target, renames it into place and hashes the result with sha256File.
 */
#include "server/archive.h"

#include <sys/stat.h>

#include <sodium.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "server/accounts.h"

namespace tcese::server {

namespace fs = std::filesystem;

bool plainFileName(std::string_view name) {
    // No slash is allowed, so a name cannot reach another folder. A leading dot excludes hidden
    // names, "." and "..".
    if (name.empty() || name.size() > 128 || name.front() == '.' || name.front() == ' ') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-' || c == ' ';
    });
}

namespace {

bool inside(const fs::path& root, const fs::path& p) {
    // Paths are compared component by component. "/data/run" against "/data/run/a.txt" uses up
    // root, giving true; against "/data/running/a" it stops at "running" versus "run", giving
    // false.
    const auto r = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    return r.first == root.end();
}

}  // namespace

std::optional<fs::path> fileInside(const fs::path& root, const fs::path& dir, std::string_view name) {
    if (!plainFileName(name)) return std::nullopt;
    std::error_code ec;
    // canonical resolves symlinks and requires the path to exist, so a link in dir that points
    // outside root is caught by inside.
    const fs::path realRoot = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    const fs::path real = fs::canonical(dir / std::string(name), ec);
    if (ec || !inside(realRoot, real) || !fs::is_regular_file(real, ec)) return std::nullopt;
    return real;
}

std::string sha256File(const fs::path& file) {
    initSodium();
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("não foi possível ler " + file.filename().string());
    crypto_hash_sha256_state st;
    crypto_hash_sha256_init(&st);
    std::vector<char> buf(1 << 16);
    // The last short read sets failbit but leaves gcount above zero, so the final chunk is still
    // hashed. The next read returns 0 and ends the loop.
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
        crypto_hash_sha256_update(&st, reinterpret_cast<const unsigned char*>(buf.data()),
                                  static_cast<unsigned long long>(in.gcount()));
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&st, digest);
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

std::string zipSet(const fs::path& runFolder, const fs::path& zipFile) {
    std::vector<std::pair<std::string, fs::path>> entries;  // name inside, file on disk
    std::string setName;
    // Both folders may exist, and entries from each are collected; setName only records whether
    // any folder was found.
    for (const char* set : {"Anual", "Mensal"}) {
        const fs::path dir = runFolder / set;
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        setName = set;
        for (const auto& e : fs::directory_iterator(dir))
            if (!e.is_symlink() && e.is_regular_file()) entries.emplace_back(std::string(set) + "/" + e.path().filename().string(), e.path());
    }
    if (setName.empty()) throw std::runtime_error("a geração não tem a pasta Anual nem a pasta Mensal.");
    // Sorting fixes the order regardless of directory iteration. It also puts each folder's files
    // together, so the lastDir test adds each folder entry once.
    std::sort(entries.begin(), entries.end());
    // The folder's entry carries the newest file's time, not the time the zip is made:
    // the same set gives the same bytes whenever it is zipped, so that the fingerprint
    // kept in the record is that of every download of it.
    time_t newest = 0;
    for (const auto& [name, file] : entries) {
        struct stat st {};
        // A file whose stat fails does not count towards the folder entry's time.
        if (::stat(file.c_str(), &st) == 0 && st.st_mtime > newest) newest = st.st_mtime;
    }

    const fs::path tmp = zipFile.string() + ".tmp";
    // ZIP_EXCL makes zip_open fail on an existing file, so a temporary file left by an earlier
    // failed run is removed first.
    fs::remove(tmp);
    int err = 0;
    zip_t* z = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_EXCL, &err);
    if (!z) throw std::runtime_error("não foi possível criar " + zipFile.filename().string());
    // fail always throws, so the rest of the loop does not run after it.
    const auto fail = [&](const std::string& what) {
        zip_discard(z);
        fs::remove(tmp);
        throw std::runtime_error(what);
    };
    std::string lastDir;
    for (const auto& [name, file] : entries) {
        const std::string dir = name.substr(0, name.find('/'));
        if (dir != lastDir) {
            const zip_int64_t at = zip_dir_add(z, dir.c_str(), ZIP_FL_ENC_UTF_8);
            if (at < 0) fail("não foi possível criar a pasta no zip");
            zip_file_set_mtime(z, static_cast<zip_uint64_t>(at), newest, 0);
            lastDir = dir;
        }
        // Offset 0 and length -1 take the whole file; libzip reads it when zip_close writes the
        // archive.
        zip_source_t* src = zip_source_file(z, file.c_str(), 0, -1);
        if (!src) fail("não foi possível ler " + file.filename().string());
        const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // When zip_file_add fails, the source still belongs to the caller and is freed here.
            zip_source_free(src);
            fail("não foi possível pôr " + file.filename().string() + " no zip");
        }
        // The fastest deflate: fixed-width text, full of runs of blanks and zeros, shrinks
        // almost as much, and the zip is made before a run is said to have ended.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        fs::remove(tmp);
        throw std::runtime_error("não foi possível gravar " + zipFile.filename().string());
    }
    // The target only ever receives a finished zip, and the hash is taken from the renamed file.
    fs::rename(tmp, zipFile);
    return sha256File(zipFile);
}

}  // namespace tcese::server
