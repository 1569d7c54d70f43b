#pragma once
// The office's record of deliveries, an SQLite database under the data root: who ran
// which entity and month of which database, when, how it ended, how many problems and
// the SHA-256 of the set's zip.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace tcese::server {

struct Delivery {
    std::int64_t id = 0;
    std::string account;
    std::string database;  // which database the entity belongs to
    int entity = 0;
    int month = 0;         // 1..12, 14
    std::string kind = "export";  // or "validate": no files written, no zip
    std::string folder;    // the run's folder, relative to the data root
    std::string start;     // UTC, "2026-03-31T14:05:09Z"
    std::string end;       // empty while it runs
    std::string result;    // queued, running, done, cancelled, failed, interrupted
    int problems = 0;
    std::string zipSha256;  // hex
};

struct DeliveryFilter {
    std::vector<int> entities;  // only these (the account's)
    std::optional<int> entity;
    std::optional<int> month;
};

class DeliveryRecord {
public:
    // Creates the file and its table when missing; throws std::runtime_error.
    explicit DeliveryRecord(const std::filesystem::path& file);
    ~DeliveryRecord();
    DeliveryRecord(const DeliveryRecord&) = delete;
    DeliveryRecord& operator=(const DeliveryRecord&) = delete;

    std::int64_t begin(const Delivery& d);
    // A waiting run began (from then on it may write into its folder).
    void started(std::int64_t id);
    // The first export that began after `d` in the same folder: what `d` wrote is no
    // longer there as it left it. None for a check, which writes nothing.
    std::optional<std::int64_t> rewrittenBy(const Delivery& d);
    void finish(std::int64_t id, const std::string& result, int problems, const std::string& zipSha256);
    // Runs left going by a server that stopped: never done.
    int markInterrupted();
    std::optional<Delivery> find(std::int64_t id);
    // Newest first.
    std::vector<Delivery> list(const DeliveryFilter& filter);

private:
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

// Now, in UTC, as the record keeps it.
std::string utcNow();

}  // namespace tcese::server
