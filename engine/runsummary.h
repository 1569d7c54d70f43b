#pragma once
// The counts line under the file list at the end of a run ("Arquivos: 1 com erros, 40
// gerados com sucesso, 3 sem registros"), with what happened after it: the same words
// in the window and in the browser.
#include <span>
#include <string>

#include "engine/run.h"

namespace tcese {

inline constexpr const char* kSeeTheLog = "Clique em \"Visualizar Log\" para ver cada problema e onde corrigi-lo.";

// `states`: each file row's state (kStateWithErrors…kStateFilling) in list order;
// `hadErrors`: problems were logged; `incompleteFile`: the file the run left
// incomplete, as the user is to see its name (empty: none). Empty for an empty list.
std::string runSummary(std::span<const int> states, RunOutcome outcome, bool hadErrors,
                       const std::string& incompleteFile);

}  // namespace tcese
