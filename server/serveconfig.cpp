/*
 * Reads the [serve] section of a settings file into `ServeOptions`, with a callback that gathers
 * the section's lowercase key names and their values into a map. Each key not already chosen on
 * the command line is then applied. Numbers are checked against a range and the listen address is
 * split into host and port; either failure throws `ServeError` with a message for the user.
 */
#include "server/serveconfig.h"

#include <ini.h>

#include <charconv>
#include <cstring>
#include <map>
#include <string_view>

namespace tcese::server {

namespace {

// The whole text must be a number within [low, high]: "8080x", "" and "70000" for a port all fail,
// and the message names the setting and its range.
int toInt(const std::string& text, const char* what, int low, int high) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high)
        throw ServeError(std::string(what) + " inválido \"" + text + "\": use " + std::to_string(low) + " a " +
                         std::to_string(high) + ".");
    return v;
}

std::string lower(std::string s) {
    // ASCII only, so section and key names match in any letter case.
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

int onKey(void* user, const char* section, const char* name, const char* value) {
    if (lower(section) != "serve") return 1;
    auto& keys = *static_cast<std::map<std::string, std::string>*>(user);
    // Returning 1 lets parsing go on; `emplace` keeps the first value of a key that repeats.
    keys.emplace(lower(name), value);
    return 1;
}

}  // namespace

void parseListen(const std::string& text, std::string& host, int& port) {
    // The last colon, so "[::1]:8080" gives port 8080 and, without its brackets, host "::1";
    // ":8080" gives host 127.0.0.1. A bad port throws before the host is changed.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) throw ServeError("endereço inválido \"" + text + "\": use 127.0.0.1:8080.");
    std::string h = text.substr(0, colon);
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    port = toInt(text.substr(colon + 1), "porta", 0, 65535);
    host = h.empty() ? "127.0.0.1" : h;
}

void applyServeSection(const std::filesystem::path& ini, const std::string& given, ServeOptions& opts) {
    std::map<std::string, std::string> keys;
    // A file the library cannot open leaves `opts` untouched.
    if (ini.empty() || ::ini_parse(ini.c_str(), onKey, &keys) < 0) return;
    const auto chosen = [&](std::string_view key) {
        // Both sides are wrapped in commas, so with `given` "listen,data" the key "data" is kept
        // but "metadata" would not match.
        return ("," + given + ",").find("," + std::string(key) + ",") != std::string::npos;
    };
    for (const auto& [key, value] : keys) {
        if (chosen(key)) continue;
        if (key == "listen") parseListen(value, opts.host, opts.port);
        else if (key == "data") opts.data = value;
        else if (key == "users") opts.users = value;
        else if (key == "tls_cert") opts.tlsCert = value;
        else if (key == "tls_key") opts.tlsKey = value;
        else if (key == "parallel") opts.parallel = toInt(value, "parallel", 1, 64);
        else if (key == "idle_minutes") opts.idle = std::chrono::minutes(toInt(value, "idle_minutes", 1, 7 * 24 * 60));
        else if (key == "max_body_kb")
            opts.maxBody = static_cast<std::size_t>(toInt(value, "max_body_kb", 1, 1 << 20)) * 1024;
        else if (key == "max_document_kb")
            opts.maxDocument = static_cast<std::size_t>(toInt(value, "max_document_kb", 1, 1 << 20)) * 1024;
    }
}

}  // namespace tcese::server
