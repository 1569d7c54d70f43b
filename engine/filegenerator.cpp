/*
 * Writes one export file: the generator's SQL is opened into CdsGeral, each row becomes a Record
 * that the generator fills and the Exporter writes, and a header and trailer frame the records.
 * The record count and the current-file bar live in the shared RunContext and are reset for each
 * file.
 */
#include "engine/filegenerator.h"

#include <stdexcept>

namespace tcese {

namespace {

void runQuery(Exporter& ex, const FileGenerator& g) {
    const std::string sql = g.query(ex.ctx);
    try {
        ex.dm.Conexao.open(ex.dm.CdsGeral, sql);
    } catch (const std::exception& e) {
        // A query failure becomes a GenerationError that names the file, so the run reports which
        // file stopped.
        throw GenerationError("Erro ao gerar o arquivo " + std::string(g.fileName) + ".txt: " + e.what());
    }
}

}  // namespace

void runFileGenerator(Exporter& ex, const FileGenerator& g) {
    RunContext& ctx = ex.ctx;
    ctx.fileHasErrors = false;
    ctx.recordCount = 0;
    ex.setFileProgressMax(0);

    if (g.order == FileGenerator::Order::QueryFirst) runQuery(ex, g);
    ex.CRIAR_ARQ(g.fileName);
    ex.HEADER();
    if (g.order == FileGenerator::Order::FileFirst) runQuery(ex, g);
    // A cancel seen after the query stops the file before any record, trailer or closing is
    // written.
    if (ctx.cancelRequested) return;

    RecordSet& rs = ex.dm.CdsGeral;
    if (g.recordCount) {
        ctx.recordCount = g.recordCount(ex);
    } else {
        ctx.recordCount = rs.recordCount();
    }
    ex.setFileProgressMax(ctx.recordCount);

    auto writeOne = [&]() -> bool {
        // The record's line in the file; a record set without rows has no position (line 0).
        Record rec(ex, g.layout, rs.recordCount() == 0 ? 0 : rs.recNo() + 1);
        g.values(ex, rs, rec);
        if (ctx.cancelRequested) return false;
        ex.writeRecord(rec.text());
        if (!g.singleRecord) ex.stepFileProgress();
        return true;
    };

    if (g.singleRecord) {
        if (!writeOne()) return;
    } else {
        while (!rs.eof()) {
            if (!writeOne()) return;
            rs.next();
            // Lets pending events through between rows so that a cancel can reach
            // ctx.cancelRequested.
            ex.processMessages();
        }
    }
    ex.TRAILER(ctx.recordCount);
    ex.Fecha_arq();
}

void writeEmptyFile(Exporter& ex, std::string_view fileName, bool fullBar) {
    RunContext& ctx = ex.ctx;
    ctx.fileHasErrors = false;
    ctx.recordCount = 0;
    ex.setFileProgressMax(0);
    // A maximum of 1 stepped once shows a full bar for a file that has no records.
    if (fullBar) {
        ex.setFileProgressMax(1);
        ex.stepFileProgress();
    }
    ex.CRIAR_ARQ(fileName);
    ex.HEADER();
    ex.TRAILER(ctx.recordCount);
    ex.Fecha_arq();
}

}  // namespace tcese
