// The connection: opening and closing the attachment, transactions, queries,
// statements and scripts.
#include "data/connection.h"

#include <chrono>
#include <filesystem>

#include "data/fberrors.h"
#include "data/fbsession.h"
#include "data/sqltext.h"

namespace tcese {

using namespace fbapi;

namespace {

// Examples: "srv:/dados/base.fdb" is remote. "C:\base.fdb" is local, because its colon is at 1.
// "/a:b" and "./a:b" are local, because the part before the colon starts with '/' or '.'. A path
// with no colon is local.
bool isRemotePath(std::string_view path) {
    if (path.starts_with("inet://") || path.starts_with("xnet://") || path.starts_with("wnet://")) return true;
    const auto colon = path.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    if (colon == 1) return false;  // a drive letter
    const std::string_view host = path.substr(0, colon);
    return host.front() != '/' && host.front() != '.';
}

// Builds a database parameter block. It owns the builder and disposes it when destroyed, and
// copying is deleted so that it is never disposed twice.
class Dpb {
public:
    Dpb() {
        Status st;
        b_ = util()->getXpbBuilder(&st, fb::IXpbBuilder::DPB, nullptr, 0);
    }
    ~Dpb() { b_->dispose(); }
    Dpb(const Dpb&) = delete;
    Dpb& operator=(const Dpb&) = delete;
    void text(unsigned char tag, const std::string& v) {
        Status st;
        b_->insertString(&st, tag, v.c_str());
    }
    void number(unsigned char tag, int v) {
        Status st;
        b_->insertInt(&st, tag, v);
    }
    unsigned length() {
        Status st;
        return b_->getBufferLength(&st);
    }
    const unsigned char* data() {
        Status st;
        return b_->getBuffer(&st);
    }

private:
    fb::IXpbBuilder* b_;
};

// Local paths are made absolute so that messages and the engine agree on the file.
std::string resolvePath(const std::string& path) {
    if (isRemotePath(path)) return path;
    // Example: "dados/../base.fdb" opened from /srv becomes /srv/base.fdb. Remote paths are passed
    // on unchanged, because the server resolves them.
    return std::filesystem::absolute(path).lexically_normal().string();
}

// How long a server may take to answer a connection (Firebird's own default is three
// minutes): a frozen or unreachable server is reported instead of waited for.
constexpr int kConnectTimeoutSeconds = 15;
// A failure this late is the time limit running out.
constexpr auto kConnectTimeout = std::chrono::seconds(kConnectTimeoutSeconds) - std::chrono::milliseconds(500);

// The login and dialect shared by connect and createDatabase, taken from Connection's constants.
void addLogin(Dpb& dpb) {
    dpb.text(isc_dpb_user_name, Connection::kUserName);
    dpb.text(isc_dpb_password, Connection::kPassword);
    dpb.number(isc_dpb_sql_dialect, Connection::kDialect);
}

}  // namespace

// Acts only after a failure has marked the connection lost and the session is not alive. It
// reconnects, and if that fails it rethrows with the original reason and code plus advice.
void reopenIfLost(Connection& db, Connection::Impl& impl) {
    if (!impl.lost || impl.session->alive()) return;
    try {
        db.connect();
    } catch (const DatabaseError& e) {
        throw DatabaseError::withAdvice(
            DatabaseError("A conexão com a base de dados caiu e não foi possível abri-la de novo", e.reason(), {},
                          e.code()),
            "Verifique se o servidor Firebird está no ar e se a rede o alcança; depois repita a operação.");
    }
}

// Closes the dead attachment and marks it lost, so that the next operation reopens it through
// reopenIfLost. The error is returned with advice, not thrown, so the caller throws it.
DatabaseError closeLost(Connection& db, Connection::Impl& impl, const DatabaseError& e) {
    db.close();
    impl.lost = true;
    return DatabaseError::withAdvice(
        e,
        "A conexão com a base de dados caiu (o servidor foi reiniciado ou a rede parou). Ela é aberta de novo "
        "na próxima operação; o que não tinha sido confirmado precisa ser feito de novo.");
}

Connection::Connection() : impl_(std::make_unique<Impl>()) {}

// A destructor must not throw, so any failure while closing is swallowed.
Connection::~Connection() {
    try {
        close();
    } catch (...) {
    }
}

bool Connection::isConnected() const { return impl_->session->alive(); }

// Does nothing while the session is alive. beforeConnect_ runs before the path is checked.
void Connection::connect() {
    if (isConnected()) return;
    if (beforeConnect_) beforeConnect_(*this);
    if (database_.empty())
        throw DatabaseError("Não foi possível abrir a base de dados: o caminho da base não foi informado");
    const std::string path = resolvePath(database_);
    // The new session is built aside and only replaces the current one once the attach succeeds,
    // so a failed attempt leaves the old state as it was.
    auto session = std::make_shared<FbSession>();
    const auto started = std::chrono::steady_clock::now();
    try {
        Status st;
        Dpb dpb;
        addLogin(dpb);
        // A role that the database does not know is ignored by Firebird.
        dpb.text(isc_dpb_sql_role_name, kRoleName);
        dpb.number(isc_dpb_connect_timeout, kConnectTimeoutSeconds);
        Ref<fb::IProvider> provider(master()->getDispatcher());
        session->att = provider->attachDatabase(&st, path.c_str(), dpb.length(), dpb.data());
    } catch (const fb::FbException& e) {
        const std::string reason = statusText(e.getStatus());
        const long code = statusCode(e.getStatus());
        // A remote attach that failed after at least 14.5 s is reported as the server not
        // answering within 15 s. A quicker failure is reported with the engine's own reason, for
        // example a bad password after 2 s.
        if (isRemotePath(path) && std::chrono::steady_clock::now() - started >= kConnectTimeout) {
            throw DatabaseError::withAdvice(
                DatabaseError("Não foi possível abrir a base de dados " + path + ": o servidor não respondeu em " +
                                  std::to_string(kConnectTimeoutSeconds) + " segundos",
                              reason, {}, code),
                "Verifique se o servidor Firebird está no ar e se a rede o alcança; depois tente de novo.");
        }
        DatabaseError error("Não foi possível abrir a base de dados " + path, reason, {}, code);
        // The embedded engine opens a file for one process only; say what to do about it.
        if (reason.find("already opened with engine instance") != std::string::npos) {
            throw DatabaseError::withAdvice(
                error,
                "A base de dados já está aberta por outro programa (o Firebird embutido abre o arquivo "
                "com exclusividade). Feche o outro programa, ou use um servidor Firebird, ou o modo "
                "compartilhado descrito no README (FIREBIRD com ServerMode = SuperClassic).");
        }
        // The advice returned by lockFolderAdvice loses its first character here, while
        // createDatabase appends it whole to the reason.
        if (std::string advice = lockFolderAdvice(reason); !advice.empty())
            throw DatabaseError::withAdvice(error, advice.substr(1));
        throw error;
    }
    // A cancel from another thread reads the session under this lock.
    std::lock_guard lock(impl_->attachmentMutex);
    // Installed under the same mutex that cancelAttachment takes, so a cancel never reads a
    // half-replaced session.
    impl_->session = std::move(session);
    impl_->lost = false;
    impl_->cancelAsked = false;
}

// Does nothing when not connected. Every open cursor is marked lost and abandoned, the shared
// transaction is rolled back and cached statements are dropped before the detach.
void Connection::close() {
    FbSession& s = *impl_->session;
    if (!s.alive()) return;
    // Walks a copy of the cursor list, so changes made to s.cursors while a cursor is abandoned
    // don't disturb the loop.
    for (Cursor::Impl* c : std::vector<Cursor::Impl*>(s.cursors)) {
        c->lost = true;
        c->abandon();
    }
    if (s.shared) {
        // Work not yet committed in the shared transaction is lost here.
        rollbackQuietly(s.shared);
        s.shared = nullptr;
    }
    s.precisionQuery.reset();
    s.precisions.clear();
    s.statements.clear();
    std::lock_guard lock(impl_->attachmentMutex);
    fb::IAttachment* att = s.att;
    try {
        Status st;
        att->detach(&st);
    } catch (...) {
        // When detach throws, the attachment reference is released instead and the error is not
        // passed on.
        att->release();
    }
    s.att = nullptr;
    // A fresh, empty session makes isConnected false from here on.
    impl_->session = std::make_shared<FbSession>();
}

void Connection::recordQueries(bool on) {
    FbSession& s = *impl_->session;
    s.recording = on;
    // Turning recording on starts an empty list; turning it off keeps what was recorded.
    if (on) s.recorded.clear();
}

std::size_t Connection::recordedQueries() const { return impl_->session->recorded.size(); }

// Reruns every recorded query in one transaction, with its stored parameter buffer and metadata,
// and returns how many rows were fetched. Each executed procedure counts as one row. The first
// failure throws with that query's SQL, and the commit happens only after all of them succeed.
long Connection::replayRecordedQueries() {
    FbSession& s = *impl_->session;
    s.requireAlive();
    TxScope tx(s, false);
    long rows = 0;
    Status st;
    // Prepared once per text, as the run prepares its statements with parameters.
    std::unordered_map<std::string, Ref<fb::IStatement>> prepared;
    for (const FbSession::Recorded& r : s.recorded) {
        try {
            Ref<fb::IStatement>& stmt = prepared[r.sql];
            if (!stmt) {
                const std::string bytes = sqlToDb(r.sql);
                stmt.reset(s.att->prepare(&st, tx.get(), static_cast<unsigned>(bytes.size()), bytes.c_str(), kDialect,
                                          fb::IStatement::PREPARE_PREFETCH_METADATA));
            }
            Ref<fb::IMessageMetadata> out(stmt->getOutputMetadata(&st));
            std::vector<unsigned char> row(out->getMessageLength(&st));
            // The API takes a non-const buffer; a query recorded without parameters passes null.
            unsigned char* in = r.params.empty() ? nullptr : const_cast<unsigned char*>(r.params.data());
            if (stmt->getType(&st) == isc_info_sql_stmt_exec_procedure) {
                stmt->execute(&st, tx.get(), r.meta.get(), in, out.get(), row.data());
                ++rows;
                continue;
            }
            Ref<fb::IResultSet> rs(stmt->openCursor(&st, tx.get(), r.meta.get(), in, out.get(), 0));
            while (rs->fetchNext(&st, row.data()) == fb::IStatus::RESULT_OK) ++rows;
            rs->close(&st);
            rs.take();
        } catch (const fb::FbException& e) {
            throw fbError(kSqlError, e, r.sql);
        }
    }
    tx.commit();
    return rows;
}

namespace {

// Holds the attachment mutex, so that connect or close can't swap the attachment during the call.
// Returns false when there is no attachment or the engine rejected the cancel. cancelAsked is set
// even in that case.
bool cancelAttachment(Connection::Impl& impl, int kind) {
    std::lock_guard lock(impl.attachmentMutex);
    fb::IAttachment* att = impl.session->att;
    if (!att) return false;
    impl.cancelAsked = true;
    try {
        Status st;
        att->cancelOperation(&st, kind);
        return true;
    } catch (const fb::FbException&) {
        return false;  // nothing was running
    }
}

}  // namespace

bool Connection::cancelOperation() { return cancelAttachment(*impl_, fb_cancel_raise); }

bool Connection::abortOperation() { return cancelAttachment(*impl_, fb_cancel_abort); }

// Creates the file with an 8192-byte page size and the given character set, then detaches at once;
// the connection itself is not opened. If the detach fails, the attachment is released and the
// error goes on.
void Connection::createDatabase(const std::string& path, std::string_view charset) {
    const std::string full = resolvePath(path);
    try {
        Status st;
        Dpb dpb;
        addLogin(dpb);
        dpb.number(isc_dpb_page_size, 8192);
        dpb.text(isc_dpb_set_db_charset, std::string(charset));
        Ref<fb::IProvider> provider(master()->getDispatcher());
        fb::IAttachment* att = provider->createDatabase(&st, full.c_str(), dpb.length(), dpb.data());
        try {
            att->detach(&st);
        } catch (...) {
            att->release();
            throw;
        }
    } catch (const fb::FbException& e) {
        const std::string reason = statusText(e.getStatus());
        throw DatabaseError("Não foi possível criar a base de dados " + full, reason + lockFolderAdvice(reason), {},
                            statusCode(e.getStatus()));
    }
}

// Only one shared transaction at a time; a second start throws instead of replacing it.
void Connection::startTransaction() {
    guarded(*this, *impl_, OnLost::ReopenAndRetry, [&] {
        FbSession& s = *impl_->session;
        s.requireAlive();
        if (s.shared) throw DatabaseError("A transação já está ativa");
        try {
            s.shared = beginTransaction(s.att, true);
        } catch (const fb::FbException& e) {
            throw fbError("Não foi possível iniciar a transação", e);
        }
    });
}

// The same as startTransaction, but the shared transaction is begun by beginSnapshot.
void Connection::startSnapshot() {
    guarded(*this, *impl_, OnLost::ReopenAndRetry, [&] {
        FbSession& s = *impl_->session;
        s.requireAlive();
        if (s.shared) throw DatabaseError("A transação já está ativa");
        try {
            s.shared = beginSnapshot(s.att);
        } catch (const fb::FbException& e) {
            throw fbError("Não foi possível iniciar a transação", e);
        }
    });
}

void Connection::commit() {
    guarded(*this, *impl_, OnLost::Report, [&] {
        FbSession& s = *impl_->session;
        // shared is cleared only after the commit succeeds, so a failed commit leaves the
        // transaction in place for a rollback.
        if (!s.shared) throw DatabaseError("Não há transação ativa para confirmar");
        try {
            Status st;
            s.shared->commit(&st);
            s.shared = nullptr;
        } catch (const fb::FbException& e) {
            throw fbError("Não foi possível confirmar a transação", e);
        }
    });
}

void Connection::rollback() {
    guarded(*this, *impl_, OnLost::Report, [&] {
        FbSession& s = *impl_->session;
        // Nothing to undo when no transaction is open.
        if (!s.shared) return;
        fb::ITransaction* tx = s.shared;
        // Cleared before the rollback, so even a failed rollback leaves no shared transaction
        // behind; the handle is then released.
        s.shared = nullptr;
        try {
            Status st;
            tx->rollback(&st);
        } catch (const fb::FbException& e) {
            tx->release();
            throw fbError("Não foi possível desfazer a transação", e);
        }
    });
}

bool Connection::inTransaction() const { return impl_->session->shared != nullptr; }

// Reads every row into the record set. The Source it records lets applyUpdates write back: only
// columns whose relation equals the first table of the query keep their field name, and every
// other column gets an empty name, so applyUpdates never writes it.
void Connection::open(RecordSet& rs, std::string_view sql, const std::vector<Value>& params) {
    guarded(*this, *impl_, OnLost::ReopenAndRetry, [&] {
        rs.close();
        auto cur =
            startCursor(impl_->session, sql, params.empty() ? nullptr : impl_->session->preparedOnce(sql), &params);
        std::vector<RecordSet::Row> rows;
        try {
            while (cur->fetch()) {
                rows.emplace_back();
                cur->decodeRow(rows.back().values);
            }
        } catch (...) {
            // An error while fetching is handed to the cursor's fail(), instead of leaving the
            // catch block from here.
            cur->fail();
        }
        RecordSet::Source source;
        source.sql = std::string(sql);
        source.updateTable = firstTableOfQuery(sql);
        source.columns.reserve(cur->columns.size());
        for (const Column& c : cur->columns)
            source.columns.push_back(!source.updateTable.empty() && c.relation == source.updateTable ? c.field : "");
        rs.assign(std::move(cur->defs), std::move(rows));
        rs.setSource(std::move(source));
    });
}

Cursor Connection::openCursor(std::string_view sql, const std::vector<Value>& params) {
    return guarded(*this, *impl_, OnLost::ReopenAndRetry,
                   [&] { return Cursor(startCursor(impl_->session, sql, nullptr, &params)); });
}

long Connection::execute(std::string_view sql, const std::vector<Value>& params) {
    return guarded(*this, *impl_, OnLost::Reopen, [&] {
        FbSession& s = *impl_->session;
        s.requireAlive();
        try {
            // The statement runs in a TxScope that is committed right after it, and the affected
            // row count is returned. Engine errors are reported together with the SQL.
            TxScope tx(s, true);
            Statement::Impl stmt(impl_->session, sql, tx.get());
            stmt.params.bindAll(params);
            const long n = stmt.run(tx.get());
            tx.commit();
            return n;
        } catch (const fb::FbException& e) {
            throw fbError(kSqlError, e, std::string(sql));
        } catch (const DatabaseError& e) {
            throw withSql(e, sql);
        }
    });
}

Statement Connection::prepare(std::string_view sql) {
    return guarded(*this, *impl_, OnLost::ReopenAndRetry, [&] {
        FbSession& s = *impl_->session;
        s.requireAlive();
        try {
            // Prepared inside a transaction that is committed at once; the returned Statement
            // outlives it.
            TxScope tx(s, false);
            auto impl = std::make_unique<Statement::Impl>(impl_->session, sql, tx.get());
            tx.commit();
            return Statement(std::move(impl));
        } catch (const fb::FbException& e) {
            throw fbError(kSqlError, e, std::string(sql));
        }
    });
}

// Runs a script one statement at a time, with the line of each statement in its error. When a
// shared transaction is open, the script's COMMIT or ROLLBACK uses the retaining form, so the
// shared transaction stays open. Otherwise the script has its own transaction, begun when a
// statement needs it and ended by COMMIT or ROLLBACK. Statements after that start a new one.
void Connection::executeScript(std::string_view script) {
    guarded(*this, *impl_, OnLost::Reopen, [&] {
        FbSession& s = *impl_->session;
        s.requireAlive();
        const bool useShared = s.shared != nullptr;
        fb::ITransaction* tx = nullptr;
        auto current = [&]() -> fb::ITransaction* {
            if (useShared) return s.shared;
            if (!tx) tx = beginTransaction(s.att, true);
            return tx;
        };
        // COMMIT or ROLLBACK of the script: the shared transaction goes on, one of our own ends.
        auto endWork = [&](bool keep) {
            Status st;
            if (useShared) {
                keep ? s.shared->commitRetaining(&st) : s.shared->rollbackRetaining(&st);
            } else if (tx) {
                keep ? tx->commit(&st) : tx->rollback(&st);
                tx = nullptr;
            }
        };
        auto commitWork = [&] { endWork(true); };
        try {
            splitScript(script, [&](const std::string& stmt, int line) {
                const auto w = leadingWords(stmt, 4);
                try {
                    if (w.size() >= 3 && w[0] == "SET" && w[1] == "SQL" && w[2] == "DIALECT") {
                        // Only dialect 3 is accepted, to match the kDialect used for every
                        // attachment. Any other dialect, or none, stops the script.
                        if (w.size() < 4 || w[3] != "3") throw DatabaseError("Só o dialeto SQL 3 é aceito");
                        return;
                    }
                    if (isIsqlSetting(w)) return;
                    if ((w[0] == "COMMIT" || w[0] == "ROLLBACK") &&
                        (w.size() == 1 || (w.size() == 2 && w[1] == "WORK"))) {
                        endWork(w[0] == "COMMIT");
                        return;
                    }
                    Statement::Impl st(impl_->session, stmt, current());
                    st.run(current());
                    // Each DDL statement is committed at once, so that later statements in the
                    // script see the new or changed objects.
                    if (st.type == isc_info_sql_stmt_ddl) commitWork();
                } catch (const fb::FbException& e) {
                    throw fbError("Erro no script, linha " + std::to_string(line), e, stmt);
                } catch (const DatabaseError& e) {
                    throw DatabaseError("Erro no script, linha " + std::to_string(line),
                                        e.reason().empty() ? std::string(e.what()) : e.reason(), stmt, e.code());
                }
            });
            // Ends the script's own transaction; a shared one is left for the caller to commit.
            if (!useShared) commitWork();
        } catch (const fb::FbException& e) {
            // On any failure only the script's own transaction is rolled back; the caller's shared
            // transaction is left as it was.
            if (!useShared) rollbackQuietly(tx);
            throw fbError("Erro no script", e);
        } catch (...) {
            if (!useShared) rollbackQuietly(tx);
            throw;
        }
    });
}

}  // namespace tcese
