#pragma once
// Signed-in sessions, kept in memory: a random token (the cookie) names the account
// and its CSRF token; a session unused for the idle time is gone.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tcese::server {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

// 32 random bytes as URL-safe base64.
std::string randomToken();

struct Session {
    std::string user;
    std::string csrf;
    std::string passwordHash;  // the account's when it signed in: a new password ends the session
};

class Sessions {
public:
    explicit Sessions(std::chrono::seconds idle, Clock clock = std::chrono::steady_clock::now);
    std::string open(const std::string& user, const std::string& passwordHash = {});
    // The session of the token, its idle time restarted; none when unknown or expired.
    std::optional<Session> touch(const std::string& token);
    void close(const std::string& token);

private:
    struct Entry {
        Session session;
        std::chrono::steady_clock::time_point lastUsed;
    };
    void prune(std::chrono::steady_clock::time_point now);
    std::chrono::seconds idle_;
    Clock clock_;
    std::mutex mutex_;
    std::map<std::string, Entry> sessions_;
};

}  // namespace tcese::server
