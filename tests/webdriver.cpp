/*
 * Drives chromedriver over HTTP on loopback. The constructor picks a free port, starts
 * chromedriver in a process group of its own, polls its status until ready, then opens one session
 * and allows downloads; every command then goes through call(), which turns a missing, non-JSON or
 * non-200 reply into WebDriverError. Element references come from find() or element() and are
 * passed to click(), type() and text(). stop() ends the session and then the whole process group,
 * both on a failed construction and from the destructor.
 */
#include "webdriver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace tcese::testing {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The W3C protocol's key for an element reference.
constexpr const char* kElement = "element-6066-11e4-a52e-4f735466cecf";

// The zeroed address leaves the port at 0, so bind lets the kernel pick a free one, which
// getsockname reads back before the socket is closed.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0) ::close(fd);
        throw WebDriverError("no free loopback port");
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace

fs::path WebDriver::onPath(const char* name) {
    const char* path = std::getenv("PATH");
    // Falls back to /usr/bin:/bin when PATH is unset; empty entries are skipped, so
    // "/opt/x::/usr/bin" is searched in /opt/x and then /usr/bin.
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const fs::path p = fs::path(dir) / name;
        if (!dir.empty() && ::access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

bool WebDriver::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // done is tried before the deadline is checked, so even a zero timeout calls it once.
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

WebDriver::WebDriver(const BrowserSetup& setup) {
    port_ = freeLoopbackPort();
    const std::string portArg = "--port=" + std::to_string(port_);
    std::vector<std::string> args = {setup.chromedriver.string(), portArg, "--allowed-ips=127.0.0.1"};
    std::vector<char*> argv;
    // argv points into the strings of args, which must stay alive until posix_spawn returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its own process group: chromium and its helpers go with it at the end.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Group id 0 puts the child in a new group whose id is its pid, so kill(-pid_) in stop()
    // reaches chromium and its helpers as well.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int err = ::posix_spawn(&pid_, argv[0], &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        pid_ = -1;
        throw WebDriverError("cannot start " + setup.chromedriver.string());
    }
    try {
        // Polls /status every 100 ms for up to 20 s; it counts as ready only on status 200 with
        // value.ready true, and a body that is not JSON throws out of the poll into the catch
        // below.
        const bool ready = waitFor(
            [&] {
                httplib::Client c("127.0.0.1", port_);
                const auto r = c.Get("/status");
                return r && r->status == 200 && json::parse(r->body).at("value").value("ready", false);
            },
            std::chrono::seconds(20));
        if (!ready) throw WebDriverError("chromedriver did not answer");
        const json options = {
            {"binary", setup.chromium.string()},
            {"args",
             {"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
              "--user-data-dir=" + setup.profile.string(),
              "--window-size=" + std::to_string(setup.width) + "," + std::to_string(setup.height)}},
            {"prefs",
             {{"download.default_directory", setup.downloads.string()},
              {"download.prompt_for_download", false},
              {"download.directory_upgrade", true}}},
        };
        const json caps = {
            {"capabilities", {{"alwaysMatch", {{"browserName", "chrome"}, {"goog:chromeOptions", options}}}}}};
        session_ = call("POST", "/session", caps).at("sessionId");
        // Headless chromium saves downloads only where it is told to.
        call("POST", "/session/" + session_ + "/goog/cdp/execute",
             {{"cmd", "Browser.setDownloadBehavior"},
              {"params", {{"behavior", "allow"}, {"downloadPath", setup.downloads.string()}}}});
    } catch (...) {
        // A throwing constructor runs no destructor, so chromedriver is stopped here before the
        // error goes on.
        stop();
        throw;
    }
}

WebDriver::~WebDriver() { stop(); }

void WebDriver::stop() noexcept {
    // The session is deleted first with a 10 s read timeout, and any error is swallowed so stop()
    // stays noexcept.
    if (!session_.empty()) {
        try {
            httplib::Client c("127.0.0.1", port_);
            c.set_read_timeout(10, 0);
            c.Delete("/session/" + session_);
        } catch (...) {
        }
        session_.clear();
    }
    if (pid_ > 0) {
        ::kill(-pid_, SIGTERM);
        int status = 0;
        // waitpid with WNOHANG returns 0 while the child runs, so any other result, reaped or
        // error, ends the wait after at most 5 s.
        bool gone = waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) != 0; }, std::chrono::seconds(5));
        if (!gone) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        ::kill(-pid_, SIGKILL);  // helpers chromium left behind
        // Cleared so a later stop(), such as the destructor's, does nothing.
        pid_ = -1;
    }
}

json WebDriver::call(const char* method, const std::string& path, const json& body) {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(60, 0);
    const std::string m = method;
    // A null body, the default, is sent as an empty JSON object; GET and DELETE send none.
    const std::string payload = body.is_null() ? "{}" : body.dump();
    const auto r = m == "GET"      ? c.Get(path)
                   : m == "DELETE" ? c.Delete(path)
                                   : c.Post(path, payload, "application/json");
    if (!r) throw WebDriverError(m + " " + path + ": no answer from chromedriver");
    json answer;
    try {
        answer = json::parse(r->body);
    } catch (const json::exception&) {
        // A non-JSON reply is reported with its status and at most its first 200 bytes.
        throw WebDriverError(m + " " + path + ": " + std::to_string(r->status) + " " + r->body.substr(0, 200));
    }
    if (r->status != 200) {
        const json& v = answer.contains("value") ? answer["value"] : answer;
        throw WebDriverError(m + " " + path + ": " + v.value("error", "") + ": " + v.value("message", ""));
    }
    return answer.contains("value") ? answer["value"] : json();
}

void WebDriver::go(const std::string& url) { call("POST", "/session/" + session_ + "/url", {{"url", url}}); }

std::string WebDriver::url() { return call("GET", "/session/" + session_ + "/url").get<std::string>(); }

std::optional<std::string> WebDriver::find(const std::string& css) {
    try {
        const json found = call("POST", "/session/" + session_ + "/element", {{"using", "css selector"}, {"value", css}});
        if (!found.contains(kElement)) throw WebDriverError("find " + css + ": " + found.dump());
        return found.at(kElement).get<std::string>();
    } catch (const WebDriverError& e) {
        // Only the protocol's no such element error means absent; any other failure, and a reply
        // without an element reference, still throws.
        if (std::string(e.what()).find("no such element") != std::string::npos) return std::nullopt;
        throw;
    }
}

std::string WebDriver::element(const std::string& css) {
    auto e = find(css);
    // The current url is fetched so the message says which page lacked the element.
    if (!e) throw WebDriverError("no element " + css + " on " + url());
    return *e;
}

void WebDriver::click(const std::string& element) {
    call("POST", "/session/" + session_ + "/element/" + element + "/click");
}

void WebDriver::type(const std::string& element, const std::string& text) {
    call("POST", "/session/" + session_ + "/element/" + element + "/value", {{"text", text}});
}

std::string WebDriver::text(const std::string& element) {
    return call("GET", "/session/" + session_ + "/element/" + element + "/text").get<std::string>();
}

json WebDriver::script(const std::string& body) {
    // The script is a function body with no arguments, so it needs a return statement to give a
    // value back.
    return call("POST", "/session/" + session_ + "/execute/sync", {{"script", body}, {"args", json::array()}});
}

std::string WebDriver::screenshot() {
    const std::string b64 = call("GET", "/session/" + session_ + "/screenshot").get<std::string>();
    // Sized to the base64 length, which no decoded result can exceed, then cut to the decoded
    // length.
    std::string png(b64.size(), '\0');
    std::size_t len = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(png.data()), png.size(), b64.data(), b64.size(), nullptr,
                          &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        throw WebDriverError("screenshot: not base64");
    png.resize(len);
    return png;
}

void WebDriver::resize(int width, int height) {
    call("POST", "/session/" + session_ + "/window/rect", {{"width", width}, {"height", height}});
}

}  // namespace tcese::testing
