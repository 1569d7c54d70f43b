// Prepared statements and open cursors: preparing, running, fetching and closing
// them in their transaction.
#include "data/fbsession.h"

#include <algorithm>

#include "data/fberrors.h"

namespace tcese {

using namespace fbapi;

// Converts the SQL with sqlToDb and prepares it in the given transaction with metadata prefetched.
// It then records the statement type and sizes the output buffer to the output message length. On
// a Firebird error it discards the partly built statement and rethrows with the SQL attached.
Statement::Impl::Impl(std::shared_ptr<FbSession> s, std::string_view text, fb::ITransaction* tx)
    : session(std::move(s)), sql(text) {
    const std::string bytes = sqlToDb(sql);
    try {
        stmt = session->att->prepare(&st, tx, static_cast<unsigned>(bytes.size()), bytes.c_str(), Connection::kDialect,
                                     fb::IStatement::PREPARE_PREFETCH_METADATA);
        type = stmt->getType(&st);
        params.describe(stmt);
        outMeta.reset(stmt->getOutputMetadata(&st));
        outBuffer.assign(outMeta->getMessageLength(&st), 0);
        outCount = outMeta->getCount(&st);
    } catch (const fb::FbException& e) {
        releaseStmt();
        throw fbError(kSqlError, e, sql);
    }
}

// Prefers free() while the session is alive. If the session is gone or free() throws, release()
// drops only the local reference. Nulling `stmt` makes a second call do nothing.
void Statement::Impl::releaseStmt() noexcept {
    if (!stmt) return;
    if (session && session->alive()) {
        try {
            stmt->free(&st);
            stmt = nullptr;
            return;
        } catch (...) {
        }
    }
    stmt->release();
    stmt = nullptr;
}

// Blob parameters are written through the transaction before the statement runs. A query has every
// row fetched and discarded and returns 0. Otherwise the result is the count of affected records,
// and an output buffer is passed only when the statement has output.
long Statement::Impl::run(fb::ITransaction* tx) {
    params.writeBlobs(BlobIo{session->att, tx});
    if (isQuery()) {
        // Run for its effects (a selectable procedure may change data).
        Ref<fb::IResultSet> rs(stmt->openCursor(&st, tx, params.meta(), params.data(), outMeta.get(), 0));
        while (rs->fetchNext(&st, outBuffer.data()) == fb::IStatus::RESULT_OK) {
        }
        rs->close(&st);
        rs.take();
        return 0;
    }
    stmt->execute(&st, tx, params.meta(), params.data(), hasOutput() ? outMeta.get() : nullptr,
                  hasOutput() ? outBuffer.data() : nullptr);
    // A DDL statement also drops the cached column precisions, since the column types they came
    // from may have changed.
    if (type == isc_info_sql_stmt_ddl) {
        session->precisions.clear();
        session->statements.clear();  // their tables may have changed
    }
    return static_cast<long>(stmt->getAffectedRecords(&st));
}

void Statement::Impl::requireAlive() const {
    if (!session || !session->alive())
        throw DatabaseError("Comando preparado de uma conexão que já foi fechada", {}, sql);
}

// The copy holds its own reference to the parameter metadata through addRef, plus the raw bytes of
// the parameter message. With no parameters, only the SQL is kept.
FbSession::Recorded Statement::Impl::record() {
    FbSession::Recorded r;
    r.sql = sql;
    if (fb::IMessageMetadata* meta = params.meta()) {
        Status st;
        meta->addRef();
        r.meta.reset(meta);
        const unsigned char* data = params.data();
        if (data) r.params.assign(data, data + meta->getMessageLength(&st));
    }
    return r;
}

// Registers the cursor and marks it open before any check, so that if the check throws, abandon()
// still unregisters it and rolls back an owned transaction. Integer columns with a negative scale
// are decimals, and their precision is asked of the session. An executable procedure's single
// output row lands in outBuffer and is reported once, through procedureRow.
void Cursor::Impl::start(fb::ITransaction* transaction, bool ownTransaction) {
    tx = transaction;
    ownTx = ownTransaction;
    session->cursors.push_back(this);
    open = true;
    if (!stmt->isQuery() && !(stmt->type == isc_info_sql_stmt_exec_procedure && stmt->hasOutput()))
        throw DatabaseError("O comando não retorna registros", {}, sql);
    columns = describeColumns(stmt->outMeta.get(), sql);
    defs.clear();
    defs.reserve(columns.size());
    for (const Column& c : columns) {
        int precision = 0;
        if ((c.kind == Column::Short || c.kind == Column::Long || c.kind == Column::Int64) && c.scale < 0)
            precision = session->precisionOf(tx, c);
        defs.push_back(fieldDefOf(c, precision));
    }
    stmt->params.writeBlobs(io());
    if (session->recording) session->recorded.push_back(stmt->record());
    if (stmt->isQuery()) {
        rs = stmt->stmt->openCursor(&st, tx, stmt->params.meta(), stmt->params.data(), stmt->outMeta.get(), 0);
    } else {
        stmt->stmt->execute(&st, tx, stmt->params.meta(), stmt->params.data(), stmt->outMeta.get(),
                            stmt->outBuffer.data());
        procedureRow = true;
    }
}

// Reading to the end calls finish(), so an exhausted cursor closes its result set and commits its
// own transaction.
bool Cursor::Impl::fetch() {
    if (!open) return false;
    if (procedureRow) {
        procedureRow = false;
        return true;
    }
    if (rs) {
        if (rs->fetchNext(&st, stmt->outBuffer.data()) == fb::IStatus::RESULT_OK) return true;
    }
    finish();
    return false;
}

// Appends to `out` without clearing it, one value per column, decoded from the current row buffer.
void Cursor::Impl::decodeRow(std::vector<Value>& out) const {
    out.reserve(columns.size());
    const BlobIo blobs = io();
    const unsigned char* buf = row();
    for (const Column& c : columns) out.push_back(decodeColumn(c, buf, blobs));
}

// `tx` is nulled only after commit succeeds. If commit throws, the callers' abandon() can still
// roll the transaction back.
void Cursor::Impl::finish() {
    if (!open) return;
    if (rs) {
        rs->close(&st);
        rs = nullptr;
    }
    if (ownTx && tx) {
        tx->commit(&st);
        tx = nullptr;
    }
    done();
}

// The error path cannot throw. It releases the result set instead of closing it and rolls back an
// owned transaction quietly.
void Cursor::Impl::abandon() noexcept {
    if (!open) return;
    if (rs) {
        rs->release();
        rs = nullptr;
    }
    if (ownTx) rollbackQuietly(tx);
    tx = nullptr;
    done();
}

// Only a statement prepared for this cursor is destroyed here. A statement borrowed from
// Statement::openCursor is left to its owner.
void Cursor::Impl::done() noexcept {
    open = false;
    auto& list = session->cursors;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (ownStmt) {
        ownStmt.reset();
        stmt = nullptr;
    }
}

// Must be called inside a catch block, because `throw;` rethrows the current exception. Firebird
// errors and DatabaseError come back with the SQL attached, and other exceptions propagate
// unchanged, so the call never returns normally.
void Cursor::Impl::fail() {
    abandon();
    try {
        throw;
    } catch (const fb::FbException& e) {
        throw fbError(kSqlError, e, sql);
    } catch (const DatabaseError& e) {
        throw withSql(e, sql);
    }
}

std::unique_ptr<Cursor::Impl> startCursor(const std::shared_ptr<FbSession>& session, std::string_view sql,
                                          Statement::Impl* stmt, const std::vector<Value>* params) {
    session->requireAlive();
    auto cur = std::make_unique<Cursor::Impl>();
    cur->session = session;
    cur->sql = std::string(sql);
    try {
        TxScope tx(*session, false);
        if (!stmt) {
            cur->ownStmt = std::make_unique<Statement::Impl>(session, sql, tx.get());
            stmt = cur->ownStmt.get();
        }
        cur->stmt = stmt;
        if (params) stmt->params.bindAll(*params);
        const bool own = tx.own();
        // own() is read first, and then the transaction is handed to the cursor, which commits or
        // rolls it back when it ends only if it owns it.
        cur->start(tx.release(), own);
    } catch (...) {
        cur->fail();
    }
    return cur;
}

Cursor::Cursor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;
Cursor::~Cursor() = default;

const std::vector<FieldDef>& Cursor::fields() const {
    // A moved-from cursor reports no fields instead of dereferencing a null impl.
    static const std::vector<FieldDef> none;
    return impl_ ? impl_->defs : none;
}

bool Cursor::fetch() {
    if (!impl_) return false;
    if (impl_->lost) throw DatabaseError("A conexão foi fechada durante a leitura", {}, impl_->sql);
    try {
        return impl_->fetch();
    } catch (const fb::FbException& e) {
        // A Firebird error abandons the cursor before rethrowing, so its transaction is rolled
        // back and it leaves the session's list.
        impl_->abandon();
        throw fbError(kSqlError, e, impl_->sql);
    }
}

Value Cursor::value(int col) const {
    if (!impl_ || !impl_->open) throw DatabaseError("Não há registro atual: o cursor está fechado");
    if (col < 0 || col >= static_cast<int>(impl_->columns.size()))
        throw DatabaseError("Coluna " + std::to_string(col) + " inexistente", {}, impl_->sql);
    try {
        // Decodes the column from the current row buffer on every call. Nothing is cached.
        return decodeColumn(impl_->columns[static_cast<std::size_t>(col)], impl_->row(), impl_->io());
    } catch (const fb::FbException& e) {
        throw fbError(kSqlError, e, impl_->sql);
    } catch (const DatabaseError& e) {
        throw withSql(e, impl_->sql);
    }
}

void Cursor::close() {
    if (!impl_) return;
    try {
        impl_->finish();
    } catch (const fb::FbException& e) {
        impl_->abandon();
        throw fbError(kSqlError, e, impl_->sql);
    }
}

Statement::Statement(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::~Statement() = default;

const std::string& Statement::sql() const { return impl_->sql; }
int Statement::paramCount() const { return impl_->params.count(); }

void Statement::bind(int index, const Value& value) {
    try {
        impl_->params.set(index, value);
    } catch (const DatabaseError& e) {
        throw withSql(e, impl_->sql);
    }
}

void Statement::clearBindings() { impl_->params.clear(); }

long Statement::execute() {
    impl_->requireAlive();
    try {
        // The row count comes from run(), which is 0 for a query. The transaction is committed
        // only after run() returns.
        TxScope tx(*impl_->session, true);
        const long n = impl_->run(tx.get());
        tx.commit();
        return n;
    } catch (const fb::FbException& e) {
        throw fbError(kSqlError, e, impl_->sql);
    }
}

long Statement::execute(const std::vector<Value>& params) {
    try {
        // The bindings remain on the statement after execute(), so a later execute() without
        // arguments reuses them.
        impl_->params.bindAll(params);
    } catch (const DatabaseError& e) {
        throw withSql(e, impl_->sql);
    }
    return execute();
}

Cursor Statement::openCursor() {
    impl_->requireAlive();
    // Passes this statement as borrowed, so the cursor does not free it. The parameters already
    // bound are used as they are.
    return Cursor(startCursor(impl_->session, impl_->sql, impl_.get(), nullptr));
}

}  // namespace tcese
