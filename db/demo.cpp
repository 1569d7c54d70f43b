// The demo installation: its folders, the database filled by the builder, the court
// tables, the budget parameters, the supporting documents and the settings file.
#include "db/demo.h"

#include <algorithm>
#include <fstream>

#include "config/pegacaminho.h"
#include "config/settings.h"
#include "data/connection.h"
#include "db/demo_builder.h"
#include "db/demo_court.h"
#include "engine/orcparams.h"

namespace fs = std::filesystem;

namespace tcese {

namespace demo {

// Every table in the order the data needs, then the supporting documents of March.
void Builder::everything() {
    client();
    budget();
    decrees();
    chartAndBanks();
    suppliers();
    commissions();
    biddings();
    works();
    contracts();
    agreements();
    waivers();
    commitments();
    revenue();
    reconciliation();
    chartRows();
    entities();

    // The supporting documents of March that the export looks for in the output
    // folder; the spreadsheet of work 12 is left out (deliberate).
    const std::string y = std::to_string(year_);
    auto noSlash = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), '/'), s.end());
        return s + ".DOC";
    };
    for (const auto& c : contracts_)
        if (c.entity == 1 && monthOf(c.signedOn) == 3) documents_.push_back(noSlash("CONTR" + c.code));
    documents_.push_back(noSlash("ADCONT" + fmt("01/%d", year_) + "-1"));
    for (const char* n : {"12", "13"}) {
        documents_.push_back(noSlash(std::string("CONV") + n + "/" + y));
        documents_.push_back(noSlash(std::string("PLAPCONV") + n + "/" + y));
    }
    documents_.push_back("ADCONV3-1.DOC");
    documents_.push_back("ADCONVPLAPLIC3-1.DOC");
    for (const auto& b : biddings_)
        if (monthOf(b.opened) == 3) {
            documents_.push_back(noSlash("LICIT" + b.numlic));
            documents_.push_back(noSlash("ATA_ABER" + b.numlic));
        }
    for (const auto& w : works_)
        if (w.entity == 1 && monthOf(w.date) == 3)
            for (const char* p : {"OBRA", "OBRACRON", "OBRAORC", "OBRAPLAN"}) {
                if (std::string_view(p) == "OBRAPLAN" && w.regime == "01") continue;
                documents_.push_back(p + w.number + y + ".DOC");
            }
    missing_ = "OBRAPLAN12" + y + ".DOC";
    documents_.erase(std::remove(documents_.begin(), documents_.end(), missing_), documents_.end());
}

}  // namespace demo

namespace {

using demo::Builder;

// Replaces `file` only once the new content is whole.
void writeTextFile(const fs::path& file, const std::string& bytes) {
    const fs::path tmp = file.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            throw DemoError("Não foi possível gravar " + file.string());
        }
    }
    fs::rename(tmp, file);
}

// Removes a database file left by a failed run.
class PartialFile {
public:
    explicit PartialFile(fs::path p) : path_(std::move(p)) {}
    ~PartialFile() {
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove(path_, ec);
        }
    }
    void release() { path_.clear(); }

private:
    fs::path path_;
};

}  // namespace

DemoResult createDemo(const DemoOptions& options, const std::function<void(const std::string&)>& progress) {
    if (options.dir.empty()) throw DemoError("Informe a pasta da instalação de demonstração.");
    if (options.year < 2000 || options.year > 2099)
        throw DemoError("Ano inválido: " + std::to_string(options.year) + " (use um ano de 2000 a 2099).");
    if (options.scale < 1 || options.scale > kDemoMaxScale)
        throw DemoError("Escala inválida: " + std::to_string(options.scale) + " (use de 1 a " +
                        std::to_string(kDemoMaxScale) + ").");
    auto say = [&](const std::string& s) {
        if (progress) progress(s);
    };

    DemoResult r;
    const fs::path dir = fs::absolute(options.dir).lexically_normal();
    const std::string year = std::to_string(options.year);
    Settings settings;
    settings.Ano = year;
    settings.Caminho_Base_Dados = ((dir / "VORA_8" / "CIDADES" / "DEMO").string() + "/");
    r.iniFile = dir / "Vora.ini";
    r.database = ConexaoBeforeConnect(settings);
    r.dataDir = PegaCaminho("D", settings);
    r.tableDir = PegaCaminho("TD", settings);
    r.outputDir = dir / "saida";

    // The table folder is cut at the first VORA_8 of the base folder: one further up
    // would send the program, and the court tables, outside the installation.
    if (r.tableDir != dir / "VORA_8" / "TABDEF" / "")
        throw DemoError("A pasta " + dir.string() +
                        " já tem VORA_8 no caminho: as tabelas do TCE seriam procuradas em " + r.tableDir.string() +
                        ". Escolha outra pasta.");
    if (fs::exists(dir) && !fs::is_directory(dir))
        throw DemoError("Não é possível criar a instalação em " + dir.string() +
                        ": já existe um arquivo com esse nome.");
    if (!options.force) {
        const fs::path found = fs::exists(r.iniFile) ? r.iniFile : fs::exists(r.database) ? r.database : fs::path();
        if (!found.empty())
            throw DemoExistsError("Já existe uma instalação em " + dir.string() + " (" + found.string() +
                                  "). Use --force para substituí-la.");
    }
    fs::create_directories(r.dataDir);
    fs::create_directories(r.tableDir);

    // The database is filled under another name and put in place when complete.
    const fs::path partial = r.database.string() + ".part";
    PartialFile guard(partial);
    {
        std::error_code ec;
        fs::remove(partial, ec);
    }
    say("Criando a base de dados " + r.database.string());
    Connection::createDatabase(partial.string());
    std::vector<std::string> documents;
    std::string missing;
    {
        Connection db;
        db.setDatabase(partial.string());
        db.connect();
        db.executeScript(embeddedSchemaSql());
        db.startTransaction();
        try {
            Builder b(db, options.year, options.scale, progress);
            if (options.empty)
                b.clientOnly();
            else
                b.everything();
            db.commit();
            // The indexes were made on empty tables: the selectivity the optimizer
            // plans by is computed once the rows are in, as a restored database has it.
            std::vector<std::string> indexes;
            db.startTransaction();
            for (Cursor c = db.openCursor("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
                 c.fetch();)
                indexes.push_back(valueToText(c.value(0)));
            for (const std::string& index : indexes) db.execute("SET STATISTICS INDEX " + index);
            db.commit();
            r.tableRows = b.counts();
            r.movementRows = b.movementRows();
            documents = b.documents();
            missing = b.missingDocument();
        } catch (...) {
            db.rollback();
            throw;
        }
        db.close();
    }
    for (const auto& [t, n] : r.tableRows) r.totalRows += n;

    say("Tabelas do TCE em " + r.tableDir.string());
    for (fs::path& f : demo::writeCourtTables(r.tableDir)) r.files.push_back(std::move(f));
    if (!options.empty) {
        const fs::path orc = r.dataDir / std::string(kOrcParamFile);
        demo::writeBudgetParameters(orc, options.year);
        r.files.push_back(orc);
        fs::create_directories(r.outputDir);
        for (const auto& d : documents) {
            writeTextFile(r.outputDir / d, "Documento de demonstracao: " + d + "\r\n");
            r.files.push_back(r.outputDir / d);
        }
        std::error_code ec;
        fs::remove(r.outputDir / missing, ec);  // a rerun with --force keeps it missing
    }

    fs::rename(partial, r.database);
    guard.release();
    r.files.insert(r.files.begin(), r.database);
    writeTextFile(r.iniFile, "[VORA]\nAno=" + year + "\nCaminho_Base_Dados=" + settings.Caminho_Base_Dados + "\n");
    r.files.insert(r.files.begin(), r.iniFile);
    return r;
}

}  // namespace tcese
