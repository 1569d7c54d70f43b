#pragma once
// A generation run: the steps of "&Gerar" without the window.
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/exporter.h"
#include "engine/runstep.h"

namespace tcese {

struct RunRequest {
    int month = 0;       // 1 to 12, or 14 for the annual budget; 0: none chosen
    std::string entity;  // TABEMPRESA.EMPRESA in two characters, "00" for every entity
    std::string folder;  // the chosen folder, ending with "/"
};

enum class RunOutcome {
    NoMonth,    // "Selecione o Mês de Referência!"
    NoFolder,   // "Selecione o Local onde os Arquivos serão Gerados!"
    Busy,       // another run holds the folder: nothing written, the message names it
    Completed,  // every step written and the log saved
    Cancelled,  // "Cancela&r": current file left incomplete, log not saved
    Failed,     // stopped by an error; the message names what and where
};

struct RunResult {
    RunOutcome outcome = RunOutcome::Failed;
    bool hadErrors = false;                // problems were logged
    std::vector<std::string> unavailable;  // steps this version cannot write yet
    std::string error;                     // Failed: the error text; log save failure otherwise
    std::filesystem::path logFile;         // where the log was saved
};

// What a caller adds to a run (the export service: a partial run's log).
struct RunHooks {
    // Once the period is known and the folder taken, before any file is written;
    // an exception refuses the run (Failed, its message shown).
    std::function<void()> beforeFiles;
    // Saves the run's entries in place of the month's log file alone.
    std::function<void(RecordSet& entries)> saveLog;
};

// Runs every step of the catalogue in order, as "&Gerar" does, holding the output
// folder for itself while it runs.
RunResult gerarClick(Exporter& ex, const RunRequest& req, std::span<const CatalogueStep> annual,
                     std::span<const CatalogueStep> monthly, const RunHooks& hooks = {});

}  // namespace tcese

namespace tcese {

// The entity box entries: EMPRESA in at least two digits + " - " + NOME in upper case,
// in entity order ("01 - PREFEITURA MUNICIPAL").
std::vector<std::string> entityEntries(DataModule& dm);

}  // namespace tcese
