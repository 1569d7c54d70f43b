// A whole run: the steps of "&Gerar", the catalogue and the log.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <map>
#include <set>
#include <sstream>

#include "data/datapacket.h"
#include "engine/folderlock.h"
#include "engine/run.h"
#include "engine/runsummary.h"
#include "engine_support.h"
#include "generators/catalogue.h"
#include "testdb.h"

using namespace tcese;
using namespace tcese::testing;

namespace {

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // installAsYear returns the ini path that is handed to the Exporter, so every run in these
        // tests reads fiscal year 2007 from it.
        ini = db.installAsYear("2007");
        // The statement ends with commit, so the CADCLI row is committed before dm connects on the
        // next line.
        db.exec("insert into CADCLI (MEXER) values ('2007'); commit;");
        db.connect(dm);
        // ex is declared last among the members, so it is destroyed first, before the module and
        // observer it was built from.
        ex = std::make_unique<Exporter>(dm, obs, ini);
    }
    // Every request is for entity "01" and writes under the temporary folder out; month 3 is a
    // monthly run, 14 the annual one, and 0 and 13 are refused (see
    // MissingMonthOrFolderOnlyWarns).
    RunRequest request(int month) { return RunRequest{month, "01", out.str()}; }
    // The log sits beside the database, not in the output folder: month "03" gives
    // ARQ2007/LOG032007.XML.
    std::filesystem::path logFile(const char* month) {
        return db.dir() / "ARQ2007" / (std::string("LOG") + month + "2007.XML");
    }

    TestDatabase db;
    TempDir out;
    std::filesystem::path ini;
    DataModule dm;
    RecordingObserver obs;
    std::unique_ptr<Exporter> ex;
};

// Three files without records: enough to see the run's own behaviour.
const CatalogueStep kSmall[] = {
    {1, "SbGovPre", emptyFile("SbGovPre")},
    {2, "CertCont", emptyFile("CertCont", true)},
    {3, "TerAnu", emptyFile("TerAnu")},
};

// Counts TABEMPRESA, then a colleague posts an entity: every step must see the first count.
DataModule* gColleague = nullptr;
// One count per step, each followed by a comma: three steps that all count 0 give "0,0,0,".
std::string gCounts;
// Rows posted so far; it also serves as the new EMPRESA key, so the inserts use 1, 2, 3… and never
// repeat a key within a run.
int gPosted = 0;
// The field's value callback records the count the step read and then inserts a TABEMPRESA row
// through a second connection, so each later step would see one row more if it read live data.
constexpr FieldSpec kCountFields[] = {
    {"N", 1, "", made([](Row& r) {
         gCounts += r.col("N") + ",";
         ++gPosted;
         // gColleague must point at a connected module before any kPosting step runs; tests set it
         // and reset it to null afterwards.
         gColleague->Conexao.execute("insert into TABEMPRESA (EMPRESA, NOME) values (" + std::to_string(gPosted) +
                                     ", 'X')");
         // N is returned unchanged, so the exported value is the count itself.
         return r.col("N");
     })},
};
// The query ignores the period, so every step counts the same table whatever month is requested.
constexpr FileFormat countThenPost(std::string_view name) {
    return FileFormat{
        name, {kCountFields}, [](const Period&) { return std::string("select count(*) as N from TABEMPRESA"); }};
}
// All three steps count then post, so a run that did not read one snapshot would record "0,1,2,".
const CatalogueStep kPosting[] = {
    {1, "SbGovPre", countThenPost("SbGovPre")},
    {2, "CertCont", countThenPost("CertCont")},
    {3, "TerAnu", countThenPost("TerAnu")},
};

// Ends every other attachment of the database, as a server restart ends them.
void dropOtherAttachments(DataModule& colleague) {
    // mon$attachments is Firebird's monitoring table; deleting its rows ends those attachments,
    // and the current_connection filter keeps the colleague's own alive.
    colleague.Conexao.execute("delete from mon$attachments where mon$attachment_id <> current_connection");
}

// The first step ends the run's connection; the next step finds it gone.
constexpr FieldSpec kDroppingFields[] = {
    {"N", 1, "", made([](Row& r) {
         // Ends the run's connection while step 1 is producing its row, so step 2 is the first to
         // meet the dead connection.
         dropOtherAttachments(*gColleague);
         return r.col("N");
     })},
};
// The same N field with no callback, for the step that only has to touch the database.
constexpr FieldSpec kPlainFields[] = {{"N", 1, ""}};
// rdb$database holds exactly one row in Firebird, so the query yields one record with N = 1.
std::string oneNumber(const Period&) { return "select 1 as N from rdb$database"; }
const CatalogueStep kDropping[] = {
    {1, "SbGovPre", FileFormat{"SbGovPre", {kDroppingFields}, oneNumber}},
    {2, "CertCont", FileFormat{"CertCont", {kPlainFields}, oneNumber}},
};

// A query over the one row of rdb$database.
std::string oneRow(const Period&) { return "select 'abc' as VALOR from rdb$database"; }

}  // namespace

TEST_F(RunTest, EveryStepReadsTheSnapshotTakenWhenTheRunStarts) {
    DataModule colleague;
    db.connect(colleague);
    // The globals are shared by every test in the process, so each is reset before the run that
    // uses them.
    gColleague = &colleague;
    gCounts.clear();
    gPosted = 0;
    // kPosting is passed for both catalogue arguments; month 3 makes this a monthly run.
    EXPECT_EQ(gerarClick(*ex, request(3), kPosting, kPosting).outcome, RunOutcome::Completed);
    // Each step counted 0 although the colleague posted between steps: all three read the snapshot
    // taken when the run began.
    EXPECT_EQ(gCounts, "0,0,0,");
    // The run's transaction is finished once the run returns.
    EXPECT_FALSE(dm.Conexao.inTransaction());
    dm.Conexao.open(dm.CdsAux, "select count(*) from TABEMPRESA");
    // A fresh read on dm sees all three posted rows, so the colleague's inserts were committed.
    EXPECT_EQ(dm.CdsAux.field(0).asString(), "3");

    // A second run starts a new snapshot.
    gCounts.clear();
    EXPECT_EQ(gerarClick(*ex, request(3), kPosting, kPosting).outcome, RunOutcome::Completed);
    // The new snapshot includes the three earlier rows, while this run's own posts (keys 4, 5, 6)
    // still stay invisible to its later steps.
    EXPECT_EQ(gCounts, "3,3,3,");
    // Cleared so no later test calls back into a module that is about to be destroyed.
    gColleague = nullptr;
}

// "Gerar" after the server restarted runs on a new connection; a run during which
// the connection falls stops saying so, and the next one runs.
TEST_F(RunTest, ARunAfterTheConnectionFellOpensItAgain) {
    DataModule colleague;
    db.connect(colleague);
    gColleague = &colleague;
    // The first run establishes the exporter's connection before it is ended.
    ASSERT_EQ(gerarClick(*ex, request(3), kSmall, kSmall).outcome, RunOutcome::Completed);
    // Ends the run's attachment as a server restart would, between runs.
    dropOtherAttachments(colleague);
    // The run opens a new connection instead of failing on the ended one.
    EXPECT_EQ(gerarClick(*ex, request(3), kSmall, kSmall).outcome, RunOutcome::Completed);

    // Here the connection falls during the run: step 1 ends it and step 2 fails.
    const RunResult r = gerarClick(*ex, request(3), kDropping, kDropping);
    EXPECT_EQ(r.outcome, RunOutcome::Failed);
    EXPECT_NE(r.error.find("A conexão com a base de dados caiu"), std::string::npos) << r.error;
    // The failure leaves nothing behind that stops the next run from reconnecting.
    EXPECT_EQ(gerarClick(*ex, request(3), kSmall, kSmall).outcome, RunOutcome::Completed);
    gColleague = nullptr;
}

TEST_F(RunTest, MissingMonthOrFolderOnlyWarns) {
    struct Case {
        RunRequest req;
        RunOutcome outcome;
        const char* text;
    };
    // Months 0 and 13 lie outside the accepted range; a folder of spaces only counts as no folder.
    const Case cases[] = {
        {{0, "01", out.str()}, RunOutcome::NoMonth, "Selecione o Mês de Referência!"},
        {{13, "01", out.str()}, RunOutcome::NoMonth, "Selecione o Mês de Referência!"},
        {{3, "01", "   "}, RunOutcome::NoFolder, "Selecione o Local onde os Arquivos serão Gerados!"},
    };
    for (const Case& c : cases) {
        // Only messages is cleared per case; runStates and created accumulate, so they must stay
        // empty across all three cases.
        obs.messages.clear();
        const RunResult r = gerarClick(*ex, c.req, kSmall, kSmall);
        EXPECT_EQ(r.outcome, c.outcome);
        // Exactly one warning: the run stops before announcing a start or creating any file.
        ASSERT_EQ(obs.messages.size(), 1u);
        EXPECT_EQ(obs.messages[0].kind, MessageKind::Warning);
        EXPECT_EQ(obs.messages[0].text, c.text);
        EXPECT_TRUE(obs.runStates.empty());
        EXPECT_TRUE(obs.created.empty());
    }
}

TEST_F(RunTest, CleanRunWritesEveryStepAndSavesAnEmptyLog) {
    const RunResult r = gerarClick(*ex, request(3), kSmall, kSmall);
    EXPECT_EQ(r.outcome, RunOutcome::Completed);
    EXPECT_FALSE(r.hadErrors);
    // The context is filled from the request and the install: year 2007, entity 01, and monthEnd
    // "31" because March has 31 days.
    EXPECT_EQ(ex->ctx().fiscalYear, "2007");
    EXPECT_EQ(ex->ctx().entityCode, "01");
    EXPECT_EQ(ex->ctx().monthEnd, "31");
    for (const char* f : {"SbGovPre.txt", "CertCont.txt", "TerAnu.txt"}) {
        // All three empty files of month 3 have the same two CRLF-ended lines and land in the
        // Mensal folder.
        EXPECT_EQ(readBytes(out.path() / "Mensal" / f), "1200703\r\n3000000\r\n") << f;
    }
    EXPECT_EQ(obs.closed.size(), 3u);
    // Overall progress ends at 3 of 3, one unit per step.
    EXPECT_EQ(obs.lastOverall, 3);
    EXPECT_EQ(obs.lastOverallMax, 3);
    ASSERT_FALSE(obs.messages.empty());
    EXPECT_EQ(obs.messages.back().kind, MessageKind::Info);
    EXPECT_EQ(obs.messages.back().text, "Arquivos Gerados com Sucesso!");
    // The run announced its start once and its end once, in that order.
    EXPECT_EQ((std::vector<bool>{true, false}), obs.runStates);
    RecordSet log;
    loadDatapacket(log, logFile("03"));
    // With no problems logged the saved log still has its 7 fields, but no records.
    EXPECT_EQ(log.fieldCount(), 7);
    EXPECT_EQ(log.recordCount(), 0);
}

TEST_F(RunTest, AnnualRunGoesToAnualFolder) {
    // Month 14 runs the first catalogue; the second is empty.
    const RunResult r = gerarClick(*ex, request(14), kSmall, {});
    EXPECT_EQ(r.outcome, RunOutcome::Completed);
    EXPECT_TRUE(std::filesystem::exists(out.path() / "Anual" / "TerAnu.txt"));
    EXPECT_EQ(readBytes(out.path() / "Anual" / "TerAnu.txt"), "1200714\r\n3000000\r\n");
    // An annual run has no month end, so monthEnd stays empty.
    EXPECT_EQ(ex->ctx().monthEnd, "");
    EXPECT_TRUE(std::filesystem::exists(logFile("14")));
}

TEST_F(RunTest, CancelBetweenFilesStopsWithoutSavingTheLog) {
    // The guard on cancelRequested makes cancel be called once, although onEvents fires again on
    // later events.
    obs.onEvents = [&] {
        if (obs.closed.size() == 1 && !ex->ctx().cancelRequested) ex->cancel();
    };
    const RunResult r = gerarClick(*ex, request(3), kSmall, kSmall);
    EXPECT_EQ(r.outcome, RunOutcome::Cancelled);
    // The file closed before the cancel stays; the next one is never started.
    EXPECT_TRUE(std::filesystem::exists(out.path() / "Mensal" / "SbGovPre.txt"));
    EXPECT_FALSE(std::filesystem::exists(out.path() / "Mensal" / "CertCont.txt"));
    EXPECT_FALSE(std::filesystem::exists(logFile("03")));
    // Not even the final success or error message is shown after a cancel.
    EXPECT_TRUE(obs.messages.empty());  // the final message is not shown

    // The next run clears the cancel, the list and the log.
    obs.onEvents = nullptr;
    EXPECT_EQ(gerarClick(*ex, request(3), kSmall, kSmall).outcome, RunOutcome::Completed);
    // Three, not four: the one file closed by the cancelled run is not counted again.
    EXPECT_EQ(obs.closed.size(), 3u);
}

TEST_F(RunTest, CancelAfterTheLastFileStillEndsTheRun) {
    obs.onEvents = [&] {
        // Cancel arrives after the third and last file has closed, when nothing is left to stop.
        if (obs.closed.size() == 3 && !ex->ctx().cancelRequested) ex->cancel();
    };
    const RunResult r = gerarClick(*ex, request(3), kSmall, kSmall);
    // The run ends as Completed and saves its log in spite of the cancel.
    EXPECT_EQ(r.outcome, RunOutcome::Completed);
    EXPECT_TRUE(std::filesystem::exists(logFile("03")));
}

TEST_F(RunTest, SecondRunReplacesTheLogAndAFailedSaveKeepsIt) {
    ASSERT_EQ(gerarClick(*ex, request(3), kSmall, kSmall).outcome, RunOutcome::Completed);
    const std::string first = readBytes(logFile("03"));

    // A step that logs a problem makes the second log differ.
    static constexpr FieldSpec fields[] = {{"VALOR", 3, ""}};
    // The lambda is called at once, so the format is built as a constant with its prepare hook
    // set.
    static constexpr FileFormat prob = [] {
        FileFormat f{"Prob", {fields}, [](const Period&) {
                         // where 1 = 0 returns no rows, so the file ends with no records while its
                         // prepare step still logs a problem.
                         return std::string("select 'abc' as VALOR from rdb$database where 1 = 0");
                     }};
        f.options.prepare = [](Exporter& e, const FileFormat& ff) {
            // Logging one problem makes hadErrors true and gives the saved log a record that the
            // first log lacks.
            e.Log(ff.logName(), "ERRO", "DESCRIÇÃO \"X\"", "RESOLVA", 2);
        };
        return f;
    }();
    static const CatalogueStep withProblem[] = {{1, "Prob", prob}};
    RunResult r = gerarClick(*ex, request(3), withProblem, withProblem);
    EXPECT_TRUE(r.hadErrors);
    EXPECT_EQ(obs.messages.back().text, "Arquivos Gerados com Erro!");
    EXPECT_EQ(obs.messages.back().kind, MessageKind::Error);
    // The file's state follows its rows, not the logged problem: no records.
    EXPECT_EQ(obs.closed.back().second.stateIndex, kStateNoRecords);
    const std::string second = readBytes(logFile("03"));
    EXPECT_NE(second, first);

    // The save cannot write its new file (no file may grow once the export files are
    // written): the error is shown and the old log stays.
    struct NoRoomLeft : RecordingObserver {
        // The limits in force before the squeeze, restored once the run returns.
        rlimit before{};
        // Squeezes only at the end of the run, relying on the log being saved after
        // runStateChanged(false) so the export files are already written.
        void runStateChanged(bool running) override {
            RecordingObserver::runStateChanged(running);
            if (running) return;
            ::getrlimit(RLIMIT_FSIZE, &before);
            rlimit tiny = before;
            // Only the soft limit drops to 16 bytes; the hard limit is unchanged, so the old soft
            // limit can be set back without privilege.
            tiny.rlim_cur = 16;
            ::setrlimit(RLIMIT_FSIZE, &tiny);
        }
    } squeezed;
    // The previous handler is kept so it can be restored after the run.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    // A second exporter on the same module and ini, reporting to the squeezing observer.
    Exporter squeezedRun(dm, squeezed, ini);
    r = gerarClick(squeezedRun, request(3), kSmall, kSmall);
    ::setrlimit(RLIMIT_FSIZE, &squeezed.before);
    std::signal(SIGXFSZ, oldHandler);
    // A failed log save does not turn a completed run into a failed one; it only sets the error
    // and shows it.
    EXPECT_EQ(r.outcome, RunOutcome::Completed);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(squeezed.messages.back().kind, MessageKind::Error);
    // The old log is byte for byte the one from the second run: the failed save did not replace
    // it.
    EXPECT_EQ(readBytes(logFile("03")), second);
}

TEST_F(RunTest, ErrorInAGeneratorStopsTheRunWhereItWas) {
    // "abc" is no amount.
    static constexpr FieldSpec fields[] = {{"VALOR", 10, "V2"}};
    static const CatalogueStep failing[] = {
        {1, "SbGovPre", emptyFile("SbGovPre")},
        {2, "Falha", FileFormat{"Falha", {fields}, oneRow}},
        {3, "TerAnu", emptyFile("TerAnu")},
    };
    const RunResult r = gerarClick(*ex, request(3), failing, failing);
    EXPECT_EQ(r.outcome, RunOutcome::Failed);
    EXPECT_NE(r.error.find("abc"), std::string::npos) << r.error;
    // Only step 1 closed; step 2 stays open and step 3 never starts.
    EXPECT_EQ(obs.closed.size(), 1u);  // the completed file stays complete
    // The last row is the failing step, left in the filling state.
    EXPECT_EQ(ex->fileRows().back().stateIndex, kStateFilling);
    EXPECT_FALSE(std::filesystem::exists(out.path() / "Mensal" / "TerAnu.txt"));
    // A failed run does not save its log.
    EXPECT_FALSE(std::filesystem::exists(logFile("03")));
}

TEST_F(RunTest, StepsNotAvailableAreListedNotSkippedSilently) {
    static const CatalogueStep partial[] = {
        {1, "SbGovPre", emptyFile("SbGovPre")},
        {2, "Empenho", "Empenho"},
    };
    const RunResult r = gerarClick(*ex, request(3), partial, partial);
    EXPECT_EQ(r.outcome, RunOutcome::Completed);
    // The unavailable step is reported with its .txt name while the run still completes.
    EXPECT_EQ(r.unavailable, std::vector<std::string>{"Empenho.txt"});
    bool listed = false;
    // Any message mentioning the file is enough; its wording is not fixed.
    for (const auto& m : obs.messages) listed |= m.text.find("Empenho.txt") != std::string::npos;
    EXPECT_TRUE(listed);
}

TEST(Catalogue, MonthlyAndAnnualStepsInOrder) {
    const auto annual = annualCatalogue();
    const auto monthly = monthlyCatalogue();
    ASSERT_EQ(annual.size(), 7u);
    ASSERT_EQ(monthly.size(), 125u);
    const char* const annualFiles[] = {"Orcmto", "PrevRec", "UnidOrc", "Projativ", "Programa", "Orgao", "Dotacao"};
    for (std::size_t i = 0; i < annual.size(); ++i) {
        // Steps are numbered 1 to 7 in catalogue order.
        EXPECT_EQ(annual[i].step, static_cast<int>(i) + 1);
        EXPECT_EQ(annual[i].fileName, annualFiles[i]);
    }
    // The 125 monthly operation names in step order, separated by spaces.
    const char* const monthlyOps =
        "AtUnGest Ordena RespCont SbGovPre SbDepVer MesaDir MesaMemb Comissao ComMemb CadLegis CadPart Contratos "
        "AditCont CertCont CnvCont CnvOCont CancCont PartCont Convenio AditConv PartConv CertConv CancConv Bolsa "
        "CancBols Conta FundAlt UnidOrc_mensal Projativ_Mensal Programa_Mensal Orgao_Mensal FonteRec AltOrc Licit "
        "PublLic ItemLic ConviLic PartLic CertLic ItemPart CnvLicit CnvOLici DotLicit CancLic DispInex PartDisp "
        "ItemDisp CertDisp CnvDisp CnvODisp CancDisp RespDisp Empenho ItemEmp AnulaEmp CancRest NotaPag CertPag "
        "CtaPag RetenEmp EstNotPg EstNotCt NotaLiq Nota Recibo Folha Diaria Bilhete DocDiv Repasse EstLiqPg MovCont "
        "Agencia ContaBan Concilia ValConc FundDiv Fundada MovFund ArrecRec DespEmpr NotaEmpr RecEmpr FolhEmpr "
        "DiarEmpr BilhEmpr DocEmpr RepEmpr CtPgEmpr ReteEmpr CertEmpr EstEmpr ObraServ LocObra EmprObra RespObra "
        "ObraArt OrdServ AcomObra OrdParal TermObra ComTermo ObraConv ObraOCnv ObraCont ObraOCnt AltObra Aliena "
        "PublAli LoteAli ArremAli LtArAli GuiaRcLt RepConc Parcela RepPrest Comprov LeiResp Reajuste ReGovPre "
        "ReVerDep BaixExtOrcReten BaixExtOrcContPag TerAnu TerAnuMo";
    std::istringstream ops(monthlyOps);
    // clang-format off
    const std::map<std::string, std::string> renamed = {
        {"AtUnGest", "ATUNGEST"},  {"Contratos", "Contrato"},        {"UnidOrc_mensal", "UnidOrc"},
        {"Projativ_Mensal", "Projativ"}, {"Programa_Mensal", "Programa"}, {"Orgao_Mensal", "Orgao"},
        {"CnvODisp", "CnvODis"},   {"ObraOCnv", "ObraOConv"},       {"ObraOCnt", "ObraOCont"},
    };
    // clang-format on
    std::string op;
    std::set<std::string> files;
    // Reads names until the list runs out; ASSERT_LT stops a list longer than the catalogue, and a
    // shorter one leaves fewer than 125 files.
    for (std::size_t i = 0; ops >> op; ++i) {
        ASSERT_LT(i, monthly.size());
        EXPECT_EQ(monthly[i].step, static_cast<int>(i) + 1);
        EXPECT_EQ(monthly[i].operation, op);
        const auto it = renamed.find(op);
        EXPECT_EQ(monthly[i].fileName, it == renamed.end() ? op : it->second);
        files.insert(std::string(monthly[i].fileName));
    }
    EXPECT_EQ(files.size(), 125u);  // no two steps write the same file
}

TEST(Catalogue, EmptyFileFamilyHasFiftyNineMembers) {
    int empty = 0, fullBar = 0;
    for (const auto& s : monthlyCatalogue()) {
        // A layout with no fields marks a step whose file has no records.
        const bool isEmpty = s.format.layout.fields.empty();
        empty += isEmpty;
        // Booleans add as 0 or 1, so this counts empty steps with a full bar.
        fullBar += isEmpty && s.format.options.fullBar;
        if (isEmpty && s.format.options.fullBar) {
            // Only these three empty steps may show a full bar.
            EXPECT_TRUE(s.operation == "CertCont" || s.operation == "CnvCont" || s.operation == "CnvOCont");
        }
    }
    EXPECT_EQ(empty, 59);
    EXPECT_EQ(fullBar, 3);
}

// The window's run and the command line's take the folder the same way: a folder another
// run holds is refused with a message naming it, before anything is read or written.
TEST_F(RunTest, AFolderHeldByAnotherRunIsRefusedBeforeAnythingIsWritten) {
    const std::filesystem::path mensal = out.path() / "Mensal";
    std::filesystem::create_directories(mensal);
    std::string refusal;
    // take returns an empty optional and fills refusal when the folder is already held.
    std::optional<FolderLock> held = FolderLock::take(mensal, {"02", "03"}, refusal);
    ASSERT_TRUE(held) << refusal;

    // The run asks for entity 01 while the lock names entity 02: the folder is refused whatever
    // the entity.
    const RunResult r = gerarClick(*ex, request(3), kSmall, kSmall);
    EXPECT_EQ(r.outcome, RunOutcome::Busy);
    ASSERT_EQ(obs.messages.size(), 1u);
    EXPECT_EQ(obs.messages[0].kind, MessageKind::Error);
    // The message names the holder's entity and month, not those of the refused run.
    for (const char* says : {"está em uso por outra geração", "entidade 02", "mês 03"})
        EXPECT_NE(obs.messages[0].text.find(says), std::string::npos) << obs.messages[0].text;
    EXPECT_TRUE(obs.created.empty());
    EXPECT_TRUE(obs.runStates.empty());
    EXPECT_FALSE(std::filesystem::exists(logFile("03")));
    // The Mensal folder holds the lock file alone: the refused run wrote nothing there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mensal), {}), 1);  // the lock alone

    // Releasing the optional frees the folder for the next run.
    held.reset();
    EXPECT_EQ(gerarClick(*ex, request(3), kSmall, kSmall).outcome, RunOutcome::Completed);
    // After the run, no lock file remains in the folder.
    EXPECT_FALSE(std::filesystem::exists(mensal / FolderLock::kFileName));
}

// The counts line under the file list: the window's words, singular and plural, and what
// happened told before the counts when the run did not complete.
TEST(RunSummary, CountsEachStateAndSaysHowTheRunEnded) {
    // Short names keep the state lists of the cases readable.
    const int e = kStateWithErrors, s = kStateSuccess, n = kStateNoRecords, f = kStateFilling;
    const struct {
        std::vector<int> states;
        RunOutcome outcome;
        bool hadErrors;
        std::string incomplete;
        std::string says;
    } cases[] = {
        {{}, RunOutcome::Completed, false, "", ""},
        {{s, n, n}, RunOutcome::Completed, false, "", "Arquivos: 0 com erros, 1 gerado com sucesso, 2 sem registros"},
        {{e, s, s, n},
         RunOutcome::Completed,
         true,
         "",
         "Arquivos: 1 com erros, 2 gerados com sucesso, 1 sem registros. Clique em \"Visualizar Log\" para ver cada "
         "problema e onde corrigi-lo."},
        {{s, f},
         RunOutcome::Cancelled,
         false,
         "VORA2007/01-03/Mensal/Empenho.txt",
         "Geração cancelada; o log não foi salvo; arquivo incompleto (não use): VORA2007/01-03/Mensal/Empenho.txt. "
         "Arquivos: 0 com erros, 1 gerado com sucesso, 0 sem registros, 1 incompleto"},
        {{s, s},
         RunOutcome::Failed,
         true,
         "",
         "Geração interrompida por erro; o log não foi salvo; nenhum arquivo ficou incompleto. Arquivos: 0 com erros, "
         "2 gerados com sucesso, 0 sem registros"},
    };
    // Streaming the expected text names the failing case in the report.
    for (const auto& c : cases)
        EXPECT_EQ(runSummary(c.states, c.outcome, c.hadErrors, c.incomplete), c.says) << c.says;
}
