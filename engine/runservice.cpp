#include "engine/runservice.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "config/syserror.h"
#include "data/datapacket.h"
#include "engine/logmerge.h"

namespace tcese {

namespace fs = std::filesystem;

namespace {

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

int rank(int status) {
    switch (status) {
        case kStatusOk:
            return 0;
        case kStatusProblems:
            return 1;
        case kStatusUnavailable:
            return 2;
        case kStatusError:
            return 3;
        default:
            return 4;
    }
}

// A folder of its own under the system's temporary folder, removed with everything in it.
struct TempFolder {
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tcese-validate-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("não foi possível criar uma pasta temporária");
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    fs::path path;
};

// Passes a run's events on, and adds what every face needs: the cancel, the file left
// open, and no word of files kept from a run that keeps none.
class RunRelay : public RunObserver {
public:
    RunRelay(RunObserver& to, const ExportRequest& req) : to_(to), req_(req) {}
    Exporter* exporter = nullptr;
    std::string openFile;  // created and not closed

    void fileListCleared() override { to_.fileListCleared(); }
    void fileCreated(int row, const FileRow& r) override {
        openFile = r.fileName;
        to_.fileCreated(row, r);
    }
    void fileClosed(int row, const FileRow& r) override {
        openFile.clear();
        to_.fileClosed(row, r);
    }
    void fileProgress(long position, long maximum) override { to_.fileProgress(position, maximum); }
    void overallProgress(int position, int maximum) override { to_.overallProgress(position, maximum); }
    void processEvents() override {
        // The face first: a cancel it was about to hand over is seen now, not a record later.
        to_.processEvents();
        if (req_.cancel && req_.cancel->load() && exporter && !exporter->ctx().cancelRequested) {
            exporter->cancel();
            message(MessageKind::Warning, "Operação Cancelada!");
        }
    }
    void message(MessageKind kind, const std::string& text) override {
        if (req_.checkOnly && text.rfind("Arquivos Gerados com", 0) == 0) return;
        to_.message(kind, text);
    }
    void runStateChanged(bool running) override { to_.runStateChanged(running); }

private:
    RunObserver& to_;
    const ExportRequest& req_;
};

// A log saved earlier, as a partial run finds it.
struct EarlierLog {
    fs::path file;
    std::optional<RecordSet> entries;  // read
    std::string unreadable;            // why it could not be read
};

EarlierLog readEarlier(const fs::path& file) {
    EarlierLog out{file, std::nullopt, {}};
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) return out;
    try {
        out.entries.emplace();
        loadDatapacket(*out.entries, file);
    } catch (const std::exception& e) {
        out.entries.reset();
        out.unreadable = e.what();
    }
    return out;
}

// An earlier log that cannot be read is kept beside it under a name no file has.
fs::path keepAside(const fs::path& file) {
    for (int n = 1; n < 1000; ++n) {
        fs::path aside = file;
        aside += n == 1 ? ".ilegivel" : ".ilegivel-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno != EEXIST) throw std::runtime_error("não foi possível guardar o log ilegível " + file.string() +
                                                      ": " + systemReason(errno));
    }
    throw std::runtime_error("não foi possível guardar o log ilegível " + file.string());
}

std::vector<Problem> problemsOf(RecordSet& log) {
    std::vector<Problem> out;
    if (!log.active()) return out;
    for (log.first(); !log.eof(); log.next()) {
        out.push_back({log.field("ARQUIVO").asString(), log.field("STATUS").asString(),
                       static_cast<long>(log.field("LINHA").asInteger()), log.field("DESCRICAO").asString(),
                       log.field("RESOLVER").asString()});
    }
    return out;
}

std::vector<std::string> chosenEntities(DataModule& dm, const ExportRequest& req, std::string& error) {
    const std::vector<std::string> entities = entityEntries(dm);
    std::vector<std::string> chosen;
    if (req.allEntities) {
        if (entities.empty()) error = "a tabela TABEMPRESA não tem entidades.";
        return entities;
    }
    if (req.entities.empty()) return {entities.empty() ? std::string() : entities.front()};
    for (const int n : req.entities) {
        const std::string code = twoDigits(n);
        const auto it = std::find_if(entities.begin(), entities.end(),
                                     [&](const std::string& e) { return e.rfind(code + " ", 0) == 0; });
        if (it == entities.end()) {
            error = "entidade " + code + " não existe na tabela TABEMPRESA.";
            return {};
        }
        if (std::find(chosen.begin(), chosen.end(), *it) == chosen.end()) chosen.push_back(*it);
    }
    return chosen;
}

std::vector<CatalogueStep> chosenSteps(std::span<const CatalogueStep> steps, const std::vector<std::string>& only) {
    std::vector<CatalogueStep> out;
    for (const CatalogueStep& s : steps) {
        if (only.empty() || std::find(only.begin(), only.end(), std::string(s.fileName)) != only.end())
            out.push_back(s);
    }
    return out;
}

// One run of an export: the files, then the log that describes them.
class OneRun {
public:
    OneRun(DataModule& dm, const ExportRequest& req, RunObserver& observer, bool batch)
        : dm_(dm), req_(req), observer_(observer), batch_(batch) {}

    void run(RunReport& report) {
        runFolder_ = report.folder;
        const std::string ee = report.entity.substr(0, 2);
        std::optional<TempFolder> scratch;
        if (req_.checkOnly) scratch.emplace();  // written there and removed; documents read where asked
        const std::string writeTo = scratch ? scratch->path.string() + "/" : report.folder;

        RunRelay relay(observer_, req_);
        Exporter ex(dm_, relay, req_.ini);
        relay.exporter = &ex;
        if (scratch) {
            ex.setDocumentsFolder(report.folder);
            ex.logFileOverride = scratch->path / "log.xml";
        }
        if (!req_.documents.empty()) ex.setDocumentsFolder(req_.documents);
        const bool annual = report.month == 14;
        const auto allSteps = annual ? req_.annual : req_.monthly;
        const auto steps = chosenSteps(allSteps, req_.only);
        RunHooks hooks;
        if (!req_.only.empty() && !req_.checkOnly) hooks.beforeFiles = [&] { readEarlierLogs(ex, ee); };
        hooks.saveLog = [&](RecordSet& fresh) { saveLogs(ex, fresh, allSteps, ee); };

        const RunResult r = gerarClick(ex, RunRequest{report.month, ee, writeTo}, steps, steps, hooks);

        report.outputDir = ex.ctx().outputDir.empty() ? report.outputDir : ex.ctx().outputDir;
        report.outcome = r.outcome;
        report.error = r.error;
        for (const FileRow& row : ex.fileRows()) {
            std::error_code e;
            const auto bytes = fs::file_size(fs::path(ex.ctx().outputDir) / row.fileName, e);
            report.files.push_back({row.fileName, row.lines.empty() ? 0 : std::stol(row.lines),
                                    e ? 0 : static_cast<std::uintmax_t>(bytes), row.stateIndex});
        }
        if (r.outcome != RunOutcome::Completed && !relay.openFile.empty())
            report.incompleteFile = ex.ctx().outputDir + relay.openFile;
        switch (r.outcome) {
            case RunOutcome::Completed:
                report.logFile = r.logFile;
                if (!r.error.empty()) {
                    // The files are written but the run's log is not: an error.
                    relay.message(MessageKind::Error, "o log desta geração não foi salvo.");
                    report.status = kStatusError;
                    break;
                }
                report.problems = problemsOf(saved_);
                report.status = !r.unavailable.empty()                          ? kStatusUnavailable
                                : (r.hadErrors || !report.problems.empty()) ? kStatusProblems
                                                                                : kStatusOk;
                if (logTrouble_) report.status = kStatusError;
                break;
            case RunOutcome::Cancelled:
                report.status = kStatusCancelled;
                break;
            default:
                report.status = kStatusError;
                break;
        }
    }

private:
    // A run of some files keeps the other files' entries of the log that describes the
    // folder: the year folder's, or in a batch the copy beside the run's files. Only
    // entries of the same entity are kept; another entity's log refuses the run.
    void readEarlierLogs(Exporter& ex, const std::string& ee) {
        yearLog_ = readEarlier(ex.logFilePath());
        if (batch_) runLog_ = readEarlier(runLogPath(ex));
        EarlierLog& describing = batch_ ? runLog_ : yearLog_;
        if (describing.entries && logEntity(*describing.entries) != ee) {
            const std::string theirs = logEntity(*describing.entries);
            throw GenerationError("O log " + describing.file.string() +
                                  (theirs.empty() ? std::string(" não diz de que entidade é")
                                                  : " é da entidade " + theirs) +
                                  ": gere primeiro o mês inteiro (todos os arquivos) da entidade " + ee +
                                  " nesta pasta.");
        }
        // The year folder's log of another entity is replaced, as a whole month's run replaces it.
        if (batch_ && yearLog_.entries && logEntity(*yearLog_.entries) != ee) yearLog_.entries.reset();
    }

    fs::path runLogPath(const Exporter& ex) const { return fs::path(runFolder_) / ex.logFilePath().filename(); }

    // Called with the month's log held: the year folder's log is read again here, as
    // it is now, since another run may have saved it while this one wrote its files.
    void saveLogs(Exporter& ex, RecordSet& fresh, std::span<const CatalogueStep> steps, const std::string& ee) {
        if (req_.checkOnly) {
            saved_ = fresh;
            return;
        }
        if (!req_.only.empty()) {
            yearLog_ = readEarlier(ex.logFilePath());
            if (yearLog_.entries && logEntity(*yearLog_.entries) != ee) yearLog_.entries.reset();
        }
        auto mergedWith = [&](const std::optional<RecordSet>& earlier) {
            RecordSet out = fresh;
            if (earlier) mergeLog(out, *earlier, steps, req_.only);
            return out;
        };
        // The year folder's log, then in a batch the one beside the files, each whole.
        saved_ = mergedWith(batch_ ? runLog_.entries : yearLog_.entries);
        const RecordSet year = batch_ && yearLog_.entries ? mergedWith(yearLog_.entries) : saved_;
        keepUnreadable(yearLog_, !batch_);
        saveDatapacket(year, ex.logFilePath());
        if (!batch_) return;
        keepUnreadable(runLog_, true);
        const fs::path copy = runLogPath(ex);
        try {
            saveDatapacket(saved_, copy);
        } catch (const std::exception& e) {
            ex.observer.message(MessageKind::Error, "não foi possível copiar o log para " + copy.string() + ": " +
                                                        e.what());
            logTrouble_ = true;
        }
    }

    // `describesRun`: the log being replaced was the one that described the run's folder.
    void keepUnreadable(const EarlierLog& log, bool describesRun) {
        if (log.unreadable.empty()) return;
        const fs::path aside = keepAside(log.file);
        logTrouble_ = true;
        complain(describesRun ? "o log anterior do mês não pôde ser lido; o log salvo descreve só os arquivos "
                                  "regravados.\n" + log.unreadable + "\nO log ilegível foi guardado em " +
                                      aside.string() + "."
                                : "o log do mês " + log.file.string() +
                                      " não pôde ser lido e foi substituído pelo desta geração.\n" + log.unreadable +
                                      "\nO log ilegível foi guardado em " + aside.string() + ".");
    }
    void complain(const std::string& text) { observer_.message(MessageKind::Error, text); }

    DataModule& dm_;
    const ExportRequest& req_;
    RunObserver& observer_;
    const bool batch_;
    std::string runFolder_;
    EarlierLog yearLog_;
    EarlierLog runLog_;
    RecordSet saved_;  // the log that describes the run's files, as saved
    bool logTrouble_ = false;
};

}  // namespace

int worseStatus(int a, int b) { return rank(b) > rank(a) ? b : a; }

ExportOutcome runExport(DataModule& dm, const ExportRequest& req, RunObserver& observer) {
    ExportOutcome outcome;
    std::vector<std::string> chosen;
    try {
        chosen = chosenEntities(dm, req, outcome.error);
    } catch (const std::exception& e) {
        outcome.error = e.what();
    }
    if (!outcome.error.empty()) {
        outcome.status = kStatusError;
        return outcome;
    }
    const std::size_t total = chosen.size() * req.months.size();
    const bool batch = (req.runFolders || total > 1) && !req.checkOnly;
    std::size_t index = 0;
    for (const std::string& entity : chosen) {
        for (const int month : req.months) {
            if (req.cancel && req.cancel->load()) return outcome;
            RunReport report;
            report.entity = entity;
            report.month = month;
            report.folder = batch ? req.folder + entity.substr(0, 2) + "-" + twoDigits(month) + "/" : req.folder;
            report.outputDir = report.folder + (month == 14 ? "Anual/" : "Mensal/");
            observer.exportRunStarting(report, ++index, total);
            try {
                OneRun(dm, req, observer, batch).run(report);
            } catch (const std::exception& e) {
                // Nothing of this run can be trusted; the others are not tried.
                outcome.error = e.what();
                outcome.status = kStatusError;
                return outcome;
            }
            observer.exportRunEnded(report);
            outcome.status = worseStatus(outcome.status, report.status);
            outcome.runs.push_back(std::move(report));
        }
    }
    return outcome;
}

}  // namespace tcese
