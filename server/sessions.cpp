/*
 * Keeps signed-in sessions in a map from a random cookie token to the account, its CSRF token and
 * its password hash, all under one mutex. open stores a fresh entry and first drops expired ones,
 * touch drops an expired entry or restarts its idle time, and close forgets a token. Time always
 * comes from the injected clock.
 */
#include "server/sessions.h"

#include <sodium.h>

#include "server/accounts.h"

namespace tcese::server {

std::string randomToken() {
    initSodium();
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // The macro's length counts the terminating NUL that sodium_bin2base64 writes, so returning
    // out yields the whole 43-character token.
    char out[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(out, sizeof out, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return out;
}

Sessions::Sessions(std::chrono::seconds idle, Clock clock) : idle_(idle), clock_(std::move(clock)) {}

std::string Sessions::open(const std::string& user, const std::string& passwordHash) {
    std::string token = randomToken();
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    prune(now);
    sessions_[token] = {{user, randomToken(), passwordHash}, now};
    return token;
}

std::optional<Session> Sessions::touch(const std::string& token) {
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(token);
    if (it == sessions_.end()) return std::nullopt;
    const auto now = clock_();
    // The comparison is strict: a session idle for exactly idle_ is still kept.
    if (now - it->second.lastUsed > idle_) {
        sessions_.erase(it);
        return std::nullopt;
    }
    it->second.lastUsed = now;
    return it->second.session;
}

void Sessions::close(const std::string& token) {
    std::lock_guard lock(mutex_);
    sessions_.erase(token);
}

void Sessions::prune(std::chrono::steady_clock::time_point now) {
    std::erase_if(sessions_, [&](const auto& e) { return now - e.second.lastUsed > idle_; });
}

}  // namespace tcese::server
