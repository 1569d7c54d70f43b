/*
 * Checks export files as a byte stream, one file at a time, and sends every finding to a
 * CheckListener through a Checker, which counts them. checkSets takes each set, checks a folder
 * set with checkSetFolder or lone files with checkFile, and collects the header period of each
 * file whose header fits the set. checkFile opens the file, matches its name to a catalogue step,
 * feeds 64 KiB chunks to a FileScan and calls finish, which reports the trailer and the per-kind
 * overflow notes. The set's period is then the most frequent header period, with any month or year
 * given on the command line taking its place, and each header that differs is reported.
 */
#include "engine/setcheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "config/encoding.h"
#include "config/syserror.h"
#include "engine/fileformat.h"
#include "generators/catalogue.h"

namespace tcese {

namespace fs = std::filesystem;

namespace {

// A broken file can hold millions of bad bytes: each kind of problem is shown this
// many times per file, then counted.
constexpr long long kShownPerKind = 10;
// Longer than any record; of a longer line only the length counts.
constexpr std::size_t kKeptPerLine = 4096;
// Read size only: FileScan keeps its line and CR state between feed calls, so a CR LF or a record
// split across two chunks reads the same as one in a single chunk.
constexpr std::size_t kChunk = 64 * 1024;

// Used on file and folder names so that they match the catalogue without regard to case.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Windows-1252 leaves these five bytes without a character.
bool undefinedInCp1252(unsigned char c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

// An empty view is false; the header and trailer checks call this only after a length of 7, so it
// always sees six characters.
bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// For example, byte 13 gives "0x0D".
std::string hexByte(unsigned char c) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", c);
    return code;
}

// What stands where a file should be, when it is not one.
std::string notAFile(mode_t mode) {
    // The mode comes from lstat or fstat, so a link is seen as a link here; a mode of 0, from a
    // failed fstat, gives the last, general text.
    if (S_ISLNK(mode)) return "é um link simbólico, não um arquivo comum (não foi lido)";
    if (S_ISFIFO(mode)) return "é um FIFO (pipe), não um arquivo comum (não foi lido)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "é um dispositivo, não um arquivo comum (não foi lido)";
    if (S_ISSOCK(mode)) return "é um socket, não um arquivo comum (não foi lido)";
    if (S_ISDIR(mode)) return "é uma pasta, não um arquivo";
    return "não é um arquivo comum (não foi lido)";
}

// Opens a regular file for reading; -1 with `why` set otherwise. A FIFO is not waited
// for, and with `followLink` false a link is not followed.
int openRegular(const fs::path& path, bool followLink, std::string& why) {
    // O_NONBLOCK keeps the open from waiting for a FIFO writer, O_NOCTTY keeps a terminal from
    // becoming the controlling one, and O_NOFOLLOW makes the open fail on a link.
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        // ELOOP with O_NOFOLLOW means the name is a link; with links followed it is reported like
        // any other open error.
        why = errno == ELOOP && !followLink ? notAFile(S_IFLNK)
                                            : "não foi possível ler o arquivo: " + systemReason(errno);
        return -1;
    }
    struct stat st {};
    // The opened descriptor is checked, not the name; st stays zeroed when fstat fails.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = notAFile(st.st_mode);
        ::close(fd);
        return -1;
    }
    return fd;
}

// The year and month of a header record.
struct HeaderPeriod {
    // Both are digit text cut from the header, such as "2007" and "03", and are compared as text.
    std::string year;
    std::string month;
    bool operator==(const HeaderPeriod&) const = default;
    // For example "03/2007".
    std::string text() const { return month + "/" + year; }
};

// A line as read: its first bytes and its length.
struct Line {
    // At most kKeptPerLine bytes are kept; length counts every byte of the line without its CR LF.
    std::string text;
    std::size_t length = 0;
};

// A line shown inside a message: its start, without control characters.
std::string shown(const Line& l) {
    // At most 40 bytes; "..." is added only when the line is longer than what is shown.
    std::string s = l.text.substr(0, 40);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return cp1252ToUtf8(s) + (l.length > s.size() ? "..." : "");
}

class Checker {
public:
    // Every problem passes through here and counts; notes do not count.
    explicit Checker(CheckListener& to) : to_(to) {}
    // Public so that FileScan can count problems it does not show.
    long long findings = 0;

    void problem(const fs::path& file, long long line, const std::string& text) {
        ++findings;
        to_.problem(file, line, text);
    }
    void note(const fs::path& file, long long line, const std::string& text) { to_.note(file, line, text); }

private:
    CheckListener& to_;
};

// The order of the kinds indexes both kKindNames and FileScan's counts; kKinds must stay last.
enum Kind { kLfOnly, kControl, kNotCp1252, kLength, kUnexpected, kNoRecords, kKinds };
constexpr std::array<const char*, kKinds> kKindNames = {
    "linha terminada só com LF", "caractere de controle", "byte que não é um caractere Windows-1252",
    "registro com tamanho errado", "registro inesperado",     "registro de detalhe num arquivo sem registros",
};

// One file read as a stream: the header when its first line ends, each detail when
// the line after it shows it is not the last, the trailer at the end.
class FileScan {
public:
    FileScan(Checker& checker, const fs::path& path, const CatalogueStep& step, bool annual)
        : checker_(checker), path_(path), annual_(annual), layout_(step.layout()) {
        if (layout_) {
            expected_ = layout_->recordLength();
            // A record may end before a last field written as it is (CertDisp's ESPECIF
            // exists only for certificates of type "99").
            shorter_ = expected_;
            // Only a last field with an empty kind may be missing; otherwise shorter_ equals
            // expected_ and a single length is accepted.
            if (!layout_->fields.empty() && layout_->fields.back().kind.empty())
                shorter_ = expected_ - layout_->fields.back().width;
        }
    }

    // A CR is held in pendingCr_ until the next byte: with LF it ends the line, and before
    // anything else it is content, reported as a control character.
    void feed(const char* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(p[i]);
            // Marks a begun line so that finish knows whether bytes follow the last line end.
            started_ = true;
            if (pendingCr_) {
                pendingCr_ = false;
                if (c == '\n') {
                    endLine(Ending::CrLf);
                    continue;
                }
                content(0x0D);
            }
            if (c == '\r') {
                pendingCr_ = true;
            } else if (c == '\n') {
                endLine(Ending::LfOnly);
            } else {
                content(c);
            }
        }
    }

    // The header's period when the header suits the set.
    std::optional<HeaderPeriod> finish() {
        // A CR as the last byte of the file is content of the last line.
        if (pendingCr_) content(0x0D);
        if (started_) endLine(Ending::None);
        // No line at all: the file is empty.
        if (lineNo_ == 0) {
            checker_.problem(path_, 0, "arquivo vazio: faltam o registro de cabeçalho e o de fechamento");
        } else if (lineNo_ == 1 || prev_.text.empty() || prev_.text[0] != '3') {
            if (lineNo_ > 1) detail(prev_, lineNo_);
            checker_.problem(path_, lineNo_, "falta o registro de fechamento (\"3\" + quantidade)");
        } else {
            trailer(prev_, lineNo_);
        }
        // For example, 25 LF-only lines show 10 problems and one note "mais 15".
        for (int k = 0; k < kKinds; ++k) {
            if (counts_[k] > kShownPerKind)
                checker_.note(path_, 0,
                              "mais " + std::to_string(counts_[k] - kShownPerKind) + " problemas do tipo \"" +
                                  kKindNames[k] + "\" neste arquivo, não mostrados");
        }
        return period_;
    }

private:
    enum class Ending { CrLf, LfOnly, None };

    // Whether a problem of kind `k` is to be shown; one not shown still counts. The
    // text is made only for those shown: a file may hold billions of them.
    bool shows(Kind k) {
        if (++counts_[k] <= kShownPerKind) return true;
        // Shown problems are counted by Checker::problem; those not shown are counted here, so the
        // total holds both.
        ++checker_.findings;
        return false;
    }

    void content(unsigned char c) {
        // Columns are 1-based, taken before the length grows; the line number is lineNo_ + 1
        // because the line has not yet ended.
        if (c < 0x20 || c == 0x7F) {
            if (shows(kControl))
                checker_.problem(path_, lineNo_ + 1,
                                 "caractere de controle " + hexByte(c) + " na coluna " +
                                     std::to_string(cur_.length + 1));
        } else if (undefinedInCp1252(c)) {
            if (shows(kNotCp1252))
                checker_.problem(path_, lineNo_ + 1,
                                 "byte " + hexByte(c) + " na coluna " + std::to_string(cur_.length + 1) +
                                     " não é um caractere Windows-1252");
        }
        if (cur_.text.size() < kKeptPerLine) cur_.text.push_back(static_cast<char>(c));
        ++cur_.length;
    }

    // lineNo_ counts the lines ended so far.
    void endLine(Ending ending) {
        ++lineNo_;
        if (ending == Ending::LfOnly && shows(kLfOnly))
            checker_.problem(path_, lineNo_, "linha terminada só com LF (esperado CR LF)");
        // Not limited by shows: it can happen only once per file.
        if (ending == Ending::None) checker_.problem(path_, lineNo_, "a última linha não termina com CR LF");
        if (lineNo_ == 1) {
            header(cur_);
        } else {
            if (lineNo_ > 2) detail(prev_, lineNo_ - 1);
            prev_ = std::move(cur_);
        }
        cur_ = Line{};
        started_ = false;
    }

    void header(const Line& h) {
        // The length test comes first, so text[0] and the six digits always exist; "1200703" gives
        // year "2007" and month "03".
        if (h.length != 7 || h.text[0] != '1' || !allDigits(std::string_view(h.text).substr(1))) {
            checker_.problem(path_, 1,
                             "cabeçalho inválido \"" + shown(h) +
                                 "\" (esperado \"1\" + ano com 4 dígitos + mês com 2 dígitos)");
            return;
        }
        const HeaderPeriod p{h.text.substr(1, 4), h.text.substr(5, 2)};
        const int month = std::stoi(p.month);
        // Annual files carry month 14, monthly files 01 to 12; period_ is set only when the month
        // fits, so finish returns nothing otherwise.
        if (annual_ && month != 14) {
            checker_.problem(path_, 1, "cabeçalho do mês " + p.month + " num arquivo anual (esperado 14)");
        } else if (!annual_ && (month < 1 || month > 12)) {
            checker_.problem(path_, 1, "cabeçalho do mês " + p.month + " num arquivo mensal (esperado 01 a 12)");
        } else {
            period_ = p;
        }
    }

    void detail(const Line& d, long long n) {
        // The length test keeps text[0] from being read on an empty line.
        if (d.length == 0 || d.text[0] != '2') {
            if (shows(kUnexpected))
                checker_.problem(path_, n, "registro inesperado (os registros de detalhe começam com \"2\")");
            return;
        }
        // Every "2" line counts toward the trailer's quantity, including those with a wrong
        // length.
        ++details_;
        // A step without a layout has no records, so any detail line is a problem.
        if (!layout_) {
            if (shows(kNoRecords)) checker_.problem(path_, n, "registro de detalhe num arquivo que não tem registros");
        } else if (d.length != static_cast<std::size_t>(expected_) && d.length != static_cast<std::size_t>(shorter_)) {
            if (shows(kLength))
                checker_.problem(path_, n,
                                 "registro com " + std::to_string(d.length) + " caracteres (esperado " +
                                     std::to_string(expected_) + ")");
        }
    }

    void trailer(const Line& t, long long n) {
        // finish already saw the leading "3"; the six digits are the count, so "3000040" declares
        // 40 details.
        if (t.length != 7 || !allDigits(std::string_view(t.text).substr(1))) {
            checker_.problem(path_, n,
                             "fechamento inválido \"" + shown(t) + "\" (esperado \"3\" + quantidade com 6 dígitos)");
        } else if (std::stoll(t.text.substr(1)) != details_) {
            checker_.problem(path_, n,
                             "o fechamento informa " + std::to_string(std::stoll(t.text.substr(1))) +
                                 " registros, mas o arquivo tem " + std::to_string(details_));
        }
    }

    Checker& checker_;
    // A reference: the path must outlive the scan, as it does in checkFile.
    const fs::path& path_;
    const bool annual_;
    const Layout* layout_;
    int expected_ = 0;
    int shorter_ = 0;
    Line cur_;
    Line prev_;  // the last line ended, from line 2 on
    bool started_ = false;
    bool pendingCr_ = false;
    long long lineNo_ = 0;
    long long details_ = 0;
    std::optional<HeaderPeriod> period_;
    // Every problem of each kind, shown or not.
    std::array<long long, kKinds> counts_{};
};

// The first catalogue step whose file name plus ".txt" equals the file's name in lower case;
// nullptr when there is none.
const CatalogueStep* stepNamed(const fs::path& path, bool annual) {
    const std::string name = lower(path.filename().string());
    for (const CatalogueStep& s : annual ? annualCatalogue() : monthlyCatalogue()) {
        if (lower(std::string(s.fileName) + ".txt") == name) return &s;
    }
    return nullptr;
}

// Checks one file; the header's period when it suits the set.
std::optional<HeaderPeriod> checkFile(Checker& checker, const fs::path& path, bool annual, bool followLink) {
    std::string why;
    // The file is opened before its name is looked up, so a link or a FIFO is reported as such and
    // not as an unknown file.
    const int fd = openRegular(path, followLink, why);
    if (fd < 0) {
        checker.problem(path, 0, why);
        return std::nullopt;
    }
    const CatalogueStep* step = stepNamed(path, annual);
    if (!step) {
        ::close(fd);
        checker.problem(path, 0, std::string("arquivo desconhecido no conjunto ") + (annual ? "anual" : "mensal"));
        return std::nullopt;
    }
    FileScan scan(checker, path, *step, annual);
    std::vector<char> buf(kChunk);
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // errno is saved before close can change it.
            const int err = errno;
            ::close(fd);
            checker.problem(path, 0, "erro de leitura: " + systemReason(err));
            return std::nullopt;
        }
        if (n == 0) break;
        scan.feed(buf.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    // finish runs after the descriptor is closed; it works only on what was read.
    return scan.finish();
}

// Files of one set with a sound header, in name order.
using Headers = std::vector<std::pair<fs::path, HeaderPeriod>>;

// The files of the Anual/ or Mensal/ folder `dir`.
void checkSetFolder(Checker& checker, const fs::path& dir, bool annual, Headers& headers) {
    std::vector<fs::path> entries;
    std::error_code ec;
    // An iteration error ends the listing; the entries read so far are still checked.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    if (ec) checker.problem(dir, 0, "não foi possível ler a pasta: " + systemReason(ec));
    // Sorted so that problems and headers come in name order, which also decides ties in
    // checkSets.
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> present;
    for (const fs::path& f : entries) {
        struct stat st {};
        // lstat does not follow links, so a link is reported by notAFile below.
        if (::lstat(f.c_str(), &st) != 0) {
            checker.problem(f, 0, "não foi possível ler o arquivo: " + systemReason(errno));
            continue;
        }
        // Sub-folders are skipped without a problem and do not count as present.
        if (S_ISDIR(st.st_mode)) continue;
        // Any other non-file is counted as present, so it is not also reported as absent.
        present.push_back(lower(f.filename().string()));
        if (!S_ISREG(st.st_mode)) {
            checker.problem(f, 0, notAFile(st.st_mode));
            continue;
        }
        // With links not followed, the open also fails if the entry has become a link since lstat.
        if (auto p = checkFile(checker, f, annual, false)) headers.emplace_back(f, *p);
    }
    // Every file of the catalogue is expected in the set.
    for (const CatalogueStep& s : annual ? annualCatalogue() : monthlyCatalogue()) {
        // Compared in lower case, as the names in present were stored.
        const std::string want = lower(std::string(s.fileName) + ".txt");
        if (std::find(present.begin(), present.end(), want) == present.end())
            checker.problem(dir / (std::string(s.fileName) + ".txt"), 0, "arquivo ausente");
    }
}

bool isSetFolder(const fs::path& p, bool& annual) {
    const std::string n = lower(p.filename().string());
    // annual is set even when false is returned.
    annual = n == "anual";
    std::error_code ec;
    // is_directory follows links; an error reads as false.
    return (annual || n == "mensal") && fs::is_directory(p, ec);
}

// Each depth step looks one level lower; a set folder ends the search on its branch, so nothing
// inside it is searched further.
void findSets(const fs::path& dir, int depth, std::vector<std::pair<fs::path, bool>>& out) {
    bool annual = false;
    if (isSetFolder(dir, annual)) {
        out.emplace_back(dir, annual);
        return;
    }
    if (depth == 0) return;
    std::vector<fs::path> children;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Links are not followed down: a link back up would show a set twice.
        std::error_code dec;
        // symlink_status does not follow the link, so a link to a folder is not descended into.
        if (fs::is_directory(it->symlink_status(dec))) children.push_back(it->path());
    }
    // Sorted so that the sets come out in name order.
    std::sort(children.begin(), children.end());
    for (const auto& c : children) findSets(c, depth - 1, out);
}

}  // namespace

bool headerSaysAnnual(const fs::path& f) {
    std::string why;
    // Links are followed here; any failure reads as monthly.
    const int fd = openRegular(f, true, why);
    if (fd < 0) return false;
    char head[7];
    // A single read: fewer than 7 bytes reads as monthly.
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    // Bytes 5 and 6 are the month, so "1200714" is annual.
    return n == 7 && head[5] == '1' && head[6] == '4';
}

std::vector<CheckSet> setsInFolder(const fs::path& dir) {
    std::vector<std::pair<fs::path, bool>> found;
    // Depth 2: the folder, its children and their children.
    findSets(dir, 2, found);
    std::vector<CheckSet> out;
    for (const auto& [d, annual] : found) out.push_back({d, annual, true, {}});
    return out;
}

long long checkSets(const std::vector<CheckSet>& sets, const std::string& month, const std::string& year,
                    CheckListener& listener) {
    Checker checker(listener);
    for (const CheckSet& set : sets) {
        Headers headers;
        if (set.folder) {
            checkSetFolder(checker, set.dir, set.annual, headers);
        } else {
            for (const fs::path& f : set.files)
                if (auto p = checkFile(checker, f, set.annual, true)) headers.emplace_back(f, *p);
        }
        // One run writes every file of a set with the same header: the court takes a
        // set as the delivery of one period.
        if (headers.empty()) {
            // No header fits the set, so there is nothing to compare the files against.
            listener.noPeriod(set);
            continue;
        }
        std::vector<std::pair<HeaderPeriod, long>> tally;  // in order of first appearance
        for (const auto& [f, p] : headers) {
            auto t = std::find_if(tally.begin(), tally.end(), [&](const auto& e) { return e.first == p; });
            if (t == tally.end()) {
                tally.emplace_back(p, 1);
            } else {
                ++t->second;
            }
        }
        // max_element keeps the first of equal counts, so on a tie the period seen first in name
        // order wins.
        const auto most = std::max_element(tally.begin(), tally.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        HeaderPeriod want = most->first;
        // The command-line month applies only to the matching kind of set: "14" to annual sets,
        // any other month to monthly ones; the year applies to every set.
        const bool givenMonth = !month.empty() && (month == "14") == set.annual;
        if (!year.empty()) want.year = year;
        if (givenMonth) want.month = month;
        const std::string mostText =
            "o do cabeçalho de " + std::to_string(most->second) + " de " + std::to_string(headers.size()) +
            (headers.size() == 1 ? " arquivo" : " arquivos");
        std::string source;
        // An annual set has month 14 in every sound header, so a given year alone fixes its whole
        // period.
        if ((givenMonth || set.annual) && !year.empty()) {
            source = "indicado na linha de comando";
        } else if (givenMonth || !year.empty()) {
            source = std::string(givenMonth ? "mês" : "ano") + " indicado na linha de comando, " +
                     (givenMonth ? "ano " : "mês ") + mostText;
        } else {
            source = mostText;
        }
        listener.period(set, want.text(), source);
        for (const auto& [f, p] : headers) {
            if (!(p == want))
                checker.problem(f, 1,
                                "cabeçalho do período " + p.text() + ", mas o conjunto é do período " + want.text() +
                                    " (todos os arquivos de uma entrega têm o mesmo período)");
        }
    }
    // Counts every problem, including those not shown, but no notes.
    return checker.findings;
}

}  // namespace tcese
