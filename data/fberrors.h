#pragma once
// Firebird's errors as DatabaseError: its text and code, and what the user can do
// about the ones that have a remedy (a row held by another user, the embedded
// engine's lock folder, a database opened by another program).
#include <string>
#include <string_view>

#include "data/connection.h"
#include "data/fbapi.h"

namespace tcese::fbapi {

inline const std::string kSqlError = "Erro no comando SQL";

// Firebird's texts are ASCII, but values quoted in them arrive as the database's
// bytes (Windows-1252) while object names may be UTF-8.
std::string messageToUtf8(std::string_view s);
std::string statusText(fb::IStatus* status);
long statusCode(fb::IStatus* status);

// `context`, then Firebird's reason; a lock conflict gets its advice.
DatabaseError fbError(const std::string& context, const fb::FbException& e, std::string sql = {});

// A DatabaseError of ours that did not know the statement yet.
DatabaseError withSql(const DatabaseError& e, std::string_view sql);

// What to do about the embedded engine's lock folder (FIREBIRD_LOCK, default
// /tmp/firebird/), which the Debian packages give to the group "firebird" only;
// empty when the reason is not about it, else starting with a line break.
std::string lockFolderAdvice(const std::string& reason);

}  // namespace tcese::fbapi
