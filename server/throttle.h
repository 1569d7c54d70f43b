#pragma once
// Failed sign-ins slow the next ones down, per account name and per address: after n
// failures the next attempt waits base * 2^(n-1), up to a ceiling. Names that do not
// exist count as well, so that the answer does not tell which ones do.
#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "server/sessions.h"

namespace tcese::server {

class Throttle {
public:
    Throttle(std::chrono::milliseconds base, std::chrono::milliseconds ceiling,
             Clock clock = std::chrono::steady_clock::now);
    // How long the caller must still wait before trying again; zero when it may try.
    std::chrono::milliseconds wait(const std::string& name, const std::string& address);
    void failed(const std::string& name, const std::string& address);
    void succeeded(const std::string& name);

private:
    struct Entry {
        int failures = 0;
        std::chrono::steady_clock::time_point last;
    };
    std::chrono::milliseconds delay(int failures) const;
    std::chrono::milliseconds remaining(const std::string& key, std::chrono::steady_clock::time_point now);
    void bump(const std::string& key, std::chrono::steady_clock::time_point now);
    std::chrono::milliseconds base_;
    std::chrono::milliseconds ceiling_;
    Clock clock_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace tcese::server
