// The demo through a real Firebird server on loopback: the files must be the same,
// byte for byte, as through the embedded engine. Skipped, with the reason, where no
// server answers (tools/firebird-server.sh starts one); TCESE_REQUIRE_SERVER=1 turns
// the skip into a failure, so CI cannot pass without running it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>

#include "cli_support.h"
#include "data/connection.h"
#include "engine_support.h"
#include "server_support.h"

extern char** environ;

using namespace tcese;
using namespace tcese::testing;
namespace fs = std::filesystem;

namespace {

std::string program() { return std::string(TCESE_BINARY_DIR) + "/tcese"; }

// Every regular file below `dir`, by relative path.
std::map<std::string, std::string> filesBelow(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = readBytes(e.path());
    }
    return out;
}

// The log without the moment it was written.
std::string logEntries(const fs::path& file) {
    static const std::regex stamp(R"( (DATA|HORA)="[^"]*")");
    return std::regex_replace(readBytes(file), stamp, "");
}

// A server-mode settings file for `server`.
fs::path serverSettings(const fs::path& dir, const std::string& server, const std::string& base) {
    const fs::path ini = dir / "Vora-servidor.ini";
    std::ofstream(ini) << "[VORA]\nAno=2007\nServidor=" << server << "\nSO_Servidor=LINUX\n"
                       << "Caminho_Base_Dados=" << base << "\nDiretorio_Servidor=" << base << "\n";
    return ini;
}

// The demo, readable and writable by the server's own user.
class ServerDemo : public ::testing::Test {
protected:
    void SetUp() override {
        const Outcome made = runTcese("demo --dir " + dir.str() + "demo");
        ASSERT_EQ(made.status, 0) << made.output;
        base = dir.path() / "demo/VORA_8/CIDADES/DEMO/";
        fdb = base / "ARQ2007/VORA2007.FDB";
        letTheServerIn(fdb, dir.path().parent_path());
        const std::string why = serverUnavailable("localhost:" + fdb.string());
        if (!why.empty()) {
            if (serverRequired()) FAIL() << "servidor Firebird exigido e indisponível: " << why;
            GTEST_SKIP() << "Nenhum servidor Firebird em localhost respondeu com o login do programa "
                            "(tools/firebird-server.sh inicia um): "
                         << why;
        }
        serverIni = serverSettings(dir.path() / "demo", "localhost", base.string());
    }

    TempDir dir;
    fs::path base, fdb, serverIni;
};

// The server's processes, to freeze them.
std::vector<pid_t> serverPids() {
    std::vector<pid_t> out;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(e.path() / "comm");
        std::string c;
        std::getline(comm, c);
        if (c == "firebird") out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
}

// `tcese <args>` in the background, its output (both streams) into `output`.
pid_t spawnTcese(const std::vector<std::string>& args, const fs::path& output) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
    const std::string bin = program();
    std::vector<char*> argv{const_cast<char*>(bin.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawn(&child, bin.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return failed ? -1 : child;
}

// The child's wait status once it ends; killed and nullopt when it is still running
// after `limit` (a hang detector, not a speed target).
std::optional<int> endsWithin(pid_t child, std::chrono::seconds limit) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + limit;
    int status = 0;
    while (clock::now() < deadline) {
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return std::nullopt;
}

// A server that takes connections and never answers, as a frozen one does: the
// kernel completes the handshake of a listening socket by itself.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("no listening socket on loopback");
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    // Firebird's "host/port" for the server.
    std::string host() const { return "127.0.0.1/" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace

// A server that never answers is reported once the connection's time limit runs out.
TEST(FrozenServer, ConnectingHasATimeLimitAndSaysSo) {
    SilentServer server;
    Connection db;
    db.setDatabase(server.host() + ":/dados/ARQ2007/VORA2007.FDB");
    try {
        db.connect();
        ADD_FAILURE() << "connected to a server that never answers";
    } catch (const DatabaseError& e) {
        const std::string said = e.what();
        EXPECT_NE(said.find("Não foi possível abrir a base de dados " + server.host() +
                            ":/dados/ARQ2007/VORA2007.FDB: o servidor não respondeu em 15 segundos"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("Verifique se o servidor Firebird está no ar"), std::string::npos) << said;
    }
}

// Ctrl-C and SIGTERM while connecting end the program at once, as a cancel.
TEST(FrozenServer, CtrlCAndSigtermEndTheProgramWhileItConnects) {
    SilentServer server;
    TempDir dir;
    const fs::path ini = serverSettings(dir.path(), server.host(), "/dados/");
    const struct {
        int signal;
        int status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        const fs::path output = dir.path() / "saida.txt";
        const pid_t child = spawnTcese(
            {"export", "--month", "03", "--out", (dir.path() / "saida").string(), "--ini", ini.string()}, output);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ::kill(child, c.signal);
        const std::optional<int> status = endsWithin(child, std::chrono::seconds(10));
        const std::string said = readBytes(output);
        ASSERT_TRUE(status) << "the signal did not end a program waiting for the server\n" << said;
        ASSERT_TRUE(WIFEXITED(*status)) << said;
        EXPECT_EQ(WEXITSTATUS(*status), c.status) << said;
        EXPECT_NE(said.find("Operação Cancelada!"), std::string::npos) << said;
    }
}

TEST_F(ServerDemo, MonthlyAndAnnualRunsThroughTheServerMatchTheEmbeddedRun) {
    const fs::path localIni = dir.path() / "demo/Vora.ini";
    const fs::path log = base / "ARQ2007";
    for (const char* month : {"03", "14"}) {
        // One output folder for both runs: the log names the supporting documents' paths.
        const fs::path out = dir.path() / "saida";
        const fs::path viaServer = dir.path() / (std::string("servidor") + month);
        const std::string logName = std::string("LOG") + month + "2007.XML";
        const std::string args = "export -q --month " + std::string(month) + " --out " + out.string() + " --ini ";

        const Outcome s = runTcese(args + serverIni.string());
        ASSERT_EQ(s.status, 1) << s.output;  // the demo's deliberate problems
        const std::string serverLog = logEntries(log / logName);
        fs::rename(out, viaServer);
        const Outcome e = runTcese(args + localIni.string());
        ASSERT_EQ(e.status, 1) << e.output;

        const auto a = filesBelow(viaServer);
        const auto b = filesBelow(out);
        EXPECT_EQ(a.size(), std::string(month) == "14" ? 7u : 125u);
        ASSERT_EQ(a.size(), b.size());
        for (const auto& [name, bytes] : a) {
            ASSERT_TRUE(b.count(name)) << name;
            EXPECT_TRUE(bytes == b.at(name)) << name << " differs between the server and the embedded engine";
        }
        EXPECT_TRUE(serverLog == logEntries(log / logName)) << "the logs differ";
        fs::remove_all(out);
    }
}

// The server ends the program's attachment (as a restart does): the next read runs on a
// new connection; a write inside a transaction says that the connection fell.
TEST_F(ServerDemo, AConnectionTheServerEndedIsOpenedAgainOnTheNextUse) {
    Connection db, admin;
    for (Connection* c : {&db, &admin}) {
        c->setDatabase("localhost:" + fdb.string());
        c->connect();
    }
    auto endIt = [&] {
        RecordSet id("id");
        db.open(id, "select current_connection from rdb$database");
        admin.execute("delete from mon$attachments where mon$attachment_id = ?", {id.field(0).value()});
    };
    endIt();
    RecordSet rs("rs");
    db.open(rs, "select count(*) from TABEMPRESA");
    EXPECT_EQ(rs.field(0).asInteger(), 3);

    db.startTransaction();
    endIt();
    try {
        db.execute("update TABEMPRESA set FONE = FONE");
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("A conexão com a base de dados caiu"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(db.inTransaction());
    db.open(rs, "select count(*) from TABEMPRESA");
    EXPECT_EQ(rs.field(0).asInteger(), 3);
}

TEST_F(ServerDemo, CtrlCEndsARunWhoseServerIsFrozen) {
    if (::geteuid() != 0) GTEST_SKIP() << "freezing the server needs root";
    const std::vector<pid_t> server = serverPids();
    if (server.empty()) GTEST_SKIP() << "no local process named firebird to freeze";

    const fs::path out = dir.path() / "saida";
    const fs::path output = dir.path() / "saida.txt";
    const pid_t child =
        spawnTcese({"export", "--month", "03", "--out", out.string(), "--ini", serverIni.string()}, output);
    ASSERT_GT(child, 0);

    // Freeze the server once the run is writing files; thaw it whatever happens.
    struct Thaw {
        std::vector<pid_t> pids;
        ~Thaw() {
            for (pid_t p : pids) ::kill(p, SIGCONT);
        }
    } thaw{server};
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::seconds(60);
    // A file of the set, not the folder's lock file, which comes before any statement.
    auto writing = [&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(out / "Mensal", ec))
            if (e.path().extension() == ".txt") return true;
        return false;
    };
    while (clock::now() < deadline && !writing()) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (pid_t p : server) ::kill(p, SIGSTOP);
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
        GTEST_SKIP() << "the run ended before the server could be frozen";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(child, SIGINT);

    // A hang detector, not a speed target: a frozen server must not hold the program.
    const std::optional<int> ended = endsWithin(child, std::chrono::seconds(30));
    if (!ended) FAIL() << "Ctrl-C did not end a run whose server is frozen";
    status = *ended;
    const std::string said = readBytes(output);
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 130) << said;
    EXPECT_NE(said.find("Operação Cancelada!"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(base / "ARQ2007/LOG032007.XML")) << "a cancelled run saves no log";
}

// The real server frozen before the program connects: Ctrl-C ends the program at once.
TEST_F(ServerDemo, CtrlCEndsAProgramConnectingToAFrozenServer) {
    if (::geteuid() != 0) GTEST_SKIP() << "freezing the server needs root";
    const std::vector<pid_t> server = serverPids();
    if (server.empty()) GTEST_SKIP() << "no local process named firebird to freeze";
    const fs::path output = dir.path() / "saida.txt";
    std::optional<int> status;
    {
        struct Thaw {
            std::vector<pid_t> pids;
            ~Thaw() {
                for (pid_t p : pids) ::kill(p, SIGCONT);
            }
        } thaw{server};
        for (pid_t p : server) ::kill(p, SIGSTOP);
        const pid_t child = spawnTcese(
            {"export", "--month", "03", "--out", (dir.path() / "saida").string(), "--ini", serverIni.string()}, output);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ::kill(child, SIGINT);
        status = endsWithin(child, std::chrono::seconds(10));
    }
    const std::string said = readBytes(output);
    ASSERT_TRUE(status) << "Ctrl-C did not end a program connecting to a frozen server\n" << said;
    ASSERT_TRUE(WIFEXITED(*status)) << said;
    EXPECT_EQ(WEXITSTATUS(*status), 130) << said;
    EXPECT_NE(said.find("Operação Cancelada!"), std::string::npos) << said;
}
