// DatabaseError and the translation of Firebird's errors into it.
#include "data/fberrors.h"

#include <cstdlib>
#include <cstring>

#include "config/encoding.h"

namespace tcese {

namespace fbapi {

// Valid UTF-8 is kept as it is; anything else is taken as cp1252 and converted.
std::string messageToUtf8(std::string_view s) { return isValidUtf8(s) ? std::string(s) : cp1252ToUtf8(s); }

std::string statusText(fb::IStatus* status) {
    char buf[4096];
    // Stays an empty string if formatStatus writes nothing, and strnlen stops at the buffer's end
    // if no terminator is written.
    buf[0] = 0;
    util()->formatStatus(buf, sizeof buf, status);
    std::string s(buf, strnlen(buf, sizeof buf));
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return messageToUtf8(s);
}

long statusCode(fb::IStatus* status) {
    const intptr_t* e = status->getErrors();
    // Returns the primary error code only when the vector starts with an isc_arg_gds entry,
    // otherwise 0.
    return e && e[0] == isc_arg_gds ? static_cast<long>(e[1]) : 0;
}

namespace {

// A row held or changed by another transaction: a lock wait that ran out, a
// conflicting update, a deadlock.
bool isLockConflict(fb::IStatus* status) {
    const intptr_t* e = status->getErrors();
    // Entries are a tag plus one value, except isc_arg_cstring, which carries a length and a
    // pointer and so takes three slots; the walk stops at isc_arg_end.
    for (; e && e[0] != isc_arg_end; e += (e[0] == isc_arg_cstring ? 3 : 2)) {
        // Only error codes are compared; string and number arguments are skipped.
        if (e[0] != isc_arg_gds) continue;
        switch (e[1]) {
            case isc_lock_conflict:
            case isc_lock_timeout:
            case isc_deadlock:
            case isc_update_conflict:
                return true;
            default:
                break;
        }
    }
    return false;
}

}  // namespace

DatabaseError fbError(const std::string& context, const fb::FbException& e, std::string sql) {
    DatabaseError error(context, statusText(e.getStatus()), std::move(sql), statusCode(e.getStatus()));
    // The advice tells the user that another user is changing the same record, to wait and confirm
    // again, and that the typed data stays on the screen.
    if (isLockConflict(e.getStatus()))
        return DatabaseError::withAdvice(
            error,
            "Outro usuário está alterando o mesmo registro. Aguarde que ele termine e confirme de novo; "
            "o que foi digitado continua na tela.");
    return error;
}

std::string lockFolderAdvice(const std::string& reason) {
    const char* env = std::getenv("FIREBIRD_LOCK");
    // The lock folder is FIREBIRD_LOCK when set and non-empty, otherwise /tmp/firebird.
    std::string dir = env && *env ? env : "/tmp/firebird";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // Trimming first makes "/tmp/firebird//" match paths under "/tmp/firebird/", and it keeps a
    // lone "/". Advice is given only for a permission error that names a path in that folder.
    if (reason.find("Permission denied") == std::string::npos || reason.find(dir + "/") == std::string::npos) return {};
    const char* user = std::getenv("USER");
    return "\nO Firebird embutido guarda suas travas na pasta " + dir +
           "/, que só o grupo firebird pode usar. Peça ao administrador: sudo adduser " +
           (user && *user ? user : "USUÁRIO") + " firebird; depois saia e entre de novo na sessão.";
}

DatabaseError withSql(const DatabaseError& e, std::string_view sql) {
    // An error that already has SQL, or an empty statement, returns the error as it is. Otherwise
    // the old message becomes the context with an empty reason, and the SQL is added on a line of
    // its own.
    if (!e.sql().empty() || sql.empty()) return e;
    return DatabaseError(e.what(), {}, std::string(sql), e.code());
}

}  // namespace fbapi

namespace {
std::string composeMessage(const std::string& context, const std::string& reason, const std::string& sql) {
    std::string m = context;
    // The ":\n" separator is added only when there is a context before the reason.
    if (!reason.empty()) m += (m.empty() ? "" : ":\n") + reason;
    if (!sql.empty()) m += "\nComando SQL: " + sql;
    return m;
}
}  // namespace

DatabaseError::DatabaseError(const std::string& context, std::string reason, std::string sql, long code)
    : std::runtime_error(composeMessage(context, reason, sql)),
      context_(context),
      reason_(std::move(reason)),
      sql_(std::move(sql)),
      code_(code) {}

bool DatabaseError::cancelled() const { return code_ == isc_cancelled; }

bool DatabaseError::connectionLost() const {
    switch (code_) {
        case isc_att_shutdown:
        case isc_shutdown:
        case isc_conn_lost:
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
            return true;
        default:
            return false;
    }
}

std::string DatabaseError::technical() const { return composeMessage(context_, reason_, sql_); }

DatabaseError DatabaseError::withAdvice(const DatabaseError& e, std::string advice) {
    // The advice goes into the constructor's reason so what() shows it. reason_ is then set back
    // so technical() leaves the advice out, and the advice is kept apart in advice_.
    DatabaseError r(e.context_, e.reason_ + (e.reason_.empty() ? "" : "\n") + advice, e.sql_, e.code_);
    r.reason_ = e.reason_;
    r.advice_ = std::move(advice);
    return r;
}

}  // namespace tcese
