#pragma once
// What "tcese check" finds in export files, read as the court's importer reads them:
// names of the catalogue, header, each record's length, trailer and its count, CR LF
// line ends and Windows-1252 characters, and one period for every file of a set.
// It shows nothing: findings go to the listener.
#include <filesystem>
#include <string>
#include <vector>

namespace tcese {

// A set: the Anual/ or Mensal/ folder of a delivery, or files named alone (by folder).
struct CheckSet {
    std::filesystem::path dir;
    bool annual = false;
    bool folder = true;                        // a folder of the export: every file in it, none missing
    std::vector<std::filesystem::path> files;  // named alone (`folder` false)
};

class CheckListener {
public:
    virtual ~CheckListener() = default;
    // A problem (line 0: the file as a whole).
    virtual void problem(const std::filesystem::path& file, long long line, const std::string& text) = 0;
    // A remark that is not a problem of its own (how many more of a kind were not shown).
    virtual void note(const std::filesystem::path& file, long long line, const std::string& text) = 0;
    // The period the set's headers are checked against ("03/2007") and why that one.
    virtual void period(const CheckSet& /*set*/, const std::string& /*period*/, const std::string& /*source*/) {}
    // No file of the set has a sound header.
    virtual void noPeriod(const CheckSet& /*set*/) {}
};

// The Anual/ and Mensal/ folders in `dir`: the folder itself, its children and, for a
// batch's <EE>-<MM>/ folders, their children; in name order.
std::vector<CheckSet> setsInFolder(const std::filesystem::path& dir);

// Whether a file outside Anual/ and Mensal/ belongs to the budget: its header's month.
bool headerSaysAnnual(const std::filesystem::path& file);

// Checks the sets; `month` ("01".."12", "14") and `year` (4 digits), when given, are
// the period every header must have, else the period most headers have. Returns the
// number of problems found.
long long checkSets(const std::vector<CheckSet>& sets, const std::string& month, const std::string& year,
                    CheckListener& listener);

}  // namespace tcese
