#pragma once
// How the office server runs: the command line's options over the [serve] section of
// the settings file over the defaults.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tcese::server {

class ServeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ServeOptions {
    std::filesystem::path ini;
    std::filesystem::path data;
    std::filesystem::path users;  // empty: beside the settings file
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port
    std::filesystem::path tlsCert;
    std::filesystem::path tlsKey;
    int parallel = 2;
    // The log report's helper program; empty: beside this program or where the package puts it.
    std::filesystem::path reportHelper;
    std::chrono::seconds idle{30 * 60};
    std::size_t maxBody = 1 << 20;
    std::size_t maxDocument = 20u << 20;  // an upload of supporting documents
    std::chrono::seconds readTimeout{10};
    std::chrono::milliseconds signInDelay{1000};
    std::chrono::milliseconds signInDelayCeiling{60 * 1000};
};

// "host:port", "[::1]:port" or ":port"; throws ServeError.
void parseListen(const std::string& text, std::string& host, int& port);

// The [serve] section's keys (listen, data, users, tls_cert, tls_key, parallel,
// idle_minutes, max_body_kb, max_document_kb) into `opts`; keys already chosen (named in `given`, a
// comma-separated list) are kept. A missing file or section changes nothing.
void applyServeSection(const std::filesystem::path& ini, const std::string& given, ServeOptions& opts);

}  // namespace tcese::server
