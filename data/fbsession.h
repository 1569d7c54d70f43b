#pragma once
#include <atomic>
// The session behind a Connection: its attachment, the shared transaction, the
// statements it keeps prepared and the cursors still open; the transaction of one
// statement; a prepared statement and an open cursor.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/connection.h"
#include "data/fbparams.h"
#include "data/fbvalues.h"

namespace tcese {

namespace fbapi {

fb::ITransaction* beginTransaction(fb::IAttachment* att, bool write);
// sharedTransaction as a read-only snapshot (concurrency).
fb::ITransaction* beginSnapshot(fb::IAttachment* att);
// Commit releases the interface; a failed rollback still has to let it go.
void rollbackQuietly(fb::ITransaction* tx) noexcept;

}  // namespace fbapi

struct FbSession {
    fb::IAttachment* att = nullptr;
    fb::ITransaction* shared = nullptr;
    std::vector<Cursor::Impl*> cursors;  // open ones, abandoned when the connection closes
    // Precision of NUMERIC columns by relation (or procedure) and column.
    std::unordered_map<std::string, std::unordered_map<std::string, int>> precisions;
    std::unique_ptr<Statement::Impl> precisionQuery;

    // Queries opened while recording, for replayRecordedQueries().
    struct Recorded {
        std::string sql;
        fbapi::Ref<fb::IMessageMetadata> meta;
        std::vector<unsigned char> params;
    };
    bool recording = false;
    std::vector<Recorded> recorded;
    // Queries with parameters, prepared once per text: a file that runs the same
    // statement for every row pays for its preparation once.
    std::unordered_map<std::string, std::unique_ptr<Statement::Impl>> statements;

    bool alive() const { return att != nullptr; }
    void requireAlive() const;
    int precisionOf(fb::ITransaction* tx, const fbapi::Column& c);
    // The session's prepared statement for this text, prepared on first use.
    Statement::Impl* preparedOnce(std::string_view sql);
};

// The shared transaction when active, otherwise one of our own, committed by commit()
// and rolled back if the scope ends first.
class TxScope {
public:
    TxScope(FbSession& s, bool write);
    ~TxScope();
    TxScope(const TxScope&) = delete;
    TxScope& operator=(const TxScope&) = delete;

    fb::ITransaction* get() const { return tx_; }
    bool own() const { return own_; }
    void commit();
    // Hands the transaction over (to a cursor that lives longer than this scope).
    fb::ITransaction* release() {
        own_ = false;
        return tx_;
    }

private:
    fb::ITransaction* tx_ = nullptr;
    bool own_ = false;
};

struct Statement::Impl {
    std::shared_ptr<FbSession> session;
    std::string sql;  // as given, UTF-8, for messages
    fb::IStatement* stmt = nullptr;
    unsigned type = 0;
    fbapi::ParamBlock params;
    fbapi::Ref<fb::IMessageMetadata> outMeta;
    std::vector<unsigned char> outBuffer;
    unsigned outCount = 0;
    fbapi::Status st;

    Impl(std::shared_ptr<FbSession> s, std::string_view text, fb::ITransaction* tx);
    ~Impl() { releaseStmt(); }

    void releaseStmt() noexcept;
    bool isQuery() const { return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd; }
    bool hasOutput() const { return outCount > 0; }
    // Runs once in tx; returns rows affected.
    long run(fb::ITransaction* tx);
    void requireAlive() const;
    // What replayRecordedQueries() needs to run it again.
    FbSession::Recorded record();
};

struct Cursor::Impl {
    std::shared_ptr<FbSession> session;
    std::string sql;
    std::unique_ptr<Statement::Impl> ownStmt;  // a one-off query
    Statement::Impl* stmt = nullptr;
    fb::ITransaction* tx = nullptr;
    bool ownTx = false;
    fb::IResultSet* rs = nullptr;
    bool procedureRow = false;  // EXECUTE PROCEDURE: one row from execute()
    bool open = false;
    bool lost = false;  // the connection closed under it
    std::vector<fbapi::Column> columns;
    std::vector<FieldDef> defs;
    fbapi::Status st;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { abandon(); }

    const unsigned char* row() const { return stmt->outBuffer.data(); }
    fbapi::BlobIo io() const { return fbapi::BlobIo{session->att, tx}; }

    // Describes the result and opens it in tx (taken over when own).
    void start(fb::ITransaction* transaction, bool ownTransaction);
    bool fetch();
    void decodeRow(std::vector<Value>& out) const;
    // Normal end: the result set closes and an own transaction commits.
    void finish();
    // Early end or failure: nothing of ours stays open.
    void abandon() noexcept;
    void done() noexcept;
    // Inside a catch: abandons the cursor and throws what is being handled, a Firebird
    // error as DatabaseError, naming the statement.
    [[noreturn]] void fail();
};

struct Connection::Impl {
    std::shared_ptr<FbSession> session = std::make_shared<FbSession>();
    // Guards the attachment between close() and a cancel from another thread.
    std::mutex attachmentMutex;
    // The connection was found gone (server restarted, network lost) and closed on our
    // side: the next operation opens it again.
    bool lost = false;
    // A cancel was asked for: the failure that follows is its doing, not a lost server.
    std::atomic<bool> cancelAsked{false};
};

enum class OnLost {
    Reopen,          // a connection found lost before is opened again first
    ReopenAndRetry,  // also: found lost while nothing was open, the operation runs again on a new one
    Report,          // only said; nothing is opened (ending a transaction that is gone)
};

// Opens again a connection found lost; its failure says that the connection fell and
// could not be opened again, with the reason.
void reopenIfLost(Connection& db, Connection::Impl& impl);
// Closes on our side a connection found lost; returns the error saying so.
DatabaseError closeLost(Connection& db, Connection::Impl& impl, const DatabaseError& e);

// Runs an operation of the connection. A connection that went away (server restarted,
// network lost) is closed on our side and the error says what happened; the next
// operation opens it again.
template <class Op>
auto guarded(Connection& db, Connection::Impl& impl, OnLost mode, Op op) -> decltype(op()) {
    if (mode != OnLost::Report) reopenIfLost(db, impl);
    const bool idle = !impl.session->shared && impl.session->cursors.empty();
    try {
        return op();
    } catch (const DatabaseError& e) {
        const bool cancelAsked = impl.cancelAsked.exchange(false);
        if (!e.connectionLost() || !impl.session->alive()) throw;
        const DatabaseError said = closeLost(db, impl, e);
        // A cancel that cut the connection (a server that does not answer it) ends the
        // operation as a cancel; the connection is opened again on the next use.
        if (cancelAsked) throw DatabaseError("Operação cancelada", said.reason(), {}, isc_cancelled);
        if (mode != OnLost::ReopenAndRetry || !idle) throw said;
    }
    reopenIfLost(db, impl);
    return op();
}

// Opens a cursor on stmt (or on a new statement for sql) in the shared transaction or a
// read-only one of its own, which the cursor then owns.
std::unique_ptr<Cursor::Impl> startCursor(const std::shared_ptr<FbSession>& session, std::string_view sql,
                                          Statement::Impl* stmt, const std::vector<Value>* params);

}  // namespace tcese
