#pragma once
// An export as every face of the program asks for it (the command line, the window,
// the office server): the entities and months asked, each a run of its own; a run of
// some files keeps the month's other log entries; every run's files, problems and exit
// status come back. It shows nothing: progress and messages go to the observer.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/observer.h"
#include "engine/run.h"

namespace tcese {

// Cancelling a run: its statement is interrupted again every kCancelRetry (one may
// start between two tries), and a server that answers none of it within kCancelGrace
// has its connection cut (a frozen server never answers).
inline constexpr std::chrono::milliseconds kCancelRetry{500};
inline constexpr std::chrono::seconds kCancelGrace{3};

struct ExportRequest {
    std::filesystem::path ini;      // the settings file: where the month's log is kept
    std::vector<int> months;        // 1..12 or 14, in the order asked
    std::vector<int> entities;      // TABEMPRESA codes in the order asked; empty: the first entity
    bool allEntities = false;
    std::vector<std::string> only;  // file names as the catalogue spells them; empty: every file
    std::string folder;             // the chosen folder, ending with "/"
    // Each run writes into <folder><EE>-<MM>/ and keeps its own log there (always so
    // when there is more than one run).
    bool runFolders = false;
    // Every query and check, no file kept, the month's log untouched; supporting
    // documents are looked for in `folder`.
    bool checkOnly = false;
    // Where the supporting documents are looked for; empty: in the run's folder.
    std::string documents;
    // Set from any thread or a signal handler: the current run stops as "Cancela&r"
    // does and no other starts.
    const std::atomic<bool>* cancel = nullptr;
    // The catalogues: every file a run may write, in order.
    std::span<const CatalogueStep> annual;
    std::span<const CatalogueStep> monthly;
};

// Exit statuses of a run and of an export.
enum : int {
    kStatusOk = 0,
    kStatusProblems = 1,
    kStatusError = 2,
    kStatusUnavailable = 3,
    kStatusCancelled = 130,
};

struct FileReport {
    std::string name;
    long lines = 0;
    std::uintmax_t bytes = 0;
    int state = kStateFilling;
};

struct Problem {
    std::string file;
    std::string status;
    long line = 0;
    std::string description;
    std::string resolution;
};

struct RunReport {
    std::string entity;     // "01 - PREFEITURA MUNICIPAL"
    int month = 0;
    std::string folder;     // the run's folder (its own in a batch); a check run's documents
    std::string outputDir;  // where its files are written: "Mensal/" or "Anual/" under it
    RunOutcome outcome = RunOutcome::Failed;
    std::vector<FileReport> files;
    std::vector<Problem> problems;  // the entries of the log that describes its files
    std::string error;              // stopped by an error, or its log not saved
    std::filesystem::path logFile;  // the month's log, once the files are written
    std::string incompleteFile;     // the file a cancel or an error left incomplete
    int status = kStatusError;
};

struct ExportOutcome {
    std::vector<RunReport> runs;
    int status = kStatusOk;  // the worst of the runs
    std::string error;       // the export could not start (status 2, no run)
};

// The runs one after another on `dm`'s connection, opened by the caller. Runs of other
// entities or months may go at the same time, each on a connection of its own: each
// holds its output folder while it runs, and the month's log is saved whole.
ExportOutcome runExport(DataModule& dm, const ExportRequest& req, RunObserver& observer);

// The worse of two statuses: cancelled, error, file not available, problems, none.
int worseStatus(int a, int b);

}  // namespace tcese
