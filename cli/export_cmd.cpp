/*
 * Runs "tcese export" and "tcese validate" from the terminal. It finds the settings file, connects
 * to the database, prepares the output folder, and passes an ExportRequest to runExport together
 * with a TerminalObserver, which prints headings, file rows, a progress bar, timings, problems or
 * JSON as the run reports them. SIGINT and SIGTERM only set gSignal and gInterrupted. The run
 * reads the flag through req.cancel, while CancelWatcher and connectCancellably poll it on their
 * own threads to cancel the database operation, or to exit when the server does not answer. The
 * exit status is the outcome's, or 128 plus the signal after an interrupt.
 */
#include "cli/export_cmd.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "config/pegacaminho.h"
#include "config/settings.h"
#include "config/syserror.h"
#include "data/datamodule.h"
#include "data/datapacket.h"
#include "engine/logmerge.h"
#include "engine/run.h"
#include "engine/runservice.h"
#include "generators/catalogue.h"
#include "texts/months.h"

namespace tcese {

namespace {

namespace fs = std::filesystem;

// The signal that asked the program to stop (SIGINT, SIGTERM); 0 while none did.
volatile std::sig_atomic_t gSignal = 0;
// What the run watches; set with the signal.
std::atomic<bool> gInterrupted{false};

// Only stores the signal number and raises the flag; all printing, cancelling and exiting happens
// on the threads that poll gInterrupted.
void onInterrupt(int signal) {
    gSignal = signal;
    gInterrupted = true;
}

// A cancelled program exits as the shell reports a signal: 130 for Ctrl-C, 143 for SIGTERM.
int interruptedStatus() { return 128 + gSignal; }

// Shows an export in the terminal: each run's heading, one line per file closed,
// messages with their caption, and what each run did.
class TerminalObserver : public tcese::RunObserver {
public:
    // Whether stderr is a terminal is decided once, here. The bar and the line-clearing codes are
    // written only in that case.
    TerminalObserver(const ExportOptions& opt, std::ostream& say)
        : opt_(opt), say_(say), tty_(isatty(STDERR_FILENO) != 0) {}

    void exportRunStarting(const RunReport& run, std::size_t index, std::size_t total) override {
        {
            std::lock_guard lock(openMutex_);
            // Guarded because openFile reads outputDir_ from the watcher's thread while the run
            // goes on.
            outputDir_ = run.outputDir;
        }
        // Timings belong to one run; a batch starts each run with an empty table.
        seconds_.clear();
        if (opt_.quiet) return;
        if (total > 1) say_ << "\n== Geração " << index << " de " << total << " ==\n";
        say_ << "Entidade: " << run.entity << "\nMês: " << monthLabel(run.month) << "\n"
             << (opt_.validate ? "Documentos em: " : "Pasta: ") << run.folder << "\n";
    }
    void exportRunEnded(const RunReport& run) override;

    void fileClosed(int, const tcese::FileRow& r) override {
        // Time since fileCreated set started_. For example, a file created at t=2.0 s and closed
        // at t=5.5 s adds 3.5 s. The += sums the times when the same name closes twice in one run.
        seconds_[r.fileName] += std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        {
            std::lock_guard lock(openMutex_);
            // Once a file is closed, none is being written, so abandon names no incomplete file.
            open_.clear();
        }
        // Wipes the progress bar before the row takes its place.
        if (tty_) std::cerr << "\r\033[K";
        // The table goes to stdout, which JSON and validate keep for their own output.
        if (opt_.quiet || opt_.json || opt_.validate) return;
        std::printf("%-24s %8s linhas  %-10s %14s  %s\n", r.fileName.c_str(), r.lines.c_str(), r.date.c_str(),
                    r.size.c_str(), tcese::fileStateLegend(r.stateIndex));
        std::fflush(stdout);
    }
    void fileCreated(int, const tcese::FileRow& r) override {
        started_ = std::chrono::steady_clock::now();
        current_ = r.fileName;
        {
            std::lock_guard lock(openMutex_);
            open_ = r.fileName;
        }
        // The bar shows the step_ and total_ of the last overallProgress call, with the file just
        // opened.
        if (tty_ && !opt_.quiet) showBar();
    }
    void overallProgress(int position, int maximum) override {
        step_ = position;
        total_ = maximum;
    }
    void message(tcese::MessageKind kind, const std::string& text) override {
        if (tty_) std::cerr << "\r\033[K";
        // Messages always go to stderr with their caption, even under --quiet.
        std::cerr << tcese::messageCaption(kind) << ": " << text << "\n";
    }

    // The file being written when the database stopped answering, by its full name.
    // Read by the cancel watcher's thread.
    std::string openFile() {
        std::lock_guard lock(openMutex_);
        // Empty while no file is open; otherwise the run's output folder and the file name, joined
        // as they are.
        return open_.empty() ? std::string() : outputDir_ + open_;
    }

    nlohmann::json runs = nlohmann::json::array();  // --json: one object per run

private:
    // Every file's time, slowest first.
    std::vector<std::pair<std::string, double>> slowestFirst() const {
        std::vector<std::pair<std::string, double>> out(seconds_.begin(), seconds_.end());
        // stable_sort keeps the map's order by name among files with equal times.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        return out;
    }
    double secondsOf(const std::string& fileName) const {
        const auto it = seconds_.find(fileName);
        // A file never timed in this run reports 0 seconds.
        return it == seconds_.end() ? 0.0 : it->second;
    }
    void printTimings();
    void addJson(const RunReport& run);

    // The current run's bar on the terminal: files done of the run's files, and the current one.
    void showBar() const {
        constexpr int kWidth = 30;
        // For example, step 5 of 20 gives 5*30/20 = 7 '#' and 23 '.'. A total of 0 gives an empty
        // bar instead of a division by zero.
        const int filled = total_ > 0 ? step_ * kWidth / total_ : 0;
        std::cerr << "\r\033[K[" << std::string(static_cast<std::size_t>(filled), '#')
                  << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << step_ << "/" << total_
                  << "  " << current_ << std::flush;
    }

    const ExportOptions& opt_;
    std::ostream& say_;
    std::mutex openMutex_;
    bool tty_;
    // One flag for every run of the batch, so the CSV header is printed a single time.
    bool csvHeader_ = true;
    int step_ = 0;
    int total_ = 0;
    std::string current_;
    std::string open_;
    std::string outputDir_;
    std::chrono::steady_clock::time_point started_;
    std::map<std::string, double> seconds_;
};

// Ctrl-C is seen between records by the run; a statement that runs long is stopped
// through the attachment. A server that does not answer at all (frozen) is not waited
// for: after a grace period the program ends as a cancel ends.
class CancelWatcher {
public:
    // thread_ is declared last, so db_, obs_ and done_ are already initialised when watch() starts
    // running on the new thread.
    CancelWatcher(tcese::Connection& db, TerminalObserver& obs) : db_(db), obs_(obs), thread_([this] { watch(); }) {}
    // Joining in the destructor keeps the thread from outliving the connection and observer it
    // refers to.
    ~CancelWatcher() { stop(); }
    void stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    static constexpr auto kPoll = std::chrono::milliseconds(50);

    void watch() {
        using clock = std::chrono::steady_clock;
        // A zero time point means that no interrupt has been seen yet.
        clock::time_point since{};
        clock::time_point lastTry{};
        while (!done_) {
            if (gInterrupted) {
                const auto now = clock::now();
                // The grace period is counted from the first poll that saw the interrupt, not from
                // the signal itself.
                if (since == clock::time_point{}) since = now;
                // lastTry starts at zero, so the first cancel is sent at once and later ones every
                // kCancelRetry.
                if (now - lastTry >= tcese::kCancelRetry) {
                    db_.cancelOperation();
                    lastTry = now;
                }
                // abandon never returns; the loop ends here for a server that does not stop in
                // time.
                if (now - since >= tcese::kCancelGrace) abandon();
            }
            std::this_thread::sleep_for(kPoll);
        }
    }

    [[noreturn]] void abandon() {
        std::string text =
            "\nAtenção: Operação Cancelada! A base de dados não respondeu ao cancelamento; "
            "o log não foi gravado.\n";
        const std::string file = obs_.openFile();
        if (!file.empty()) text += "Arquivo incompleto (não use): " + file + "\n";
        // _Exit skips stdio's flushing, so the rows already printed to stdout are flushed by hand.
        std::fflush(stdout);
        // Written straight to the descriptor, without stream buffers, right before the process
        // ends.
        [[maybe_unused]] const auto n = ::write(STDERR_FILENO, text.data(), text.size());
        // _Exit runs no destructors. This lets the process end while the main thread is still
        // blocked in the database call.
        std::_Exit(interruptedStatus());
    }

    tcese::Connection& db_;
    TerminalObserver& obs_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// A connection being made has no attachment to cancel: Ctrl-C or SIGTERM while the
// server has not answered ends the program at once.
void connectCancellably(tcese::Connection& db) {
    std::atomic<bool> done{false};
    // This thread can only end the program. It stops polling once Join sets done.
    std::thread watcher([&done] {
        while (!done) {
            if (gInterrupted) {
                const std::string text =
                    "\nAtenção: Operação Cancelada! A conexão com a base de dados não chegou a ser feita.\n";
                [[maybe_unused]] const auto n = ::write(STDERR_FILENO, text.data(), text.size());
                // Exits from the watcher thread while db.connect() is still blocked on the main
                // thread.
                std::_Exit(interruptedStatus());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // The destructor sets done and joins on every path, including when connect throws, so the
    // exception leaves only after the watcher has stopped.
    struct Join {
        std::atomic<bool>& done;
        std::thread& thread;
        ~Join() {
            done = true;
            thread.join();
        }
    } join{done, watcher};
    db.connect();
}

// 3 gives "03", 12 gives "12".
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string lower(std::string s) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Text for a run's status in the batch summary; any value not listed, 2 among them, reads as
// "erro".
const char* statusText(int status) {
    switch (status) {
        case 0:
            return "sem problemas";
        case 1:
            return "problemas no log";
        case 3:
            return "arquivo não disponível nesta versão";
        case 130:
            return "cancelada";
        default:
            return "erro";
    }
}

std::string csvField(const std::string& s) {
    // A field is quoted only when it holds the separator, a quote or a line break.
    if (s.find_first_of(";\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        // Doubles each quote inside the field: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The problems of a run: "ARQUIVO:LINHA: STATUS: DESCRICAO" and the resolution under
// it, or csv with ";" (as spreadsheets in Portuguese read it) and a header line once.
void printProblems(const std::vector<Problem>& problems, bool csv, bool& header) {
    // `header` belongs to the caller and persists across runs, so the header line comes before the
    // first run's problems only.
    if (csv && header) {
        std::cout << "arquivo;linha;status;descricao;resolver\n";
        header = false;
    }
    for (const Problem& p : problems) {
        if (csv) {
            std::cout << csvField(p.file) << ";" << p.line << ";" << csvField(p.status) << ";"
                      << csvField(p.description) << ";" << csvField(p.resolution) << "\n";
        } else {
            std::cout << p.file << ":" << p.line << ": " << p.status << ": " << p.description << "\n";
            // A problem with no resolution gets no "Resolver:" line.
            if (!p.resolution.empty()) std::cout << "    Resolver: " << p.resolution << "\n";
        }
    }
}

void TerminalObserver::exportRunEnded(const RunReport& run) {
    switch (run.outcome) {
        case RunOutcome::Completed:
            // A completed run prints its paths only when it is neither quiet nor a validation.
            if (opt_.quiet || opt_.validate) break;
            say_ << "Arquivos em: " << run.outputDir << "\n";
            // The log path is shown only when the run has no error.
            if (run.error.empty()) say_ << "Log: " << run.logFile.string() << "\n";
            break;
        case RunOutcome::Cancelled:
            // A cancelled run says when no file was left incomplete, then falls through to name
            // the incomplete file when there is one.
            if (run.incompleteFile.empty()) std::cerr << "Nenhum arquivo ficou incompleto; o log não foi salvo.\n";
            [[fallthrough]];
        default:
            if (!run.incompleteFile.empty()) std::cerr << "Arquivo incompleto (não use): " << run.incompleteFile << "\n";
            break;
    }
    // With JSON the times go into each file's "seconds" instead.
    if (opt_.timings && !opt_.json) printTimings();
    // Validation with text or csv prints problems, and only for a completed run without error.
    // Validation with json and export with --json both build a JSON object instead.
    if (opt_.validate && opt_.format != "json") {
        // The log's entries, in its order.
        if (run.outcome == RunOutcome::Completed && run.error.empty())
            printProblems(run.problems, opt_.format == "csv", csvHeader_);
    } else if (opt_.json) {
        addJson(run);
    }
}

void TerminalObserver::printTimings() {
    double total = 0;
    // The total is summed first so that each line can show its share: 3 s of 12 s shows 25.0 %.
    for (const auto& [name, s] : slowestFirst()) total += s;
    say_ << "Tempo por arquivo (" << std::fixed << std::setprecision(2) << total << " s no total):\n";
    for (const auto& [name, s] : slowestFirst()) {
        say_ << "  " << std::left << std::setw(24) << name << std::right << std::setw(9) << s << " s" << std::setw(7)
             << std::setprecision(1) << (total > 0 ? 100.0 * s / total : 0.0) << " %\n"
             << std::setprecision(2);
    }
    // Resets the fixed notation left on say_ by the table.
    say_ << std::defaultfloat;
}

void TerminalObserver::addJson(const RunReport& run) {
    nlohmann::json files = nlohmann::json::array();
    for (const FileReport& f : run.files) {
        files.push_back({{"name", f.name},
                         {"lines", f.lines},
                         {"bytes", f.bytes},
                         {"state", fileStateLegend(f.state)},
                         {"seconds", std::round(secondsOf(f.name) * 1000.0) / 1000.0}});
    }
    nlohmann::json problems = nlohmann::json::array();
    for (const Problem& p : run.problems) {
        problems.push_back({{"file", p.file},
                            {"status", p.status},
                            {"line", p.line},
                            {"description", p.description},
                            {"resolution", p.resolution}});
    }
    nlohmann::json one{{"entity", run.entity}, {"month", twoDigits(run.month)}};
    // Folder and log appear only for an export. The log stays an empty string unless the run
    // completed.
    if (!opt_.validate) {
        one["folder"] = run.outputDir;
        one["log"] = run.outcome == RunOutcome::Completed ? run.logFile.string() : std::string();
    }
    one["files"] = files;
    one["problems"] = problems;
    one["error"] = run.error;
    one["status"] = run.status;
    runs.push_back(std::move(one));
}

}  // namespace

std::vector<int> parseMonths(const std::string& text) {
    // Accepts one or two digits from 1 to 12, or 14. "3" and "03" both give 3; "13", "00", "" and
    // "1a" are rejected.
    auto number = [](const std::string& t) -> std::optional<int> {
        if (t.empty() || t.size() > 2 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        const int m = std::stoi(t);
        if ((m >= 1 && m <= 12) || m == 14) return m;
        return std::nullopt;
    };
    std::vector<int> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // With no comma left, npos takes the rest of the text as the last part.
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t dash = part.find('-');
        if (dash == std::string::npos) {
            const auto m = number(part);
            // One bad part makes the whole text invalid, and the caller gets an empty list.
            if (!m) return {};
            out.push_back(*m);
        } else {
            const auto from = number(part.substr(0, dash));
            const auto to = number(part.substr(dash + 1));
            // A range runs over months; the annual budget (14) is asked by itself.
            if (!from || !to || *from > *to || *from == 14 || *to == 14) return {};
            for (int m = *from; m <= *to; ++m) out.push_back(m);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Checks each month against the ones before it. For example, "01-03,02" is rejected because 2
    // appears twice.
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (std::find(out.begin(), out.begin() + static_cast<long>(i), out[i]) != out.begin() + static_cast<long>(i))
            return {};  // a month asked twice would overwrite its own folder
    }
    return out;
}

std::vector<std::string> parseOnly(const std::string& text, const std::vector<int>& months, std::string& error) {
    // Which catalogues to search depends on the months asked: the annual one for 14, the monthly
    // one for any other month.
    const bool annual = std::find(months.begin(), months.end(), 14) != months.end();
    const bool monthly = std::any_of(months.begin(), months.end(), [](int m) { return m != 14; });
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Trims the spaces around the name. A name that is all spaces ends up empty.
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        std::string found;
        auto look = [&](std::span<const CatalogueStep> steps) {
            for (const CatalogueStep& s : steps) {
                // The comparison ignores case, and the catalogue's own spelling is what gets kept.
                // When several entries match, the last one wins.
                if (lower(std::string(s.fileName)) == lower(name)) found = s.fileName;
            }
        };
        if (annual) look(annualCatalogue());
        if (monthly) look(monthlyCatalogue());
        if (found.empty()) {
            error =
                "arquivo desconhecido em --only: \"" + name + "\" (use os nomes da lista de arquivos, sem \".txt\")";
            return {};
        }
        // A name given twice is kept once, at its first position.
        if (std::find(out.begin(), out.end(), found) == out.end()) out.push_back(found);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

int runExportCommand(const ExportOptions& opt) {
    fs::path ini;
    try {
        const char* env = std::getenv("TCESE_INI");
        // --ini takes precedence; TCESE_INI is used only when --ini is not given.
        ini = locateSettings(opt.ini.empty() && env ? fs::path(env) : fs::path(opt.ini),
                             "Indique o arquivo com --ini ARQUIVO ou com a variável TCESE_INI, "
                             "ou copie-o para um desses lugares.");
    } catch (const SettingsError& e) {
        std::cerr << "Erro: " << e.what() << "\n";
        return 2;
    }
    // Handlers are installed only after the settings are found, so the connection attempt can
    // already be interrupted.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    DataModule dm;
    try {
        dm.Conexao.setDatabase(ConexaoBeforeConnect(Settings::load(ini)));
        connectCancellably(dm.Conexao);
    } catch (const std::exception& e) {
        std::cerr << "Erro: Erro ao Conectar com a Base de Dados!\nO Módulo será Finalizado!!\n" << e.what() << "\n";
        return 2;
    }

    // The folder may hold the user's supporting documents: used as it is, never cleared.
    std::string folder = fs::absolute(fs::path(opt.out.empty() ? "." : opt.out)).lexically_normal().string();
    // The folder always ends with a slash, so file names can be appended to it.
    if (folder.back() != '/') folder += '/';
    std::error_code ec;
    if (opt.validate) {
        // Validation reads the documents from the folder, so it must already exist; the export
        // creates the folder instead.
        if (!fs::is_directory(folder, ec)) {
            std::cerr << "Erro: a pasta " << folder << " não existe. Indique em --out a pasta dos documentos.\n";
            return 2;
        }
    } else {
        fs::create_directories(folder, ec);
    }
    // When ec is clear but the path is still not a directory, the reason given is that a file with
    // that name exists.
    if (ec || !fs::is_directory(folder)) {
        const std::string reason = ec ? systemReason(ec) : "já existe um arquivo com esse nome";
        std::cerr << "Erro: não é possível criar a pasta " << folder << ": " << reason
                  << ". Indique em --out uma pasta que possa ser criada e gravada.\n";
        return 2;
    }

    ExportRequest req;
    req.ini = ini;
    req.months = opt.months;
    req.entities = opt.entities;
    req.allEntities = opt.allEntities;
    req.only = opt.only;
    req.folder = folder;
    req.checkOnly = opt.validate;
    // The run polls the same flag that the signal handler sets and that the watcher reads.
    req.cancel = &gInterrupted;
    req.annual = annualCatalogue();
    req.monthly = monthlyCatalogue();

    // JSON and validate keep stdout for their document or problems, so the headings go to stderr.
    std::ostream& say = opt.json || opt.validate ? std::cerr : std::cout;
    TerminalObserver obs(opt, say);
    // Built after obs and destroyed before it, so the watcher never reads an observer that is
    // gone.
    CancelWatcher watcher(dm.Conexao, obs);
    const ExportOutcome outcome = runExport(dm, req, obs);
    // Stopped before the summary, so a late interrupt can no longer trigger abandon while the
    // results are printed.
    watcher.stop();
    if (!outcome.error.empty()) {
        std::cerr << "Erro: " << outcome.error << "\n";
        return 2;
    }

    if (opt.json) {
        nlohmann::json doc{{"runs", obs.runs}, {"status", outcome.status}};
        std::cout << doc.dump(2) << "\n";
    } else if (outcome.runs.size() > 1 && !opt.quiet && !opt.validate) {
        std::cout << "\nResumo:\n";
        for (const RunReport& r : outcome.runs)
            std::cout << "  " << r.entity.substr(0, 2) << "-" << twoDigits(r.month) << "  " << r.entity << "  "
                      << r.status << " (" << statusText(r.status) << ")\n";
    }
    // An interrupt overrides the outcome's status.
    if (gInterrupted) return interruptedStatus();
    return outcome.status;
}

}  // namespace tcese
