#pragma once
// The period and entity a run exports: set once when the run starts, and all that a
// file's query may depend on.
#include <string>

namespace tcese {

struct Period {
    std::string fiscalYear;  // CADCLI.MEXER
    std::string monthCode;   // "01".."12", or "14" for the annual budget
    std::string monthEnd;    // last day of the month, monthly runs only
    std::string entityCode;  // two characters, TABEMPRESA.EMPRESA; "00": every entity
};

}  // namespace tcese
