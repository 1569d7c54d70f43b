#pragma once
// The Firebird server on loopback as a frozen one looks to the program.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tcese::testing {

// Stands between the program and the Firebird server on loopback, and can stop passing
// bytes either way: to the program, a server that froze in the middle of a run.
class FreezingProxy {
public:
    explicit FreezingProxy(int serverPort) : serverPort_(serverPort) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        socklen_t len = sizeof a;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
            ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("no listening socket on loopback");
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FreezingProxy() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    FreezingProxy(const FreezingProxy&) = delete;
    FreezingProxy& operator=(const FreezingProxy&) = delete;

    std::string host() const { return "127.0.0.1/" + std::to_string(port_); }
    void freeze(bool on) {
        held_ = false;
        frozen_ = on;
    }
    bool frozen() const { return frozen_; }
    // Frozen with bytes held either way: the program is inside a call to the server.
    bool holding() const { return held_; }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        return a;
    }
    // Every connection's two ends, bytes copied between them while not frozen.
    void serve() {
        std::vector<std::pair<int, int>> pairs;
        while (!stop_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            if (frozen_) {
                // Nothing passes; whether the program is waiting for an answer is seen.
                std::vector<pollfd> waiting;
                for (const auto& [client, server] : pairs) {
                    waiting.push_back({client, POLLIN, 0});
                    waiting.push_back({server, POLLIN, 0});
                }
                if (::poll(waiting.data(), waiting.size(), 0) > 0) held_ = true;
            } else {
                for (const auto& [client, server] : pairs) {
                    fds.push_back({client, POLLIN, 0});
                    fds.push_back({server, POLLIN, 0});
                }
            }
            if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const int client = ::accept(listener_, nullptr, nullptr);
                const int server = ::socket(AF_INET, SOCK_STREAM, 0);
                const sockaddr_in a = loopback(serverPort_);
                if (client >= 0 && server >= 0 &&
                    ::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
                    pairs.emplace_back(client, server);
                } else {
                    ::close(client);
                    ::close(server);
                }
            }
            std::vector<std::size_t> ended;
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!fds[i].revents) continue;
                const auto& [client, server] = pairs[(i - 1) / 2];
                const int to = fds[i].fd == client ? server : client;
                char buffer[65536];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0 || ::send(to, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) {
                    if (ended.empty() || ended.back() != (i - 1) / 2) ended.push_back((i - 1) / 2);
                }
            }
            // A side that closed ends its connection: both ends closed, from the last.
            for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
                ::close(pairs[*it].first);
                ::close(pairs[*it].second);
                pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(*it));
            }
        }
        for (const auto& [client, server] : pairs) {
            ::close(client);
            ::close(server);
        }
    }

    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> frozen_{false};
    std::atomic<bool> held_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace tcese::testing
