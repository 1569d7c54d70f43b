#pragma once
// The month box's texts, shared by the window, the command line and the office server. The core takes
// the month as a number and never sees them.
#include <string>

namespace tcese {

// The month box entries, the annual budget first.
inline constexpr const char* kMonthEntries[13] = {
    "14 - ORÇAMENTO ANUAL", "01 - JANEIRO", "02 - FEVEREIRO", "03 - MARÇO",    "04 - ABRIL",   "05 - MAIO",
    "06 - JUNHO",           "07 - JULHO",   "08 - AGOSTO",    "09 - SETEMBRO", "10 - OUTUBRO", "11 - NOVEMBRO",
    "12 - DEZEMBRO",
};

// "03 - MARÇO" for 3, "14 - ORÇAMENTO ANUAL" for 14; empty for a month without one.
inline std::string monthLabel(int month) {
    for (const char* e : kMonthEntries) {
        if ((e[0] - '0') * 10 + (e[1] - '0') == month) return e;
    }
    return {};
}

}  // namespace tcese
