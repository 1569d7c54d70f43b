/*
 * Keeps the server's user accounts in a JSON file and checks sign-ins against libsodium password
 * hashes. load parses the file and rejects invalid names. add, setPassword and remove change only
 * the in-memory list; nothing reaches disk until save writes a temporary file beside the target
 * and renames it over the target. hashPassword and passwordMatches call initSodium themselves, so
 * they need no earlier setup. signIn combines find with passwordMatches and pays for one hash
 * check whether or not the name is known.
 */
#include "server/accounts.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tcese::server {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMinPassword = 8;

std::string systemReason() { return std::strerror(errno); }

}  // namespace

void initSodium() {
    // sodium_init returns 1 when the library is already initialised, so only a negative result
    // throws, and repeated calls cost nothing.
    if (sodium_init() < 0) throw AccountError("não foi possível iniciar a biblioteca de criptografia (libsodium).");
}

bool Account::mayUse(int entity) const {
    return std::find(entities.begin(), entities.end(), entity) != entities.end();
}

bool validAccountName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    // Characters are tested byte by byte, so any non-ASCII byte of a UTF-8 name fails.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

std::string hashPassword(std::string_view password) {
    initSodium();
    // The size is in bytes, so each byte of a multi-byte UTF-8 character counts towards the eight.
    if (password.size() < kMinPassword)
        throw AccountError("a senha deve ter ao menos " + std::to_string(kMinPassword) + " caracteres.");
    char out[crypto_pwhash_STRBYTES];
    // The resulting string carries the algorithm, its limits and the salt, so passwordMatches
    // needs nothing besides it. It is NUL-terminated, which lets the return convert it to
    // std::string.
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw AccountError("memória insuficiente para calcular a senha.");
    return out;
}

bool passwordMatches(const std::string& hash, std::string_view password) {
    initSodium();
    // Only a result of 0 means a match; a malformed hash also yields false.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

Accounts Accounts::load(const fs::path& file) {
    Accounts out;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // A missing file yields an empty set, but a file that exists and cannot be opened throws
        // with the errno text.
        if (!fs::exists(file)) return out;
        throw AccountError("não foi possível ler o arquivo de usuários " + file.string() + ": " + systemReason());
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        const auto doc = nlohmann::json::parse(text.str());
        // at() and get() throw a json exception on a missing key or a wrong type. The catch below
        // turns that into a "damaged file" AccountError.
        for (const auto& u : doc.at("users")) {
            Account a;
            a.name = u.at("name").get<std::string>();
            a.hash = u.at("hash").get<std::string>();
            a.entities = u.at("entities").get<std::vector<int>>();
            // This is thrown inside the try, so the second catch rewraps it with the file name.
            if (!validAccountName(a.name)) throw AccountError("nome de usuário inválido \"" + a.name + "\"");
            out.accounts_.push_back(std::move(a));
        }
    } catch (const nlohmann::json::exception&) {
        throw AccountError("o arquivo de usuários " + file.string() + " está danificado.");
    } catch (const AccountError& e) {
        throw AccountError("o arquivo de usuários " + file.string() + " está danificado: " + e.what());
    }
    return out;
}

void Accounts::save(const fs::path& file) const {
    nlohmann::json users = nlohmann::json::array();
    for (const auto& a : accounts_) users.push_back({{"name", a.name}, {"hash", a.hash}, {"entities", a.entities}});
    const std::string text = nlohmann::json{{"users", users}}.dump(2) + "\n";

    // A bare file name has an empty parent path; using "." keeps the temporary file in the same
    // directory, so rename stays within one filesystem.
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    // For "users.json" the template is ".users.json.XXXXXX". mkstemp rewrites the six X's in
    // place, which is why tmpl is a mutable string.
    std::string tmpl = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());  // created 0600
    if (fd < 0) throw AccountError("não foi possível gravar em " + dir.string() + ": " + systemReason());
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    std::size_t done = 0;
    // The loop resumes after partial writes and retries on EINTR. A return of 0 ends it with ok
    // false.
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // errno is captured before close, which could overwrite it.
    const std::string reason = ok ? std::string() : systemReason();
    // close runs even after a failed write or fsync, so the descriptor is never left open.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmpl.c_str(), file.c_str()) != 0) {
        // When only rename failed, reason is empty and errno from rename is reported.
        const std::string why = reason.empty() ? systemReason() : reason;
        ::unlink(tmpl.c_str());
        throw AccountError("não foi possível gravar o arquivo de usuários " + file.string() + ": " + why);
    }
}

const Account* Accounts::find(std::string_view name) const {
    const auto it = std::find_if(accounts_.begin(), accounts_.end(), [&](const Account& a) { return a.name == name; });
    return it == accounts_.end() ? nullptr : &*it;
}

Account& Accounts::existing(const std::string& name) {
    const Account* a = find(name);
    if (!a) throw AccountError("o usuário \"" + name + "\" não existe.");
    // find hands back a const pointer, but the element lives in accounts_, which this non-const
    // member may modify.
    return const_cast<Account&>(*a);
}

void Accounts::add(const std::string& name, std::string_view password, std::vector<int> entities) {
    if (!validAccountName(name))
        throw AccountError("nome de usuário inválido \"" + name + "\": use letras, números, \".\", \"_\" ou \"-\".");
    if (find(name)) throw AccountError("o usuário \"" + name + "\" já existe.");
    if (entities.empty()) throw AccountError("informe ao menos uma entidade (--entities 1,2).");
    // Checks run before anything changes. {3, 1, 3} then becomes {1, 3} after the sort and unique.
    for (const int e : entities)
        if (e < 1 || e > 99) throw AccountError("entidade inválida " + std::to_string(e) + ": use 1 a 99.");
    std::sort(entities.begin(), entities.end());
    entities.erase(std::unique(entities.begin(), entities.end()), entities.end());
    // hashPassword throws for a short password before push_back, so no account is added.
    accounts_.push_back({name, hashPassword(password), std::move(entities)});
}

void Accounts::setPassword(const std::string& name, std::string_view password) {
    Account& a = existing(name);
    a.hash = hashPassword(password);
}

void Accounts::remove(const std::string& name) {
    // Called only for its throw when the name is unknown.
    existing(name);
    std::erase_if(accounts_, [&](const Account& a) { return a.name == name; });
}

const Account* Accounts::signIn(std::string_view name, std::string_view password) const {
    // A hash of a password nobody has, made once, for names that do not exist.
    static const std::string decoy = hashPassword("decoy-password-of-no-account");
    const Account* a = find(name);
    const bool match = passwordMatches(a ? a->hash : decoy, password);
    // The hash check has already run in both cases before the result is chosen.
    return a && match ? a : nullptr;
}

fs::path defaultUsersFile(const fs::path& settingsFile) {
    // A settings file "/etc/tcese/server.ini" gives "/etc/tcese/tcese-users.json".
    return settingsFile.parent_path() / "tcese-users.json";
}

}  // namespace tcese::server
