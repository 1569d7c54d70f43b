// Reading SQL text: scripts, the first table of a query, quoted names.
#include "data/sqltext.h"

#include <cctype>
#include <unordered_set>

#include "config/encoding.h"
#include "data/connection.h"

namespace tcese {

namespace fbapi {

// Splits on runs of whitespace only, so punctuation stays with its word ("SET TERM ^;" gives SET,
// TERM, ^;). The result has fewer than n words when the text runs out first.
std::vector<std::string> leadingWords(std::string_view s, std::size_t n) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (words.size() < n) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i >= s.size()) break;
        const std::size_t b = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        words.push_back(asciiUpper(s.substr(b, i - b)));
    }
    return words;
}

// Matches only when the first word is exactly SET and the second is in the set. The words are
// already upper-cased by leadingWords. SET TERM is not in the list because splitScript handles it
// itself.
bool isIsqlSetting(const std::vector<std::string>& w) {
    static const std::unordered_set<std::string> kSettings = {
        "NAMES",           "AUTODDL",    "ECHO",     "LIST",    "BAIL",     "WARNINGS",      "WNG",
        "HEADING",         "COUNT",      "STATS",    "PLAN",    "PLANONLY", "TIME",          "BLOB",
        "BLOBDISPLAY",     "WIDTH",      "ROWCOUNT", "EXPLAIN", "MAXROWS",  "SQLDA_DISPLAY", "KEEP_TRAN_PARAMS",
        "PER_TABLE_STATS", "TRANSACTION"};
    return w.size() >= 2 && w[0] == "SET" && kSettings.count(w[1]);
}

namespace {

// Text that is all whitespace trims to an empty string, and emit() drops such a statement.
std::string trimSpace(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

}  // namespace

// Walks the script once and collects statement text until the current terminator. A terminator is
// only recognised outside comments and quotes. `line` counts newlines for error messages, and
// `startLine` is the line of a statement's first non-space character, where 0 means none has been
// seen yet.
void splitScript(std::string_view script, const std::function<void(const std::string&, int)>& run) {
    std::string term = ";";
    std::string text;
    int line = 1;
    int startLine = 0;
    // Resets `text` and `startLine` before deciding anything, so an empty statement or a SET TERM
    // leaves no state behind. Example: with ";" as terminator, "SET TERM ^ ;" gives the words SET,
    // TERM, ^ and the terminator becomes "^". After that, "SET TERM ; ^" switches it back.
    auto emit = [&]() {
        std::string stmt = trimSpace(text);
        text.clear();
        const int at = startLine;
        startLine = 0;
        if (stmt.empty()) return;
        const auto w = leadingWords(stmt, 3);
        if (w.size() >= 2 && w[0] == "SET" && w[1] == "TERM") {
            if (w.size() < 3) throw DatabaseError("Script, linha " + std::to_string(at) + ": SET TERM sem terminador");
            term = w[2];
            return;
        }
        run(stmt, at);
    };
    std::size_t i = 0;
    const std::size_t n = script.size();
    while (i < n) {
        const char c = script[i];
        // Skips to the newline but not past it, so the newline is still counted in `line` and
        // still separates words.
        if (c == '-' && i + 1 < n && script[i + 1] == '-') {
            while (i < n && script[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && script[i + 1] == '*') {
            const int from = line;
            i += 2;
            while (i + 1 < n && !(script[i] == '*' && script[i + 1] == '/')) {
                if (script[i] == '\n') ++line;
                ++i;
            }
            if (i + 1 >= n) throw DatabaseError("Script, linha " + std::to_string(from) + ": comentário sem fim");
            i += 2;
            text += ' ';
            continue;
        }
        // Checked before quotes at every position outside a comment. Near the end of the script,
        // compare() sees a shorter substring, which never equals the terminator.
        if (script.compare(i, term.size(), term) == 0) {
            emit();
            i += term.size();
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c)) && startLine == 0) startLine = line;
        // Quoted text is copied verbatim, doubled quotes included, so a terminator or comment mark
        // inside quotes does not split the statement. Example: 'a;''b' stays whole.
        if (c == '\'' || c == '"') {
            const int from = line;
            text += c;
            ++i;
            for (;;) {
                if (i >= n)
                    throw DatabaseError("Script, linha " + std::to_string(from) + ": texto entre aspas sem fim");
                if (script[i] == '\n') ++line;
                text += script[i];
                if (script[i] == c) {
                    if (i + 1 < n && script[i + 1] == c) {
                        text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        if (c == '\n') ++line;
        text += c;
        ++i;
    }
    // Runs whatever follows the last terminator, so a final statement without one is still
    // executed.
    emit();
}

// Each embedded double quote is doubled: a"b becomes "a""b".
std::string quoteIdent(std::string_view name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

}  // namespace fbapi

// Scans tokens, skipping comments and string literals and tracking parenthesis depth. The first
// FROM at depth 0 sets afterFrom, and the next token decides the result. A word is returned
// upper-cased, and a quoted name keeps its case with doubled quotes undone. Anything else gives an
// empty string. Example: "select * from clientes c" gives CLIENTES, and "from (select …)" gives
// empty.
std::string firstTableOfQuery(std::string_view sql) {
    std::size_t i = 0;
    const std::size_t n = sql.size();
    int depth = 0;
    bool afterFrom = false;
    // Bytes at or above 0x80 count as word characters, so names with non-ASCII letters stay whole.
    auto isWord = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    while (i < n) {
        const char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const auto e = sql.find("*/", i + 2);
            // A block comment without an end consumes the rest of the text.
            i = e == std::string_view::npos ? n : e + 2;
        } else if (c == '\'') {
            if (afterFrom) return {};
            for (++i; i < n; ++i)
                if (sql[i] == '\'') {
                    if (i + 1 < n && sql[i + 1] == '\'') {
                        ++i;
                        continue;
                    }
                    break;
                }
            // Steps past the closing quote, or past the end if the literal never closes.
            ++i;
        } else if (c == '"') {
            std::string name;
            for (++i; i < n; ++i) {
                if (sql[i] == '"') {
                    if (i + 1 < n && sql[i + 1] == '"') {
                        name += '"';
                        ++i;
                        continue;
                    }
                    break;
                }
                name += sql[i];
            }
            ++i;
            if (afterFrom) return name;
        } else if (isWord(c)) {
            const std::size_t b = i;
            while (i < n && isWord(sql[i])) ++i;
            const std::string word = asciiUpper(sql.substr(b, i - b));
            if (afterFrom) return word;
            // Depth 0 makes a FROM inside parentheses, such as EXTRACT(DAY FROM d) or a subquery
            // in the select list, not count.
            if (depth == 0 && word == "FROM") afterFrom = true;
        } else {
            if (afterFrom) return {};  // a derived table or something else that is not a table name
            if (c == '(') ++depth;
            if (c == ')') --depth;
            ++i;
        }
    }
    return {};
}

}  // namespace tcese
