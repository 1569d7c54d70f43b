#pragma once
// SQL text as the data layer reads it: the words a statement starts with, isql's
// own settings, a script cut into statements, the table a query reads, a quoted name.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tcese::fbapi {

// The first n words, in upper case.
std::vector<std::string> leadingWords(std::string_view s, std::size_t n);

// isql's own settings (SET NAMES, SET AUTODDL...): nothing for the database to run.
bool isIsqlSetting(const std::vector<std::string>& words);

// Splits a script into statements, calling run(text, line) for each; SET TERM changes the
// terminator as it goes. Comments are dropped; quoted text is kept as written.
void splitScript(std::string_view script, const std::function<void(const std::string&, int)>& run);

// A name as a quoted identifier.
std::string quoteIdent(std::string_view name);

}  // namespace tcese::fbapi
