/*
 * Buffers each converted record in pending_ and hands whole batches to fwrite and fflush. close
 * reports every failure, while abandon and the destructor write what is buffered and ignore
 * errors.
 */
#include "engine/exportfile.h"

#include <cerrno>
#include <cstring>

#include "config/encoding.h"
#include "engine/exporter.h"

namespace tcese {

namespace {

std::string ioError(std::string_view what, const std::filesystem::path& p) {
    return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

}  // namespace

ExportFile::~ExportFile() { abandon(); }

void ExportFile::create(const std::filesystem::path& path) {
    // A file still open is abandoned first, so its buffered records still reach disk.
    abandon();
    path_ = path;
    std::error_code ec;
    std::filesystem::remove(path, ec);  // a failure shows when the file is created below
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw GenerationError(ioError("Não foi possível criar o arquivo", path));
}

void ExportFile::write(std::string_view record) {
    if (!file_) return;
    try {
        // A failed conversion throws before pending_ changes, so no partial record is buffered.
        pending_ += utf8ToCp1252(record);
    } catch (const std::exception& e) {
        throw GenerationError("Arquivo " + path_.filename().string() + ": " + e.what());
    }
    pending_ += "\r\n";
    if (pending_.size() >= kFlushBytes) flush();
}

void ExportFile::flush() {
    if (!file_ || pending_.empty()) return;
    const bool ok =
        std::fwrite(pending_.data(), 1, pending_.size(), file_) == pending_.size() && std::fflush(file_) == 0;
    // Cleared even on failure, so a failed batch is not written again.
    pending_.clear();
    if (!ok) throw GenerationError(ioError("Não foi possível gravar o arquivo", path_));
}

void ExportFile::close() {
    if (!file_) return;
    try {
        flush();
    } catch (...) {
        abandon();
        throw;
    }
    const int rc = std::fclose(file_);
    // Nulled before any throw, so a later close or abandon does not close the handle twice.
    file_ = nullptr;
    if (rc != 0) throw GenerationError(ioError("Não foi possível fechar o arquivo", path_));
}

void ExportFile::abandon() {
    if (file_) {
        // What was written stays: a cancel leaves every whole record so far.
        if (!pending_.empty()) std::fwrite(pending_.data(), 1, pending_.size(), file_);
        std::fclose(file_);
    }
    file_ = nullptr;
    pending_.clear();
}

}  // namespace tcese
