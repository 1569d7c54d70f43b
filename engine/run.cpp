#include "engine/run.h"

#include <exception>
#include <optional>

#include "config/encoding.h"
#include "config/syserror.h"
#include "engine/folderlock.h"
#include "engine/monthloglock.h"

namespace tcese {

namespace fs = std::filesystem;

namespace {

// Whether a statement that failed was ended by a cancel: stopped by it, or failing
// while a cancel asked for meanwhile had not reached the run yet (its next look at
// events brings it; a cancel may cut the connection under the statement). Such a
// run ends as "Cancela&r" ends it.
bool endedByCancel(Exporter& ex, const std::exception& e) {
    if (!ex.ctx().cancelRequested) ex.observer.processEvents();
    if (ex.ctx().cancelRequested) return true;
    const auto* db = dynamic_cast<const DatabaseError*>(&e);
    if (!db || !db->cancelled()) return false;
    ex.cancel();
    ex.observer.message(MessageKind::Warning, "Operação Cancelada!");
    return true;
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

std::string withSlash(std::string s) {
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

// Every statement of a run reads one snapshot, started when the run starts: all files
// of a delivery describe the same moment, whatever is posted meanwhile. A caller that
// holds its own transaction keeps it.
class RunSnapshot {
public:
    explicit RunSnapshot(Connection& db) : db_(db) {}
    ~RunSnapshot() {
        if (!started_) return;
        try {
            db_.rollback();  // read only: nothing to keep
        } catch (...) {
        }
    }
    void start() {
        if (db_.inTransaction()) return;
        db_.startSnapshot();
        started_ = true;
    }

private:
    Connection& db_;
    bool started_ = false;
};

// 1 to 12, or 14 for the annual budget.
bool knownMonth(int month) { return (month >= 1 && month <= 12) || month == 14; }

}  // namespace

void runStep(Exporter& ex, const CatalogueStep& step) { writeFile(ex, step.format); }

RunResult gerarClick(Exporter& ex, const RunRequest& req, std::span<const CatalogueStep> annual,
                     std::span<const CatalogueStep> monthly, const RunHooks& hooks) {
    const RunContext& ctx = ex.ctx();
    RunResult result;

    ex.beginRun();

    if (!knownMonth(req.month)) {
        ex.observer.message(MessageKind::Warning, "Selecione o Mês de Referência!");
        result.outcome = RunOutcome::NoMonth;
        return result;
    }
    if (blank(req.folder)) {
        ex.observer.message(MessageKind::Warning, "Selecione o Local onde os Arquivos serão Gerados!");
        result.outcome = RunOutcome::NoFolder;
        return result;
    }

    // The folder is the run's until it ends: a second run there is refused before it
    // reads or writes anything. A folder that cannot be made is reported below.
    const std::string periodFolder = req.month == 14 ? "Anual/" : "Mensal/";
    const std::string outputDir = withSlash(req.folder) + periodFolder;
    std::optional<FolderLock> lock;
    {
        std::error_code ec;
        fs::create_directories(outputDir, ec);
        if (fs::is_directory(outputDir, ec)) {
            std::string refusal;
            bool failed = false;
            try {
                lock = FolderLock::take(outputDir, {req.entity, (req.month < 10 ? "0" : "") + std::to_string(req.month)},
                                        refusal);
            } catch (const std::exception& e) {
                refusal = e.what();
                failed = true;
            }
            if (!lock) {
                result.outcome = failed ? RunOutcome::Failed : RunOutcome::Busy;
                result.error = refusal;
                ex.observer.message(MessageKind::Error, refusal);
                return result;
            }
        }
    }

    ex.setFileProgressMax(0);
    ex.setOverallProgress(0, 100);
    ex.dm().lastApplyErrors = 0;
    Period period;
    period.monthCode = (req.month < 10 ? "0" : "") + std::to_string(req.month);

    RunSnapshot snapshot(ex.dm().Conexao);
    try {
        snapshot.start();
        RecordSet& cadcli = ex.dm().CdsAux;
        ex.dm().Conexao.open(cadcli, "select * from cadcli");
        period.fiscalYear = cadcli.eof() ? std::string() : cadcli.field("mexer").asString();
    } catch (const std::exception& e) {
        if (endedByCancel(ex, e)) {
            result.outcome = RunOutcome::Cancelled;
            return result;
        }
        result.error = e.what();
        ex.observer.message(MessageKind::Error, result.error);
        return result;
    }
    period.entityCode = req.entity;
    const bool isAnnual = period.monthCode == "14";
    // A year that gives February no last day stops the run, once it has started.
    std::exception_ptr badYear;
    try {
        if (!isAnnual) period.monthEnd = PegaDia(period, period.monthCode);
    } catch (const std::exception&) {
        badYear = std::current_exception();
    }
    ex.setPeriod(period, periodFolder, outputDir);

    ex.observer.runStateChanged(true);
    ex.emptyLog();
    ex.courtTables.clear();

    const auto steps = isAnnual ? annual : monthly;
    try {
        if (badYear) std::rethrow_exception(badYear);
        if (hooks.beforeFiles) hooks.beforeFiles();
        std::error_code ec;
        fs::create_directories(ctx.outputDir, ec);
        if (ec || !fs::is_directory(ctx.outputDir))
            throw GenerationError("Não é possível criar a pasta " + ctx.outputDir + ": " +
                                  (ec ? systemReason(ec) : std::string("já existe um arquivo com esse nome")) +
                                  ". Escolha outra pasta ou libere a gravação nela.");
        const int total = static_cast<int>(steps.size());
        ex.setOverallProgress(0, total);

        int done = 0;
        for (const CatalogueStep& step : steps) {
            if (ctx.cancelRequested) {
                result.outcome = RunOutcome::Cancelled;
                result.hadErrors = ctx.runHasErrors;
                return result;
            }
            if (step.available()) {
                runStep(ex, step);
            } else {
                result.unavailable.push_back(std::string(step.fileName) + ".txt");
            }
            ex.setOverallProgress(++done, total);
            ex.processMessagesNow();
        }
    } catch (const std::exception& e) {
        if (endedByCancel(ex, e)) {
            result.outcome = RunOutcome::Cancelled;
            result.hadErrors = ctx.runHasErrors;
            return result;
        }
        // Stopped where it was: completed files stay, the current one stays incomplete.
        result.outcome = RunOutcome::Failed;
        result.hadErrors = ctx.runHasErrors;
        result.error = e.what();
        ex.observer.message(MessageKind::Error, result.error);
        return result;
    }

    result.outcome = RunOutcome::Completed;
    result.hadErrors = ctx.runHasErrors;
    if (ctx.runHasErrors) {
        ex.observer.message(MessageKind::Error, "Arquivos Gerados com Erro!");
    } else {
        ex.observer.message(MessageKind::Info, "Arquivos Gerados com Sucesso!");
    }
    if (!result.unavailable.empty()) {
        std::string list;
        for (const auto& f : result.unavailable) list += (list.empty() ? "" : ", ") + f;
        ex.observer.message(MessageKind::Error, "Arquivos ainda não disponíveis nesta versão (não gerados): " + list);
    }
    ex.observer.runStateChanged(false);

    try {
        result.logFile = ex.logFilePath();
        const MonthLogLock held(result.logFile);
        if (hooks.saveLog) {
            hooks.saveLog(ex.dm().CdsLog);
            ex.dm().CdsLog.close();
        } else {
            ex.saveLog();
        }
    } catch (const std::exception& e) {
        result.error = e.what();
        ex.observer.message(MessageKind::Error, result.error);
    }
    return result;
}

}  // namespace tcese

namespace tcese {

std::vector<std::string> entityEntries(DataModule& dm) {
    dm.Conexao.open(dm.CdsAux, "SELECT * FROM TABEMPRESA ORDER BY EMPRESA ASCENDING");
    std::vector<std::string> out;
    RecordSet& rs = dm.CdsAux;
    for (rs.first(); !rs.eof(); rs.next()) {
        std::string code = rs.field("EMPRESA").asString();
        const auto digits = code.find_first_not_of("0123456789");
        if (!code.empty() && digits == std::string::npos) {
            const long n = std::stol(code);
            code = (n < 10 ? "0" : "") + std::to_string(n);
        }
        out.push_back(code + " - " + upperText(rs.field("NOME").asString()));
    }
    return out;
}

}  // namespace tcese
