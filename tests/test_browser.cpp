// A real browser on the office server: headless chromium, driven through chromedriver,
// signs in on the demo, runs March, reads the log and downloads the set; the zip's
// files are those the command line writes for the same month, byte for byte. A
// screenshot of each page goes to TCESE_SCREENSHOT_DIR when it is set (docs/ to refresh them).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zip.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "cli_support.h"
#include "engine/courttables.h"
#include "engine_support.h"
#include "webdriver.h"

using namespace std::chrono_literals;
using tcese::testing::BrowserSetup;
using tcese::testing::readBytes;
using tcese::testing::runShell;
using tcese::testing::runTcese;
using tcese::testing::TempDir;
using tcese::testing::WebDriver;
namespace fs = std::filesystem;

namespace {

const std::string kTcese = std::string(TCESE_BINARY_DIR) + "/tcese";

// `tcese serve` on a free loopback port, stopped (its process group) when this goes.
class ServeProcess {
public:
    ServeProcess(const std::string& args, const fs::path& out) {
        const std::string cmd = "exec " + kTcese + " serve " + args + " --listen 127.0.0.1:0 --allow-root >" +
                                out.string() + " 2>&1";
        const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        if (::posix_spawn(&pid_, "/bin/sh", nullptr, &attr, const_cast<char* const*>(argv), environ) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attr);
        const std::regex address("http://127\\.0\\.0\\.1:([0-9]+)/");
        WebDriver::waitFor(
            [&] {
                std::smatch m;
                const std::string said = readBytes(out);
                if (std::regex_search(said, m, address)) port_ = std::stoi(m[1]);
                return port_ != 0 || pid_ < 0;
            },
            30s);
    }
    ~ServeProcess() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        int status = 0;
        if (!WebDriver::waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) != 0; }, 10s)) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

void writeBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::map<std::string, std::string> zipEntries(const fs::path& file) {
    std::map<std::string, std::string> out;
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &err);
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (f && st.size) zip_fread(f, bytes.data(), st.size);
        if (f) zip_fclose(f);
        if (!std::string(st.name).ends_with("/")) out[st.name] = bytes;
    }
    zip_close(z);
    return out;
}

std::map<std::string, std::string> folderFiles(const fs::path& dir, const std::string& prefix) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) out[prefix + e.path().filename().string()] = readBytes(e.path());
    return out;
}

// One demo and one server for the tests; a fresh browser, signed in, for each.
class Browser : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (WebDriver::onPath("chromedriver").empty() || WebDriver::onPath("chromium").empty()) return;
        shared = new TempDir;
        const std::string d = shared->str();
        const auto demo = runTcese("demo --dir " + d + "demo");
        const auto add = runShell("printf '" + std::string(kPassword) + "\\n' | " + kTcese +
                                  " user add ana --entities 1 --password-stdin --users " + d + "users.json 2>&1");
        if (demo.status != 0 || add.status != 0) {
            setupError = demo.output + add.output;
            return;
        }
        server = new ServeProcess("--ini " + d + "demo/Vora.ini --data " + d + "data --users " + d + "users.json",
                                  shared->path() / "serve.txt");
        if (server->port() == 0) setupError = readBytes(shared->path() / "serve.txt");
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
        delete shared;
        shared = nullptr;
    }

    void SetUp() override {
        setup.chromedriver = WebDriver::onPath("chromedriver");
        setup.chromium = WebDriver::onPath("chromium");
        if (setup.chromedriver.empty() || setup.chromium.empty())
            GTEST_SKIP() << "chromium and chromedriver are needed (Debian: chromium chromium-driver)";
        ASSERT_TRUE(setupError.empty()) << setupError;
        setup.profile = dir.path() / "profile";
        setup.downloads = dir.path() / "downloads";
        fs::create_directories(setup.profile);
        fs::create_directories(setup.downloads);
        base = "http://127.0.0.1:" + std::to_string(server->port());
        wd = std::make_unique<WebDriver>(setup);
        wd->go(base + "/");
        ASSERT_EQ(wd->url(), base + "/login");  // no session: the sign-in page
        wd->type(wd->element("input[name=user]"), "ana");
        wd->type(wd->element("input[name=password]"), kPassword);
        shot("login");
        wd->click(wd->element("button[type=submit]"));
        ASSERT_TRUE(WebDriver::waitFor([&] { return wd->url() == base + "/"; }, 10s)) << wd->url();
    }
    void TearDown() override { wd.reset(); }

    // Saves what the browser shows as serve-NAME.png in TCESE_SCREENSHOT_DIR (docs/ when
    // refreshing them), as the window's screenshots are; a test run leaves the checkout alone.
    void shot(const std::string& name) {
        const char* dir = std::getenv("TCESE_SCREENSHOT_DIR");
        if (!dir || !*dir) return;
        const fs::path file = fs::path(dir) / ("serve-" + name + ".png");
        std::ofstream(file, std::ios::binary) << wd->screenshot();
    }
    std::string textOf(const std::string& css) {
        const auto e = wd->find(css);
        return e ? wd->text(*e) : std::string();
    }
    int count(const std::string& css) {
        return wd->script("return document.querySelectorAll(\"" + css + "\").length;").get<int>();
    }

    static constexpr const char* kPassword = "senha-do-navegador";
    static inline TempDir* shared = nullptr;
    static inline ServeProcess* server = nullptr;
    static inline std::string setupError;

    TempDir dir;
    BrowserSetup setup;
    std::string base;
    std::unique_ptr<WebDriver> wd;
};

TEST_F(Browser, ChoicesDocumentsAndRecordInANarrowWindowToo) {
    EXPECT_EQ(textOf("#CbEnt option"), "01 - PREFEITURA MUNICIPAL DE SÃO JOSÉ DA CONCEIÇÃO");
    // No month chosen: the window's warning, no run.
    wd->click(wd->element("#gerar-btn"));
    EXPECT_EQ(textOf("#message"), "Selecione o Mês de Referência!");
    EXPECT_EQ(wd->url(), base + "/");
    wd->click(wd->element("#cbmes option[value='03']"));
    shot("generate");

    // A document through the page's form: listed, then removed.
    wd->go(base + "/documents");
    ASSERT_TRUE(WebDriver::waitFor([&] { return wd->find("#docs-empty:not([hidden])").has_value(); }, 10s));
    writeBytes(dir.path() / "CONTR12008.DOC", "documento");
    writeBytes(dir.path() / "contrato.doc", "outro");
    wd->type(wd->element("#file"), (dir.path() / "contrato.doc").string());
    wd->click(wd->element("#upload button"));
    ASSERT_TRUE(WebDriver::waitFor([&] { return textOf("#message").find("CONTR<contrato>.DOC") != std::string::npos; }, 10s))
        << textOf("#message");
    wd->type(wd->element("#file"), (dir.path() / "CONTR12008.DOC").string());
    wd->click(wd->element("#upload button"));
    ASSERT_TRUE(WebDriver::waitFor([&] { return count("#docs tbody tr") == 1; }, 10s)) << textOf("#message");
    EXPECT_EQ(textOf("#docs tbody td.file"), "CONTR12008.DOC");
    EXPECT_EQ(readBytes(shared->path() / "data/VORA2007/documentos-01/CONTR12008.DOC"), "documento");
    shot("documents");
    wd->script("window.confirm = function () { return true; };");
    wd->click(wd->element("#docs tbody button"));
    ASSERT_TRUE(WebDriver::waitFor([&] { return count("#docs tbody tr") == 0; }, 10s)) << textOf("#message");
    EXPECT_FALSE(fs::exists(shared->path() / "data/VORA2007/documentos-01/CONTR12008.DOC"));

    wd->go(base + "/deliveries");
    EXPECT_EQ(count(".months .missing"), 12 - count(".months .done") - count(".months .errors"));

    // A narrow window: nothing wider than it.
    wd->resize(400, 800);
    for (const char* page : {"/", "/documents", "/deliveries"}) {
        wd->go(base + page);
        EXPECT_LE(wd->script("return document.documentElement.scrollWidth;").get<int>(),
                  wd->script("return window.innerWidth;").get<int>())
            << page;
    }
    wd->go(base + "/");
    shot("narrow");
}

TEST_F(Browser, RunsMarchReadsTheLogAndDownloadsTheSet) {
    wd->click(wd->element("#cbmes option[value='03']"));
    wd->click(wd->element("#gerar-btn"));
    const std::regex runUrl(base + "/runs/([0-9]+)");
    std::smatch m;
    std::string at;
    ASSERT_TRUE(WebDriver::waitFor([&] { return std::regex_match(at = wd->url(), m, runUrl); }, 10s))
        << at << ": " << textOf("#message");
    const std::string run = m[1];
    // Ended when the summary line is there; the list is then complete.
    ASSERT_TRUE(WebDriver::waitFor([&] { return !textOf("#lblResumo").empty(); }, 45s))
        << textOf("#run-title") << " " << textOf("#messages");
    EXPECT_NE(textOf("#lblResumo").find("Arquivos: "), std::string::npos) << textOf("#lblResumo");
    const int rows = count("#lstArqs tbody tr");
    EXPECT_GT(rows, 0);
    EXPECT_EQ(count("#lstArqs tbody tr.filling"), 0);
    EXPECT_TRUE(wd->find("#results a[href$='/files.zip']"));
    shot("run");
    // The end of the run: the message, the counts line, the links.
    wd->script("document.getElementById('lblResumo').scrollIntoView({block: 'center'});");
    shot("run-result");

    // The same run, opened again: joined, the same list.
    wd->go(base + "/runs/" + run);
    ASSERT_TRUE(WebDriver::waitFor([&] { return !textOf("#lblResumo").empty(); }, 10s));
    EXPECT_EQ(count("#lstArqs tbody tr"), rows);
    wd->resize(400, 800);
    EXPECT_LE(wd->script("return document.documentElement.scrollWidth;").get<int>(),
              wd->script("return window.innerWidth;").get<int>());
    shot("run-narrow");
    wd->resize(setup.width, setup.height);

    wd->go(base + "/runs/" + run + "/log");
    ASSERT_TRUE(WebDriver::waitFor([&] { return textOf("#log").find("Carregando") == std::string::npos; }, 10s));
    const std::string log = textOf("#log");
    EXPECT_TRUE(log.find("Arquivo: ") != std::string::npos || log.find("Nenhum problema") != std::string::npos)
        << log.substr(0, 300);
    shot("log");

    wd->go(base + "/runs/" + run + "/check");
    ASSERT_TRUE(WebDriver::waitFor([&] { return textOf("#check").find("Verificando") == std::string::npos; }, 20s));
    shot("check");
    wd->go(base + "/deliveries");
    EXPECT_TRUE(wd->find(".months a[href='/runs/" + run + "']"));
    shot("deliveries");

    // Validar: the problems as a page, no files.
    wd->go(base + "/");
    wd->click(wd->element("#cbmes option[value='03']"));
    wd->click(wd->element("#validar-btn"));
    ASSERT_TRUE(WebDriver::waitFor([&] { return textOf("#problems").find("Arquivo: ") != std::string::npos; }, 45s))
        << textOf("#run-title") << " " << textOf("#messages") << " " << textOf("#problems");
    EXPECT_NE(wd->url(), base + "/runs/" + run);
    EXPECT_FALSE(wd->script("return document.getElementById('lstArqs').offsetParent !== null;").get<bool>());
    EXPECT_EQ(count("#results a"), 0);
    EXPECT_EQ(textOf("#lblResumo").find("Visualizar Log"), std::string::npos) << textOf("#lblResumo");
    shot("validate");

    // The set as the page offers it, against the command line's March.
    wd->go(base + "/runs/" + run);
    ASSERT_TRUE(WebDriver::waitFor([&] { return wd->find("#results a[href$='/files.zip']").has_value(); }, 10s));
    wd->click(wd->element("#results a[href$='/files.zip']"));
    fs::path zip;
    ASSERT_TRUE(WebDriver::waitFor(
        [&] {
            for (const auto& e : fs::directory_iterator(setup.downloads))
                if (e.path().extension() == ".zip") zip = e.path();
            return !zip.empty();
        },
        20s));
    const std::string d = shared->str();
    const auto cli = runTcese("export --month 03 --out " + dir.str() + "cli --ini " + d + "demo/Vora.ini");
    ASSERT_TRUE(cli.status == 0 || cli.status == 1) << cli.output;
    const auto fromCli = folderFiles(dir.path() / "cli/Mensal", "Mensal/");
    ASSERT_FALSE(fromCli.empty());
    const auto fromZip = zipEntries(zip);
    ASSERT_EQ(fromZip.size(), fromCli.size());
    for (const auto& [name, bytes] : fromCli) {
        const auto it = fromZip.find(name);
        ASSERT_NE(it, fromZip.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs from the command line's";
    }

    // March again: the first run's page now points to the run whose files the folder holds.
    wd->go(base + "/");
    wd->click(wd->element("#cbmes option[value='03']"));
    wd->click(wd->element("#gerar-btn"));
    ASSERT_TRUE(WebDriver::waitFor([&] { return std::regex_match(at = wd->url(), m, runUrl) && m[1] != run; }, 10s))
        << at;
    const std::string again = m[1];
    ASSERT_TRUE(WebDriver::waitFor([&] { return !textOf("#lblResumo").empty(); }, 45s));
    wd->go(base + "/runs/" + run);
    ASSERT_TRUE(WebDriver::waitFor([&] { return !textOf("#lblResumo").empty(); }, 10s));
    EXPECT_EQ(textOf("#lblResumo"),
              "Os arquivos desta geração foram substituídos pela geração " + again + " do mesmo mês.");
    EXPECT_EQ(textOf("#message"), textOf("#lblResumo"));  // above the list too
    EXPECT_TRUE(wd->find("#results a[href='/runs/" + again + "']"));
    EXPECT_EQ(count("#results a[href$='/files.zip']"), 0);
    EXPECT_EQ(count("#lstArqs tbody a"), 0);
    shot("replaced");
}

// "Cancelar" on the run's page: the run, held while it reads the court's chart of
// accounts (a FIFO the test writes), ends cancelled, and the page says so as the window does.
TEST_F(Browser, CancelarEndsTheRunAndThePageSaysSo) {
    const fs::path chart = tcese::courtTablePath(shared->path() / "demo/Vora.ini", tcese::kPlanoContasTable);
    const fs::path kept = chart.string() + ".kept";
    fs::rename(chart, kept);
    ASSERT_EQ(::mkfifo(chart.c_str(), 0600), 0);
    // The table back, and its bytes to the run that waits for them; at the latest when the test ends.
    struct Chart {
        const fs::path &chart, &kept;
        int fd = -1;
        void release() {
            if (!fs::exists(kept)) return;
            const std::string bytes = readBytes(kept);
            fs::rename(kept, chart);
            if (fd < 0) return;
            ::fcntl(fd, F_SETFL, 0);
            [[maybe_unused]] const auto n = ::write(fd, bytes.data(), bytes.size());
            ::close(fd);
            fd = -1;
        }
        ~Chart() { release(); }
    } held{chart, kept};

    wd->click(wd->element("#cbmes option[value='03']"));
    wd->click(wd->element("#gerar-btn"));
    // Opening the FIFO's writing end succeeds once the run has it open for reading.
    ASSERT_TRUE(WebDriver::waitFor(
        [&] { return (held.fd = ::open(chart.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }, 30s))
        << "no run read the chart: " << textOf("#message") << " " << textOf("#messages");
    ASSERT_TRUE(WebDriver::waitFor([&] { return wd->find("#cancelar:not([hidden])").has_value(); }, 10s));
    EXPECT_NE(textOf("#run-title").find("(Gerando)"), std::string::npos) << textOf("#run-title");
    shot("running");
    wd->click(wd->element("#cancelar"));
    // The run sees the cancel at its next record, once the table comes.
    held.release();
    ASSERT_TRUE(WebDriver::waitFor([&] { return !textOf("#lblResumo").empty(); }, 30s))
        << textOf("#run-title") << " " << textOf("#messages");
    EXPECT_NE(textOf("#run-title").find("(Operação Cancelada!)"), std::string::npos) << textOf("#run-title");
    EXPECT_EQ(textOf("#lblResumo").rfind("Geração cancelada; o log não foi salvo; ", 0), 0u) << textOf("#lblResumo");
    EXPECT_NE(textOf("#messages").find("Operação Cancelada!"), std::string::npos) << textOf("#messages");
    EXPECT_TRUE(wd->find("#cancelar[hidden]").has_value());
    // A cancelled set is no delivery: nothing offered to download.
    EXPECT_FALSE(wd->find("#results a[href$='/files.zip']").has_value());
    shot("cancelled");
}

}  // namespace
