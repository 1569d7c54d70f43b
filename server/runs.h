#pragma once
// The office server's runs: each an export (Gerar) or a check (Validar) of one
// database, entity and month, on a connection and snapshot of its own, in a worker of
// its own; a few at a time, the others waiting in order. A request for a run already
// waiting or going joins it. A run goes on when its followers go away; it keeps its
// state for them and wakes them at each change.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/connection.h"
#include "engine/runservice.h"
#include "server/record.h"

namespace tcese::server {

enum class RunKind { Export, Validate };

const char* kindName(RunKind k);

// What a run is asked for.
struct RunParams {
    std::string database;    // "VORA2007"
    int entity = 0;
    std::string entityName;  // "01 - PREFEITURA MUNICIPAL"
    int month = 0;           // 1..12, 14
    RunKind kind = RunKind::Export;
    std::string account;
};

// Text for the browser: no server path (the data root's prefix removed, any other
// absolute path cut to its last name) and no database engine text.
std::string browserText(const std::string& text, const std::filesystem::path& dataRoot);

// One run as its followers see it. Every member is read and changed under `mutex`.
class Run {
public:
    Run(std::int64_t id, RunParams params, std::string start) : id(id), params(std::move(params)), start_(std::move(start)) {}

    const std::int64_t id;
    const RunParams params;
    std::atomic<bool> cancel{false};

    // The run JSON of the contract.
    nlohmann::json toJson() const;
    // Events from `from` on (each: name, one JSON line); `ended` once the last is there.
    struct Event {
        std::string name;
        std::string data;
    };
    // Waits up to `wait` for events past `from`; returns those and moves `from` on.
    std::vector<Event> eventsAfter(std::size_t& from, std::chrono::milliseconds wait, bool& ended) const;
    // The whole run JSON and the index of the next event, taken together.
    std::pair<nlohmann::json, std::size_t> snapshot(bool& ended) const;
    // The entries of the run's log (its problems), kept when it ended.
    std::vector<Problem> problems() const;
    bool ended() const;
    // Ended before `t`: its state may leave memory (the record and its folder still answer).
    bool endedBefore(std::chrono::steady_clock::time_point t) const;
    // Its events, once nobody can still be following them.
    void dropEvents();
    void wake() const { changed_.notify_all(); }

private:
    friend class RunManager;
    friend class RunWatcher;
    nlohmann::json jsonLocked() const;
    void push(std::string name, const nlohmann::json& data);  // with mutex held

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::string state_ = "queued";
    int queuePosition_ = 0;
    const std::string start_;
    std::string end_;
    int overall_[2] = {0, 0};
    long file_[2] = {0, 0};
    std::string current_;
    std::vector<FileReport> files_;
    std::vector<std::string> dates_;  // each file's "Data" as the list shows it
    std::vector<Problem> problems_;
    std::optional<int> status_;
    std::vector<std::pair<std::string, std::string>> messages_;  // kind, text
    std::string summary_;
    std::string firstErrorFile_;
    std::string error_;
    std::vector<Event> events_;
    bool ended_ = false;
    std::chrono::steady_clock::time_point endedAt_{};
    Connection* connection_ = nullptr;  // while the run has one: a cancel stops its statement
    std::chrono::steady_clock::time_point cancelAt_{};  // the first cancel
    bool aborted_ = false;                               // its connection was cut
    std::chrono::steady_clock::time_point lastProgress_{};
};

class RunManager {
public:
    struct Options {
        std::filesystem::path ini;
        std::filesystem::path dataRoot;  // canonical
        int parallel = 2;
    };
    // Starts the workers.
    RunManager(Options opts, DeliveryRecord& record);
    // stop().
    ~RunManager();
    RunManager(const RunManager&) = delete;
    RunManager& operator=(const RunManager&) = delete;

    // The run of the same database, entity, month and kind waiting or going (joined:
    // false), else a new one waiting in order (true). No run once the server stops.
    std::pair<std::shared_ptr<Run>, bool> start(const RunParams& params);
    // A run of this server's life; null for one only in the record.
    std::shared_ptr<Run> find(std::int64_t id) const;
    // Cancels as "Cancelar" does; a waiting run is dropped as cancelled. The state after.
    std::string cancel(Run& run);
    // Cancels every run, waits for them, records them as interrupted; followers are
    // let go. Later starts are refused. Safe to call more than once.
    void stop();
    bool stopping() const { return stopping_; }

    // The run's folder under the data root ("VORA2007/01-03").
    static std::string folderOf(const std::string& database, int entity, int month);

private:
    void work();
    // Presses every cancelled run's statement until the run ends, and cuts the
    // connection of one whose server does not answer.
    void pressCancels();
    void pressOnce(Run& run);  // with run.mutex_ held
    void execute(const std::shared_ptr<Run>& run);
    void positionsChanged();  // with mutex_ held
    void forgetOldRuns();     // with mutex_ held
    void finish(const std::shared_ptr<Run>& run, const std::string& state, const ExportOutcome* outcome);

    Options opts_;
    DeliveryRecord& record_;
    mutable std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::shared_ptr<Run>> queue_;
    std::map<std::int64_t, std::shared_ptr<Run>> runs_;
    std::vector<std::thread> workers_;
    std::mutex pressMutex_;
    std::condition_variable pressWake_;
    bool pressDone_ = false;
    std::thread presser_;
    std::atomic<bool> stopping_{false};
    std::once_flag stopped_;
};

}  // namespace tcese::server
