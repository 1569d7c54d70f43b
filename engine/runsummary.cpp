/*
 * Turns a run's file states and outcome into its one-line summary: a count for each state, then,
 * for a cancelled or failed run, a leading note that the log was not saved and which file, if any,
 * was left incomplete.
 */
#include "engine/runsummary.h"

namespace tcese {

namespace {

std::string many(int n, const char* one, const char* more) { return std::to_string(n) + " " + (n == 1 ? one : more); }

}  // namespace

std::string runSummary(std::span<const int> states, RunOutcome outcome, bool hadErrors,
                       const std::string& incompleteFile) {
    if (states.empty()) return {};
    int count[4] = {0, 0, 0, 0};
    // States outside 0 to 3 are skipped. For example, states success, success and with errors give
    // "Arquivos: 1 com erros, 2 gerados com sucesso, 0 sem registros".
    for (const int s : states)
        if (s >= 0 && s < 4) ++count[s];
    std::string summary = "Arquivos: " + many(count[kStateWithErrors], "com erros", "com erros") + ", " +
                          many(count[kStateSuccess], "gerado com sucesso", "gerados com sucesso") + ", " +
                          many(count[kStateNoRecords], "sem registros", "sem registros");
    // The incomplete count appears only when at least one file is still filling.
    if (count[kStateFilling] > 0) summary += ", " + many(count[kStateFilling], "incompleto", "incompletos");
    const std::string leftIncomplete = incompleteFile.empty() ? std::string("nenhum arquivo ficou incompleto")
                                                              : "arquivo incompleto (não use): " + incompleteFile;
    switch (outcome) {
        case RunOutcome::Completed:
            if (hadErrors) summary += std::string(". ") + kSeeTheLog;
            break;
        case RunOutcome::Cancelled:
            summary = "Geração cancelada; o log não foi salvo; " + leftIncomplete + ". " + summary;
            break;
        case RunOutcome::Failed:
            summary = "Geração interrompida por erro; o log não foi salvo; " + leftIncomplete + ". " + summary;
            break;
        default:
            break;
    }
    return summary;
}

}  // namespace tcese
