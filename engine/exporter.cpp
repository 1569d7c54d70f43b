/*
 * Drives the writing of one run's export files and tells the observer about them. A run calls
 * beginRun and setPeriod. Then, for each file, it calls beginFile, CRIAR_ARQ, HEADER, the records,
 * TRAILER and Fecha_arq, which fills the file's row by the index CRIAR_ARQ stored. cancel sets a
 * flag that turns CRIAR_ARQ, writeRecord and Fecha_arq into no-ops and abandons the open file.
 * Every pump to the observer flushes the file first.
 */
#include "engine/exporter.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "config/encoding.h"
#include "config/pegacaminho.h"
#include "data/datapacket.h"

namespace tcese {

namespace fs = std::filesystem;

namespace {

// The window gets its pending events at most this often during a run; a cancel
// is still seen before the next record is written.
constexpr auto kPumpInterval = std::chrono::milliseconds(25);

// Reads errno when called, so it must directly follow the failing call.
std::string ioError(std::string_view what, const fs::path& p) {
    return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

}  // namespace

Exporter::Exporter(DataModule& dm, RunObserver& obs, fs::path iniFile)
    : observer(obs), dm_(dm), iniFile_(std::move(iniFile)), log_(dm.CdsLog) {}

Exporter::~Exporter() = default;

void Exporter::beginRun() {
    ctx_.cancelRequested = false;
    ctx_.runHasErrors = false;
    ctx_.recordCount = 0;
    clearFileRows();
}

void Exporter::setPeriod(const Period& period, std::string periodFolder, std::string outputDir) {
    // Assigns only the Period part of the context; counters and flags are left alone.
    static_cast<Period&>(ctx_) = period;
    ctx_.periodFolder = std::move(periodFolder);
    ctx_.outputDir = std::move(outputDir);
}

void Exporter::beginFile() {
    ctx_.fileHasErrors = false;
    ctx_.recordCount = 0;
    documents.forget();
}

void Exporter::clearFileRows() {
    rows_.clear();
    observer.fileListCleared();
}

void Exporter::CRIAR_ARQ(std::string_view name) {
    if (ctx_.cancelRequested) return;
    ctx_.fileHasErrors = false;
    ctx_.currentFileName = std::string(name) + ".txt";

    rows_.push_back(FileRow{ctx_.currentFileName, {}, {}, {}, kStateFilling});
    ctx_.fileRow = static_cast<int>(rows_.size()) - 1;
    observer.fileCreated(ctx_.fileRow, rows_.back());
    // Shows the new row at once, past the throttle, so a cancel clicked now is seen below.
    processMessagesNow();

    file_.create(currentFilePath());
    // A cancel pressed while the row was shown leaves the new file empty and closed.
    if (ctx_.cancelRequested) closeExportFile();
}

void Exporter::writeRecord(std::string_view record) {
    if (ctx_.cancelRequested) return;
    file_.write(record);
}

void Exporter::HEADER() { writeRecord("1" + ctx_.fiscalYear + ctx_.monthCode); }

void Exporter::TRAILER(long count) { writeRecord("3" + Ret(6, std::to_string(count), "S", "I")); }

void Exporter::Fecha_arq() {
    if (ctx_.cancelRequested) return;
    file_.close();
    if (ctx_.fileRow < 0 || ctx_.fileRow >= static_cast<int>(rows_.size())) return;
    FileRow& row = rows_[static_cast<std::size_t>(ctx_.fileRow)];
    const fs::path path = currentFilePath();
    // QuantasLin skips the first line, so one is added back: a header, two records and a trailer,
    // each ending in CR LF, count 3 + 1 = 4.
    row.lines = std::to_string(QuantasLin(path) + 1);
    row.date = dateToText(today());
    std::error_code ec;
    const auto bytes = fs::file_size(path, ec);
    row.size = ec ? std::string("1,000 Kb") : formatKb(bytes);
    row.stateIndex = ctx_.fileHasErrors ? kStateWithErrors : kStateSuccess;
    // Zero records outranks errors; recordCount may have been set to the expected count before
    // writing.
    if (ctx_.recordCount == 0) row.stateIndex = kStateNoRecords;
    observer.fileClosed(ctx_.fileRow, row);
}

void Exporter::closeExportFile() { file_.abandon(); }

void Exporter::keepWrittenRecords() noexcept {
    try {
        file_.flush();
    } catch (...) {
        // The error being reported already stops the run.
    }
}

void Exporter::cancel() {
    if (ctx_.cancelRequested) return;
    ctx_.cancelRequested = true;
    ctx_.fileHasErrors = true;
    closeExportFile();
}

void Exporter::setFileProgressMax(long max) {
    p1Max_ = max;
    p1Pos_ = 0;
    observer.fileProgress(p1Pos_, p1Max_);
}

void Exporter::stepFileProgress() {
    ++p1Pos_;
    observer.fileProgress(p1Pos_, p1Max_);
}

void Exporter::setOverallProgress(int position, int max) { observer.overallProgress(position, max); }

void Exporter::processMessages() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ < kPumpInterval) return;
    lastPump_ = now;
    // A flush failure throws here, before the observer runs.
    file_.flush();
    observer.processEvents();
}

void Exporter::processMessagesNow() {
    // Restarting the clock here makes the next throttled pump wait a full interval.
    lastPump_ = std::chrono::steady_clock::now();
    file_.flush();
    observer.processEvents();
}

void Exporter::Log(std::string_view file, std::string_view status, std::string_view descricao,
                   std::string_view resolver, long line) {
    ctx_.fileHasErrors = true;
    ctx_.runHasErrors = true;
    // Both pumps go through the throttle, so at most one reaches the observer unless the add takes
    // a whole interval.
    processMessages();
    log_.add(file, status, descricao, resolver, line);
    processMessages();
}

void Exporter::emptyLog() {
    log_.clear();
    // Whose entries these are: the month's log is one file for every entity, and a
    // partial run may keep earlier entries only of its own.
    dm_.CdsLog.setParam(kLogEntityParam, ctx_.entityCode);
}

std::string logEntity(const RecordSet& log) { return log.param(kLogEntityParam); }

fs::path Exporter::logFilePath() const {
    if (!logFileOverride.empty()) return logFileOverride;
    return fs::path(PegaCaminho("D", iniFile_) + "LOG" + ctx_.monthCode + ctx_.fiscalYear + ".XML");
}

void Exporter::saveLog() { log_.save(logFilePath()); }

// Text before the first line feed is never counted; each later line feed adds one, and characters
// after the last one add one more. Example: "H\nA\nT" gives 2, and an empty file gives 0. Binary
// mode keeps CR as an ordinary character.
long QuantasLin(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw GenerationError(ioError("Não foi possível ler o arquivo", path));
    long lines = 0;
    bool firstDone = false;
    bool pending = false;  // characters after the last line feed
    char buf[65536];
    // Runs once more after a short final read, which fails but leaves gcount above zero.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        const std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                if (firstDone) ++lines;
                firstDone = true;
                pending = false;
            } else if (firstDone) {
                pending = true;
            }
        }
    }
    // bad marks a real read error; end of file is the loop's normal exit.
    if (in.bad()) throw GenerationError(ioError("Não foi possível ler o arquivo", path));
    return lines + (pending ? 1 : 0);
}

std::string formatKb(std::uintmax_t bytes) {
    // Thousandths of a KiB, rounded by adding half of 1024: 18 bytes gives (18000 + 512) / 1024 =
    // 18, so "0,018 Kb"; 2048 bytes gives "2,000 Kb".
    const std::uintmax_t thousandths = (bytes * 1000 + 512) / 1024;
    std::string frac = std::to_string(thousandths % 1000);
    return std::to_string(thousandths / 1000) + "," + std::string(3 - frac.size(), '0') + frac + " Kb";
}

}  // namespace tcese
