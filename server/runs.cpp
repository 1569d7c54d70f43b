/*
 * Runs database exports and checks on worker threads, one queue in request order. `start` records
 * a queued delivery and either joins an unended run of the same database, entity, month and kind
 * or queues a new one. Each worker pops a run, connects, and passes a `RunWatcher` to `runExport`;
 * the watcher copies the engine's callbacks into the `Run` under its mutex and appends JSON events
 * that followers read with `eventsAfter`. A presser thread keeps cancelling the statements of
 * flagged runs and cuts their connection after `kCancelGrace`. `finish` writes the record, then
 * publishes the end all at once; the manager's mutex is taken before a run's.
 */
#include "server/runs.h"

#include <algorithm>

#include "config/pegacaminho.h"
#include "config/settings.h"
#include "data/datamodule.h"
#include "engine/runsummary.h"
#include "generators/catalogue.h"
#include "server/archive.h"
#include "server/sessions.h"

namespace tcese::server {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Pads to two digits: 3 gives "03" and 14 stays "14".
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Any state not named here, including one still being written, reads as "filling".
const char* stateName(int state) {
    switch (state) {
        case kStateWithErrors: return "errors";
        case kStateSuccess: return "success";
        case kStateNoRecords: return "empty";
        default: return "filling";
    }
}

const char* messageKind(MessageKind k) {
    switch (k) {
        case MessageKind::Warning: return "warning";
        case MessageKind::Error: return "error";
        case MessageKind::Info: return "info";
    }
    // Reached only for a value outside the enum.
    return "info";
}

// The search resumes past the inserted text, so a replacement that contains `from` is not scanned
// again. An empty `from` would match at every position and never end, so it is refused.
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

const char* kindName(RunKind k) { return k == RunKind::Validate ? "validate" : "export"; }

std::string browserText(const std::string& text, const fs::path& dataRoot) {
    // Our words come first; the engine's (English, with the statement) after ":\n".
    std::string out = text;
    // Cuts at the first ":\n" unless it opens the text: "Falha ao abrir:\nERROR..." becomes "Falha
    // ao abrir."
    const auto engine = out.find(":\n");
    if (engine != std::string::npos && engine > 0) out = out.substr(0, engine) + ".";
    // Paths under the data root become relative: "<root>/VORA2007/01-03/a.txt" becomes
    // "VORA2007/01-03/a.txt".
    replaceAll(out, dataRoot.string() + "/", "");
    // Any other absolute path (the system's temporary folder): its last name only.
    for (std::size_t at = 0; (at = out.find('/', at)) != std::string::npos;) {
        // A slash starts a path only at the text's start or after a space, quote, apostrophe,
        // parenthesis or newline; the slashes inside "VORA2007/01-03" follow a letter or digit and
        // stay.
        if (at > 0 && out[at - 1] != ' ' && out[at - 1] != '"' && out[at - 1] != '(' && out[at - 1] != '\'' &&
            out[at - 1] != '\n') {
            ++at;
            continue;
        }
        // The path runs up to a space, quote, apostrophe, closing parenthesis, newline, comma or
        // semicolon.
        std::size_t end = out.find_first_of(" \"')\n,;", at);
        if (end == std::string::npos) end = out.size();
        // A trailing full stop ends the sentence, not the name.
        while (end > at && out[end - 1] == '.') --end;
        const std::string path = out.substr(at, end - at);
        const std::string last = fs::path(path).filename().string();
        // "em /tmp/abc/x.zip." becomes "em x.zip.", and the search goes on after the shortened
        // name.
        out.replace(at, path.size(), last);
        at += last.size() + 1;
    }
    return out;
}

// --- Run

json Run::toJson() const {
    std::lock_guard lock(mutex_);
    return jsonLocked();
}

// Must be called with `mutex_` held. "problems" is only the count; the full list comes from
// `problems()`. "status" is null until `finish` sets one, and stays null for an interrupted run.
json Run::jsonLocked() const {
    json files = json::array();
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const FileReport& f = files_[i];
        files.push_back({{"name", f.name},
                         {"lines", f.lines},
                         {"bytes", f.bytes},
                         {"date", i < dates_.size() ? dates_[i] : ""},
                         {"state", stateName(f.state)},
                         {"icon", f.state}});
    }
    json messages = json::array();
    for (const auto& [kind, text] : messages_) messages.push_back({{"kind", kind}, {"text", text}});
    return {{"id", id},
            {"kind", kindName(params.kind)},
            {"state", state_},
            {"database", params.database},
            {"entity", params.entity},
            {"entity_name", params.entityName},
            {"month", twoDigits(params.month)},
            {"account", params.account},
            {"queue_position", queuePosition_},
            {"start", start_},
            {"end", end_},
            {"progress", {{"overall", {overall_[0], overall_[1]}}, {"file", {file_[0], file_[1]}}, {"current", current_}}},
            {"files", files},
            {"problems", problems_.size()},
            {"status", status_ ? json(*status_) : json(nullptr)},
            {"messages", messages},
            {"summary", summary_},
            {"first_error_file", firstErrorFile_},
            {"error", error_}};
}

// The data is serialized once, as a single compact JSON line; every waiter in `eventsAfter` is
// woken.
void Run::push(std::string name, const nlohmann::json& data) {
    events_.push_back({std::move(name), data.dump()});
    changed_.notify_all();
}

std::vector<Run::Event> Run::eventsAfter(std::size_t& from, std::chrono::milliseconds wait, bool& ended) const {
    std::unique_lock lock(mutex_);
    // Returns at once when the run has ended, so a caller loops only while `ended` comes back
    // false.
    changed_.wait_for(lock, wait, [&] { return events_.size() > from || ended_; });
    // `from` past the end, as after `dropEvents`, gives an empty list and resets `from` to the
    // current size.
    std::vector<Event> out(events_.begin() + static_cast<std::ptrdiff_t>(std::min(from, events_.size())),
                           events_.end());
    from = events_.size();
    ended = ended_;
    return out;
}

// Taking the JSON and the event count under one lock means a follower that reads events from that
// index gets each later change exactly once.
std::pair<json, std::size_t> Run::snapshot(bool& ended) const {
    std::lock_guard lock(mutex_);
    ended = ended_;
    return {jsonLocked(), events_.size()};
}

std::vector<Problem> Run::problems() const {
    std::lock_guard lock(mutex_);
    return problems_;
}

bool Run::ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

bool Run::endedBefore(std::chrono::steady_clock::time_point t) const {
    std::lock_guard lock(mutex_);
    // A steady clock, so changes to the wall clock do not age a run.
    return ended_ && endedAt_ < t;
}

void Run::dropEvents() {
    std::lock_guard lock(mutex_);
    // Swapping with an empty vector releases the storage, which `clear` would keep.
    std::vector<Event>().swap(events_);
}

// --- the run's observer: keeps the state, wakes the followers

class RunWatcher : public RunObserver {
public:
    RunWatcher(Run& run, const fs::path& root) : run_(run), root_(root) {}

    void exportRunStarting(const RunReport& r, std::size_t, std::size_t) override {
        std::lock_guard lock(run_.mutex_);
        // Kept so `fileRow` can find each closed file on disk and measure it.
        outputDir_ = r.outputDir;
    }
    void fileListCleared() override {
        std::lock_guard lock(run_.mutex_);
        // Both lists are cleared together so a file's date stays at its file's index.
        run_.files_.clear();
        run_.dates_.clear();
    }
    void fileCreated(int row, const FileRow& r) override { fileRow(row, r, true); }
    void fileClosed(int row, const FileRow& r) override { fileRow(row, r, false); }
    void fileProgress(long position, long maximum) override {
        std::lock_guard lock(run_.mutex_);
        run_.file_[0] = position;
        run_.file_[1] = maximum;
        progress();
    }
    void overallProgress(int position, int maximum) override {
        std::lock_guard lock(run_.mutex_);
        run_.overall_[0] = position;
        run_.overall_[1] = maximum;
        progress();
    }
    // The text is made fit for the browser before it is stored, so the kept log and the live event
    // say the same.
    void message(MessageKind kind, const std::string& text) override {
        std::lock_guard lock(run_.mutex_);
        const std::string shown = browserText(text, root_);
        run_.messages_.emplace_back(messageKind(kind), shown);
        run_.push("message", {{"kind", messageKind(kind)}, {"text", shown}});
    }

private:
    void fileRow(int row, const FileRow& r, bool created) {
        std::lock_guard lock(run_.mutex_);
        // Rows may arrive out of order: the lists grow to row + 1 and any gap holds an empty
        // report and an empty date.
        if (row < 0) return;
        const auto i = static_cast<std::size_t>(row);
        if (run_.files_.size() <= i) {
            run_.files_.resize(i + 1);
            run_.dates_.resize(i + 1);
        }
        FileReport& f = run_.files_[i];
        f.name = r.fileName;
        // Text that does not start with a number gives 0 lines.
        f.lines = r.lines.empty() ? 0 : std::atol(r.lines.c_str());
        f.state = r.stateIndex;
        std::error_code ec;
        // A file just created counts 0 bytes; a closed one is measured on disk, and 0 if it cannot
        // be read.
        const auto bytes = created ? 0 : fs::file_size(fs::path(outputDir_) / r.fileName, ec);
        f.bytes = ec ? 0 : bytes;
        run_.dates_[i] = r.date;
        if (created) {
            // A new file resets the per-file progress, so the bar starts again for it.
            run_.current_ = r.fileName;
            run_.file_[0] = run_.file_[1] = 0;
        }
        json data = {{"index", row},
                     {"name", f.name},
                     {"lines", f.lines},
                     {"bytes", f.bytes},
                     {"date", r.date},
                     {"state", stateName(f.state)},
                     {"icon", f.state}};
        run_.push("file", data);
    }
    // At most ten a second: the run's end and its files say the rest.
    void progress() {
        const auto now = std::chrono::steady_clock::now();
        // Updates that are dropped here still leave their values in `overall_` and `file_`, so the
        // next event or snapshot carries the latest numbers.
        if (now - run_.lastProgress_ < std::chrono::milliseconds(100)) return;
        run_.lastProgress_ = now;
        run_.push("progress", {{"overall", {run_.overall_[0], run_.overall_[1]}},
                               {"file", {run_.file_[0], run_.file_[1]}},
                               {"current", run_.current_}});
    }

    Run& run_;
    const fs::path& root_;
    std::string outputDir_;
};

// --- RunManager

std::string RunManager::folderOf(const std::string& database, int entity, int month) {
    // ("VORA2007", 1, 3) gives "VORA2007/01-03". An export and a check of the same month share
    // this folder.
    return database + "/" + twoDigits(entity) + "-" + twoDigits(month);
}

RunManager::RunManager(Options opts, DeliveryRecord& record) : opts_(std::move(opts)), record_(record) {
    // At least one worker, even for a `parallel` of zero or less.
    const int n = std::max(1, opts_.parallel);
    for (int i = 0; i < n; ++i) workers_.emplace_back([this] { work(); });
    presser_ = std::thread([this] { pressCancels(); });
}

RunManager::~RunManager() { stop(); }

std::pair<std::shared_ptr<Run>, bool> RunManager::start(const RunParams& params) {
    std::lock_guard lock(mutex_);
    if (stopping_) return {nullptr, false};
    forgetOldRuns();
    for (const auto& [id, run] : runs_) {
        const RunParams& s = run->params;
        // Only an unended run with all four equal is joined; an export and a check of the same
        // month are separate runs.
        if (s.database == params.database && s.entity == params.entity && s.month == params.month && s.kind == params.kind &&
            !run->ended())
            return {run, false};
    }
    Delivery d;
    d.account = params.account;
    d.database = params.database;
    d.entity = params.entity;
    d.month = params.month;
    d.kind = kindName(params.kind);
    d.folder = folderOf(params.database, params.entity, params.month);
    d.start = utcNow();
    d.result = "queued";
    // The delivery is written as queued first; its record id becomes the run's id.
    const std::int64_t id = record_.begin(d);
    auto run = std::make_shared<Run>(id, params, d.start);
    runs_[id] = run;
    queue_.push_back(run);
    positionsChanged();
    queued_.notify_one();
    return {run, true};
}

std::shared_ptr<Run> RunManager::find(std::int64_t id) const {
    std::lock_guard lock(mutex_);
    const auto it = runs_.find(id);
    // Null for a forgotten export and for any id from an earlier server life.
    return it == runs_.end() ? nullptr : it->second;
}

// A server that runs for months keeps only the last hour's ended exports in memory
// (their events and all); older ones answer from the record and their folder. A check
// (Validar) keeps its findings, which nothing else holds, but not its events.
void RunManager::forgetOldRuns() {
    // A check is never erased here, so it stays in `runs_` for the server's life with only its
    // events released.
    const auto before = std::chrono::steady_clock::now() - std::chrono::hours(1);
    std::erase_if(runs_, [&](const auto& entry) {
        const Run& run = *entry.second;
        if (!run.endedBefore(before)) return false;
        if (run.params.kind == RunKind::Export) return true;
        entry.second->dropEvents();
        return false;
    });
}

// Numbers the queue from 1 in order and sends a "run" event only to runs whose position changed.
// With A, B and C at 1, 2 and 3, popping A moves B to 1 and C to 2, and each gets an event.
void RunManager::positionsChanged() {
    int position = 0;
    for (const auto& run : queue_) {
        std::lock_guard lock(run->mutex_);
        ++position;
        if (run->queuePosition_ == position) continue;
        run->queuePosition_ = position;
        run->push("run", run->jsonLocked());
    }
}

std::string RunManager::cancel(Run& run) {
    std::shared_ptr<Run> dropped;
    {
        std::lock_guard lock(mutex_);
        // Set under `mutex_`, so a worker either pops the run after the flag is set and sees it,
        // or the run is still in the queue and is taken out here.
        run.cancel = true;
        const auto it = std::find_if(queue_.begin(), queue_.end(), [&](const auto& r) { return r.get() == &run; });
        if (it != queue_.end()) {
            dropped = *it;
            queue_.erase(it);
            positionsChanged();
        }
    }
    // A dropped run is finished outside `mutex_`, because `finish` writes the record and takes the
    // run's lock.
    if (dropped) finish(dropped, "cancelled", nullptr);
    std::lock_guard lock(run.mutex_);
    // A statement that runs long is stopped too; between records the run sees the flag.
    pressOnce(run);
    // "cancelled" for a dropped run; a run already going usually still says "running" until the
    // engine stops.
    return run.state_;
}

void RunManager::pressOnce(Run& run) {
    const auto now = std::chrono::steady_clock::now();
    // The first cancel sets the start of the grace period, even before the run has a connection.
    if (run.cancelAt_ == std::chrono::steady_clock::time_point{}) run.cancelAt_ = now;
    if (!run.connection_ || run.aborted_) return;
    // Within the grace the statement is asked to stop on every press; after it, the connection is
    // cut once and `aborted_` ends the pressing.
    if (now - run.cancelAt_ < kCancelGrace) {
        run.connection_->cancelOperation();
    } else {
        run.connection_->abortOperation();
        run.aborted_ = true;
    }
}

void RunManager::pressCancels() {
    std::unique_lock wait(pressMutex_);
    while (!pressDone_) {
        // Wakes every `kCancelRetry`, or sooner when `stop` signals.
        pressWake_.wait_for(wait, kCancelRetry);
        std::vector<std::shared_ptr<Run>> cancelled;
        {
            std::lock_guard lock(mutex_);
            // Shared pointers are copied so a run forgotten meanwhile stays alive while it is
            // pressed.
            for (const auto& [id, run] : runs_)
                if (run->cancel && !run->ended()) cancelled.push_back(run);
        }
        for (const auto& run : cancelled) {
            std::lock_guard lock(run->mutex_);
            pressOnce(*run);
        }
    }
}

void RunManager::stop() {
    std::call_once(stopped_, [this] {
        std::deque<std::shared_ptr<Run>> waiting;
        {
            std::lock_guard lock(mutex_);
            // From here `start` refuses, and each worker leaves at its next wait.
            stopping_ = true;
            // Queued runs are taken out so no worker picks them up; they are recorded as
            // interrupted only after every worker is back.
            waiting.swap(queue_);
            for (const auto& [id, run] : runs_) {
                // Every run is flagged and pressed once; one with no connection only gets its
                // cancel time set.
                run->cancel = true;
                std::lock_guard runLock(run->mutex_);
                pressOnce(*run);
            }
        }
        queued_.notify_all();
        // The presser goes on until every worker is back: a frozen server holds one
        // until its connection is cut.
        for (auto& w : workers_) w.join();
        {
            std::lock_guard wait(pressMutex_);
            pressDone_ = true;
        }
        pressWake_.notify_all();
        presser_.join();
        // Each of these is still "queued" in the record; here it becomes "interrupted".
        for (const auto& run : waiting) finish(run, "interrupted", nullptr);
        // Followers waiting for an event are let go.
        std::lock_guard lock(mutex_);
        for (const auto& [id, run] : runs_) run->wake();
    });
}

void RunManager::work() {
    for (;;) {
        std::shared_ptr<Run> run;
        {
            std::unique_lock lock(mutex_);
            // Stopping wins over a non-empty queue; runs are taken first in, first out.
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            run = queue_.front();
            queue_.pop_front();
            positionsChanged();
        }
        try {
            execute(run);
        } catch (const std::exception& e) {
            std::lock_guard lock(run->mutex_);
            // Whatever `execute` threw becomes the run's error, shown without server paths.
            run->error_ = browserText(e.what(), opts_.dataRoot);
        }
        // Covers each way `execute` returns without finishing: a failed connection, a cancel
        // before the export, or an exception.
        if (!run->ended()) finish(run, stopping_ ? "interrupted" : run->cancel ? "cancelled" : "failed", nullptr);
    }
}

void RunManager::execute(const std::shared_ptr<Run>& run) {
    {
        std::lock_guard lock(run->mutex_);
        // The run leaves the queue: its state and position change in one event.
        run->state_ = "running";
        run->queuePosition_ = 0;
        run->push("run", run->jsonLocked());
    }
    record_.started(run->id);
    const RunParams& params = run->params;

    DataModule dm;
    try {
        // Settings are read again for each run, and each run gets a connection of its own.
        dm.Conexao.setDatabase(ConexaoBeforeConnect(Settings::load(opts_.ini)));
        dm.Conexao.connect();
    } catch (const std::exception&) {
        std::lock_guard lock(run->mutex_);
        // The connection's own error text is not shown to the browser.
        run->error_ = "Erro ao Conectar com a Base de Dados!";
        return;
    }
    // Publishes the connection to the presser only while it exists: declared after `dm`,
    // `attached` is destroyed first, so the pointer is cleared before the connection goes.
    struct Attached {
        Run& run;
        Attached(Run& r, Connection& c) : run(r) {
            std::lock_guard lock(run.mutex_);
            run.connection_ = &c;
        }
        ~Attached() {
            std::lock_guard lock(run.mutex_);
            run.connection_ = nullptr;
        }
    } attached(*run, dm.Conexao);
    // A cancel that came in while connecting stops the run before anything is written; `work`
    // records it as cancelled.
    if (run->cancel) return;
    const fs::path base = opts_.dataRoot / params.database;
    fs::create_directories(base);
    ExportRequest req;
    req.ini = opts_.ini;
    req.months = {params.month};
    req.entities = {params.entity};
    req.folder = base.string() + "/";
    req.runFolders = true;
    // Supporting documents are read from "documentos-NN", with the entity's two digits, under the
    // database's folder.
    req.documents = (base / ("documentos-" + twoDigits(params.entity))).string() + "/";
    req.checkOnly = params.kind == RunKind::Validate;
    // The engine reads the run's cancel flag through this pointer.
    req.cancel = &run->cancel;
    req.annual = annualCatalogue();
    req.monthly = monthlyCatalogue();
    RunWatcher watcher(*run, opts_.dataRoot);
    const ExportOutcome outcome = runExport(dm, req, watcher);

    std::string state = "failed";
    // "done" needs the first report completed with no error; a cancelled report, or no report
    // after a cancel, is "cancelled"; any other case is "failed".
    if (!outcome.runs.empty()) {
        const RunReport& r = outcome.runs.front();
        if (r.outcome == RunOutcome::Completed && r.error.empty()) state = "done";
        else if (r.outcome == RunOutcome::Cancelled) state = "cancelled";
    } else if (run->cancel) {
        state = "cancelled";
    }
    // A cancel caused by the server stopping is recorded as interrupted.
    if (stopping_ && state == "cancelled") state = "interrupted";
    finish(run, state, &outcome);
}

void RunManager::finish(const std::shared_ptr<Run>& run, const std::string& state, const ExportOutcome* outcome) {
    // No report when the export never ran or produced none; the problem count is then 0.
    const RunReport* r = outcome && !outcome->runs.empty() ? &outcome->runs.front() : nullptr;
    std::string zipSha;
    // Only a completed export is zipped: under "tmp" in the data root with a random name, hashed,
    // then removed. If zipping fails the hash stays empty.
    if (state == "done" && run->params.kind == RunKind::Export) {
        // The set as delivered: its zip's fingerprint, the zip itself not kept.
        const fs::path tmp = opts_.dataRoot / "tmp";
        std::error_code ec;
        fs::create_directories(tmp, ec);
        const fs::path zip = tmp / (randomToken() + ".zip");
        try {
            zipSha = zipSet(opts_.dataRoot / folderOf(run->params.database, run->params.entity, run->params.month), zip);
        } catch (const std::exception&) {
        }
        fs::remove(zip, ec);
    }
    // The record is written before the run's state changes, so a follower that sees the end finds
    // the record already final.
    record_.finish(run->id, state, r ? static_cast<int>(r->problems.size()) : 0, zipSha);

    // Everything a follower sees of the end changes at once.
    std::lock_guard lock(run->mutex_);
    run->state_ = state;
    run->queuePosition_ = 0;
    run->current_.clear();
    if (state == "cancelled") run->status_ = kStatusCancelled;
    else if (state == "interrupted") run->status_.reset();  // no outcome the command line would give
    else run->status_ = outcome ? outcome->status : kStatusError;
    // The outcome's error replaces any earlier one; the report's error, below, is used only when
    // none is set.
    if (outcome && !outcome->error.empty()) run->error_ = browserText(outcome->error, opts_.dataRoot);
    if (r) {
        // The list as the run left it, with every file's size on disk.
        for (std::size_t i = 0; i < r->files.size() && i < run->files_.size(); ++i) {
            run->files_[i].bytes = r->files[i].bytes;
            run->files_[i].lines = r->files[i].lines;
            run->files_[i].state = r->files[i].state;
        }
        run->problems_ = r->problems;
        for (Problem& p : run->problems_) {
            p.description = browserText(p.description, opts_.dataRoot);
            p.resolution = browserText(p.resolution, opts_.dataRoot);
        }
        if (!r->error.empty() && run->error_.empty()) run->error_ = browserText(r->error, opts_.dataRoot);
        std::vector<int> states;
        for (const FileReport& f : run->files_) states.push_back(f.state);
        run->summary_ =
            runSummary(states, r->outcome, !r->problems.empty(), browserText(r->incompleteFile, opts_.dataRoot));
        // The first file with errors is named only for a completed run, taken in list order.
        if (r->outcome == RunOutcome::Completed) {
            const auto first = std::find_if(run->files_.begin(), run->files_.end(),
                                            [](const FileReport& f) { return f.state == kStateWithErrors; });
            if (first != run->files_.end()) run->firstErrorFile_ = first->name;
        }
    }
    run->end_ = utcNow();
    const json final = run->jsonLocked();
    // "run" and "end" carry the same JSON, and `ended_` is set after them under the same lock, so
    // a batch from `eventsAfter` that reports the end also contains the "end" event, unless an
    // earlier batch already did.
    run->push("run", final);
    run->push("end", final);
    run->ended_ = true;
    run->endedAt_ = std::chrono::steady_clock::now();
    run->changed_.notify_all();
}

}  // namespace tcese::server
