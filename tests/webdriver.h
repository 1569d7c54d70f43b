#pragma once
// A small WebDriver client (the W3C protocol's JSON over HTTP) for the browser test:
// it starts chromedriver on a free loopback port and one headless chromium session,
// and ends both when destroyed, also after a failure.
#include <sys/types.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace tcese::testing {

class WebDriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BrowserSetup {
    std::filesystem::path chromedriver;
    std::filesystem::path chromium;
    std::filesystem::path profile;    // a fresh, empty folder
    std::filesystem::path downloads;  // where files the page offers are saved
    int width = 1280;
    int height = 900;
};

class WebDriver {
public:
    explicit WebDriver(const BrowserSetup& setup);
    ~WebDriver();
    WebDriver(const WebDriver&) = delete;
    WebDriver& operator=(const WebDriver&) = delete;

    void go(const std::string& url);
    std::string url();
    // The element's reference; nullopt when the page has none.
    std::optional<std::string> find(const std::string& css);
    // The same, throwing when there is none.
    std::string element(const std::string& css);
    void click(const std::string& element);
    void type(const std::string& element, const std::string& text);
    std::string text(const std::string& element);
    // Runs `body` as a function in the page and returns what it returns.
    nlohmann::json script(const std::string& body);
    // The page as the window shows it, PNG bytes.
    std::string screenshot();
    void resize(int width, int height);

    // Polls `done` every 100 ms until it holds or `timeout` passes.
    static bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // The first file found on the PATH, or empty.
    static std::filesystem::path onPath(const char* name);

private:
    nlohmann::json call(const char* method, const std::string& path, const nlohmann::json& body = nullptr);
    void stop() noexcept;

    pid_t pid_ = -1;
    int port_ = 0;
    std::string session_;
};

}  // namespace tcese::testing
