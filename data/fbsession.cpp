// The session's transactions, the precision of its NUMERIC columns and the
// statements it keeps prepared.
#include "data/fbsession.h"

#include "data/fberrors.h"

namespace tcese {

namespace fbapi {

namespace {

// Seconds a write waits for a row that another user's open transaction holds,
// so that the window never freezes for as long as that transaction lasts.
constexpr unsigned char kLockTimeoutSeconds = 5;

// Read committed with record version sees the latest committed rows. The 1 is the length of the
// lock-timeout value that follows it; the write waits up to kLockTimeoutSeconds for a locked row.
const unsigned char kTpbWrite[] = {isc_tpb_version3,    isc_tpb_read_committed, isc_tpb_rec_version,
                                   isc_tpb_wait,        isc_tpb_lock_timeout,   1,
                                   kLockTimeoutSeconds, isc_tpb_write};
// Same isolation as writes, but read-only and with no lock timeout.
const unsigned char kTpbRead[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait,
                                  isc_tpb_read};

// Concurrency isolation sees the database as it was when the transaction started, for the whole
// transaction.
const unsigned char kTpbSnapshot[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_wait, isc_tpb_read};

}  // namespace

fb::ITransaction* beginTransaction(fb::IAttachment* att, bool write) {
    Status st;
    return write ? att->startTransaction(&st, sizeof kTpbWrite, kTpbWrite)
                 : att->startTransaction(&st, sizeof kTpbRead, kTpbRead);
}

fb::ITransaction* beginSnapshot(fb::IAttachment* att) {
    Status st;
    return att->startTransaction(&st, sizeof kTpbSnapshot, kTpbSnapshot);
}

// A null transaction is ignored. Being noexcept, this can run from destructors such as ~TxScope.
void rollbackQuietly(fb::ITransaction* tx) noexcept {
    if (!tx) return;
    try {
        Status st;
        tx->rollback(&st);
    } catch (...) {
        tx->release();
    }
}

}  // namespace fbapi

using namespace fbapi;

void FbSession::requireAlive() const {
    if (!att) throw DatabaseError("A conexão com a base de dados não está aberta");
}

// Declared precision of NUMERIC/DECIMAL columns, one catalogue query per table or
// selectable procedure and connection.
int FbSession::precisionOf(fb::ITransaction* tx, const Column& c) {
    // Expression columns have no source relation or field, so they get the default precision of
    // their storage kind.
    if (c.relation.empty() || c.field.empty()) return defaultPrecision(c.kind);
    auto it = precisions.find(c.relation);
    if (it == precisions.end()) {
        static constexpr std::string_view kSql =
            "select rf.rdb$field_name, f.rdb$field_precision from rdb$relation_fields rf"
            " join rdb$fields f on f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = ?"
            " union all "
            "select pp.rdb$parameter_name, f.rdb$field_precision from rdb$procedure_parameters pp"
            " join rdb$fields f on f.rdb$field_name = pp.rdb$field_source"
            " where pp.rdb$procedure_name = ? and pp.rdb$parameter_type = 1";
        // Owned by this session: it must not keep the session alive.
        std::shared_ptr<FbSession> self(std::shared_ptr<FbSession>(), this);
        // Prepared on the first call in the caller's transaction and reused afterwards. Both
        // parameters take the same name because the union searches table columns and procedure
        // output parameters (rdb$parameter_type = 1).
        if (!precisionQuery) precisionQuery = std::make_unique<Statement::Impl>(self, kSql, tx);
        precisionQuery->params.set(0, c.relation);
        precisionQuery->params.set(1, c.relation);
        std::unordered_map<std::string, int> found;
        Cursor::Impl cur;
        cur.session = self;
        cur.sql = std::string(kSql);
        cur.stmt = precisionQuery.get();
        // false: the cursor runs in the caller's transaction and does not commit or roll it back.
        cur.start(tx, false);
        std::vector<Value> v;
        while (cur.fetch()) {
            v.clear();
            cur.decodeRow(v);
            // System names are CHAR and padded with spaces, hence rtrim so they match
            // Column::field.
            if (!isNull(v[0]) && !isNull(v[1]))
                found[rtrim(std::get<std::string>(v[0]))] = static_cast<int>(std::get<std::int64_t>(v[1]));
        }
        // The result is cached even when empty, so each relation is queried at most once per
        // session.
        it = precisions.emplace(c.relation, std::move(found)).first;
    }
    auto f = it->second.find(c.field);
    // A missing column, or a precision of 0 or less, falls back to the default of the column's
    // kind.
    return f == it->second.end() || f->second <= 0 ? defaultPrecision(c.kind) : f->second;
}

Statement::Impl* FbSession::preparedOnce(std::string_view sql) {
    requireAlive();
    const std::string key(sql);
    if (auto it = statements.find(key); it != statements.end()) return it->second.get();
    // The key is the exact SQL text. When 64 texts are held, the whole cache is emptied before the
    // new one is added.
    if (statements.size() >= 64) statements.clear();  // a bound on what a run keeps
    try {
        // Preparation runs in the shared transaction if there is one, where commit() leaves it
        // open; otherwise it runs in a read-only transaction of its own, committed right after.
        TxScope tx(*this, false);
        auto shared = std::shared_ptr<FbSession>(std::shared_ptr<FbSession>{}, this);
        auto stmt = std::make_unique<Statement::Impl>(shared, sql, tx.get());
        tx.commit();
        return statements.emplace(key, std::move(stmt)).first->second.get();
    } catch (const fb::FbException& e) {
        throw fbError(kSqlError, e, key);
    }
}

TxScope::TxScope(FbSession& s, bool write) {
    s.requireAlive();
    // A shared transaction is borrowed and never ended here; only a transaction begun here is
    // committed or rolled back by this scope.
    if (s.shared) {
        tx_ = s.shared;
    } else {
        tx_ = beginTransaction(s.att, write);
        own_ = true;
    }
}

TxScope::~TxScope() {
    if (own_) rollbackQuietly(tx_);
}

void TxScope::commit() {
    // tx_ is set to null after the commit, so the destructor's rollbackQuietly does nothing.
    if (own_ && tx_) {
        Status st;
        tx_->commit(&st);
        tx_ = nullptr;
    }
}

}  // namespace tcese
