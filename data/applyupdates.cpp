// Writing a record set's pending changes back to its table.
#include "data/fberrors.h"
#include "data/fbsession.h"
#include "data/sqltext.h"

namespace tcese {

using namespace fbapi;

// Returns how many rows failed, and 0 when nothing was pending. Deletes run first, then updates,
// then inserts, all in one TxScope. Each failure is kept in applyMessages_, which is cleared at
// the start of every call. The change log is merged only when every row succeeded and
// mergeOnSuccess is set.
int Connection::applyUpdates(RecordSet& rs, int maxErrors, bool mergeOnSuccess) {
    return guarded(*this, *impl_, OnLost::Reopen, [&] {
        applyMessages_.clear();
        // A row still being edited or inserted is posted first, so that its change is counted and
        // written.
        if (rs.mode() != RecordSet::Mode::Browse) rs.post();
        if (rs.changeCount() == 0) {
            if (mergeOnSuccess) rs.mergeChangeLog();
            return 0;
        }
        const RecordSet::Source& src = rs.source();
        if (src.updateTable.empty())
            throw DatabaseError(
                "'" + rs.name() + "' não veio de uma tabela da base de dados: as alterações não podem ser gravadas", {},
                src.sql);
        const auto& defs = rs.fields();
        // The base column behind result column col; it is empty for columns of other tables or
        // past the source list, and every statement below skips such columns.
        auto origin = [&](std::size_t col) -> const std::string& {
            static const std::string none;
            return col < src.columns.size() ? src.columns[col] : none;
        };
        auto isBlob = [&](std::size_t col) {
            return defs[col].type == FieldType::Memo || defs[col].type == FieldType::Blob;
        };
        const std::string table = quoteIdent(src.updateTable);

        FbSession& s = *impl_->session;
        s.requireAlive();
        // Statements prepared in this call, keyed by their SQL text. Rows that change the same
        // columns reuse one statement. The cache is emptied before the commit.
        std::unordered_map<std::string, std::unique_ptr<Statement::Impl>> cache;
        int failures = 0;
        try {
            TxScope tx(s, true);
            // One row: returns false when it failed, keeping the message.
            auto apply = [&](const std::string& sql, const std::vector<Value>& params, bool mustHit) {
                try {
                    auto& st = cache[sql];
                    if (!st) st = std::make_unique<Statement::Impl>(impl_->session, sql, tx.get());
                    st->params.bindAll(params);
                    const long n = st->run(tx.get());
                    if (mustHit && n == 0) {
                        applyMessages_.push_back("Registro não encontrado ou alterado por outro usuário (" +
                                                 src.updateTable + ")");
                        return false;
                    }
                    return true;
                } catch (const fb::FbException& e) {
                    applyMessages_.push_back(fbError(kSqlError, e, sql).what());
                } catch (const DatabaseError& e) {
                    applyMessages_.push_back(withSql(e, sql).what());
                }
                return false;
            };
            // Matches the row on every base, non-blob column. Nulls use "is null" because "= ?"
            // never matches a null. Example: original values (7, null) for base columns id and
            // nome give a where clause of id = ? and nome is null, with the single parameter 7.
            auto whereAll = [&](const std::vector<Value>& original, std::string& sql, std::vector<Value>& params) {
                const char* glue = " where ";
                for (std::size_t c = 0; c < defs.size(); ++c) {
                    if (origin(c).empty() || isBlob(c)) continue;
                    sql += glue;
                    sql += quoteIdent(origin(c));
                    if (isNull(original[c])) {
                        sql += " is null";
                    } else {
                        sql += " = ?";
                        params.push_back(original[c]);
                    }
                    glue = " and ";
                }
            };
            // A negative maxErrors never stops. With maxErrors 2, the loops stop before the next
            // row once the third failure has been counted.
            auto stop = [&]() { return maxErrors >= 0 && failures > maxErrors; };

            for (const auto& original : rs.deletedRows()) {
                if (stop()) break;
                std::string sql = "delete from " + table;
                std::vector<Value> params;
                whereAll(original, sql, params);
                if (!apply(sql, params, true)) ++failures;
            }
            for (const auto& row : rs.rows()) {
                if (stop()) break;
                if (row.state == RowState::Modified) {
                    // The values from before the edit, when they were kept; otherwise the current
                    // values, so no column differs and the row is skipped.
                    const std::vector<Value>& before = row.original ? *row.original : row.values;
                    std::string sql = "update " + table + " set ";
                    std::vector<Value> params;
                    bool any = false;
                    for (std::size_t c = 0; c < defs.size(); ++c) {
                        // Only base columns whose value changed are set, so columns from other
                        // tables and unchanged ones stay out of the statement.
                        if (origin(c).empty() || row.values[c] == before[c]) continue;
                        if (any) sql += ", ";
                        sql += quoteIdent(origin(c)) + " = ?";
                        params.push_back(row.values[c]);
                        any = true;
                    }
                    if (!any) continue;  // only columns of other tables changed
                    whereAll(before, sql, params);
                    if (!apply(sql, params, true)) ++failures;
                }
            }
            for (const auto& row : rs.rows()) {
                if (stop()) break;
                if (row.state != RowState::Inserted) continue;
                std::string cols, marks;
                std::vector<Value> params;
                for (std::size_t c = 0; c < defs.size(); ++c) {
                    // Null values are left out, so the table's defaults apply to them. A row with
                    // no non-null base value becomes "default values".
                    if (origin(c).empty() || isNull(row.values[c])) continue;
                    if (!params.empty()) {
                        cols += ", ";
                        marks += ", ";
                    }
                    cols += quoteIdent(origin(c));
                    marks += "?";
                    params.push_back(row.values[c]);
                }
                const std::string sql = params.empty()
                                            ? "insert into " + table + " default values"
                                            : "insert into " + table + " (" + cols + ") values (" + marks + ")";
                // Inserts don't check the affected count, so only an error from the engine marks
                // them as failed.
                if (!apply(sql, params, false)) ++failures;
            }
            cache.clear();
            // Commits only when this scope owns the transaction and nothing failed; inside a
            // shared transaction the caller decides.
            if (tx.own() && failures == 0) tx.commit();
        } catch (const fb::FbException& e) {
            throw fbError("Não foi possível gravar as alterações de '" + rs.name() + "'", e);
        }
        if (failures == 0 && mergeOnSuccess) rs.mergeChangeLog();
        return failures;
    });
}

}  // namespace tcese
