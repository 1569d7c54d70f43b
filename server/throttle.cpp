/*
 * Counts failed sign-ins under two keys per attempt, "u:" plus the name and "a:" plus the address,
 * in one mutex-guarded map. failed bumps both keys, and wait reports the longer remaining delay of
 * the two. succeeded clears only the name's key, so an address keeps its count.
 */
#include "server/throttle.h"

#include <algorithm>

namespace tcese::server {

namespace {

// Beyond this many keys, those whose delay has passed are forgotten.
constexpr std::size_t kMaxEntries = 10000;

}  // namespace

Throttle::Throttle(std::chrono::milliseconds base, std::chrono::milliseconds ceiling, Clock clock)
    : base_(base), ceiling_(ceiling), clock_(std::move(clock)) {}

// With base 100 ms and ceiling 1000 ms, 4 failures double 100 ms up to 800 ms. With 6 failures the
// doubling stops at 1600 ms and min returns 1000 ms. The loop stops once it reaches the ceiling,
// so large counts do not keep doubling.
std::chrono::milliseconds Throttle::delay(int failures) const {
    if (failures <= 0) return std::chrono::milliseconds(0);
    auto d = base_;
    for (int i = 1; i < failures && d < ceiling_; ++i) d *= 2;
    return std::min(d, ceiling_);
}

std::chrono::milliseconds Throttle::remaining(const std::string& key, std::chrono::steady_clock::time_point now) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::chrono::milliseconds(0);
    const auto until = it->second.last + delay(it->second.failures);
    if (until <= now) return std::chrono::milliseconds(0);
    // Rounding up keeps a sub-millisecond remainder from reading as zero, which would mean the
    // caller may try.
    return std::chrono::ceil<std::chrono::milliseconds>(until - now);
}

std::chrono::milliseconds Throttle::wait(const std::string& name, const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    return std::max(remaining("u:" + name, now), remaining("a:" + address, now));
}

void Throttle::bump(const std::string& key, std::chrono::steady_clock::time_point now) {
    if (entries_.size() >= kMaxEntries) {
        // Keys left alone for longer than the ceiling start again from nothing.
        std::erase_if(entries_, [&](const auto& e) { return now - e.second.last > ceiling_; });
    }
    Entry& e = entries_[key];
    if (e.failures > 0 && now - e.last > 2 * ceiling_) e.failures = 0;  // quiet long enough: forgiven
    ++e.failures;
    e.last = now;
}

void Throttle::failed(const std::string& name, const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    bump("u:" + name, now);
    bump("a:" + address, now);
}

void Throttle::succeeded(const std::string& name) {
    std::lock_guard lock(mutex_);
    entries_.erase("u:" + name);
}

}  // namespace tcese::server
