// The office server through HTTP on loopback, and its parts: accounts, sessions,
// sign-in delays, the record, the zip of a set and downloads by name.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sqlite3.h>
#include <zip.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <regex>
#include <thread>

#include "cli_support.h"
#include "engine_support.h"
#include "freezing_proxy.h"
#include "server_support.h"
#include "config/pegacaminho.h"
#include "data/datapacket.h"
#include "engine/courttables.h"
#include "engine/exporter.h"
#include "engine/monthloglock.h"
#include "engine/runsummary.h"
#include "server/accounts.h"
#include "server/archive.h"
#include "server/assets.h"
#include "server/documents.h"
#include "server/pages.h"
#include "server/record.h"
#include "server/runs.h"
#include "server/server.h"
#include "server/sessions.h"
#include "server/throttle.h"

using namespace tcese;
using namespace tcese::server;
using namespace std::chrono_literals;
using tcese::testing::readBytes;
using tcese::testing::TempDir;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A court file's bytes: Windows-1252 (É is 0xC9) with CR LF.
const std::string kEmpenho = "1200703\r\n2JOS\xC9\r\n3000001\r\n";
// The second file of the March set. Deliveries writes it beside kEmpenho, so both the file-by-name
// route and the zip have known bytes to compare against.
const std::string kLicit = "1200703\r\n3000000\r\n";

// Makes any missing parent folders first, so callers can write deep paths such as
// data/VORA2007/01-03/Mensal/Empenho.txt in one call. The stream is binary, so the CR LF and the
// 0xC9 byte of kEmpenho reach the disk unchanged. An existing file is truncated.
void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A fake clock the tests move by hand.
struct ManualClock {
    // Starts at steady_clock's zero point. The tests only ever add to it, so every time they check
    // is a distance from that start.
    std::chrono::steady_clock::time_point now{};
    // The returned Clock captures this, not a copy, so the ManualClock must outlive every Sessions
    // or Throttle given it. Each later change to now is seen on the next call.
    Clock fn() {
        return [this] { return now; };
    }
};

// Two accounts, hashed once for every test: ana may use entity 1, bia entity 2.
const fs::path& accountsFile() {
    // Function statics: the folder and the file are made on the first call and kept until the
    // program ends. The two password hashings therefore run once, and each Server fixture copies
    // the result instead of hashing again.
    static TempDir dir;
    static const fs::path file = [] {
        Accounts a;
        a.add("ana", "senha-da-ana", {1});
        a.add("bia", "senha-da-bia", {2});
        // The file name matches what the Server fixture copies into its own folder. Passwords
        // follow the rule signedIn relies on: "senha-da-" followed by the name.
        const fs::path f = dir.path() / "users.json";
        a.save(f);
        return f;
    }();
    return file;
}

// Runs a real OfficeServer on a loopback port in a background thread. A test first changes opts,
// then calls start(), so every option must be set before start(). TearDown stops and joins only
// when start() ran.
class Server : public ::testing::Test {
protected:
    void SetUp() override {
        // Every path is under this fixture's own TempDir, so the record, the sets and the
        // temporary folder of one test never meet another test's.
        opts.data = dir.path() / "data";
        opts.users = dir.path() / "users.json";
        // Copied, not shared: a test that rewrites users.json changes only its own copy. copy_file
        // throws if the target already exists, so this relies on a fresh TempDir per test.
        fs::copy_file(accountsFile(), opts.users);
        // Port 0 lets the system pick a free port; start() reads back the real one from bind().
        opts.port = 0;
        // With no delay, a refused sign-in earlier in a test does not turn that test's next
        // sign-in into a 429.
        opts.signInDelay = 0ms;  // one test sets it
        opts.signInDelayCeiling = 0ms;
        // Short, so that OversizedHeadersAndSlowClientsAreCutOff sees the half request dropped
        // well inside its own 10 s receive limit.
        opts.readTimeout = 1s;
    }
    void TearDown() override {
        // stop() must come before join(): the listening thread only returns once the server is
        // stopped, so joining first would hang the teardown.
        if (server) {
            server->stop();
            thread.join();
        }
    }
    void start() {
        // Two entities of the same database, codes 1 and 2. They match the accounts' entity lists,
        // so each account sees exactly one of them.
        server = std::make_unique<OfficeServer>(opts, std::vector<EntityInfo>{{"VORA2007", 1, "PREFEITURA MUNICIPAL"},
                                                                                {"VORA2007", 2, "CAMARA MUNICIPAL"}});
        // bind() runs on the test's thread, so the port is known before any client is built, and a
        // bind error is thrown here rather than inside the thread.
        port = server->bind();
        thread = std::thread([this] { server->listen(); });
    }
    // A new client for each request. set_url_encode(false) sends paths byte for byte, so names
    // such as %2f, %00 and %252e in the hostile-path tests reach the server as written, not
    // encoded a second time.
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port);
        c.set_url_encode(false);
        return c;
    }
    // Sends the two fields as a form body. No Accept header is set, so the server's non-browser
    // answer is what the tests see.
    httplib::Result signIn(const std::string& user, const std::string& password) const {
        return client().Post("/login", httplib::Params{{"user", user}, {"password", password}});
    }
    struct Signed {
        // Only the name=value pair, ready to send back in a Cookie header.
        std::string cookie;  // "tcese_session=..."
        std::string csrf;
    };
    // Signs in with the "senha-da-" + name rule of accountsFile. It keeps the Set-Cookie value up
    // to the first ';', dropping its attributes, then reads the session's CSRF token from
    // /api/session. If that call fails, csrf stays empty, and later POSTs that expect success fail
    // there instead.
    Signed signedIn(const std::string& user) const {
        const auto r = signIn(user, "senha-da-" + user);
        EXPECT_TRUE(r);
        EXPECT_EQ(r->status, 303);
        Signed s;
        const std::string set = r->get_header_value("Set-Cookie");
        // With no ';' in the header, find gives npos and substr takes the whole value.
        s.cookie = set.substr(0, set.find(';'));
        const auto session = get("/api/session", s);
        if (session && session->status == 200) s.csrf = json::parse(session->body).at("csrf");
        return s;
    }
    httplib::Result get(const std::string& path, const Signed& s) const {
        return client().Get(path, httplib::Headers{{"Cookie", s.cookie}});
    }
    // extra is taken by value, so adding the Cookie leaves the caller's headers alone. The default
    // content type makes even an empty body look like the form post a browser sends to /logout.
    httplib::Result post(const std::string& path, const Signed& s, httplib::Headers extra = {},
                         const std::string& body = "", const char* type = "application/x-www-form-urlencoded") const {
        extra.emplace("Cookie", s.cookie);
        return client().Post(path, extra, body, type);
    }

    TempDir dir;
    ServeOptions opts;
    std::unique_ptr<OfficeServer> server;
    std::thread thread;
    int port = 0;
};

// A saved accounts file must be mode 0600 and hold argon2id hashes, never the password. Saving
// must leave no other file in the folder. On load, entities come back sorted without duplicates:
// {2, 1, 2} becomes {1, 2}.
TEST(Accounts, FileKeepsOnlyHashesReadableByItsOwner) {
    TempDir dir;
    const fs::path file = dir.path() / "users.json";
    Accounts a;
    a.add("ana", "senha-secreta-1", {2, 1, 2});
    a.save(file);
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Masks off the file type bits so only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = readBytes(file);
    EXPECT_EQ(text.find("senha-secreta-1"), std::string::npos);
    EXPECT_NE(text.find("$argon2id$"), std::string::npos);
    // Nothing left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // A separate load from disk, so the checks below see what was written, not the in-memory
    // object.
    const Accounts back = Accounts::load(file);
    ASSERT_NE(back.find("ana"), nullptr);
    EXPECT_EQ(back.find("ana")->entities, (std::vector<int>{1, 2}));
    // signIn gives a pointer to the account on success and nullptr for a wrong password or an
    // unknown name alike.
    EXPECT_NE(back.signIn("ana", "senha-secreta-1"), nullptr);
    EXPECT_EQ(back.signIn("ana", "senha-secreta-2"), nullptr);
    EXPECT_EQ(back.signIn("ninguem", "senha-secreta-1"), nullptr);
}

// Each case must throw AccountError. The final count shows that no refused call added, changed or
// removed an account.
TEST(Accounts, RefusesWhatCannotBeKept) {
    Accounts a;
    a.add("ana", "senha-secreta-1", {1});
    const struct {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"same name twice", [&] { a.add("ana", "senha-secreta-1", {1}); }},
        {"name with a slash", [&] { a.add("a/b", "senha-secreta-1", {1}); }},
        {"name with a space", [&] { a.add("a b", "senha-secreta-1", {1}); }},
        {"empty name", [&] { a.add("", "senha-secreta-1", {1}); }},
        {"short password", [&] { a.add("bia", "curta", {1}); }},
        {"no entity", [&] { a.add("bia", "senha-secreta-1", {}); }},
        {"entity out of range", [&] { a.add("bia", "senha-secreta-1", {100}); }},
        {"password of nobody", [&] { a.setPassword("bia", "senha-secreta-1"); }},
        {"removing nobody", [&] { a.remove("bia"); }},
    };
    // The streamed text labels a failure with the case that did not throw.
    for (const auto& c : cases) EXPECT_THROW(c.call(), AccountError) << c.what;
    // Only the account added before the cases is left, so a refused add leaves no partial entry
    // behind.
    EXPECT_EQ(a.all().size(), 1u);
}

// Three damaged texts must each throw rather than load as an empty list: a cut-off JSON object, an
// entry with only a name, and a name holding "../". Only a file that does not exist at all counts
// as no accounts.
TEST(Accounts, DamagedFileIsAnErrorNotAnEmptyList) {
    TempDir dir;
    for (const char* text : {"{", "{\"users\": [{\"name\": \"ana\"}]}", "{\"users\": [{\"name\": \"../x\", \"hash\": "
                                                                          "\"h\", \"entities\": [1]}]}"}) {
        writeFile(dir.path() / "users.json", text);
        EXPECT_THROW(Accounts::load(dir.path() / "users.json"), AccountError) << text;
    }
    // A missing file loads as an empty list without throwing.
    EXPECT_TRUE(Accounts::load(dir.path() / "missing.json").all().empty());
}

// Idle limit of 60 s on the manual clock. Session a is touched at 50 s and again at 100 s, and
// each touch restarts its 60 s. Session b is never touched, so at 100 s it has been idle longer
// than 60 s and is gone.
TEST(Sessions, EndAfterTheIdleTimeAndOnClose) {
    ManualClock clock;
    Sessions s(60s, clock.fn());
    const std::string a = s.open("ana");
    const std::string b = s.open("ana");
    // Two opens for one name give two different tokens, so one account can hold several sessions
    // at once.
    EXPECT_NE(a, b);
    clock.now += 50s;
    ASSERT_TRUE(s.touch(a));  // used: its idle time starts again
    EXPECT_EQ(s.touch(a)->user, "ana");
    clock.now += 50s;
    EXPECT_TRUE(s.touch(a));
    EXPECT_FALSE(s.touch(b));  // 100 s unused
    s.close(a);
    EXPECT_FALSE(s.touch(a));
    // A token the store never gave out is refused like an expired one.
    EXPECT_FALSE(s.touch("forged"));
}

// A record file of an earlier version, without the kind and the time a run began: its
// runs are exports that no later run is known to have written over.
TEST(Record, FileOfAnEarlierVersionGetsItsNewColumns) {
    // Builds the earlier table layout by hand, with two finished March runs of entity 1 in one
    // folder, before DeliveryRecord ever opens the file. The constructor must then add the missing
    // columns while keeping both rows.
    TempDir dir;
    const fs::path file = dir.path() / "tcese.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE deliveries (id INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL,"
                           " database TEXT NOT NULL, entity INTEGER NOT NULL, month INTEGER NOT NULL,"
                           " folder TEXT NOT NULL, start TEXT NOT NULL, end TEXT NOT NULL DEFAULT '',"
                           " result TEXT NOT NULL, problems INTEGER NOT NULL DEFAULT 0,"
                           " zip_sha256 TEXT NOT NULL DEFAULT '');"
                           "INSERT INTO deliveries (account, database, entity, month, folder, start, end, result)"
                           " VALUES ('ana', 'VORA2007', 1, 3, 'VORA2007/01-03', '2007-04-02T10:00:00Z',"
                           " '2007-04-02T10:01:00Z', 'done'),"
                           " ('ana', 'VORA2007', 1, 3, 'VORA2007/01-03', '2007-04-03T10:00:00Z',"
                           " '2007-04-03T10:01:00Z', 'done');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // Opening the old file is where the missing columns get added.
    DeliveryRecord record(file);
    const auto old = record.find(1);
    ASSERT_TRUE(old);
    // A row written before kind existed reads back as an export.
    EXPECT_EQ(old->kind, "export");
    // No later run exists yet, so nothing is known to have written over the March folder.
    EXPECT_FALSE(record.rewrittenBy(*old));
    // A run of this version that begins is known to write.
    Delivery d = *old;
    // Zero id and the queued result make this a new row. It shares the old row's entity, month and
    // folder, so it would write the same folder.
    d.id = 0;
    d.result = "queued";
    const std::int64_t later = record.begin(d);
    // begin() alone does not count: a queued run has not touched the folder.
    EXPECT_FALSE(record.rewrittenBy(*old));  // waiting: nothing written yet
    record.started(later);
    // Once started, the later run is what rewrote the old run's folder.
    EXPECT_EQ(record.rewrittenBy(*old), later);
    // The second old row has the same folder and month, so it is taken over too.
    EXPECT_EQ(record.rewrittenBy(*record.find(2)), later);
    // A run is never rewritten by itself.
    EXPECT_FALSE(record.rewrittenBy(*record.find(later)));
}

TEST(Throttle, DelayDoublesPerFailureUpToTheCeilingPerNameAndAddress) {
    ManualClock clock;
    Throttle t(1000ms, 8000ms, clock.fn());
    // No failure yet: nobody waits.
    EXPECT_EQ(t.wait("ana", "10.0.0.1"), 0ms);
    const std::chrono::milliseconds expected[] = {1000ms, 2000ms, 4000ms, 8000ms, 8000ms};
    for (const auto d : expected) {
        t.failed("ana", "10.0.0.1");
        EXPECT_EQ(t.wait("ana", "10.0.0.2"), d);    // the name, from another address
        EXPECT_EQ(t.wait("bia", "10.0.0.1"), d);    // the address, for another name
        EXPECT_EQ(t.wait("bia", "10.0.0.2"), 0ms);  // neither
        clock.now += d;
        EXPECT_EQ(t.wait("ana", "10.0.0.1"), 0ms);
    }
    // A sixth failure, then a success for the name. The name's count is cleared, but the address
    // keeps its own.
    t.failed("ana", "10.0.0.1");
    t.succeeded("ana");
    EXPECT_EQ(t.wait("ana", "10.0.0.2"), 0ms);
    EXPECT_EQ(t.wait("bia", "10.0.0.1"), 8000ms);  // the address keeps its count
}

TEST(ServeConfig, ListenAddressesAndTheSettingsSection) {
    const struct {
        const char* text;
        const char* host;
        int port;
    } good[] = {{"127.0.0.1:8080", "127.0.0.1", 8080}, {":9000", "127.0.0.1", 9000}, {"[::1]:443", "::1", 443}};
    for (const auto& c : good) {
        std::string host;
        int port = -1;
        parseListen(c.text, host, port);
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
    // Refused: no colon, an empty port, a port above 65535, and a port with trailing non-digits.
    for (const char* bad : {"8080", "127.0.0.1:", "127.0.0.1:70000", "127.0.0.1:80x"}) {
        std::string host;
        int port = 0;
        EXPECT_THROW(parseListen(bad, host, port), ServeError) << bad;
    }

    TempDir dir;
    // An ini holding another section before [Serve], so only the Serve keys must be taken.
    writeFile(dir.path() / "Vora.ini",
              "[VORA]\nAno=2007\n[Serve]\nListen=0.0.0.0:9090\ndata=/srv/tcese\nparallel=3\nidle_minutes=5\n");
    ServeOptions o;
    o.data = "/chosen";
    // The second argument names settings already given on the command line, here data, which the
    // section then leaves as they were. The other keys (Listen, parallel, idle_minutes) are
    // applied.
    applyServeSection(dir.path() / "Vora.ini", "data,", o);
    EXPECT_EQ(o.host, "0.0.0.0");
    EXPECT_EQ(o.port, 9090);
    EXPECT_EQ(o.data, "/chosen");  // given on the command line
    EXPECT_EQ(o.parallel, 3);
    // idle_minutes=5 becomes 5 × 60 = 300 s.
    EXPECT_EQ(o.idle, 300s);
    // A lowercase section name is still read; the parallel=0 in it is what makes the call throw.
    writeFile(dir.path() / "Vora.ini", "[serve]\nparallel=0\n");
    EXPECT_THROW(applyServeSection(dir.path() / "Vora.ini", "", o), ServeError);
}

// A second server on the port the first already holds must fail in bind(). Its data folder
// differs, so only the port clashes.
TEST_F(Server, PortInUseIsAnError) {
    start();
    ServeOptions same = opts;
    same.port = port;
    same.data = dir.path() / "other";
    // No entities are needed: the server never gets past bind().
    OfficeServer second(same, {});
    EXPECT_THROW(second.bind(), ServeError);
}

// A good sign-in redirects to "/" and sets the session cookie. Every refusal, whatever its cause,
// gives 401, no cookie and the same body, so the answer never shows whether a name exists.
TEST_F(Server, SignInAnswersTheSameForAWrongPasswordAndAnUnknownName) {
    start();
    const auto ok = signIn("ana", "senha-da-ana");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 303);
    EXPECT_EQ(ok->get_header_value("Location"), "/");
    const std::string cookie = ok->get_header_value("Set-Cookie");
    // rfind with position 0 only matches at the start: the cookie must begin with its name.
    EXPECT_EQ(cookie.rfind("tcese_session=", 0), 0u);
    EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("; SameSite=Strict"), std::string::npos);
    // A Secure cookie would not be sent back over plain HTTP, so it is left off here.
    EXPECT_EQ(cookie.find("Secure"), std::string::npos);  // plain HTTP
    // Behind a proxy on this machine that took the browser's HTTPS, the cookie must not
    // go back over plain HTTP.
    const auto proxied = client().Post("/login", httplib::Headers{{"X-Forwarded-Proto", "https"}},
                                       httplib::Params{{"user", "ana"}, {"password", "senha-da-ana"}});
    // The X-Forwarded-Proto header alone turns the Secure attribute on.
    ASSERT_TRUE(proxied);
    EXPECT_NE(proxied->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);

    // The first refusal's body becomes the one every later refusal must match.
    std::string firstBody;
    const std::pair<const char*, const char*> wrong[] = {
        {"ana", "senha-da-bia"}, {"ninguem", "senha-da-ana"}, {"", ""}, {"ana", ""}};
    // Refusals: another account's password, an unknown name, both fields empty, and an empty
    // password.
    for (const auto& [user, password] : wrong) {
        const auto r = signIn(user, password);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 401) << user;
        EXPECT_FALSE(r->has_header("Set-Cookie")) << user;
        if (firstBody.empty()) firstBody = r->body;
        EXPECT_EQ(r->body, firstBody) << user;
    }
}

// Delay 10 s, ceiling 60 s. One wrong password from the loopback address makes the next sign-in
// from that address wait, whatever the name and even with the right password.
TEST_F(Server, FailedSignInsMakeTheNextWaitWhetherTheNameExistsOrNot) {
    opts.signInDelay = 10s;
    opts.signInDelayCeiling = 60s;
    start();
    // A wrong password before any failure: refused with no wait.
    ASSERT_EQ(signIn("ana", "errada-errada")->status, 401);
    // The address now waits, for a name that exists or not, even with the right password.
    for (const char* user : {"ana", "ninguem", "bia"}) {
        // Each name is signed in with its own correct password. The address's wait is what refuses
        // all three.
        const auto r = signIn(user, std::string("senha-da-") + user);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 429) << user;
        // At least 9: the 10 s wait, less the time since the failure, rounded in the header.
        EXPECT_GE(std::stoi(r->get_header_value("Retry-After")), 9) << user;
    }
}

// The session lists only the account's entities and holds a CSRF token. Logout needs that
// session's own token, ends the session, and the old cookie is refused afterwards.
TEST_F(Server, SessionShowsOnlyTheAccountsEntitiesAndEndsOnSignOut) {
    start();
    EXPECT_EQ(client().Get("/api/session")->status, 401);
    // A cookie with a token the server never gave out is refused like no cookie.
    EXPECT_EQ(get("/api/session", {"tcese_session=forged", ""})->status, 401);

    const Signed ana = signedIn("ana");
    const auto r = get("/api/session", ana);
    ASSERT_EQ(r->status, 200);
    const json body = json::parse(r->body);
    EXPECT_EQ(body.at("user"), "ana");
    ASSERT_EQ(body.at("entities").size(), 1u);
    EXPECT_EQ(body.at("entities")[0].at("code"), 1);
    EXPECT_EQ(body.at("entities")[0].at("name"), "PREFEITURA MUNICIPAL");
    // At least 32 characters, so the token is long enough that a guess is not practical.
    EXPECT_GE(ana.csrf.size(), 32u);

    // Changes without the session's CSRF token are refused and change nothing.
    const httplib::Headers refused[] = {{}, {{"X-CSRF-Token", "forged"}}, {{"X-CSRF-Token", signedIn("bia").csrf}}};
    for (const auto& h : refused) {
        // Each refusal is followed by a check that ana's session still works, so a refused logout
        // changed nothing.
        EXPECT_EQ(post("/logout", ana, h)->status, 403);
        EXPECT_EQ(get("/api/session", ana)->status, 200);
    }
    const auto out = post("/logout", ana, {{"X-CSRF-Token", ana.csrf}});
    EXPECT_EQ(out->status, 303);
    // Max-Age=0 tells the browser to drop the cookie at once.
    EXPECT_NE(out->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);
    // The cookie replayed after sign-out.
    EXPECT_EQ(get("/api/session", ana)->status, 401);
    // After sign-out the session is checked first: 401, not the 403 of a bad token.
    EXPECT_EQ(post("/logout", ana, {{"X-CSRF-Token", ana.csrf}})->status, 401);

    // A plain form sends the token as a field.
    const Signed again = signedIn("ana");
    // The token as a csrf= form field instead of the X-CSRF-Token header.
    EXPECT_EQ(post("/logout", again, {}, "csrf=" + again.csrf)->status, 303);
    EXPECT_EQ(get("/api/session", again)->status, 401);
}

TEST_F(Server, RemovedAccountOrNewPasswordEndsTheSessions) {
    start();
    const Signed ana = signedIn("ana");
    const Signed bia = signedIn("bia");
    // The accounts file is changed behind the running server. The server must notice on its own
    // and end bia's session (account removed) and ana's (password changed).
    auto accounts = Accounts::load(opts.users);
    accounts.remove("bia");
    accounts.setPassword("ana", "nova-senha-da-ana");
    // Without a new modification time the server could miss the change.
    std::this_thread::sleep_for(20ms);  // a new modification time
    accounts.save(opts.users);
    EXPECT_EQ(get("/api/session", bia)->status, 401);
    EXPECT_EQ(get("/api/session", ana)->status, 401);
    // The new password signs in at once.
    EXPECT_EQ(signIn("ana", "nova-senha-da-ana")->status, 303);
}

// maxBody of 1024 bytes, so the 4096-byte login body below is refused with 413.
TEST_F(Server, EveryAnswerCarriesTheSecurityHeaders) {
    opts.maxBody = 1024;
    start();
    const Signed ana = signedIn("ana");
    const struct {
        const char* what;
        std::function<httplib::Result()> call;
        int status;
    } cases[] = {
        {"signed in", [&] { return get("/api/session", ana); }, 200},
        {"no session", [&] { return client().Get("/api/session"); }, 401},
        {"no route", [&] { return client().Get("/nothing/here"); }, 404},
        {"sign-in", [&] { return signIn("ana", "senha-da-ana"); }, 303},
        {"csrf", [&] { return post("/logout", ana); }, 403},
        {"body over the limit",
         [&] { return client().Post("/login", std::string(4096, 'x'), "application/x-www-form-urlencoded"); }, 413},
    };
    // Every answer, including redirects, refusals, a missing route and an oversized body, must
    // carry the same three security headers.
    for (const auto& c : cases) {
        const auto r = c.call();
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what;
        // The policy allows only same-origin resources and forbids framing. Pages must therefore
        // put nothing inline, which the page tests check.
        EXPECT_EQ(r->get_header_value("Content-Security-Policy"), "default-src 'self'; frame-ancestors 'none'")
            << c.what;
        EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff") << c.what;
        EXPECT_EQ(r->get_header_value("Referrer-Policy"), "no-referrer") << c.what;
    }
}

TEST_F(Server, OversizedHeadersAndSlowClientsAreCutOff) {
    start();
    // A 20000-byte header. The server may answer with an error or drop the connection; both count
    // as cut off.
    const auto big = client().Get("/api/session", httplib::Headers{{"X-Big", std::string(20000, 'a')}});
    EXPECT_TRUE(!big || big->status >= 400);

    // Half a request, then silence: the server hangs up after its read time limit.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A raw socket, because httplib would always send a whole request.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // No blank line ends the headers, so the server keeps waiting for the rest.
    const std::string half = "GET /api/session HTTP/1.1\r\nHost: x\r\n";
    ASSERT_EQ(::send(fd, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));
    // A 10 s limit on the test's own read, well above the server's 1 s readTimeout.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[256];
    // recv gives 0 when the server closes, or a byte count if it answered. -1 means the 10 s ran
    // out with the connection still open.
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    ::close(fd);
    EXPECT_GE(n, 0) << "the connection was still open after 10 s";
    // And it still serves others.
    EXPECT_EQ(client().Get("/api/session")->status, 401);
}

// The sign-in page is a plain form with no inline code. Home redirects to it without a session. A
// browser's failed form gets the page back with a message. The signed-in page offers only the
// account's entity, the forms, the months and the CSRF field.
TEST_F(Server, PagesSignInAndShowTheAccountsChoices) {
    start();
    const auto login = client().Get("/login");
    ASSERT_EQ(login->status, 200);
    EXPECT_EQ(login->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // The form posts to /login itself, so sign-in works without any script.
    EXPECT_NE(login->body.find("<form method=\"post\" action=\"/login\">"), std::string::npos);
    // Nothing inline: the policy would block it.
    EXPECT_EQ(login->body.find("<script>"), std::string::npos);
    EXPECT_EQ(login->body.find("style="), std::string::npos);

    // No session: home redirects to the sign-in page rather than refusing.
    const auto home = client().Get("/");
    EXPECT_EQ(home->status, 303);
    EXPECT_EQ(home->get_header_value("Location"), "/login");

    // A browser's form gets the page again, with the message.
    const auto wrong = client().Post("/login", httplib::Headers{{"Accept", "text/html"}}, "user=ana&password=errada",
                                     "application/x-www-form-urlencoded");
    // The Accept: text/html header is what makes the answer a page with the message, still with
    // status 401.
    EXPECT_EQ(wrong->status, 401);
    EXPECT_NE(wrong->body.find("Usuário ou senha inválidos."), std::string::npos);

    const Signed ana = signedIn("ana");
    const auto page = get("/", ana);
    ASSERT_EQ(page->status, 200);
    // Codes are shown with two digits: entity 1 is written "01".
    EXPECT_NE(page->body.find("<option value=\"1\">01 - PREFEITURA MUNICIPAL</option>"), std::string::npos);
    EXPECT_EQ(page->body.find("CAMARA"), std::string::npos);  // bia's entity
    // Form 14 and month 03 appear as options; the form list itself comes from outside this code.
    EXPECT_NE(page->body.find("<option value=\"14\">14 - ORÇAMENTO ANUAL</option>"), std::string::npos);
    EXPECT_NE(page->body.find("<option value=\"03\">03 - MARÇO</option>"), std::string::npos);
    // The token sits in a form field, so plain forms can send it without a script.
    EXPECT_NE(page->body.find("value=\"" + ana.csrf + "\""), std::string::npos);

    // Assets are served without a session and carry nosniff, so the browser takes their types as
    // given.
    const std::pair<const char*, const char*> assets[] = {{"/assets/tcese.css", "text/css; charset=utf-8"},
                                                           {"/assets/tcese.js", "text/javascript; charset=utf-8"}};
    for (const auto& [path, type] : assets) {
        const auto r = client().Get(path);
        ASSERT_EQ(r->status, 200) << path;
        EXPECT_EQ(r->get_header_value("Content-Type"), type) << path;
        EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff") << path;
    }
}

// htmlEscape turns the five characters < > " & ' into entities. Each page builder must escape
// every text from accounts, entities and the record, including the CSRF token placed in attribute
// values.
TEST(Pages, TextFromDataIsEscaped) {
    EXPECT_EQ(htmlEscape("<b>\"A & B's\"</b>"), "&lt;b&gt;&quot;A &amp; B&#39;s&quot;&lt;/b&gt;");
    // Arguments: user name, entity options, CSRF token. Each holds characters that would break the
    // markup if not escaped.
    const std::string page = generationPage("ana<x>", {{1, "01 - <script>alert(1)</script>"}}, "t\"k");
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_EQ(page.find("ana<x>"), std::string::npos);
    EXPECT_NE(page.find("value=\"t&quot;k\""), std::string::npos);
    EXPECT_NE(signInPage("<i>").find("&lt;i&gt;"), std::string::npos);

    // The record's texts and the entities' names, on every other page.
    Delivery d;
    d.id = 1;
    d.account = "<b>ana</b>";
    d.month = 3;
    d.result = "<i>done</i>";
    d.start = "<s>";
    const PageUser user{"ana<x>", "t\"k"};
    const std::vector<PageEntity> entities = {{1, "01 - <script>alert(1)</script>"}};
    // Every other page builder, fed the same kind of text. The raw pieces must not appear in any
    // of them.
    for (const std::string& html :
         {deliveriesPage(user, {{entities[0], "<db>", {d}}}), documentsPage(user, entities), logPage(user, 1, "<t>"),
          checkPage(user, 1, "<t>"), messagePage(user, "<m>")}) {
        EXPECT_EQ(html.find("<script>alert"), std::string::npos) << html;
        for (const char* raw : {"ana<x>", "<b>", "<i>", "<s>", "<db>", "<t>", "<m>", "t\"k"})
            EXPECT_EQ(html.find(raw), std::string::npos) << raw;
    }
}

// The record and the folders of three finished runs and one a stopped server left going.
class Deliveries : public Server {
protected:
    // Four runs in the record. March is done with 2 problems, April done with none, bia's run of
    // entity 2 never finished, and ana's May run was left running. Only March gets a set on disk,
    // with a link inside it pointing outside the data root.
    void SetUp() override {
        Server::SetUp();
        fs::create_directories(opts.data);
        // Opened in a scope of its own and closed at the end of SetUp, before start() opens the
        // same file.
        DeliveryRecord record(opts.data / "tcese.db");
        march = begin(record, "ana", 1, 3, "VORA2007/01-03", "2007-04-02T10:00:00Z");
        record.finish(march, "done", 2, "abc");
        april = begin(record, "ana", 1, 4, "VORA2007/01-04", "2007-05-02T10:00:00Z");
        record.finish(april, "done", 0, "def");
        camara = begin(record, "bia", 2, 3, "VORA2007/02-03", "2007-04-03T10:00:00Z");
        left = begin(record, "ana", 1, 5, "VORA2007/01-05", "2007-06-01T10:00:00Z");
        // The set sits under the run's folder, in the Mensal subfolder.
        const fs::path set = opts.data / "VORA2007/01-03/Mensal";
        writeFile(set / "Empenho.txt", kEmpenho);
        writeFile(set / "Licit.txt", kLicit);
        writeFile(dir.path() / "secret.txt", "SECRET");
        // Link.txt has an accepted-looking name but leads out of the data root. The file and zip
        // routes must not follow it.
        fs::create_symlink(dir.path() / "secret.txt", set / "Link.txt");
        // April's folder exists but is empty, so its zip has nothing to give.
        fs::create_directories(opts.data / "VORA2007/01-04");  // no set in it
    }
    // Records a run as begun with result "running", and returns the id begin() gives it.
    static std::int64_t begin(DeliveryRecord& record, const char* account, int entity, int month, const char* folder,
                              const char* start, const char* kind = "export") {
        Delivery d;
        d.account = account;
        d.database = "VORA2007";
        d.entity = entity;
        d.month = month;
        d.folder = folder;
        d.start = start;
        d.result = "running";
        d.kind = kind;
        return record.begin(d);
    }
    std::int64_t march = 0, april = 0, camara = 0, left = 0;
};

// Ana sees her entity's runs, newest first. Empty filter values mean no filter. Another entity
// gives 403, and months must be two digits from 01 to 12.
TEST_F(Deliveries, ListedNewestFirstOnlyForTheAccountsEntities) {
    start();
    const Signed ana = signedIn("ana");
    // Collects the ids from one listing in order. Any non-200 gives an empty list after a failed
    // expectation.
    const auto ids = [&](const std::string& query) {
        const auto r = get("/api/deliveries" + query, ana);
        std::vector<std::int64_t> out;
        EXPECT_TRUE(r && r->status == 200) << query << ": " << (r ? r->body : "no answer");
        if (!r || r->status != 200) return out;
        const json body = json::parse(r->body);
        for (const auto& d : body.at("deliveries")) out.push_back(d.at("id"));
        return out;
    };
    // bia's run of entity 2 is missing although it is in the record.
    EXPECT_EQ(ids(""), (std::vector<std::int64_t>{left, april, march}));
    EXPECT_EQ(ids("?month=03"), (std::vector<std::int64_t>{march}));
    EXPECT_EQ(ids("?entity=1&month=04"), (std::vector<std::int64_t>{april}));
    // Empty filter values mean no filter, not a bad request.
    EXPECT_EQ(ids("?entity=&month="), (std::vector<std::int64_t>{left, april, march}));

    const json first = json::parse(get("/api/deliveries?month=03", ana)->body).at("deliveries")[0];
    EXPECT_EQ(first.at("account"), "ana");
    EXPECT_EQ(first.at("database"), "VORA2007");
    // The month comes back as two digits, as in the query.
    EXPECT_EQ(first.at("month"), "03");
    EXPECT_EQ(first.at("result"), "done");
    EXPECT_EQ(first.at("problems"), 2);
    EXPECT_EQ(first.at("zip_sha256"), "abc");
    EXPECT_FALSE(first.at("end").get<std::string>().empty());

    // The server restarted: the run it left going was interrupted, never done.
    const json interrupted = json::parse(get("/api/deliveries?month=05", ana)->body).at("deliveries")[0];
    // Only the restart of the server changed this, so a run still marked running in the record is
    // closed as interrupted on start.
    EXPECT_EQ(interrupted.at("result"), "interrupted");
    EXPECT_FALSE(interrupted.at("end").get<std::string>().empty());

    const struct {
        const char* query;
        int status;
    } bad[] = {{"?entity=2", 403}, {"?month=13", 400}, {"?month=3", 400}, {"?entity=x", 400}, {"?month=00", 400}};
    // Refused: bia's entity (403), month 13, the one-digit "3", a non-numeric entity, and month
    // 00.
    for (const auto& c : bad) EXPECT_EQ(get(std::string("/api/deliveries") + c.query, ana)->status, c.status) << c.query;
    EXPECT_EQ(client().Get("/api/deliveries")->status, 401);
}

// A file is served only by a plain name inside the run's own set. Each hostile form gets 400 or
// 404, without the secret's bytes and without the server's paths. Another entity's run gives 403,
// and an unknown or out-of-range id gives 404.
TEST_F(Deliveries, FileByNameNeverLeavesTheRunsFolder) {
    start();
    const Signed ana = signedIn("ana");
    const std::string base = "/api/runs/" + std::to_string(march) + "/files/";
    const auto ok = get(base + "Empenho.txt", ana);
    ASSERT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, kEmpenho);

    // Plain, encoded and double-encoded "../", absolute paths, NUL bytes, the link out of the data
    // root, "..", a name that is not there, and a dot-file.
    const char* hostile[] = {
        "../../../secret.txt",   "..%2f..%2f..%2fsecret.txt", "%2e%2e%2f%2e%2e%2f%2e%2e%2fsecret.txt",
        "/etc/passwd",           "%2fetc%2fpasswd",           "Empenho.txt%00.pdf",
        "%00",                   "Link.txt",                  "..",
        "%252e%252e%252fsecret", "Missing.txt",               ".hidden",
    };
    for (const char* name : hostile) {
        const auto r = get(base + name, ana);
        ASSERT_TRUE(r) << name;
        EXPECT_TRUE(r->status == 400 || r->status == 404) << name << ": " << r->status;
        // Checks the body, not only the status, so an error page that quotes the file's bytes or
        // the path would also fail.
        EXPECT_EQ(r->body.find("SECRET"), std::string::npos) << name;
        EXPECT_EQ(r->body.find(dir.path().string()), std::string::npos) << name;
    }
    // Another account's entity, and runs that do not exist.
    EXPECT_EQ(get("/api/runs/" + std::to_string(camara) + "/files/Empenho.txt", ana)->status, 403);
    // ana's run, asked for from bia's session: still refused.
    EXPECT_EQ(get("/api/runs/" + std::to_string(march) + "/files/Empenho.txt", signedIn("bia"))->status, 403);
    EXPECT_EQ(get("/api/runs/99999/files/Empenho.txt", ana)->status, 404);
    // An id too large for 64 bits is an unknown run, not a server error.
    EXPECT_EQ(get("/api/runs/99999999999999999999/files.zip", ana)->status, 404);
}

TEST_F(Deliveries, ZipHoldsTheSetsFilesAsOnDisk) {
    // Files written long ago: the zip made now must still carry their time, in every entry.
    const auto written = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    for (const char* name : {"Empenho.txt", "Licit.txt"})
        fs::last_write_time(opts.data / "VORA2007/01-03/Mensal" / name, written);
    // The run recorded the fingerprint of the set as it wrote it.
    DeliveryRecord(opts.data / "tcese.db")
        .finish(march, "done", 2, zipSet(opts.data / "VORA2007/01-03", dir.path() / "at-the-end.zip"));
    // Started only after the record holds the fingerprint of the set as it stands now.
    start();
    const Signed ana = signedIn("ana");
    const auto r = get("/api/runs/" + std::to_string(march) + "/files.zip", ana);
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/zip");
    writeFile(dir.path() / "got.zip", r->body);

    int err = 0;
    // Reads the downloaded bytes back with the same zip library.
    zip_t* z = zip_open((dir.path() / "got.zip").c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr);
    std::map<std::string, std::string> entries;
    // Every entry, folder entries included, goes into a name-to-bytes map for one comparison.
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // Not the time it was zipped: the same set zipped later must give the same bytes.
        EXPECT_LT(st.mtime, std::time(nullptr) - 300 * 24 * 3600) << st.name;
        // Sized from the entry's stat. An empty entry skips the read.
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (st.size) zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        entries[st.name] = bytes;
    }
    zip_close(z);
    // Not the link that points outside the data root.
    const std::map<std::string, std::string> expected = {
        {"Mensal/", ""}, {"Mensal/Empenho.txt", kEmpenho}, {"Mensal/Licit.txt", kLicit}};
    // Exactly the folder entry and the two files. The link is not there.
    EXPECT_EQ(entries, expected);
    // Made for the answer, kept nowhere.
    EXPECT_TRUE(fs::is_empty(opts.data / "tmp"));
    // No copy of the zip is left in the run's folder either.
    EXPECT_FALSE(fs::exists(opts.data / "VORA2007/01-03/files.zip"));

    // A run without a set: an error without the server's paths or reasons.
    const auto none = get("/api/runs/" + std::to_string(april) + "/files.zip", ana);
    // A set that is missing is a server error. The body names neither the data root nor the set's
    // folder.
    EXPECT_EQ(none->status, 500);
    EXPECT_EQ(none->body.find(opts.data.string()), std::string::npos);
    EXPECT_EQ(none->body.find("Mensal"), std::string::npos);

    // No set to deliver: a run that did not end whole, or whose files were changed since.
    const auto unfinished = get("/api/runs/" + std::to_string(left) + "/files.zip", ana);
    // The left run never ended whole, so nothing from it is delivered.
    EXPECT_EQ(unfinished->status, 409);
    EXPECT_NE(unfinished->body.find("Esta geração não terminou"), std::string::npos) << unfinished->body;
    // One extra byte changes March's set, so it no longer matches the fingerprint in the record.
    writeFile(opts.data / "VORA2007/01-03/Mensal/Empenho.txt", std::string(kEmpenho) + "X");
    const auto changed = get("/api/runs/" + std::to_string(march) + "/files.zip", ana);
    EXPECT_EQ(changed->status, 409);
    EXPECT_NE(changed->body.find("foram alterados depois dela"), std::string::npos) << changed->body;
    // Refusals leave no temporary file either.
    EXPECT_TRUE(fs::is_empty(opts.data / "tmp"));
}

// Every page as the browser gets it: the session decides, the policy allows nothing inline.
TEST_F(Deliveries, PagesNeedASessionAndCarryNothingInline) {
    // Each page redirects to sign-in without a session. With one, it is HTML under the same
    // policy, with no inline style, no on...= handler, exactly one script loaded by src, and the
    // CSRF field.
    start();
    const Signed ana = signedIn("ana");
    const std::string run = std::to_string(march);
    const char* pages[] = {"/", "/deliveries", "/documents"};
    std::vector<std::string> paths(std::begin(pages), std::end(pages));
    // The run page and its log and check pages, for March's run.
    for (const char* sub : {"", "/log", "/check"}) paths.push_back("/runs/" + run + sub);
    for (const auto& path : paths) {
        const auto out = client().Get(path);
        ASSERT_TRUE(out) << path;
        EXPECT_EQ(out->status, 303) << path;
        EXPECT_EQ(out->get_header_value("Location"), "/login") << path;

        const auto r = get(path, ana);
        ASSERT_TRUE(r) << path;
        ASSERT_EQ(r->status, 200) << path;
        EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8") << path;
        EXPECT_EQ(r->get_header_value("Content-Security-Policy"), "default-src 'self'; frame-ancestors 'none'") << path;
        EXPECT_EQ(r->body.find("style="), std::string::npos) << path;
        // A space before "on" catches attributes such as onclick= without matching words that
        // merely contain "on".
        EXPECT_FALSE(std::regex_search(r->body, std::regex(" on[a-z]+="))) << path;  // onclick= and the like
        // Every script comes from an address; none is written into the page.
        std::size_t at = 0, scripts = 0;
        // Each "<script" must open the 13 characters <script src=" so no script has its code
        // written inline. at moves one past each match so the search goes on.
        while ((at = r->body.find("<script", at)) != std::string::npos) {
            EXPECT_EQ(r->body.compare(at, 13, "<script src=\""), 0) << path << ": " << r->body.substr(at, 40);
            ++at;
            ++scripts;
        }
        EXPECT_EQ(scripts, 1u) << path;
        EXPECT_NE(r->body.find("value=\"" + ana.csrf + "\""), std::string::npos) << path;
    }
    // A run's pages say which run the script follows.
    EXPECT_NE(get("/runs/" + run, ana)->body.find("data-run=\"" + run + "\""), std::string::npos);
    // The log page names the run's entity and month.
    EXPECT_NE(get("/runs/" + run + "/log", ana)->body.find("01 - PREFEITURA MUNICIPAL, 03 - MARÇO"), std::string::npos);

    // Another entity's run, and runs that do not exist.
    const struct {
        std::string path;
        int status;
    } refused[] = {{"/runs/" + std::to_string(camara), 403},
                   {"/runs/" + std::to_string(camara) + "/log", 403},
                   {"/runs/" + std::to_string(camara) + "/check", 403},
                   {"/runs/99999", 404},
                   {"/runs/99999999999999999999/log", 404}};
    // The refusals must not leak bia's entity name.
    for (const auto& c : refused) {
        const auto r = get(c.path, ana);
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, c.status) << c.path;
        EXPECT_EQ(r->body.find("CAMARA"), std::string::npos) << c.path;
    }
}

// Each asset under its versioned URL is the source file itself, cached for a year and marked
// immutable. The bare or old-versioned URL gets no-cache. Unknown names, traversal and the bare
// folder give 404.
TEST_F(Server, AssetsAreTheSourceFilesCachedByVersion) {
    start();
    // TCESE_SOURCE_DIR comes from the build, so the served bytes are compared with the files in
    // the source tree.
    const fs::path src = TCESE_SOURCE_DIR;
    const struct {
        const char* name;
        fs::path file;
        const char* type;
    } assets[] = {
        {"tcese.css", src / "server/assets/tcese.css", "text/css; charset=utf-8"},
        {"tcese.js", src / "server/assets/tcese.js", "text/javascript; charset=utf-8"},
        {"estado0.png", src / "app/icons/estado0.png", "image/png"},
        {"estado3.png", src / "app/icons/estado3.png", "image/png"},
    };
    // What the pages load.
    EXPECT_NE(signInPage("").find("href=\"" + assetUrl("tcese.css") + "\""), std::string::npos);
    EXPECT_NE(generationPage("ana", {}, "t").find("src=\"" + assetUrl("tcese.js") + "\""), std::string::npos);
    for (const auto& a : assets) {
        const std::string url = assetUrl(a.name);
        const auto versioned = client().Get(url);
        ASSERT_TRUE(versioned) << url;
        ASSERT_EQ(versioned->status, 200) << url;
        EXPECT_EQ(versioned->body, readBytes(a.file)) << a.name;
        EXPECT_EQ(versioned->get_header_value("Content-Type"), a.type) << a.name;
        // Exactly one Cache-Control header, so no second, weaker value is sent beside this one.
        EXPECT_EQ(versioned->get_header_value("Cache-Control"), "public, max-age=31536000, immutable") << a.name;
        EXPECT_EQ(versioned->get_header_value_count("Cache-Control"), 1u) << a.name;
        EXPECT_EQ(versioned->get_header_value("X-Content-Type-Options"), "nosniff") << a.name;
        EXPECT_EQ(versioned->get_header_value("Content-Security-Policy"), "default-src 'self'; frame-ancestors 'none'");
        // Without its version (or with an old one) it is checked again each time.
        for (const std::string& other : {std::string("/assets/") + a.name, std::string("/assets/") + a.name + "?v=0"}) {
            const auto r = client().Get(other);
            ASSERT_EQ(r->status, 200) << other;
            EXPECT_EQ(r->get_header_value("Cache-Control"), "no-cache") << other;
        }
    }
    // A new version of a file is a new address.
    EXPECT_NE(assetUrl("estado0.png"), assetUrl("estado1.png"));
    // An encoded "../" must not reach the source files next to the assets.
    for (const char* path : {"/assets/nothing.js", "/assets/..%2fserver.cpp", "/assets/"})
        EXPECT_EQ(client().Get(path)->status, 404) << path;
}

// On the record page each month's link shows the state of its last finished run. Problems make it
// errors and none makes it done. An interrupted run or a validate-only run makes it missing, with
// its link. A month with no run is a span, and form 14 is marked none.
TEST_F(Deliveries, RecordPageMarksEachMonthByItsLastFinishedRun) {
    std::int64_t validated = 0;
    {
        DeliveryRecord record(opts.data / "tcese.db");
        // A finished validate run for June, added before start().
        validated = begin(record, "ana", 1, 6, "VORA2007/01-06", "2007-07-01T10:00:00Z", "validate");
        record.finish(validated, "done", 0, "");
    }
    start();
    const auto r = get("/deliveries", signedIn("ana"));
    ASSERT_EQ(r->status, 200);
    const std::string& page = r->body;
    // Finds the element whose text is the month code, e.g. ">03</". It returns that element's
    // opening tag, from the '<' before it up to and including the '>'. Gives an empty string when
    // the code is not on the page.
    const auto month = [&](const char* m) {
        const auto at = page.find(std::string(">") + m + "</");
        const auto open = page.rfind('<', at);
        return at == std::string::npos ? std::string() : page.substr(open, at - open + 1);
    };
    // March had problems, April none, May was interrupted: missing like every month never delivered.
    EXPECT_EQ(month("03"), "<a class=\"errors\" href=\"/runs/" + std::to_string(march) +
                               "\" title=\"03 - MARÇO: 2 problema(s) no log\">");
    EXPECT_EQ(month("04"), "<a class=\"done\" href=\"/runs/" + std::to_string(april) +
                               "\" title=\"04 - ABRIL: sem problemas\">");
    EXPECT_EQ(month("05").rfind("<a class=\"missing\" href=\"/runs/" + std::to_string(left) + "\"", 0), 0u)
        << month("05");
    // Months with no run in the record: a span, not a link.
    for (const char* m : {"01", "02", "12"}) EXPECT_EQ(month(m).rfind("<span class=\"missing\"", 0), 0u) << m;
    // June was only validated: nothing delivered.
    EXPECT_EQ(month("06").rfind("<a class=\"missing\" href=\"/runs/" + std::to_string(validated) + "\"", 0), 0u)
        << month("06");
    EXPECT_EQ(month("14").rfind("<span class=\"none\"", 0), 0u) << month("14");  // the budget is not monthly
    // Newest first; bia's entity is not there.
    const auto may = page.find("05 - MAIO</a>"), april2 = page.find("04 - ABRIL</a>"), march2 = page.find("03 - MARÇO</a>");
    ASSERT_NE(march2, std::string::npos);
    EXPECT_LT(may, april2);
    EXPECT_LT(april2, march2);
    EXPECT_EQ(page.find("CAMARA"), std::string::npos);
    // Neither bia's entity nor her account name appears.
    EXPECT_EQ(page.find("bia"), std::string::npos);
}

// Names are accepted only in the forms' shapes, with case ignored, up to 50 characters. Path
// pieces, encodings, NUL bytes, other extensions and empty names are refused.
TEST(Documents, NamesOfTheFormsTheFilesCarry) {
    for (const char* good : {"CONTR122008.DOC", "contr12.doc", "CONTR12A.DOC", "ADCONT7-1.DOC", "ADCONV3-2.doc", "ADCONVPLAPLIC3-2.DOC",
                             "ATA_ABER15.DOC", "CONV12.DOC", "DISPINEX0001-2007.DOC", "DISPINEXPAR0001-2007.DOC",
                             "LICIT0012007.DOC", "NOMCOMISSAO3.DOC", "OBRA12007.Doc", "OBRACRON12007.DOC",
                             "OBRAORC12007.DOC", "OBRAPLAN12007.DOC", "PLAPCONV12.DOC"})
        EXPECT_TRUE(acceptedDocumentName(good)) << good;
    // 5 + 42 + 4 = 51 characters: one more than the limit.
    const std::string wide = "CONTR" + std::string(42, '1') + ".DOC";  // 51 characters: wider than the field
    const std::vector<std::string> bad = {"contrato.doc", "CONVITE.DOC", "OBRANOVA1.DOC", "CONTR.DOC", "X1.DOC", "CONTR12.PDF", "CONTR12.DOC.exe", "CONTR12", "../CONTR1.DOC",
                                  "CONTR 1.DOC", "CONTR1%2f.DOC", ".CONTR1.DOC", "CONTR1.DOC/", "", wide,
                                  std::string("CONTR1\0.DOC", 11), "C:\\CONTR1.DOC"};
    for (const auto& name : bad) EXPECT_FALSE(acceptedDocumentName(name)) << name;
    // 5 + 41 + 4 = 50 characters: exactly the limit, and accepted.
    EXPECT_TRUE(acceptedDocumentName("CONTR" + std::string(41, '1') + ".DOC"));  // 50: as wide as the field
    // The forms text shows each name's shape with its placeholder, as used in the error messages.
    EXPECT_NE(documentForms().find("CONTR<contrato>.DOC"), std::string::npos);
}

class DocumentRoutes : public Server {
protected:
    // Entity 1's documents go in a folder of their own under the database folder.
    fs::path folder() const { return opts.data / "VORA2007/documentos-01"; }
    // Sends a multipart form with ana's or bia's cookie. withToken=false leaves out the CSRF
    // header, to check the refusal.
    httplib::Result upload(const Signed& s, const httplib::MultipartFormDataItems& items,
                           const std::string& query = "?entity=1", bool withToken = true) const {
        httplib::Headers h{{"Cookie", s.cookie}};
        if (withToken) h.emplace("X-CSRF-Token", s.csrf);
        return client().Post("/api/documents" + query, h, items);
    }
    // Part name "file", the field the route reads. The second argument is the content and the
    // third the file name sent.
    static httplib::MultipartFormData file(const std::string& name, const std::string& bytes) {
        return {"file", bytes, name, "application/msword"};
    }
    // Nothing written anywhere under the data root but the record and its scratch.
    void expectNothingWritten(const std::string& what) const {
        // Walks the whole test folder, data root included. The only files allowed are the record's
        // files (named starting with tcese.db), users.json, and outside.txt, which a test writes
        // itself.
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
            if (e.is_directory()) continue;
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name.starts_with("tcese.db") || name == "users.json" || name == "outside.txt")
                << what << ": " << e.path();
        }
    }
};

// Uploaded files land in the entity's folder, and uploading a name again replaces its bytes. The
// list gives name, size and date. Deleting removes the file, and a second delete gives 404.
// Another entity, no entity, an unknown entity or no token are refused and change nothing.
TEST_F(DocumentRoutes, UploadListAndRemove) {
    start();
    const Signed ana = signedIn("ana");
    // Before any upload the list is an empty array, not an error.
    const auto empty = get("/api/documents?entity=1", ana);
    ASSERT_EQ(empty->status, 200);
    EXPECT_EQ(json::parse(empty->body).at("documents"), json::array());

    const std::string contract(3000, 'C');
    // Two files in one request. The names keep their case on disk.
    const auto r = upload(ana, {file("CONTR122008.DOC", contract), file("obra12007.doc", "OBRA")});
    ASSERT_EQ(r->status, 201) << r->body;
    EXPECT_EQ(json::parse(r->body).at("documents").size(), 2u);
    EXPECT_EQ(readBytes(folder() / "CONTR122008.DOC"), contract);
    EXPECT_EQ(readBytes(folder() / "obra12007.doc"), "OBRA");
    // Sent again: the new bytes replace the old; no temporary file stays.
    ASSERT_EQ(upload(ana, {file("CONTR122008.DOC", "NOVO")})->status, 201);
    EXPECT_EQ(readBytes(folder() / "CONTR122008.DOC"), "NOVO");
    // Only the two documents are left: nothing temporary from the replacement.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 2);

    const json list = json::parse(get("/api/documents?entity=1", ana)->body).at("documents");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].at("name"), "CONTR122008.DOC");
    // 4 bytes: the replacing "NOVO", not the 3000 bytes first sent.
    EXPECT_EQ(list[0].at("bytes"), 4);
    EXPECT_EQ(list[0].at("date").get<std::string>().size(), 19u);  // "13/12/2026 19:20:01"

    // Deleting is a POST with the token. Its second try finds nothing and gives 404.
    EXPECT_EQ(post("/api/documents/obra12007.doc/delete?entity=1", ana, {{"X-CSRF-Token", ana.csrf}})->status, 200);
    EXPECT_FALSE(fs::exists(folder() / "obra12007.doc"));
    EXPECT_EQ(post("/api/documents/obra12007.doc/delete?entity=1", ana, {{"X-CSRF-Token", ana.csrf}})->status, 404);

    // Another entity, no entity, no token.
    const Signed bia = signedIn("bia");
    EXPECT_EQ(get("/api/documents?entity=1", bia)->status, 403);
    EXPECT_EQ(upload(bia, {file("CONTR1.DOC", "X")})->status, 403);
    EXPECT_EQ(post("/api/documents/CONTR122008.DOC/delete?entity=1", bia, {{"X-CSRF-Token", bia.csrf}})->status, 403);
    // No entity is a bad request. Entity 7 is not one of the server's entities, so it is 400 as
    // well, not 403.
    EXPECT_EQ(get("/api/documents", ana)->status, 400);
    EXPECT_EQ(get("/api/documents?entity=7", ana)->status, 400);
    // Without the CSRF token an upload is refused even for an entity the account may use.
    EXPECT_EQ(upload(ana, {file("CONTR1.DOC", "X")}, "?entity=1", false)->status, 403);
    EXPECT_EQ(client().Get("/api/documents?entity=1")->status, 401);
    EXPECT_TRUE(fs::exists(folder() / "CONTR122008.DOC"));
    EXPECT_FALSE(fs::exists(folder() / "CONTR1.DOC"));
}

TEST_F(DocumentRoutes, HostileNamesWriteAndRemoveNothing) {
    start();
    const Signed ana = signedIn("ana");
    writeFile(dir.path() / "outside.txt", "SECRET");
    // Traversal in plain, encoded and Windows forms, an absolute path, other extensions, a name
    // outside the forms, and NUL bytes, encoded or real.
    const std::string names[] = {
        "../CONTR1.DOC",      "../../../outside.txt", "/tmp/CONTR1.DOC", "..%2fCONTR1.DOC", "%2e%2e%2fCONTR1.DOC",
        "C:\\tmp\\CONTR1.DOC", "CONTR1.EXE",          "relatorio.doc",   "CONTR1%00.DOC",   ".CONTR1.DOC",
        std::string("CONTR1.DOC\0.txt", 15),
    };
    for (const auto& name : names) {
        const auto r = upload(ana, {file(name, "X")});
        ASSERT_TRUE(r) << name;
        // Each name is refused as a bad request; none counts as not found.
        EXPECT_EQ(r->status, 400) << name;
        // The message says which names are accepted, and never the server's folders.
        EXPECT_NE(r->body.find("CONTR<contrato>.DOC"), std::string::npos) << name;
        EXPECT_EQ(r->body.find(dir.path().string()), std::string::npos) << name;
    }
    // One refused name refuses the whole upload.
    EXPECT_EQ(upload(ana, {file("CONTR1.DOC", "X"), file("../CONTR2.DOC", "X")})->status, 400);
    // The field must be "file".
    EXPECT_EQ(upload(ana, {{"doc", "X", "CONTR1.DOC", "application/msword"}})->status, 400);
    // After all the refused uploads, nothing was written anywhere under the test folder.
    expectNothingWritten("uploads");

    // Removing: only a document of the folder, never through a name that leads elsewhere.
    fs::create_directories(folder());
    fs::create_symlink(dir.path() / "outside.txt", folder() / "CONTR9.DOC");
    // Encoded traversal, ".." plain and encoded, the link, and NUL bytes.
    const char* removals[] = {"..%2f..%2f..%2foutside.txt", "%2e%2e", "..", "CONTR9.DOC", "%00", "CONTR1.DOC%00"};
    for (const char* name : removals) {
        const auto r = post(std::string("/api/documents/") + name + "/delete?entity=1", ana, {{"X-CSRF-Token", ana.csrf}});
        ASSERT_TRUE(r) << name;
        EXPECT_TRUE(r->status == 400 || r->status == 404) << name << ": " << r->status;
    }
    // The link's target keeps its bytes.
    EXPECT_EQ(readBytes(dir.path() / "outside.txt"), "SECRET");
    // The link itself is also left in place.
    EXPECT_TRUE(fs::is_symlink(folder() / "CONTR9.DOC"));
}

// If the entity's folder is itself a link, the upload fails with 500 and writes nothing where the
// link leads. The body does not show the path.
TEST_F(DocumentRoutes, FolderThatIsALinkIsNeverWrittenThrough) {
    start();
    const Signed ana = signedIn("ana");
    fs::create_directories(opts.data / "VORA2007");
    fs::create_directories(dir.path() / "elsewhere");
    // The documents folder made as a link to a folder outside the data root.
    fs::create_directory_symlink(dir.path() / "elsewhere", folder());
    const auto r = upload(ana, {file("CONTR1.DOC", "X")});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);
    EXPECT_EQ(r->body.find(dir.path().string()), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
}

TEST_F(DocumentRoutes, UploadOverTheLimitIsRefusedAndLeavesNothing) {
    // Other routes take 1 KB, but document uploads take up to 8 KB.
    opts.maxBody = 1024;
    opts.maxDocument = 8 * 1024;
    start();
    const Signed ana = signedIn("ana");
    // Under the documents' limit though over every other route's.
    ASSERT_EQ(upload(ana, {file("CONTR1.DOC", std::string(4 * 1024, 'x'))})->status, 201);
    // 9 KB against the 8 KB document limit.
    const auto r = upload(ana, {file("CONTR2.DOC", std::string(9 * 1024, 'x'))});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    // 8 × 1024 bytes is shown as "8 KB", in the limit's own unit.
    EXPECT_NE(r->body.find("8 KB"), std::string::npos) << r->body;
    EXPECT_FALSE(fs::exists(folder() / "CONTR2.DOC"));
    // Only the 4 KB upload is in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
    // The larger limit is the upload's alone.
    EXPECT_EQ(post("/logout", ana, {{"X-CSRF-Token", ana.csrf}}, std::string(4 * 1024, 'x'))->status, 413);
    // The 413 left the session working.
    EXPECT_EQ(get("/api/session", ana)->status, 200);
}

// browserText removes the data root from paths, cuts temporary and absolute paths down to their
// file name, and shortens a database error to its first line with a period. Other text passes
// through unchanged.
TEST(BrowserText, HoldsNoServerPathNorTheEnginesWords) {
    const fs::path root = "/srv/tcese/dados";
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"INEXISTENTE: Arquivo /srv/tcese/dados/VORA2007/documentos-01/OBRAPLAN122007.DOC não Encontrado",
         "INEXISTENTE: Arquivo VORA2007/documentos-01/OBRAPLAN122007.DOC não Encontrado"},
        {"Erro ao abrir a tabela DESPES:\nDynamic SQL Error\nSQL error code = -204\nselect * from DESPES",
         "Erro ao abrir a tabela DESPES."},
        {"arquivo incompleto (não use): /tmp/tcese-validate-a1B2c3/Mensal/Empenho.txt.",
         "arquivo incompleto (não use): Empenho.txt."},
        {"O log \"/home/ana/saida/LOG032007.XML\" não pôde ser lido", "O log \"LOG032007.XML\" não pôde ser lido"},
        {"Arquivos Gerados com Erro!", "Arquivos Gerados com Erro!"},
        {"Valor 10/2007 fora do período", "Valor 10/2007 fora do período"},
    };
    // A slash inside a value such as 10/2007 is not taken for a path.
    for (const auto& c : cases) EXPECT_EQ(browserText(c.text, root), c.shown) << c.text;
}

// --- runs on the demo

// The demo, made once for every test of this program.
const fs::path& demoIni() {
    // Static, like accountsFile: the demo is built once and every Runs test points its ini at it.
    static TempDir dir;
    static const fs::path ini = [] {
        // Runs the tcese program's demo command into the static folder. A failure is reported
        // here, once, and every later test that uses the ini fails too.
        const auto o = tcese::testing::runTcese("demo --dir " + dir.str() + "demo");
        EXPECT_EQ(o.status, 0) << o.output;
        return dir.path() / "demo/Vora.ini";
    }();
    return ini;
}

// One server-sent event.
struct Event {
    std::string name;
    json data;
};

// Splits a server-sent event stream into events. Each block ends with a blank line, and a last
// block without one is ignored as incomplete. Lines starting "event: " give the name and lines
// starting "data: " are parsed as JSON, which throws if malformed. Blocks with no event name are
// dropped.
std::vector<Event> parseEvents(const std::string& stream) {
    std::vector<Event> out;
    std::size_t at = 0;
    for (std::size_t end; (end = stream.find("\n\n", at)) != std::string::npos; at = end + 2) {
        const std::string block = stream.substr(at, end - at);
        Event e;
        std::size_t line = 0;
        while (line < block.size()) {
            // A last line with no '\n' runs to the end of its block.
            const auto eol = std::min(block.find('\n', line), block.size());
            const std::string l = block.substr(line, eol - line);
            if (l.rfind("event: ", 0) == 0) e.name = l.substr(7);
            if (l.rfind("data: ", 0) == 0) e.data = json::parse(l.substr(6));
            line = eol + 1;
        }
        if (!e.name.empty()) out.push_back(std::move(e));
    }
    return out;
}

// Runs against the demo database through the server. It can hold a run at two points: before
// saving the year's month log, by holding the log's lock, or in the middle of reading the chart of
// accounts, by putting a FIFO in the table's place.
class Runs : public Server {
protected:
    void SetUp() override {
        Server::SetUp();
        opts.ini = demoIni();
        // The report helper from the build folder. SIGPIPE is ignored on the next line, so writing
        // to a FIFO or socket whose reader has gone returns an error instead of ending the test
        // program.
        opts.reportHelper = fs::path(TCESE_BINARY_DIR) / "tcese-report";
        ::signal(SIGPIPE, SIG_IGN);
    }
    void TearDown() override {
        // Both holds are let go before the server stops, so no run is left blocked on the lock or
        // the FIFO when stop() is called.
        releaseSave();
        // A test that failed while holding a run at the chart: the table back, the run let go.
        if (!chart.empty() && fs::exists(chart.string() + ".kept"))
            releaseChart(::open(chart.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        Server::TearDown();
    }
    // canonical, so the search matches the real path even if the data folder is reached through a
    // link.
    std::string root() const { return fs::canonical(opts.data).string(); }
    // Runs wait to save the year folder's month log while the test holds its lock: held
    // with every file written.
    void holdAtSave() {
        // The lock file sits in the year folder that PegaCaminho gives for "D" in the ini, the
        // folder where runs save the month log.
        const fs::path lock = fs::path(PegaCaminho("D", opts.ini)) / MonthLogLock::kFileName;
        // Created if missing, because no run may have made it yet.
        saveHold = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(saveHold, 0);
        // An exclusive flock blocks every run that asks for the same lock until releaseSave closes
        // the descriptor.
        ASSERT_EQ(::flock(saveHold, LOCK_EX), 0);
    }
    void releaseSave() {
        if (saveHold >= 0) ::close(saveHold);
        saveHold = -1;
    }
    // A run stops in the middle, reading the court's chart of accounts, while the table
    // is a FIFO that the test writes to: holdAtChart() returns once the run is there.
    void holdAtChart() {
        // The real table is moved to ".kept" and a FIFO takes its name. A run that opens the table
        // then blocks until a writer appears.
        chart = courtTablePath(opts.ini, kPlanoContasTable);
        fs::rename(chart, chart.string() + ".kept");
        ASSERT_EQ(::mkfifo(chart.c_str(), 0600), 0);
    }
    // Once the run reads the FIFO: the test's end of it.
    int chartReader() const {
        // On a FIFO with no reader, a non-blocking write-only open fails. Success therefore means
        // a run has it open for reading. Tries for up to 1200 × 50 ms = 60 s.
        for (int i = 0; i < 1200; ++i) {
            const int fd = ::open(chart.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) return fd;
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "no run read " << chart;
        return -1;
    }
    // The table back in place, and its bytes to the run that waits for them.
    void releaseChart(int fd) {
        // The real table goes back under its name before the bytes are written, so any later open
        // reads the file, not the FIFO.
        const fs::path kept = chart.string() + ".kept";
        const std::string bytes = readBytes(kept);
        fs::rename(kept, chart);
        // fd < 0: no run is reading, so only the rename is needed.
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, 0);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

    // POSTs the JSON body with the session's token.
    httplib::Result startRun(const Signed& s, const std::string& body) const {
        return post("/api/runs", s, {{"X-CSRF-Token", s.csrf}}, body, "application/json");
    }
    // Always month 03. Gives the new run's id, or 0 when the answer is not 201.
    std::int64_t started(const Signed& s, int entity, const char* kind = "export") const {
        const auto r = startRun(s, json{{"entity", entity}, {"month", "03"}, {"kind", kind}}.dump());
        EXPECT_TRUE(r && r->status == 201) << (r ? r->body : "no answer");
        return r && r->status == 201 ? json::parse(r->body).at("id").get<std::int64_t>() : 0;
    }
    // Gives an empty object when the run cannot be read, which makes waitFor return at once.
    json runOf(const Signed& s, std::int64_t id) const {
        const auto r = get("/api/runs/" + std::to_string(id), s);
        EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
        return r && r->status == 200 ? json::parse(r->body) : json::object();
    }
    // Polls until `done` holds for the run's JSON (a minute at most).
    json waitFor(const Signed& s, std::int64_t id, const std::function<bool(const json&)>& done) const {
        json j;
        for (int i = 0; i < 1200; ++i) {
            j = runOf(s, id);
            if (j.empty() || done(j)) return j;
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "still waiting: " << j.dump();
        return j;
    }
    // A run has ended once its end time is filled in.
    json ended(const Signed& s, std::int64_t id) const {
        return waitFor(s, id, [](const json& j) { return !j.at("end").get<std::string>().empty(); });
    }
    // A run of entity 1 held with every file written.
    std::int64_t heldAtSave(const Signed& s) {
        holdAtSave();
        const std::int64_t id = started(s, 1);
        atSave(s, id);
        return id;
    }
    // Every file written, waiting for the month log's lock.
    json atSave(const Signed& s, std::int64_t id) const {
        // 125 files and still running is the run blocked at the lock, every file written.
        return waitFor(s, id, [](const json& j) { return j.at("state") == "running" && j.at("files").size() == 125; });
    }
    int saveHold = -1;
    fs::path chart;
};

// A full March export of entity 1. It ends done with problems, its file list matches the set on
// disk, and its zip's SHA-256 matches the record. Log, check and event stream are served without
// server paths. After a restart it answers as before, and with the helper present the log also
// comes as a PDF.
TEST_F(Runs, MarchRunLeavesItsFilesWithItsLogAndRecord) {
    start();
    const Signed ana = signedIn("ana");
    const std::int64_t id = started(ana, 1);
    const json run = ended(ana, id);

    // The window's end: problems logged, the counts line and the first file with errors.
    EXPECT_EQ(run.at("state"), "done");
    // The same status that the run's window would report for this end.
    EXPECT_EQ(run.at("status"), 1);
    EXPECT_EQ(run.at("entity_name"), "01 - PREFEITURA MUNICIPAL");
    EXPECT_GT(run.at("problems").get<int>(), 0);
    // The last message is the window's final words for a set with errors.
    EXPECT_EQ(run.at("messages").back().at("text"), "Arquivos Gerados com Erro!");
    EXPECT_EQ(run.at("summary").get<std::string>().rfind("Arquivos: ", 0), 0u) << run.at("summary");
    EXPECT_NE(run.at("summary").get<std::string>().find(kSeeTheLog), std::string::npos);
    EXPECT_FALSE(run.at("first_error_file").get<std::string>().empty());

    // The list is the set on disk.
    const fs::path set = opts.data / "VORA2007/01-03/Mensal";
    // Name to size, for the run's list and for the folder, compared as whole maps.
    std::map<std::string, std::uintmax_t> listed, onDisk;
    for (const auto& f : run.at("files")) listed[f.at("name")] = f.at("bytes");
    for (const auto& e : fs::directory_iterator(set)) onDisk[e.path().filename().string()] = e.file_size();
    EXPECT_EQ(listed, onDisk);
    EXPECT_EQ(listed.size(), 125u);  // the monthly catalogue

    // The record's fingerprint is the zip's the browser gets.
    const auto zip = get("/api/runs/" + std::to_string(id) + "/files.zip", ana);
    // The zip is made fresh for this answer. The record's fingerprint must still equal its
    // SHA-256, so making the zip gives the same bytes each time.
    ASSERT_EQ(zip->status, 200);
    writeFile(dir.path() / "got.zip", zip->body);
    const json delivery = json::parse(get("/api/deliveries?month=03", ana)->body).at("deliveries")[0];
    EXPECT_EQ(delivery.at("id"), id);
    EXPECT_EQ(delivery.at("result"), "done");
    EXPECT_EQ(delivery.at("problems"), run.at("problems"));
    EXPECT_EQ(delivery.at("zip_sha256"), sha256File(dir.path() / "got.zip"));

    // The log: no server path, the documents' folder named under the data root.
    const auto log = get("/api/runs/" + std::to_string(id) + "/log", ana);
    ASSERT_EQ(log->status, 200);
    // The data root never appears in the log.
    EXPECT_EQ(log->body.find(root()), std::string::npos);
    const json entries = json::parse(log->body).at("entries");
    // One log entry per problem counted.
    EXPECT_EQ(entries.size(), run.at("problems").get<std::size_t>());
    bool named = false;
    for (const auto& e : entries)
        named = named || e.at("description").get<std::string>().find("VORA2007/documentos-01/OBRAPLAN122007.DOC") !=
                             std::string::npos;
    EXPECT_TRUE(named) << log->body;

    // Verificar: the set as the court's importer reads it.
    const auto check = get("/api/runs/" + std::to_string(id) + "/check", ana);
    // ok is true: the set reads back without errors.
    ASSERT_EQ(check->status, 200);
    EXPECT_EQ(json::parse(check->body).at("ok"), true) << check->body;

    // An ended run streams its run and its end at once.
    const auto again = parseEvents(get("/api/runs/" + std::to_string(id) + "/events", ana)->body);
    // A run that has already ended sends its state and its end, then closes the stream.
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].name, "run");
    EXPECT_EQ(again[1].name, "end");
    EXPECT_EQ(again[1].data.at("state"), "done");

    // After a restart the run answers from the record and its folder, as it was.
    server->stop();
    thread.join();
    // Both the server and its joined thread are let go before start() makes new ones. Assigning to
    // a std::thread that is still joinable would end the program.
    server.reset();
    start();
    const Signed later = signedIn("ana");
    const json past = runOf(later, id);
    // Each field must read back from the record and folder as it did live.
    for (const char* key :
         {"state", "status", "problems", "files", "first_error_file", "summary", "kind", "month", "entity_name"})
        EXPECT_EQ(past.value(key, json()), run.at(key)) << key;
    EXPECT_EQ(get("/api/runs/" + std::to_string(id) + "/log", later)->body, log->body);

    // Skipped, not failed, when the helper was not built, because everything above has already
    // been checked.
    if (!fs::exists(opts.reportHelper)) GTEST_SKIP() << "tcese-report was not built: no PDF";
    // The helper starts a program of its own: slow on a busy machine.
    httplib::Client slow = client();
    // 120 s, well above the default read limit, since the helper starts a program of its own.
    slow.set_read_timeout(120);
    const auto pdf = slow.Get("/api/runs/" + std::to_string(id) + "/log.pdf", httplib::Headers{{"Cookie", later.cookie}});
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->status, 200) << pdf->body;
    EXPECT_EQ(pdf->body.substr(0, 4), "%PDF");
    // The PDF's temporary files are gone.
    EXPECT_TRUE(fs::is_empty(opts.data / "tmp"));
}

// Bad run requests are refused and record nothing. A second request for a month already running
// joins it, giving 200 with the same id. bia cannot see, follow or cancel it. A stream opened
// midway starts with "running", carries file and progress events, and ends with "done".
TEST_F(Runs, BadRequestsAreRefusedAndASecondRequestJoinsTheRunGoing) {
    start();
    const Signed ana = signedIn("ana");
    const struct {
        std::string body;
        int status;
    } bad[] = {
        {R"({"entity": 2, "month": "03"})", 403},  // bia's
        {R"({"entity": 1, "month": "13"})", 400},
        {R"({"entity": 1, "month": "3"})", 400},
        {R"({"entity": 1})", 400},
        {R"({"entity": "1", "month": "03"})", 400},
        {R"({"entity": 1, "month": "03", "kind": "delete"})", 400},
        {R"({"entity": 1, "month": )", 400},
        {"[]", 400},
    };
    // Each bad body gets its expected status and adds no run.
    for (const auto& c : bad) {
        const auto r = startRun(ana, c.body);
        ASSERT_TRUE(r) << c.body;
        EXPECT_EQ(r->status, c.status) << c.body << ": " << r->body;
    }
    // No CSRF header: refused before the body is read as a run.
    EXPECT_EQ(post("/api/runs", ana, {}, R"({"entity": 1, "month": "03"})", "application/json")->status, 403);
    // None of the refused requests left a row in the record.
    EXPECT_TRUE(json::parse(get("/api/deliveries", ana)->body).at("deliveries").empty());

    // The FIFO is set before the run starts, so the run blocks as soon as it reads the chart.
    holdAtChart();
    const std::int64_t id = started(ana, 1);
    const int chartFd = chartReader();
    // The run is held, so it is certainly still going when the same month is asked for again.
    const auto join = startRun(ana, R"({"entity": 1, "month": "03"})");
    EXPECT_EQ(join->status, 200);
    EXPECT_EQ(json::parse(join->body).at("id"), id);
    // Another account's entity: not even seen.
    const Signed bia = signedIn("bia");
    EXPECT_EQ(get("/api/runs/" + std::to_string(id), bia)->status, 403);
    EXPECT_EQ(get("/api/runs/" + std::to_string(id) + "/events", bia)->status, 403);
    EXPECT_EQ(post("/api/runs/" + std::to_string(id) + "/cancel", bia, {{"X-CSRF-Token", bia.csrf}})->status, 403);
    EXPECT_EQ(get("/api/runs/99999", ana)->status, 404);
    // The stream follows from the middle of the run to its end.
    std::string stream;
    // Follows the stream in a thread of its own, appending each chunk as it comes. The Get returns
    // when the server closes the stream at the run's end.
    std::thread follower([&] {
        client().Get("/api/runs/" + std::to_string(id) + "/events", httplib::Headers{{"Cookie", ana.cookie}},
                     [&](const char* data, std::size_t n) {
                         stream.append(data, n);
                         return true;
                     });
    });
    // Gives the follower time to connect while the run is still held, so its first event shows
    // "running".
    std::this_thread::sleep_for(300ms);
    releaseChart(chartFd);
    follower.join();
    EXPECT_EQ(ended(ana, id).at("state"), "done");
    const auto events = parseEvents(stream);
    ASSERT_GE(events.size(), 2u) << stream;
    EXPECT_EQ(events.front().name, "run");
    EXPECT_EQ(events.front().data.at("state"), "running");
    EXPECT_EQ(events.back().name, "end");
    EXPECT_EQ(events.back().data.at("state"), "done");
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const Event& e) { return e.name == "file"; }));
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const Event& e) { return e.name == "progress"; }));
}

// The ini names a database folder that does not exist, so the run fails. Its error is the window's
// message with no path in it, and the record marks it failed.
TEST_F(Runs, ADatabaseThatCannotBeOpenedFailsTheRunWithTheWindowsWords) {
    // The folder given in Caminho_Base_Dados holds nothing but this ini.
    writeFile(dir.path() / "nowhere/Vora.ini", "[VORA]\nAno=2007\nCaminho_Base_Dados=" + dir.str() + "nowhere/\n");
    opts.ini = dir.path() / "nowhere/Vora.ini";
    start();
    const Signed ana = signedIn("ana");
    const json run = ended(ana, started(ana, 1));
    EXPECT_EQ(run.at("state"), "failed");
    EXPECT_EQ(run.at("status"), 2);
    EXPECT_EQ(run.at("error"), "Erro ao Conectar com a Base de Dados!");
    // Searches the whole run JSON, not only the error field.
    EXPECT_EQ(run.dump().find(dir.str()), std::string::npos) << run.dump();
    EXPECT_EQ(json::parse(get("/api/deliveries", ana)->body).at("deliveries")[0].at("result"), "failed");
}

// Cancelling a held run gives 202. The run ends cancelled with fewer than 125 files, the window's
// warning and summary, and no fingerprint. Its leftovers are no deliverable set, and cancelling
// again gives 200.
TEST_F(Runs, CancelledMidwayEndsCancelledAsTheWindowSaysIt) {
    start();
    const Signed ana = signedIn("ana");
    holdAtChart();
    const std::int64_t id = started(ana, 1);
    const int chartFd = chartReader();
    // Sent while the run is blocked on the FIFO. The release afterwards lets it go on and notice
    // the cancel.
    const auto cancel = post("/api/runs/" + std::to_string(id) + "/cancel", ana, {{"X-CSRF-Token", ana.csrf}});
    releaseChart(chartFd);
    // 202: the cancel is accepted, while the run ends on its own afterwards.
    ASSERT_EQ(cancel->status, 202);
    const json run = ended(ana, id);
    EXPECT_EQ(run.at("state"), "cancelled");
    EXPECT_EQ(run.at("status"), 130);
    EXPECT_LT(run.at("files").size(), 125u);
    EXPECT_EQ(run.at("summary").get<std::string>().rfind("Geração cancelada; o log não foi salvo; ", 0), 0u)
        << run.at("summary");
    // No server path anywhere in the run's JSON.
    EXPECT_EQ(run.dump().find(root()), std::string::npos) << run.dump();
    const json messages = run.at("messages");
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const json& m) {
        return m.at("kind") == "warning" && m.at("text") == "Operação Cancelada!";
    })) << messages;
    const json delivery = json::parse(get("/api/deliveries", ana)->body).at("deliveries")[0];
    EXPECT_EQ(delivery.at("result"), "cancelled");
    // A cancelled run gets no fingerprint.
    EXPECT_EQ(delivery.at("zip_sha256"), "");
    // What a cancelled run left is no set to deliver.
    EXPECT_EQ(get("/api/runs/" + std::to_string(id) + "/files.zip", ana)->status, 409);
    // Ended: nothing left to cancel.
    EXPECT_EQ(post("/api/runs/" + std::to_string(id) + "/cancel", ana, {{"X-CSRF-Token", ana.csrf}})->status, 200);
}

// The month's folder is one: a later export of the month writes over what an earlier
// one left, whose files, log and zip are then that later run's to show. A Validar in
// between writes nothing and takes over nothing.
TEST_F(Runs, ALaterExportOfTheMonthTakesOverWhatTheEarlierLeft) {
    // Export, validate, export again for one month. After the second export the first one's files,
    // log, PDF and check give 409 naming the second run. The validate in between keeps its own
    // log, and after a restart the first run shows no files and no summary.
    start();
    const Signed ana = signedIn("ana");
    const std::int64_t first = started(ana, 1);
    ASSERT_EQ(ended(ana, first).at("state"), "done");
    // A validate run between the two exports. It writes no files, so it takes nothing over.
    const std::int64_t check = started(ana, 1, "validate");
    ASSERT_EQ(ended(ana, check).at("state"), "done");
    const std::string firstApi = "/api/runs/" + std::to_string(first);
    // Until a later export runs, the first run still owns its folder.
    EXPECT_TRUE(runOf(ana, first).at("replaced_by").is_null());
    EXPECT_EQ(get(firstApi + "/files.zip", ana)->status, 200);

    const std::int64_t second = started(ana, 1);
    ASSERT_EQ(ended(ana, second).at("state"), "done");
    EXPECT_EQ(runOf(ana, first).at("replaced_by"), second);
    EXPECT_TRUE(runOf(ana, second).at("replaced_by").is_null());
    // Every view of the first run that reads the month folder now points to the second.
    for (const char* what : {"/files.zip", "/files/ATUNGEST.txt", "/log", "/log.pdf", "/check"}) {
        const auto r = get(firstApi + what, ana);
        EXPECT_EQ(r->status, 409) << what;
        EXPECT_NE(r->body.find("substituídos pela geração " + std::to_string(second) + " do mesmo mês"),
                  std::string::npos)
            << what << ": " << r->body;
        // The later run's own answer (the sanitizer build has no report helper: no PDF).
        const bool noPdf = std::string_view(what) == "/log.pdf" && !fs::exists(opts.reportHelper);
        // Without a report helper the PDF route gives 503 even for the run that owns the folder.
        EXPECT_EQ(get("/api/runs/" + std::to_string(second) + what, ana)->status, noPdf ? 503 : 200) << what;
    }
    // The Validar's problems are its own still.
    EXPECT_EQ(get("/api/runs/" + std::to_string(check) + "/log", ana)->status, 200);

    // Told from the record after a restart: no files of its own to list or count.
    server->stop();
    thread.join();
    server.reset();
    start();
    // After the restart, replaced_by is worked out from the record alone, and the run lists no
    // files.
    const json past = runOf(signedIn("ana"), first);
    EXPECT_EQ(past.at("replaced_by"), second);
    EXPECT_TRUE(past.at("files").empty());
    EXPECT_EQ(past.at("summary"), "");
}

// With parallel=2, runs for two entities go on together into their own folders. The year's month
// log, which both save, ends whole, as the log of whichever saved last.
TEST_F(Runs, TwoEntitiesRunSideBySideEachIntoItsFolder) {
    opts.parallel = 2;
    start();
    const Signed ana = signedIn("ana");
    const Signed bia = signedIn("bia");
    // ana's run is held at the lock with all its files written.
    const std::int64_t first = heldAtSave(ana);
    // The first is held: the second runs beside it, as far as the same wait.
    const std::int64_t second = started(bia, 2);
    // bia's run reaches the same point while ana's is still held, so both were running at once.
    atSave(bia, second);
    // Both runs go on to save, one at a time under the lock.
    releaseSave();
    const json prefeitura = ended(ana, first);
    const json camara = ended(bia, second);
    EXPECT_EQ(prefeitura.at("state"), "done");
    EXPECT_EQ(camara.at("state"), "done");
    // Each run's log beside its files holds its own entity's entries; the year folder's
    // month log, saved by both, is whole: the one of the run that saved last.
    std::vector<std::string> runLogs;
    // Each run's folder holds 125 files and a log with its own entity's entries.
    for (const auto& [run, folder] : {std::pair{prefeitura, "01-03"}, std::pair{camara, "02-03"}}) {
        EXPECT_EQ(run.at("files").size(), 125u) << folder;
        const fs::path log = opts.data / "VORA2007" / folder / "LOG032007.XML";
        RecordSet entries;
        loadDatapacket(entries, log);
        // The entity in the log equals the folder's first two characters, "01" or "02".
        EXPECT_EQ(logEntity(entries), std::string(folder).substr(0, 2)) << folder;
        EXPECT_EQ(entries.recordCount(), run.at("problems").get<int>()) << folder;
        runLogs.push_back(readBytes(log));
    }
    const std::string yearLog = readBytes(fs::path(PegaCaminho("D", opts.ini)) / "LOG032007.XML");
    // Equal to one run's whole log, not a mix of the two.
    EXPECT_TRUE(yearLog == runLogs[0] || yearLog == runLogs[1]);
    // Each set holds its own entity's register record.
    const std::string prefeituraRecord = readBytes(opts.data / "VORA2007/01-03/Mensal/ATUNGEST.txt");
    ASSERT_FALSE(prefeituraRecord.empty());
    // Each entity's set carries its own register file, and the two differ.
    EXPECT_NE(prefeituraRecord, readBytes(opts.data / "VORA2007/02-03/Mensal/ATUNGEST.txt"));
}

// With parallel=1, runs after the held one wait in order. Cancelling a waiting run drops it and
// moves the next up. A missing report helper gives 503 naming tcese-report. A validate run writes
// nothing, and its log is kept only in memory until a restart.
TEST_F(Runs, OneAtATimeTheNextWaitsInOrderThenRuns) {
    opts.parallel = 1;
    // A helper path that does not exist, so the PDF route reports the helper missing.
    opts.reportHelper = dir.path() / "not-installed";
    start();
    const Signed ana = signedIn("ana");
    const Signed bia = signedIn("bia");
    const std::int64_t first = heldAtSave(ana);
    const std::int64_t second = started(bia, 2);
    // The first run holds the only slot, so bia's run waits first in line.
    const json waiting = runOf(bia, second);
    EXPECT_EQ(waiting.at("state"), "queued");
    EXPECT_EQ(waiting.at("queue_position"), 1);
    const std::int64_t third = started(bia, 2, "validate");
    EXPECT_EQ(runOf(bia, third).at("queue_position"), 2);
    // A waiting run cancelled is dropped; the one behind it moves up.
    EXPECT_EQ(post("/api/runs/" + std::to_string(second) + "/cancel", bia, {{"X-CSRF-Token", bia.csrf}})->status, 202);
    // The cancelled waiting run ends cancelled at once, without ever running.
    EXPECT_EQ(runOf(bia, second).at("state"), "cancelled");
    EXPECT_EQ(runOf(bia, third).at("queue_position"), 1);
    releaseSave();
    EXPECT_EQ(ended(ana, first).at("state"), "done");
    // A server without the report's helper says so.
    const auto pdf = get("/api/runs/" + std::to_string(first) + "/log.pdf", ana);
    // 503: the server is working, but the report cannot be made here.
    EXPECT_EQ(pdf->status, 503);
    EXPECT_NE(pdf->body.find("tcese-report"), std::string::npos) << pdf->body;
    const json validated = ended(bia, third);
    EXPECT_EQ(validated.at("state"), "done");
    EXPECT_EQ(validated.at("kind"), "validate");
    // Validar writes nothing, and there is no set of it to fetch or check.
    EXPECT_FALSE(fs::exists(opts.data / "VORA2007/02-03"));
    for (const char* what : {"/files.zip", "/files/ATUNGEST.txt", "/check"})
        EXPECT_GE(get("/api/runs/" + std::to_string(third) + what, bia)->status, 400) << what;
    const json record = json::parse(get("/api/deliveries", bia)->body).at("deliveries");
    // Two rows for bia, the cancelled export and the validate, with the validate first as the
    // newest. Neither has a fingerprint.
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].at("kind"), "validate");
    EXPECT_EQ(record[0].at("zip_sha256"), "");

    // Its problems live as long as the server; after a restart the page says what to do.
    EXPECT_EQ(json::parse(get("/api/runs/" + std::to_string(third) + "/log", bia)->body).at("entries").size(),
              validated.at("problems").get<std::size_t>());
    // A validate run's log lives only in memory, so it is gone after the restart.
    server->stop();
    thread.join();
    server.reset();
    start();
    const auto gone = get("/api/runs/" + std::to_string(third) + "/log", signedIn("bia"));
    // 404, with text telling the user to validate the month again.
    EXPECT_EQ(gone->status, 404);
    EXPECT_NE(gone->body.find("Valide o mês novamente"), std::string::npos) << gone->body;
}

// The database server stops answering in the middle of a run: "Cancelar" ends it all
// the same, and so does stopping the office server.
TEST_F(Runs, ARunWhoseDatabaseServerFrozeEndsOnCancelAndOnStop) {
    // Uses the demo's database through a proxy that can be frozen, so a run can be left waiting on
    // a server that does not answer.
    const fs::path base = demoIni().parent_path() / "VORA_8/CIDADES/DEMO/";
    tcese::testing::letTheServerIn(base / "ARQ2007/VORA2007.FDB", "/");
    tcese::testing::FreezingProxy proxy(3050);
    // An empty string means the database server answers through the proxy; otherwise it gives the
    // reason it does not.
    const std::string why = tcese::testing::serverUnavailable(proxy.host() + ":" + (base / "ARQ2007/VORA2007.FDB").string());
    if (!why.empty()) {
        // When the environment requires the database server, its absence fails the test; otherwise
        // the test is skipped.
        if (tcese::testing::serverRequired()) FAIL() << "servidor Firebird exigido e indisponível: " << why;
        GTEST_SKIP() << "Nenhum servidor Firebird em localhost:3050 (tools/firebird-server.sh inicia um): " << why;
    }
    // An ini whose Servidor is the proxy's address, so every statement of the run goes through it.
    opts.ini = dir.path() / "Vora-servidor.ini";
    std::ofstream(opts.ini) << "[VORA]\nAno=2007\nServidor=" << proxy.host() << "\nSO_Servidor=LINUX\n"
                            << "Caminho_Base_Dados=" << base.string() << "\nDiretorio_Servidor=" << base.string() << "\n";
    start();
    const Signed ana = signedIn("ana");
    // The server thaws by itself should the run not end, so that the test fails instead of hanging.
    struct Thaw {
        tcese::testing::FreezingProxy& proxy;
        // Runs on every way out of the test, including an ASSERT's early return, so the proxy is
        // never left frozen.
        ~Thaw() { proxy.freeze(false); }
    } thaw{proxy};
    // Held at the chart of accounts, a local file; frozen there, the run's next statement
    // waits for a server that does not answer.
    const auto frozenMidRun = [&](std::int64_t& id) {
        // Held at the chart, then frozen, then released: the run's next statement reaches a proxy
        // that holds it unanswered.
        holdAtChart();
        id = started(ana, 1);
        const int chartFd = chartReader();
        proxy.freeze(true);
        releaseChart(chartFd);
        // Waits up to 600 × 50 ms = 30 s for the proxy to be holding a request.
        for (int i = 0; i < 600 && !proxy.holding(); ++i) std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(proxy.holding()) << "the run did not call the server again: " << runOf(ana, id).dump().substr(0, 600);
        EXPECT_EQ(runOf(ana, id).at("state"), "running");
    };
    using clock = std::chrono::steady_clock;

    std::int64_t id = 0;
    frozenMidRun(id);
    // 202 while the database server is still frozen.
    EXPECT_EQ(post("/api/runs/" + std::to_string(id) + "/cancel", ana, {{"X-CSRF-Token", ana.csrf}})->status, 202);
    // A hang detector, not a speed target: the cancel does not wait for the server.
    const auto pressed = clock::now();
    json run;
    // Polls for up to 30 s for the run's end time.
    while (clock::now() - pressed < 30s && (run = runOf(ana, id)).at("end").get<std::string>().empty())
        std::this_thread::sleep_for(50ms);
    ASSERT_FALSE(run.at("end").get<std::string>().empty()) << "\"Cancelar\" did not end a run whose server is frozen";
    EXPECT_EQ(run.at("state"), "cancelled");
    EXPECT_EQ(run.at("status"), 130);
    proxy.freeze(false);
    // releaseChart already put the table back. The next holdAtChart sets chart again.
    chart.clear();

    // Frozen again, and the office server told to stop: it stops, the run interrupted.
    frozenMidRun(id);
    // Set once stop() has returned, so the thaw thread stops waiting early.
    std::atomic<bool> stopped{false};
    // Unfreezes after at most 800 × 50 ms = 40 s even if stop() hangs, so a hang shows as a failed
    // time check instead of a stuck test.
    std::thread thawLater([&] {
        for (int i = 0; i < 800 && !stopped; ++i) std::this_thread::sleep_for(50ms);
        proxy.freeze(false);
    });
    const auto stopping = clock::now();
    server->stop();
    // Measured before the thaw can happen, unless stop() took more than 40 s.
    const auto took = clock::now() - stopping;
    stopped = true;
    thawLater.join();
    thread.join();
    server.reset();
    EXPECT_LT(took, 30s) << "a frozen database server held the office server's stop";
    start();
    // The run cut short by the stop is marked interrupted when the server starts again.
    EXPECT_EQ(runOf(signedIn("ana"), id).at("state"), "interrupted");
}

// A run held at the chart while the server stops ends interrupted, never done. After a restart it
// has no status, but it has an end time.
TEST_F(Runs, AServerStoppedMidRunLeavesItInterruptedNeverDone) {
    start();
    const Signed ana = signedIn("ana");
    holdAtChart();
    const std::int64_t id = started(ana, 1);
    const int chartFd = chartReader();
    // stop() may wait for the held run, so it is called from a thread of its own while the test
    // releases the run.
    std::thread stopper([&] { server->stop(); });
    // Once the server takes no more runs (a request for the held one joined it until
    // then), the held one has been told to stop.
    for (int i = 0; i < 200; ++i) {
        // While stop is under way, a request for the held month joins it. No answer or a 503 means
        // the server takes no more runs.
        const auto r = startRun(ana, R"({"entity": 1, "month": "03"})");
        if (!r || r->status == 503) break;
        std::this_thread::sleep_for(50ms);
    }
    // Released only after the stop was seen, so the run sees the stop and ends without finishing
    // the export.
    releaseChart(chartFd);
    stopper.join();
    thread.join();
    server.reset();

    start();
    const Signed again = signedIn("ana");
    const json run = runOf(again, id);
    EXPECT_EQ(run.at("state"), "interrupted");
    // No exit status is known for an interrupted run.
    EXPECT_TRUE(run.at("status").is_null());
    EXPECT_FALSE(run.at("end").get<std::string>().empty());
}

// Drives the tcese user subcommands through a shell on one accounts file. Each step's exit status
// is checked, and the end state is one account, ana, with entities 1 and 2 and the changed
// password.
TEST(UserCommand, ManagesTheAccountsFile) {
    using tcese::testing::runShell;
    TempDir dir;
    const std::string users = " --users " + dir.str() + "users.json";
    const std::string tcese = std::string(TCESE_BINARY_DIR) + "/tcese ";
    const struct {
        const char* input;  // standard input; nullptr: none (not a terminal)
        std::string args;
        int status;
    } steps[] = {
        {"senha-da-ana\n", "user add ana --entities 1,2 --password-stdin", 0},
        {"senha-da-ana\n", "user add ana --entities 1 --password-stdin", 2},   // exists
        {"curta\n", "user add bia --entities 1 --password-stdin", 2},          // short
        {"senha-da-bia\n", "user add bia --entities 0 --password-stdin", 2},   // entity
        {nullptr, "user add bia --entities 2", 2},                             // no terminal to ask
        {"senha-da-bia\n", "user add bia --entities 2 --password-stdin", 0},
        {"outra-senha\n", "user passwd ninguem --password-stdin", 2},
        {"outra-senha\n", "user passwd ana --password-stdin", 0},
        {nullptr, "user remove ninguem", 2},
        {nullptr, "user remove bia", 0},
    };
    for (const auto& s : steps) {
        // Input is piped with printf. Steps with no input get </dev/null, so there is no terminal
        // to ask for a password.
        const std::string in = s.input ? std::string("printf '") + s.input + "' | " : "";
        const auto o = runShell(in + tcese + s.args + users + (s.input ? "" : " </dev/null") + " 2>&1");
        EXPECT_EQ(o.status, s.status) << s.args << "\n" << o.output;
    }
    const auto list = runShell(tcese + "user list" + users);
    EXPECT_EQ(list.status, 0);
    // One line per account: the name, a tab, then the entity codes joined with commas.
    EXPECT_EQ(list.output, "ana\t1,2\n");
    const Accounts a = Accounts::load(dir.path() / "users.json");
    EXPECT_NE(a.signIn("ana", "outra-senha"), nullptr);
}

// "sudo tcese user add" on the service's file (/var/lib/tcese, user tcese): a file
// left to root, mode 0600, would lock the service out of every account.
TEST(UserCommand, RootWritesTheFileAsItsOwner) {
    // Only root can chown to another user, so the test is skipped otherwise.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    TempDir dir;
    // Numeric ids only. chown does not need them to name a real user or group.
    const uid_t owner = 65534;  // any user but root; need not exist
    const gid_t group = 65533;
    // The folder's owner is what a new accounts file is given.
    ASSERT_EQ(::chown(dir.path().c_str(), owner, group), 0);
    const fs::path file = dir.path() / "users.json";
    const std::string tcese = std::string(TCESE_BINARY_DIR) + "/tcese ";
    for (const char* args : {"user add ana --entities 1 --password-stdin",    // new: the folder's owner
                             "user passwd ana --password-stdin"}) {           // kept
        // The add makes the file and the passwd rewrites it. After each, the file must have the
        // folder's owner and group and mode 0600.
        const auto o = tcese::testing::runShell("printf 'senha-da-ana\\n' | " + tcese + args + " --users " +
                                                file.string() + " 2>&1");
        ASSERT_EQ(o.status, 0) << args << "\n" << o.output;
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, owner) << args;
        EXPECT_EQ(st.st_gid, group) << args;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << args;
    }
    // Root's own folder: root's file, as before.
    ASSERT_EQ(::chown(dir.path().c_str(), 0, 0), 0);
    // With folder and file both root's, a rewrite keeps root as the owner.
    ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
    ASSERT_EQ(tcese::testing::runShell("printf 'senha-nova-1\\n' | " + tcese + "user passwd ana --password-stdin --users " +
                                       file.string()).status,
              0);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
}

// Run as root without --allow-root, serve exits with status 2 and says why, naming root.
TEST(ServeCommand, RefusesRootUnlessTold) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    TempDir dir;
    writeFile(dir.path() / "Vora.ini", "[VORA]\nAno=2007\nCaminho_Base_Dados=" + dir.str() + "\n");
    const auto o = tcese::testing::runTcese("serve --ini " + dir.str() + "Vora.ini --data " + dir.str() + "data");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.output.find("root"), std::string::npos);
}

// Starts the real program on a fresh demo with port 0, waits for it to print its URL, and sends
// SIGTERM. It must exit with status 0 within 10 s, or it is killed and the test fails.
TEST(ServeCommand, ServesTheDemoUntilSigterm) {
    TempDir dir;
    ASSERT_EQ(tcese::testing::runTcese("demo --dir " + dir.str() + "demo").status, 0);
    const fs::path out = dir.path() / "out.txt";
    // exec makes the shell become tcese, so the SIGTERM sent to pid reaches the server itself.
    // --allow-root lets the test also run as root.
    const std::string cmd = "exec " + std::string(TCESE_BINARY_DIR) + "/tcese serve --ini " + dir.str() +
                            "demo/Vora.ini --data " + dir.str() + "data --users " + dir.str() +
                            "users.json --listen 127.0.0.1:0 --allow-root >" + out.string() + " 2>&1";
    const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawn with the current environment; the output goes to out.txt.
    ASSERT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
    std::string said;
    // Reads the output every 100 ms, for up to 30 s, until a URL appears.
    for (int i = 0; i < 300 && said.find("http://") == std::string::npos; ++i) {
        std::this_thread::sleep_for(100ms);
        said = readBytes(out);
    }
    EXPECT_NE(said.find("tcese serve: http://127.0.0.1:"), std::string::npos) << said;
    ::kill(pid, SIGTERM);
    // -1 stays only if waitpid never reaped the child. With WNOHANG it returns 0 and leaves status
    // alone while the child runs.
    int status = -1;
    // Up to 100 × 100 ms = 10 s for the child to exit.
    for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(100ms);
    if (status == -1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "still serving 10 s after SIGTERM";
    }
    // A clean exit with status 0, not a death by the signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readBytes(out);
}

}  // namespace
