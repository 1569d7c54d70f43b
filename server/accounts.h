#pragma once
// The office server's accounts: a name, the entities it may deliver for and an
// Argon2id hash of its password, kept in one file readable by its owner only.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tcese::server {

// A file or a request that cannot be used; the message is for the user.
class AccountError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Account {
    std::string name;
    std::string hash;           // crypto_pwhash_str: "$argon2id$..."
    std::vector<int> entities;  // TABEMPRESA codes
    bool mayUse(int entity) const;
};

// Letters, digits, ".", "_" and "-", up to 64 characters.
bool validAccountName(std::string_view name);

// Throws AccountError for a password too short to keep.
std::string hashPassword(std::string_view password);
bool passwordMatches(const std::string& hash, std::string_view password);

class Accounts {
public:
    // A file that does not exist holds no account; one that cannot be read throws.
    static Accounts load(const std::filesystem::path& file);
    // Written beside the file, mode 0600, then renamed into place.
    void save(const std::filesystem::path& file) const;

    const std::vector<Account>& all() const { return accounts_; }
    const Account* find(std::string_view name) const;
    void add(const std::string& name, std::string_view password, std::vector<int> entities);
    void setPassword(const std::string& name, std::string_view password);
    void remove(const std::string& name);

    // The account when the password is its own. Spends one hash check even for a name
    // that does not exist, so that the time taken does not tell.
    const Account* signIn(std::string_view name, std::string_view password) const;

private:
    Account& existing(const std::string& name);
    std::vector<Account> accounts_;
};

// The accounts' file when none is named: beside the settings file.
std::filesystem::path defaultUsersFile(const std::filesystem::path& settingsFile);

// libsodium ready; throws when it cannot be.
void initSodium();

}  // namespace tcese::server
