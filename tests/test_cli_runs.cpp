// "tcese export" with --only, --format json and batches, on the demo.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "cli_support.h"
#include "data/datapacket.h"
#include "engine_support.h"

using namespace tcese;
using namespace tcese::testing;
namespace fs = std::filesystem;

namespace {

// Entries of a saved log by their ARQUIVO.
std::map<std::string, int> entriesByFile(const fs::path& log) {
    RecordSet rs;
    loadDatapacket(rs, log);
    std::map<std::string, int> out;
    for (rs.first(); !rs.eof(); rs.next()) ++out[rs.field("ARQUIVO").asString()];
    return out;
}

// Every file under a folder with its size and time: what a run that touches nothing leaves alone.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> snapshot(const fs::path& dir) {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) out[e.path().string()] = {e.file_size(), e.last_write_time()};
    }
    return out;
}

// A `tcese` (the shell command `cmd`) that stops after its first file, holding its
// folder: its standard output is a pipe left nearly full until release().
class HeldRun {
public:
    explicit HeldRun(const std::string& cmd) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
        const std::string filler(static_cast<std::size_t>(::fcntl(fds[1], F_GETPIPE_SZ)) - 16, '.');
        if (::write(fds[1], filler.data(), filler.size()) != static_cast<ssize_t>(filler.size())) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const std::string line = cmd + " 2>/dev/null";
        const char* argv[] = {"sh", "-c", line.c_str(), nullptr};
        if (::posix_spawn(&pid_, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        read_ = fds[0];
    }
    ~HeldRun() {
        if (pid_ > 0) release();
    }
    // Waits until the program is stuck writing to its output.
    bool waitUntilHeld() const {
        for (int i = 0; i < 600 && pid_ > 0; ++i) {
            std::ifstream wchan("/proc/" + std::to_string(pid_) + "/wchan");
            std::string where;
            wchan >> where;
            if (where.find("pipe_write") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Lets it go on to its end: its exit status.
    int release() {
        char buf[4096];
        while (::read(read_, buf, sizeof buf) > 0) {
        }
        ::close(read_);
        int st = 0;
        ::waitpid(pid_, &st, 0);
        pid_ = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

private:
    pid_t pid_ = -1;
    int read_ = -1;
};

class CliRuns : public ::testing::Test {
protected:
    void SetUp() override {
        demo = dir.str() + "demo";
        ASSERT_EQ(runTcese("demo --dir " + demo).status, 0);
        out = fs::path(demo) / "saida";
        log = fs::path(demo) / "VORA_8/CIDADES/DEMO/ARQ2007/LOG032007.XML";
    }
    std::string run(const std::string& args) const { return "export " + args + " --ini " + demo + "/Vora.ini"; }
    // Two programs open the demo's database at once: an engine they share. What goes
    // before the program's name; empty when it could not be made.
    std::string sharedEngine() const {
        const fs::path shared = dir.path() / "firebird-shared";
        const auto made = runShell("sh " + std::string(TCESE_SOURCE_DIR) + "/tools/firebird-shared.sh " +
                                   shared.string() + " >/dev/null");
        return made.status == 0 ? "FIREBIRD=" + shared.string() + " " : std::string();
    }
    // Standard output alone.
    Outcome stdoutOf(const std::string& args) const {
        return runShell(std::string(TCESE_BINARY_DIR) + "/tcese " + args + " 2>/dev/null");
    }
    TempDir dir;
    std::string demo;
    fs::path out;
    fs::path log;
};

}  // namespace

TEST_F(CliRuns, BadMonthsAndNamesStopBeforeAnythingRuns) {
    struct Case {
        std::string args;
        const char* says;
    };
    const std::string o = " --out " + out.string();
    const Case cases[] = {
        {"--month 03 --only Empenho,Nada" + o, "arquivo desconhecido em --only: \"Nada\""},
        {"--month 14 --only Empenho" + o, "arquivo desconhecido em --only: \"Empenho\""},  // not an annual file
        {"--month 05-02" + o, "mês inválido \"05-02\""},
        {"--month 12-14" + o, "mês inválido"},
        {"--month 03,03" + o, "mês inválido"},
        {"--month 03, " + o, "mês inválido"},
        {"--month 03 --all-entities --entity 1" + o, "excludes"},
        {"--month 03 --format xml" + o, "--format"},
    };
    for (const Case& c : cases) {
        const Outcome r = runTcese(run(c.args));
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_FALSE(fs::exists(out / "Mensal")) << c.args;
    }
}

TEST_F(CliRuns, OnlyRewritesNamedFilesAndKeepsTheOtherEntriesOfTheLog) {
    const Outcome full = runTcese(run("-q --month 03 --out " + out.string()));
    ASSERT_EQ(full.status, 1) << full.output;
    const auto before = entriesByFile(log);
    ASSERT_GT(before.count("EMPENHO.TXT"), 0u) << "the demo logs problems in Empenho.txt";
    ASSERT_GT(before.size(), 1u);

    // A file that logs nothing itself: the month's log still holds the other files'
    // problems, and the status says so.
    ASSERT_EQ(before.count("ITEMEMP.TXT"), 0u) << "the demo logs no problem in ItemEmp.txt";
    const Outcome itemEmp = runTcese(run("-q --month 03 --only ItemEmp --out " + out.string()));
    EXPECT_EQ(itemEmp.status, 1) << itemEmp.output;
    EXPECT_EQ(entriesByFile(log), before);

    fs::remove(out / "Mensal" / "Empenho.txt");
    fs::remove(out / "Mensal" / "Contrato.txt");
    const Outcome part = runTcese(run("--month 03 --only empenho,ITEMEMP --json --out " + out.string()));
    EXPECT_EQ(part.status, 1) << part.output;
    EXPECT_TRUE(fs::exists(out / "Mensal" / "Empenho.txt"));
    EXPECT_FALSE(fs::exists(out / "Mensal" / "Contrato.txt"));  // not named: not written
    EXPECT_EQ(entriesByFile(log), before);                      // same entries, none twice

    // Standard output is one JSON object; messages go to standard error.
    const Outcome json = stdoutOf(run("--month 03 --only Empenho --format json --out " + out.string()));
    const auto doc = nlohmann::json::parse(json.output);
    ASSERT_EQ(doc["runs"].size(), 1u);
    const auto& r = doc["runs"][0];
    EXPECT_EQ(doc["status"], 1);
    EXPECT_EQ(r["status"], 1);
    EXPECT_EQ(r["month"], "03");
    ASSERT_EQ(r["files"].size(), 1u);
    EXPECT_EQ(r["files"][0]["name"], "Empenho.txt");
    EXPECT_EQ(r["files"][0]["bytes"], fs::file_size(out / "Mensal" / "Empenho.txt"));
    EXPECT_EQ(r["files"][0]["state"], "Arquivo Criado com Erros");
    EXPECT_TRUE(r["files"][0]["seconds"].is_number()) << r["files"][0];
    int empenho = 0;
    for (const auto& p : r["problems"]) empenho += p["file"] == "EMPENHO.TXT" ? 1 : 0;
    EXPECT_EQ(empenho, before.at("EMPENHO.TXT"));
}

TEST_F(CliRuns, BatchOfTwoEntitiesAndTwoMonthsMakesFourFolders) {
    const Outcome b = runTcese(run("--entity 2,1 --month 03,02 --only Empenho --out " + out.string()));
    EXPECT_EQ(b.status, 1) << b.output;
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(out)) {
        if (e.is_directory()) made.push_back(e.path().filename().string());
    }
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"01-02", "01-03", "02-02", "02-03"}));
    // In the order asked: the last run is entity 01, February.
    EXPECT_EQ(readBytes(fs::path(demo) / "VORA_8/CIDADES/DEMO/ARQ2007/LOG022007.XML"),
              readBytes(out / "01-02" / "LOG022007.XML"));
}

TEST_F(CliRuns, BatchOfEntitiesAndMonthsGivesEachRunItsFolderAndLog) {
    const Outcome b = runTcese(run("--all-entities --month 02,03 --only Empenho --out " + out.string()));
    EXPECT_EQ(b.status, 1) << b.output;                                               // the worst of the runs
    for (const char* run : {"01-02", "01-03", "02-02", "02-03", "03-02", "03-03"}) {  // the demo's three entities
        const std::string month = std::string(run).substr(3);
        EXPECT_TRUE(fs::exists(out / run / "Mensal" / "Empenho.txt")) << run;
        EXPECT_TRUE(fs::exists(out / run / ("LOG" + month + "2007.XML"))) << run;
        EXPECT_NE(b.output.find(std::string("  ") + run + "  "), std::string::npos) << run << "\n" << b.output;
    }
    EXPECT_FALSE(fs::exists(out / "Mensal"));
    // The year folder's log is the last run's (entity 03, March).
    EXPECT_EQ(readBytes(log), readBytes(out / "03-03" / "LOG032007.XML"));
    EXPECT_NE(b.output.find("Geração 6 de 6"), std::string::npos) << b.output;
}

TEST_F(CliRuns, ValidatePrintsTheExportLogWithoutWritingAndReportRendersIt) {
    const bool withReport = fs::exists(fs::path(TCESE_BINARY_DIR) / "tcese-report");
    const Outcome none = runTcese("report --month 03 --pdf " + dir.str() + "x.pdf --ini " + demo + "/Vora.ini");
    EXPECT_EQ(none.status, 2) << none.output;
    if (withReport) {
        EXPECT_NE(none.output.find("Arquivo de Log não encontrado!"), std::string::npos) << none.output;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "x.pdf"));

    ASSERT_EQ(runTcese(run("-q --month 03 --out " + out.string())).status, 1);
    const std::string logBytes = readBytes(log);
    const auto logTime = fs::last_write_time(log);
    RecordSet entries;
    loadDatapacket(entries, log);
    ASSERT_GT(entries.recordCount(), 0);
    const auto filesIn = [](const fs::path& p) { return std::distance(fs::recursive_directory_iterator(p), {}); };
    const auto filesBefore = filesIn(out);
    const fs::path empenho = out / "Mensal" / "Empenho.txt";
    fs::remove(empenho);

    const std::string validate = "validate --month 03 --out " + out.string() + " --ini " + demo + "/Vora.ini";
    const Outcome text = stdoutOf(validate);
    EXPECT_EQ(text.status, 1) << text.output;
    // Every entry of the export's log, in its order, and nothing else.
    std::size_t at = 0;
    int lines = 0;
    for (entries.first(); !entries.eof(); entries.next()) {
        const std::string entry = entries.field("ARQUIVO").asString() + ":" + entries.field("LINHA").asString() + ": " +
                                  entries.field("STATUS").asString() + ": " + entries.field("DESCRICAO").asString() +
                                  "\n";
        const std::size_t found = text.output.find(entry, at);
        ASSERT_NE(found, std::string::npos) << entry << "\n" << text.output;
        at = found + entry.size();
        ++lines;
    }
    EXPECT_EQ(readBytes(log), logBytes);
    EXPECT_EQ(fs::last_write_time(log), logTime);
    EXPECT_FALSE(fs::exists(empenho));
    EXPECT_EQ(filesIn(out), filesBefore - 1);

    const Outcome csv = stdoutOf(validate + " --format csv");
    EXPECT_EQ(csv.status, 1);
    EXPECT_EQ(csv.output.rfind("arquivo;linha;status;descricao;resolver\n", 0), 0u) << csv.output;
    const auto json = nlohmann::json::parse(stdoutOf(validate + " --json").output);
    EXPECT_EQ(json["status"], 1);
    EXPECT_EQ(json["runs"][0]["problems"].size(), static_cast<std::size_t>(lines));

    // The report of the saved log as a PDF, whose text holds the log's entries.
    if (!withReport) GTEST_SKIP() << "built without the Qt programs";
    const std::string pdf = dir.str() + "log.pdf";
    const Outcome rep =
        runTcese("report --month 03 --pdf " + pdf + " --ini " + demo + "/Vora.ini", "QT_QPA_PLATFORM= DISPLAY= ");
    ASSERT_EQ(rep.status, 0) << rep.output;
    EXPECT_EQ(readBytes(pdf).substr(0, 5), "%PDF-");
    const Outcome pdfText = runShell("pdftotext " + pdf + " -");
    entries.first();
    const std::string first = entries.field("ARQUIVO").asString();
    EXPECT_NE(pdfText.output.find(first), std::string::npos) << pdfText.output.substr(0, 2000);
}

// Which file is slow on the user's data: every file written, with its time, slowest first.
TEST_F(CliRuns, TimingsListEveryFileWrittenSlowestFirst) {
    const fs::path out = dir.path() / "tempos";
    const Outcome o = stdoutOf(run("--month 03 --only Empenho,ItemEmp,Agencia --timings --out " + out.string()));
    const auto at = o.output.find("Tempo por arquivo (");
    ASSERT_NE(at, std::string::npos) << o.output;
    // Listed slowest first: the order of the lines follows the times.
    std::vector<std::pair<std::size_t, double>> byPlace;
    for (const char* f : {"Empenho.txt", "ItemEmp.txt", "Agencia.txt"}) {
        const auto line = o.output.find("\n  " + std::string(f), at);
        ASSERT_NE(line, std::string::npos) << f << "\n" << o.output;
        byPlace.emplace_back(line, std::stod(o.output.substr(line + 3 + std::string(f).size())));
    }
    std::sort(byPlace.begin(), byPlace.end());
    for (std::size_t i = 1; i < byPlace.size(); ++i) EXPECT_GE(byPlace[i - 1].second, byPlace[i].second) << o.output;
}

// Two runs into one folder would leave a set of files of both: the second is refused at
// once, naming the first, and touches nothing; a lock its holder left behind when it
// ended is taken over.
TEST_F(CliRuns, ASecondRunIntoAFolderInUseIsRefusedAndAStaleLockIsTakenOver) {
    // Both programs open the demo's database at once: the embedded engine must share it.
    const std::string env = sharedEngine();
    ASSERT_FALSE(env.empty());
    HeldRun first(env + "exec " + std::string(TCESE_BINARY_DIR) + "/tcese " + run("--month 03 --out " + out.string()));
    ASSERT_TRUE(first.waitUntilHeld());
    const fs::path lock = out / "Mensal" / ".tcese.lock";
    ASSERT_TRUE(fs::exists(lock));
    const auto before = snapshot(out);

    const auto started = std::chrono::steady_clock::now();
    const Outcome second = runTcese(run("--entity 2 --month 03 --out " + out.string()), env);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));  // not waiting for the first
    EXPECT_EQ(second.status, 2) << second.output;
    for (const char* says : {"em uso por outra geração: tcese", "entidade 01", "mês 03", "iniciada em", "usuário"})
        EXPECT_NE(second.output.find(says), std::string::npos) << says << "\n" << second.output;
    EXPECT_EQ(snapshot(out), before);
    EXPECT_FALSE(fs::exists(log));

    EXPECT_EQ(first.release(), 1);
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_TRUE(fs::exists(log));

    // A lock file nobody holds: the process that wrote it is gone.
    writeBytes(lock, "programa=tcese\nprocesso=999999\nentidade=03\nmes=03\n");
    const Outcome after = runTcese(run("--entity 2 --month 03 --out " + out.string()), env);
    EXPECT_EQ(after.status, 1) << after.output;
    EXPECT_FALSE(fs::exists(lock));
}

// The year folder's log is what "Visualizar Log" and "tcese report" show: a batch of some
// files rewrites its entries of those files and keeps every other.
// The month's log of the year folder is read, merged and saved by one run at a time,
// across programs: a run held while another saved it merges with what is there when it
// saves, not with what it found when it started.
TEST_F(CliRuns, MonthLogMergedWithWhatAnotherProgramSavedMeanwhile) {
    const std::string env = sharedEngine();
    ASSERT_FALSE(env.empty());
    ASSERT_EQ(runTcese(run("-q --month 03 --out " + out.string()), env).status, 1);
    // The entry of the work whose spreadsheet is missing names the folder it was looked for in.
    const auto obraServ = [&] {
        RecordSet rs;
        loadDatapacket(rs, log);
        std::string text;
        for (rs.first(); !rs.eof(); rs.next())
            if (rs.field("ARQUIVO").asString() == "OBRASERV.TXT") text += rs.field("DESCRICAO").asString();
        return text;
    };
    ASSERT_NE(obraServ().find(out.string() + "/OBRAPLAN122007.DOC"), std::string::npos) << obraServ();

    const fs::path first = dir.path() / "first";
    const fs::path second = dir.path() / "second";
    HeldRun held(env + "exec " + std::string(TCESE_BINARY_DIR) + "/tcese " +
                 run("--month 03 --only ItemEmp --out " + first.string()));
    ASSERT_TRUE(held.waitUntilHeld());
    const Outcome other = runTcese(run("-q --month 03 --only ObraServ --out " + second.string()), env);
    ASSERT_EQ(other.status, 1) << other.output;
    ASSERT_NE(obraServ().find(second.string() + "/OBRAPLAN122007.DOC"), std::string::npos) << obraServ();
    EXPECT_EQ(held.release(), 1);
    EXPECT_NE(obraServ().find(second.string() + "/OBRAPLAN122007.DOC"), std::string::npos) << obraServ();
    EXPECT_GT(entriesByFile(log).count("EMPENHO.TXT"), 0u);
}

TEST_F(CliRuns, BatchOfSomeFilesKeepsTheOtherEntriesOfTheYearFoldersLog) {
    ASSERT_EQ(runTcese(run("-q --month 03 --out " + out.string())).status, 1);
    const auto before = entriesByFile(log);
    ASSERT_GT(before.size(), 1u);

    const fs::path batch = dir.path() / "lote";
    const Outcome b = runTcese(run("--month 03,14 --only Orcmto,Agencia --out " + batch.string()));
    EXPECT_LT(b.status, 2) << b.output;
    EXPECT_EQ(entriesByFile(log), before);
    // The batch's own copy describes the files beside it, and only those.
    for (const auto& [file, n] : entriesByFile(batch / "01-03" / "LOG032007.XML"))
        EXPECT_EQ(file, "AGENCIA.TXT") << n;
}

// The month's log is one file for every entity: a run of some files keeps earlier entries
// only when they are its own entity's, and otherwise asks for the whole month first.
TEST_F(CliRuns, SomeFilesAfterAnotherEntitysRunAreRefused) {
    struct Case {
        const char* name;
        std::string firstRun;      // writes the month's log
        bool dropEntity;           // the log as an earlier version saved it
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"another entity", "--entity 2", false, 2, "é da entidade 02: gere primeiro o mês inteiro"},
        {"no entity named", "--entity 1", true, 2, "não diz de que entidade é: gere primeiro o mês inteiro"},
        {"the same entity", "--entity 1", false, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(out);
        ASSERT_EQ(runTcese(run("-q --month 03 " + c.firstRun + " --out " + out.string())).status, 1);
        if (c.dropEntity) {
            RecordSet rs;
            loadDatapacket(rs, log);
            rs.setParams({});
            saveDatapacket(rs, log);
        }
        const std::string logBefore = readBytes(log);
        const auto before = snapshot(out);
        const Outcome part = runTcese(run("--entity 1 --month 03 --only Empenho --out " + out.string()));
        EXPECT_EQ(part.status, c.status) << part.output;
        EXPECT_NE(part.output.find(c.says), std::string::npos) << part.output;
        if (c.status == 2) {
            EXPECT_EQ(readBytes(log), logBefore);
            EXPECT_EQ(snapshot(out), before);
        } else {
            RecordSet saved;
            loadDatapacket(saved, log);
            EXPECT_EQ(saved.param("ENTIDADE"), "01");
        }
    }
}

// An earlier log that cannot be read is not lost: it is kept beside the new one, which
// says where.
TEST_F(CliRuns, SomeFilesWithAnUnreadableEarlierLogKeepItBeside) {
    ASSERT_EQ(runTcese(run("-q --month 03 --out " + out.string())).status, 1);
    const std::string broken = "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA>";
    writeBytes(log, broken);
    const Outcome part = runTcese(run("--month 03 --only Empenho --out " + out.string()));
    EXPECT_EQ(part.status, 2) << part.output;
    const fs::path aside = log.string() + ".ilegivel";
    EXPECT_EQ(readBytes(aside), broken);
    EXPECT_NE(part.output.find("guardado em " + aside.string()), std::string::npos) << part.output;
    EXPECT_GT(entriesByFile(log).count("EMPENHO.TXT"), 0u);

    // A second time, the first one kept stays as it was.
    writeBytes(log, broken + "2");
    EXPECT_EQ(runTcese(run("--month 03 --only Empenho --out " + out.string())).status, 2);
    EXPECT_EQ(readBytes(aside), broken);
    EXPECT_EQ(readBytes(log.string() + ".ilegivel-2"), broken + "2");
}

// Whoever can write into the year folder or a batch folder must not make a run write
// elsewhere: links planted where the logs and their temporary files go are replaced,
// never written through.
TEST_F(CliRuns, LogsAreNeverWrittenThroughAPlantedLink) {
    const fs::path victim = dir.path() / "victim.txt";
    writeBytes(victim, "keep me");
    const fs::path batchLog = out / "01-03" / "LOG032007.XML";
    fs::create_directories(batchLog.parent_path());
    const fs::path links[] = {log.string() + ".tmp", log, batchLog, batchLog.string() + ".tmp"};
    for (const fs::path& l : links) fs::create_symlink(victim, l);

    const Outcome b = runTcese(run("--month 03,02 --out " + out.string()));
    EXPECT_EQ(b.status, 1) << b.output;
    EXPECT_EQ(readBytes(victim), "keep me");
    for (const fs::path& l : {log, batchLog}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(l))) << l;
        EXPECT_GT(entriesByFile(l).size(), 0u) << l;
    }
}

// Every way the PDF cannot be written gives the system's reason and 2; nothing is
// said written that is not complete on disk.
TEST_F(CliRuns, ReportThatCannotBeWrittenSaysWhyAndExitsTwo) {
    if (!fs::exists(fs::path(TCESE_BINARY_DIR) / "tcese-report")) GTEST_SKIP() << "built without the Qt programs";
    ASSERT_EQ(runTcese(run("-q --month 03 --only Empenho --out " + out.string())).status, 1);
    writeBytes(dir.path() / "arquivo", "x");
    fs::create_directories(dir.path() / "pasta");
    struct Case {
        std::string pdf;
        std::vector<std::string> says;
    };
    std::vector<Case> cases = {
        {dir.str() + "nao-existe/log.pdf", {"a pasta " + dir.str() + "nao-existe não existe"}},
        {dir.str() + "arquivo/log.pdf", {"parte do caminho é um arquivo"}},
        {dir.str() + "pasta", {"é uma pasta"}},
    };
    // A full disk: a device like /dev/full of the test's own (a writer that replaced
    // the device by a file must not replace the system's). Written directly, the
    // write itself fails.
    const fs::path full = dir.path() / "cheio";
    if (::mknod(full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0) cases.push_back({full.string(), {"disco cheio"}});
    if (::geteuid() != 0) {  // root writes anywhere
        fs::create_directories(dir.path() / "somente-leitura");
        fs::permissions(dir.path() / "somente-leitura", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({dir.str() + "somente-leitura/log.pdf", {"permissão negada"}});
    }
    for (const Case& c : cases) {
        const Outcome o = runTcese("report --month 03 --pdf " + c.pdf + " --ini " + demo + "/Vora.ini",
                                   "QT_QPA_PLATFORM= DISPLAY= ");
        EXPECT_EQ(o.status, 2) << c.pdf << "\n" << o.output;
        EXPECT_NE(o.output.find("Erro: não foi possível gravar o arquivo " + c.pdf + ": "), std::string::npos)
            << o.output;
        for (const std::string& s : c.says) EXPECT_NE(o.output.find(s), std::string::npos) << s << "\n" << o.output;
        EXPECT_EQ(o.output.find("Relatório do log"), std::string::npos) << o.output;
    }
    if (fs::exists(full)) {
        EXPECT_TRUE(fs::is_character_file(full));
    }
}
