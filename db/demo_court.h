#pragma once
// The court's tables (chart of accounts, expense and revenue codes) holding every
// code the demo data uses, and the budget parameters of the year.
#include <filesystem>
#include <vector>

namespace tcese::demo {

// PLANO_CONTAS_SE.XML, DESPESA_TCESE.XML and RECEITA_TCESE.XML in `tableDir`; the files written.
std::vector<std::filesystem::path> writeCourtTables(const std::filesystem::path& tableDir);

// The budget parameters as the parameters screen saves them once filled in; the
// file name of the fiscal risks annex was left blank (deliberate).
void writeBudgetParameters(const std::filesystem::path& file, int year);

}  // namespace tcese::demo
