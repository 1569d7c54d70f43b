#pragma once
// The real Firebird server on loopback, for the tests that need one: a database it may
// open, and whether it answers. Skipped, with the reason, where none answers;
// TCESE_REQUIRE_SERVER=1 turns the skip into a failure, so CI cannot pass without it.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/connection.h"

namespace tcese::testing {

inline bool serverRequired() {
    const char* v = std::getenv("TCESE_REQUIRE_SERVER");
    return v && std::string(v) == "1";
}

// The server runs as its own user: the folders from `fdb` up to `top` let it in, and the
// database is its (or anyone's).
inline void letTheServerIn(const std::filesystem::path& fdb, const std::filesystem::path& top) {
    namespace fs = std::filesystem;
    const passwd* pw = ::getpwnam("firebird");
    if (!pw) return;
    for (fs::path p = fdb.parent_path(); p != top && p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    if (::chown(fdb.c_str(), pw->pw_uid, pw->pw_gid) != 0)
        fs::permissions(fdb, fs::perms::all, fs::perm_options::add);
}

// Why `database` ("host:path") cannot be opened; empty when it can.
inline std::string serverUnavailable(const std::string& database) {
    try {
        Connection probe;
        probe.setDatabase(database);
        probe.connect();
        probe.close();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace tcese::testing
