#pragma once
// The run's side of the main window: the run context, the file rows and progress,
// with the operations generators call on the export file being written (ExportFile)
// and the generation log (RunLog). The context is read-only outside: the period is
// fixed when a run starts, and only the file operations below change the rest.
#include <any>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/datamodule.h"
#include "engine/courttables.h"
#include "engine/exportfile.h"
#include "engine/observer.h"
#include "engine/ret.h"
#include "engine/runcontext.h"
#include "engine/runlog.h"
#include "engine/supportdocs.h"

namespace tcese {

// A program error met while writing a file: names the file, the line, the
// field and the value where they are known.
class GenerationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Exporter {
public:
    Exporter(DataModule& dm, RunObserver& observer, std::filesystem::path iniFile);
    ~Exporter();
    Exporter(const Exporter&) = delete;
    Exporter& operator=(const Exporter&) = delete;

    const RunContext& ctx() const { return ctx_; }
    DataModule& dm() const { return dm_; }
    RunObserver& observer;
    const std::filesystem::path& iniFile() const { return iniFile_; }

    // A new run: no cancel, no errors, no files listed; the period is not known yet.
    void beginRun();
    // The run's period and folder ("Anual/" or "Mensal/" under the chosen one), fixed
    // for the rest of the run.
    void setPeriod(const Period& period, std::string periodFolder, std::string outputDir);
    // Supporting documents are looked for here instead of the chosen folder.
    void setDocumentsFolder(std::string folder) { ctx_.documentsFolder = std::move(folder); }

    // The file about to be written: no errors, no records yet.
    void beginFile();
    // Records the trailer will count.
    void setRecordCount(long count) { ctx_.recordCount = count; }
    void countRecord() { ++ctx_.recordCount; }
    CourtTables courtTables;  // loaded once per run: cleared when a run starts
    // What a file format's prepare step keeps for its field rules; cleared per file.
    std::any fileState;
    // The supporting documents' folder, listed once per file.
    DocumentFolder documents;

    // Export file writer.
    void CRIAR_ARQ(std::string_view name);
    void HEADER();
    void writeRecord(std::string_view record);  // + CR LF, flushed at once
    void TRAILER(long count);
    void Fecha_arq();
    bool fileOpen() const { return file_.isOpen(); }
    void closeExportFile();  // the cancel's close: the row stays "being filled"
    // The records written so far on disk, with no error of its own: a run that stops
    // on an error leaves its current file as far as it got.
    void keepWrittenRecords() noexcept;
    std::filesystem::path currentFilePath() const {
        return std::filesystem::path(ctx_.outputDir) / ctx_.currentFileName;
    }

    // File list.
    const std::vector<FileRow>& fileRows() const { return rows_; }
    void clearFileRows();

    // Progress: current file (p1) and run (p2).
    void setFileProgressMax(long max);
    void stepFileProgress();
    void setOverallProgress(int position, int max);

    // Lets pending events run; cheap enough to call after every record (only
    // every few milliseconds does it reach the observer). Whatever the observer
    // sees, the file on disk holds every record written so far.
    void processMessages();
    void processMessagesNow();

    // Field formatting with this run's context.
    std::string Ret(int width, std::string_view value, std::string_view flag, std::string_view kind) const {
        return tcese::Ret(ctx_, width, value, flag, kind);
    }

    // Generation log.
    void Log(std::string_view file, std::string_view status, std::string_view descricao, std::string_view resolver,
             long line);
    void emptyLog();
    std::filesystem::path logFilePath() const;  // PegaCaminho("D") + "LOG" + month + year + ".XML"
    // Set: the log is saved here instead (a check run that must leave the month's log alone).
    std::filesystem::path logFileOverride;
    void saveLog();

    // The cancel of "Cancela&r": flags the run and closes the file being written.
    void cancel();

private:
    DataModule& dm_;
    RunContext ctx_;
    std::filesystem::path iniFile_;
    ExportFile file_;
    RunLog log_;
    std::vector<FileRow> rows_;
    long p1Max_ = 0;
    long p1Pos_ = 0;
    std::chrono::steady_clock::time_point lastPump_{};
};

// The log's parameter naming the entity its entries are of (empty in a log of an
// earlier version).
inline constexpr const char* kLogEntityParam = "ENTIDADE";
std::string logEntity(const RecordSet& log);

// Number of lines after the first line of a text file.
long QuantasLin(const std::filesystem::path& path);

// "0,018 Kb": bytes / 1024 with three decimals and a decimal comma.
std::string formatKb(std::uintmax_t bytes);

}  // namespace tcese
