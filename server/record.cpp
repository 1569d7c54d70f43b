/*
 * Stores every generation run in one SQLite table behind a single connection, locked by mutex_ in
 * each method that queries it. begin inserts a run, started moves it from queued to running,
 * finish closes it with result, problem count and zip hash, and find or list read runs back.
 * markInterrupted closes all runs still queued or running. Statement finalizes each query on every
 * path and turns SQLite errors into runtime_error.
 */
#include "server/record.h"

#include <sqlite3.h>

#include <ctime>
#include <stdexcept>

namespace tcese::server {

namespace {

// A prepared statement, finalized on every path out.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) fail();
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the bound string may go away before
        // step.
        check(sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int i, std::int64_t v) {
        check(sqlite3_bind_int64(st_, i, v));
        return *this;
    }
    // Returns true for each result row and false once the statement is done; any other code
    // throws.
    bool step() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail();
        return false;
    }
    std::string text(int col) const {
        const auto* p = sqlite3_column_text(st_, col);
        return p ? reinterpret_cast<const char*>(p) : "";
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(st_, col); }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail();
    }
    [[noreturn]] void fail() { throw std::runtime_error(std::string("registro de entregas: ") + sqlite3_errmsg(db_)); }
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// The table and index are created only when missing. kind and began also appear among the
// constructor's ALTER statements, which cover files from before those columns existed.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS deliveries ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " account TEXT NOT NULL,"
    " database TEXT NOT NULL,"
    " entity INTEGER NOT NULL,"
    " month INTEGER NOT NULL,"
    " folder TEXT NOT NULL,"
    " start TEXT NOT NULL,"
    " end TEXT NOT NULL DEFAULT '',"
    " result TEXT NOT NULL,"
    " problems INTEGER NOT NULL DEFAULT 0,"
    " zip_sha256 TEXT NOT NULL DEFAULT '',"
    " kind TEXT NOT NULL DEFAULT 'export',"
    " began TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX IF NOT EXISTS deliveries_by_entity ON deliveries(database, entity, month);";

constexpr const char* kColumns =
    "id, account, database, entity, month, folder, start, end, result, problems, zip_sha256, kind";

Delivery read(const Statement& st) {
    Delivery d;
    d.id = st.integer(0);
    d.account = st.text(1);
    d.database = st.text(2);
    d.entity = static_cast<int>(st.integer(3));
    d.month = static_cast<int>(st.integer(4));
    d.folder = st.text(5);
    d.start = st.text(6);
    d.end = st.text(7);
    d.result = st.text(8);
    d.problems = static_cast<int>(st.integer(9));
    d.zipSha256 = st.text(10);
    d.kind = st.text(11);
    return d;
}

}  // namespace

// This is the format localTime parses. As text it sorts in time order, which list's ORDER BY start
// relies on.
std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return out;
}

DeliveryRecord::DeliveryRecord(const std::filesystem::path& file) {
    const int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // The open may return a handle even on failure, so it is closed before throwing. A null
        // handle means none could be allocated.
        const std::string why = db_ ? sqlite3_errmsg(db_) : "sem memória";
        sqlite3_close(db_);
        throw std::runtime_error("não foi possível abrir o registro de entregas " + file.string() + ": " + why);
    }
    // Waits up to 5000 ms on a locked database before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    // A record made before runs had a kind: every run in it was an export.
    sqlite3_exec(db_, "ALTER TABLE deliveries ADD COLUMN kind TEXT NOT NULL DEFAULT 'export'", nullptr, nullptr,
                 nullptr);
    // Nor when a waiting run began: none of its runs is known to have written since.
    sqlite3_exec(db_, "ALTER TABLE deliveries ADD COLUMN began TEXT NOT NULL DEFAULT ''", nullptr, nullptr, nullptr);
    char* err = nullptr;
    // The ALTER results above are unchecked: each fails when its column exists or the table is
    // missing. This then creates the table with every column, so new and old files end with the
    // same shape.
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string why = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(db_);
        throw std::runtime_error("registro de entregas " + file.string() + ": " + why);
    }
}

DeliveryRecord::~DeliveryRecord() { sqlite3_close(db_); }

std::int64_t DeliveryRecord::begin(const Delivery& d) {
    std::lock_guard lock(mutex_);
    Statement st(db_,
                 "INSERT INTO deliveries (account, database, entity, month, folder, start, end, result, problems,"
                 " zip_sha256, kind) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    st.bind(1, d.account).bind(2, d.database).bind(3, std::int64_t{d.entity}).bind(4, std::int64_t{d.month});
    // An empty start is filled with the current UTC time. began keeps its default empty text until
    // started sets it.
    st.bind(5, d.folder).bind(6, d.start.empty() ? utcNow() : d.start).bind(7, d.end).bind(8, d.result);
    st.bind(9, std::int64_t{d.problems}).bind(10, d.zipSha256).bind(11, d.kind);
    st.step();
    return sqlite3_last_insert_rowid(db_);
}

void DeliveryRecord::started(std::int64_t id) {
    std::lock_guard lock(mutex_);
    // Only a queued run moves to running. A run already finished or interrupted is left as it is,
    // and the step changes nothing.
    Statement st(db_, "UPDATE deliveries SET result = 'running', began = ? WHERE id = ? AND result = 'queued'");
    st.bind(1, utcNow()).bind(2, id);
    st.step();
}

std::optional<std::int64_t> DeliveryRecord::rewrittenBy(const Delivery& d) {
    // Runs of another kind are never reported as rewritten and need no query.
    if (d.kind != "export") return std::nullopt;
    std::lock_guard lock(mutex_);
    // Example: for run 7, with later exports 9 (never began) and 12 (began) into the same folder,
    // the result is 12. A run still queued does not count.
    Statement st(db_,
                 "SELECT id FROM deliveries WHERE folder = ? AND kind = 'export' AND id > ? AND began <> ''"
                 " ORDER BY id LIMIT 1");
    st.bind(1, d.folder).bind(2, d.id);
    if (!st.step()) return std::nullopt;
    return st.integer(0);
}

void DeliveryRecord::finish(std::int64_t id, const std::string& result, int problems, const std::string& zipSha256) {
    std::lock_guard lock(mutex_);
    Statement st(db_, "UPDATE deliveries SET end = ?, result = ?, problems = ?, zip_sha256 = ? WHERE id = ?");
    st.bind(1, utcNow()).bind(2, result).bind(3, std::int64_t{problems}).bind(4, zipSha256).bind(5, id);
    st.step();
}

int DeliveryRecord::markInterrupted() {
    std::lock_guard lock(mutex_);
    Statement st(db_,
                 "UPDATE deliveries SET result = 'interrupted', end = ? WHERE result IN ('queued', 'running')");
    st.bind(1, utcNow());
    st.step();
    // Returns how many rows changed; each run left queued or running also gets its end set to now.
    return sqlite3_changes(db_);
}

std::optional<Delivery> DeliveryRecord::find(std::int64_t id) {
    std::lock_guard lock(mutex_);
    Statement st(db_, (std::string("SELECT ") + kColumns + " FROM deliveries WHERE id = ?").c_str());
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return read(st);
}

std::vector<Delivery> DeliveryRecord::list(const DeliveryFilter& filter) {
    std::lock_guard lock(mutex_);
    Statement st(db_, (std::string("SELECT ") + kColumns +
                       " FROM deliveries WHERE (?1 < 0 OR entity = ?1) AND (?2 < 0 OR month = ?2)"
                       " ORDER BY start DESC, id DESC")
                          .c_str());
    // A missing entity or month binds -1, which the ?1 < 0 and ?2 < 0 tests treat as no filter.
    st.bind(1, std::int64_t{filter.entity.value_or(-1)}).bind(2, std::int64_t{filter.month.value_or(-1)});
    std::vector<Delivery> out;
    while (st.step()) {
        Delivery d = read(st);
        // Rows are kept only when their entity appears in filter.entities, so an empty list
        // returns nothing even without an entity or month filter.
        for (const int e : filter.entities)
            if (e == d.entity) {
                out.push_back(std::move(d));
                break;
            }
    }
    return out;
}

}  // namespace tcese::server
