// The office server beside the run it serves, on a demo city at scale 100, March,
// entity 01:
//   DirectRun           runExport alone, into a folder of its own as the server's runs
//   ServerRun           the same run asked for through the server, until it has ended
//   ServerRunFollowed   the same, with 50 clients following its events
//   RunStateUnderLoad   GET /api/runs/ID from 20 clients at once: p50 and p99 in ms
//
//   TCESE_BENCH_DIR=/dados/bench   where the demo city is kept between runs
//                                  (default /tmp/tcese-bench-serve)
//   TCESE_BENCH_SCALE=10           another scale
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/pegacaminho.h"
#include "config/settings.h"
#include "data/datamodule.h"
#include "data/shutdown.h"
#include "db/demo.h"
#include "engine/runservice.h"
#include "generators/catalogue.h"
#include "server/accounts.h"
#include "server/server.h"

using namespace tcese;
using namespace tcese::server;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

// The folder that holds the demo city, the server's data root, the users file and the direct run's
// output: TCESE_BENCH_DIR when it is set and not empty, else /tmp/tcese-bench-serve.
fs::path benchDir() {
    const char* base = std::getenv("TCESE_BENCH_DIR");
    return base && *base ? fs::path(base) : fs::path("/tmp/tcese-bench-serve");
}

// Read with atoi, so text that is not a number gives 0, which is raised to 1, as is any negative
// value; unset or empty gives 100.
int scale() {
    const char* s = std::getenv("TCESE_BENCH_SCALE");
    return s && *s ? std::max(1, std::atoi(s)) : 100;
}

// The demo city, made once and kept.
const fs::path& demoIni() {
    // A static local, so this runs once, on the first call, and later calls return the same path
    // without looking at the folder again. The demo is made only when Vora.ini is missing. If
    // createDemo throws, the static stays uninitialised and the next call tries again.
    static const fs::path ini = [] {
        const fs::path dir = benchDir() / ("escala" + std::to_string(scale()));
        if (!fs::exists(dir / "Vora.ini")) {
            std::cerr << "bench_serve: creating the demo at scale " << scale() << " in " << dir << "\n";
            DemoOptions o;
            o.dir = dir;
            o.scale = scale();
            o.force = true;
            createDemo(o);
        }
        return dir / "Vora.ini";
    }();
    return ini;
}

// A server on loopback with one account for entity 1, on a data root of its own.
class Office {
public:
    Office() {
        // The data root is emptied and made again, so nothing from an earlier Office is left in
        // it. The users file is rewritten with the one account.
        root_ = benchDir() / "serve-data";
        fs::remove_all(root_);
        fs::create_directories(root_);
        Accounts a;
        a.add("bench", "senha-do-bench", {1});
        a.save(benchDir() / "users.json");
        ServeOptions opts;
        opts.ini = demoIni();
        opts.data = root_;
        opts.users = benchDir() / "users.json";
        opts.port = 0;
        opts.signInDelay = std::chrono::milliseconds(0);
        opts.signInDelayCeiling = std::chrono::milliseconds(0);
        server_ = std::make_unique<OfficeServer>(opts, std::vector<EntityInfo>{{"VORA2007", 1, "PREFEITURA MUNICIPAL"}});
        port_ = server_->bind();
        // bind() runs on this thread before listen() starts on thread_, so port_ is known before
        // the login below.
        thread_ = std::thread([this] { server_->listen(); });
        httplib::Client c("127.0.0.1", port_);
        const auto r = c.Post("/login", httplib::Params{{"user", "bench"}, {"password", "senha-do-bench"}});
        const std::string set = r ? r->get_header_value("Set-Cookie") : "";
        // Only the cookie's name=value is kept: "sid=ab12; Path=/; HttpOnly" becomes "sid=ab12".
        // With no answer the header is empty, and so is the cookie.
        cookie_ = set.substr(0, set.find(';'));
        const auto s = c.Get("/api/session", headers());
        // The token stays empty when the session does not answer 200, and start() then sends an
        // empty X-CSRF-Token.
        csrf_ = s && s->status == 200 ? json::parse(s->body).at("csrf").get<std::string>() : "";
    }
    ~Office() {
        server_->stop();
        thread_.join();
    }
    httplib::Headers headers() const { return {{"Cookie", cookie_}}; }
    httplib::Client client() const { return httplib::Client("127.0.0.1", port_); }

    // Asks for March of entity 1; the run's id.
    std::int64_t start() const {
        auto c = client();
        auto h = headers();
        h.emplace("X-CSRF-Token", csrf_);
        const auto r = c.Post("/api/runs", h, R"({"entity": 1, "month": "03"})", "application/json");
        // Anything but 201 throws, with the status and body, or with "no answer" when no response
        // came. A run that did not start is therefore never polled.
        if (!r || r->status != 201) throw std::runtime_error("run not started: " + (r ? std::to_string(r->status) + " " + r->body : std::string("no answer")));
        return json::parse(r->body).at("id").get<std::int64_t>();
    }
    // Polls until the run has ended; its state.
    std::string waitEnd(std::int64_t id) const {
        auto c = client();
        // Failed requests and non-200 answers are simply retried. The run counts as ended once its
        // "end" is not empty, and its "state" is returned for the caller to compare with "done".
        // Polling every 20 ms means an ending is seen up to about 20 ms late.
        for (;;) {
            const auto r = c.Get("/api/runs/" + std::to_string(id), headers());
            if (r && r->status == 200) {
                const json j = json::parse(r->body);
                if (!j.at("end").get<std::string>().empty()) return j.at("state");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    fs::path root_;
    std::unique_ptr<OfficeServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::string cookie_;
    std::string csrf_;
};

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void DirectRun(benchmark::State& state) {
    const fs::path folder = benchDir() / "direct";
    for (auto _ : state) {
        // The folder is cleared before t0, so removing the old output is not timed; connecting and
        // the run are.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const auto t0 = Clock::now();
        DataModule dm;
        dm.Conexao.setDatabase(ConexaoBeforeConnect(Settings::load(demoIni())));
        dm.Conexao.connect();
        ExportRequest req;
        req.ini = demoIni();
        req.months = {3};
        req.entities = {1};
        req.folder = folder.string() + "/";
        req.runFolders = true;
        req.annual = annualCatalogue();
        req.monthly = monthlyCatalogue();
        RunObserver quiet;
        const ExportOutcome o = runExport(dm, req, quiet);
        state.SetIterationTime(since(t0));
        if (o.runs.empty()) state.SkipWithError("the run did not complete");
    }
}

// Timed from the POST to the poll that sees the run ended. The followers are joined only
// afterwards, so waiting for their streams to close is not counted.
void serverRun(benchmark::State& state, int followers) {
    Office office;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const std::int64_t id = office.start();
        std::atomic<long> events{0};
        std::vector<std::thread> following;
        for (int i = 0; i < followers; ++i)
            following.emplace_back([&] {
                auto c = office.client();
                c.set_read_timeout(600);
                c.Get("/api/runs/" + std::to_string(id) + "/events", office.headers(),
                      [&](const char*, std::size_t) {
                          ++events;
                          return true;
                      });
            });
        const std::string end = office.waitEnd(id);
        state.SetIterationTime(since(t0));
        for (auto& t : following) t.join();
        if (end != "done") state.SkipWithError(("the run ended " + end).c_str());
        // Chunks from all followers divided by their number, so 1000 chunks over 50 followers
        // gives 20. With no followers it is 0 rather than a division by zero.
        state.counters["chunks_per_follower"] = followers ? static_cast<double>(events) / followers : 0;
    }
}

void ServerRun(benchmark::State& state) { serverRun(state, 0); }
void ServerRunFollowed(benchmark::State& state) { serverRun(state, 50); }

void RunStateUnderLoad(benchmark::State& state) {
    Office office;
    // The run ends before any timing, so every request below reads the state of a finished run.
    const std::int64_t id = office.start();
    office.waitEnd(id);
    constexpr int kClients = 20;
    constexpr int kEach = 50;
    for (auto _ : state) {
        // One vector per client, written only by its own thread, so no lock is needed.
        std::vector<std::vector<double>> ms(kClients);
        std::vector<std::thread> clients;
        const auto t0 = Clock::now();
        for (int i = 0; i < kClients; ++i)
            clients.emplace_back([&, i] {
                auto c = office.client();
                c.set_keep_alive(true);  // as a browser does
                for (int k = 0; k < kEach; ++k) {
                    const auto t = Clock::now();
                    const auto r = c.Get("/api/runs/" + std::to_string(id), office.headers());
                    if (r && r->status == 200) ms[i].push_back(since(t) * 1000);
                }
            });
        for (auto& t : clients) t.join();
        state.SetIterationTime(since(t0));
        std::vector<double> all;
        for (const auto& m : ms) all.insert(all.end(), m.begin(), m.end());
        std::sort(all.begin(), all.end());
        // Each iteration should give 20 × 50 = 1000 timings, and fewer marks it as failed. With
        // none at all the counters are skipped, because all[size() - 1] would not exist.
        if (all.size() != static_cast<std::size_t>(kClients * kEach)) state.SkipWithError("requests failed");
        if (all.empty()) continue;
        state.counters["p50_ms"] = all[all.size() / 2];
        // Indices into the sorted list: with 1000 timings, p50 is element 500 and p99 is element
        // 990. The min keeps the index at or below size() - 1 for short lists.
        state.counters["p99_ms"] = all[std::min(all.size() - 1, all.size() * 99 / 100)];
        state.counters["requests"] = static_cast<double>(all.size());
    }
}

}  // namespace

// Each benchmark runs exactly 3 iterations and reports the times given to SetIterationTime, in
// milliseconds.
BENCHMARK(DirectRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ServerRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ServerRunFollowed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RunStateUnderLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    // Held for all of main, so it is destroyed only after every benchmark, and each Office within
    // it, has finished.
    const data::EngineShutdown engineShutdown;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
