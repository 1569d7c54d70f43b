// "tcese check" on files written by hand and on a fresh export of the demo.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "cli_support.h"
#include "engine_support.h"

using namespace tcese::testing;
namespace fs = std::filesystem;

namespace {

// An Orgao.txt detail record: "2", year (4), body (5), name (120) = 130 characters.
std::string orgaoRecord() { return "2" + std::string("2007") + "01002" + std::string(120, 'N'); }

// A file of no records: header "1" + year + month, trailer "3" + six digits.
std::string emptyFile(const std::string& yearMonth) { return "1" + yearMonth + "\r\n3000000\r\n"; }

// Counts matches that may overlap, because each search restarts one byte past the last match: "aa"
// in "aaaa" counts 3, not 2.
std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

// Each case writes one file into a fresh Anual folder and runs check on that file alone. A sound
// file gives status 0, and any problem gives 1 plus a line "file:line: message". The header
// "1200714" is "1", year 2007 and month 14, the month an annual set carries.
TEST(CliCheck, NamesFileAndLineOfEachProblem) {
    struct Case {
        const char* name;
        std::string file;     // name of the file inside Anual/
        std::string content;  // bytes of the file
        std::string says;     // empty: no problem
    };
    // rec is 130 characters long, so rec.substr(1) has 129 and rec plus "X" has 131, the lengths
    // the short and long cases expect.
    const std::string rec = orgaoRecord();
    const Case cases[] = {
        {"sound file", "Orgao.txt", "1200714\r\n" + rec + "\r\n" + rec + "\r\n3000002\r\n", ""},
        {"name in other case", "ORGAO.TXT", "1200714\r\n3000000\r\n", ""},
        {"record one short", "Orgao.txt", "1200714\r\n" + rec + "\r\n" + rec.substr(1) + "\r\n3000002\r\n",
         "Orgao.txt:3: registro com 129 caracteres (esperado 130)"},
        {"record one long", "Orgao.txt", "1200714\r\n" + rec + "X\r\n3000001\r\n",
         "Orgao.txt:2: registro com 131 caracteres (esperado 130)"},
        {"trailer count wrong", "Orgao.txt", "1200714\r\n" + rec + "\r\n3000002\r\n",
         "Orgao.txt:3: o fechamento informa 2 registros, mas o arquivo tem 1"},
        {"trailer missing", "Orgao.txt", "1200714\r\n" + rec + "\r\n", "Orgao.txt:2: falta o registro de fechamento"},
        {"trailer short", "Orgao.txt", "1200714\r\n300000\r\n", "Orgao.txt:2: fechamento inválido"},
        {"line ended by LF", "Orgao.txt", "1200714\r\n" + rec + "\n3000001\r\n",
         "Orgao.txt:2: linha terminada só com LF"},
        {"last line without end", "Orgao.txt", "1200714\r\n3000000", "Orgao.txt:2: a última linha não termina"},
        {"tab inside", "Orgao.txt", "1200714\r\n2\t" + rec.substr(2) + "\r\n3000001\r\n",
         "Orgao.txt:2: caractere de controle 0x09 na coluna 2"},
        {"byte outside Windows-1252", "Orgao.txt", "1200714\r\n2\x81" + rec.substr(2) + "\r\n3000001\r\n",
         "Orgao.txt:2: byte 0x81 na coluna 2"},
        {"header of a month in Anual", "Orgao.txt", "1200703\r\n3000000\r\n", "Orgao.txt:1: cabeçalho do mês 03"},
        {"header short", "Orgao.txt", "12007\r\n3000000\r\n", "Orgao.txt:1: cabeçalho inválido"},
        {"unknown name", "Orgaos.txt", "1200714\r\n3000000\r\n", "Orgaos.txt:0: arquivo desconhecido"},
    };
    // A new TempDir per case keeps the file of one case from being seen by the next.
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directories(dir.path() / "Anual");
        writeBytes(dir.path() / "Anual" / c.file, c.content);
        const Outcome o = runTcese("check " + (dir.path() / "Anual" / c.file).string());
        // The case name and the full output are printed on failure, so a mismatch says which of
        // the cases broke.
        EXPECT_EQ(o.status, c.says.empty() ? 0 : 1) << c.name << "\n" << o.output;
        if (!c.says.empty()) {
            EXPECT_NE(o.output.find(c.says), std::string::npos) << c.name << "\n" << o.output;
        }
    }
}

TEST(CliCheck, FileWithoutRecordsMustHaveNone) {
    TempDir dir;
    fs::create_directories(dir.path() / "Mensal");
    writeBytes(dir.path() / "Mensal" / "SbGovPre.txt", "1200703\r\n2X\r\n3000001\r\n");
    const Outcome o = runTcese("check " + (dir.path() / "Mensal" / "SbGovPre.txt").string());
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_NE(o.output.find("SbGovPre.txt:2: registro de detalhe num arquivo que não tem registros"), std::string::npos)
        << o.output;
}

// A folder that holds neither Mensal nor Anual, and a path that does not exist, both end in status
// 2 with "Erro: " and the argument, not in a list of problems.
TEST(CliCheck, FolderWithoutExportSetIsAnError) {
    TempDir dir;
    fs::create_directories(dir.path() / "outra");
    for (const std::string& arg : {dir.str() + "outra", dir.str() + "nada"}) {
        const Outcome o = runTcese("check " + arg);
        EXPECT_EQ(o.status, 2) << arg << "\n" << o.output;
        EXPECT_NE(o.output.find("Erro: " + arg), std::string::npos) << o.output;
    }
}

TEST(CliCheck, FreshExportOfTheDemoPassesAndDamageIsFound) {
    TempDir dir;
    const std::string demo = dir.str() + "demo";
    // The demo writes Vora.ini and its data under its folder, which the exports below read.
    ASSERT_EQ(runTcese("demo --dir " + demo).status, 0);
    const fs::path out = fs::path(demo) / "saida";
    for (const char* month : {"14", "03"}) {
        const Outcome run = runTcese("export -q --month " + std::string(month) + " --out " + out.string() + " --ini " +
                                     demo + "/Vora.ini");
        // Export may end in 1 because the demo's data has logged problems. Only status 2 would
        // leave the output unfit to check.
        ASSERT_TRUE(run.status == 0 || run.status == 1) << run.output;
    }
    // Checked as a folder, out holds both sets, and each is reported with the period of its
    // headers.
    const Outcome fresh = runTcese("check " + out.string());
    EXPECT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_NE(fresh.output.find("Conjunto " + (out / "Mensal").string() + ": período 03/2007"), std::string::npos)
        << fresh.output;
    EXPECT_NE(fresh.output.find("Conjunto " + (out / "Anual").string() + ": período 14/2007"), std::string::npos)
        << fresh.output;

    // One file of the month says April: the set is not one delivery.
    const fs::path empenho = out / "Mensal" / "Empenho.txt";
    // The Mensal header is "1200703": index 6 is the last digit of the month, so writing '4' there
    // turns 03/2007 into 04/2007.
    std::string april = readBytes(empenho);
    ASSERT_EQ(april.substr(0, 7), "1200703");
    april[6] = '4';
    writeBytes(empenho, april);
    // With one file of April among files of March, the set's period stays 03/2007 and only
    // Empenho.txt is named.
    const Outcome mixed = runTcese("check " + out.string());
    EXPECT_EQ(mixed.status, 1) << mixed.output;
    EXPECT_NE(mixed.output.find(empenho.string() + ":1: cabeçalho do período 04/2007, mas o conjunto é do período " +
                                "03/2007"),
              std::string::npos)
        << mixed.output;
    // The header is put back, so the next check sees only the missing file and the cut record.
    april[6] = '3';
    writeBytes(empenho, april);

    // Missing file, and a monthly Orgao.txt (same name as the annual one) cut by one character.
    fs::remove(out / "Mensal" / "Bolsa.txt");
    const fs::path orgao = out / "Mensal" / "Orgao.txt";
    std::string bytes = readBytes(orgao);
    // The header "1200703\r\n" takes 9 bytes, so the first record starts at 9 and a 130-character
    // record ends at 139. Erasing the byte at end - 1 leaves 129.
    const auto end = bytes.find("\r\n", 9);
    ASSERT_EQ(end, 9u + 130u) << "the demo's Orgao.txt has a record";
    bytes.erase(end - 1, 1);
    writeBytes(orgao, bytes);
    const Outcome damaged = runTcese("check " + out.string());
    EXPECT_EQ(damaged.status, 1) << damaged.output;
    EXPECT_NE(damaged.output.find(orgao.string() + ":2: registro com 129 caracteres (esperado 130)"), std::string::npos)
        << damaged.output;
    EXPECT_NE(damaged.output.find((out / "Mensal" / "Bolsa.txt").string() + ":0: arquivo ausente"), std::string::npos)
        << damaged.output;
}

// One run writes every file of a set with one header: a file of another period in
// the set is named, against the period most files carry or the one the user gives.
TEST(CliCheck, FilesOfAnotherPeriodInASetAreNamed) {
    // Each case builds one set of files with only a header and a trailer, then compares the period
    // check reports and the files it names as of another period.
    struct Case {
        const char* name;
        const char* set;                                               // Mensal or Anual
        std::vector<std::pair<std::string, std::string>> headers;      // file, year + month
        std::string options;                                           // after the folder
        std::string period;                                            // the period the set is taken to be
        std::vector<std::string> odd;                                  // the files named as of another period
    };
    // Without options the period is the one most headers carry, such as 2 of 3 in "another month".
    // With --month and --year the command line wins, so the files matching the majority are the
    // ones named.
    const Case cases[] = {
        {"one period", "Mensal", {{"Empenho", "200703"}, {"ItemEmp", "200703"}, {"Orgao", "200703"}}, "",
         "período 03/2007 (o do cabeçalho de 3 de 3 arquivos)", {}},
        {"another month", "Mensal", {{"Empenho", "200703"}, {"ItemEmp", "200704"}, {"Orgao", "200703"}}, "",
         "período 03/2007 (o do cabeçalho de 2 de 3 arquivos)", {"ItemEmp.txt:1: cabeçalho do período 04/2007"}},
        {"another year", "Mensal", {{"Empenho", "200603"}, {"ItemEmp", "200703"}, {"Orgao", "200703"}}, "",
         "período 03/2007", {"Empenho.txt:1: cabeçalho do período 03/2006"}},
        {"annual of another year", "Anual", {{"Orgao", "200714"}, {"Programa", "200614"}, {"UnidOrc", "200714"}}, "",
         "período 14/2007", {"Programa.txt:1: cabeçalho do período 14/2006"}},
        {"period given", "Mensal", {{"Empenho", "200703"}, {"ItemEmp", "200704"}, {"Orgao", "200703"}},
         " --month 04 --year 2007", "período 04/2007 (indicado na linha de comando)",
         {"Empenho.txt:1: cabeçalho do período 03/2007", "Orgao.txt:1: cabeçalho do período 03/2007"}},
        {"year given", "Anual", {{"Orgao", "200714"}, {"Programa", "200714"}}, " --year 2008",
         "período 14/2008 (indicado na linha de comando)",
         {"Orgao.txt:1: cabeçalho do período 14/2007", "Programa.txt:1: cabeçalho do período 14/2007"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directories(dir.path() / c.set);
        // emptyFile gives each file a header of that period and a trailer counting 0 records.
        for (const auto& [file, header] : c.headers) writeBytes(dir.path() / c.set / (file + ".txt"), emptyFile(header));
        // Check is given the parent folder, which holds one set, so the set is found inside it.
        const Outcome o = runTcese("check " + dir.str() + c.options);
        // Files of the catalogue are missing from these sets: 1 whatever the headers say.
        EXPECT_EQ(o.status, 1) << o.output;
        EXPECT_NE(o.output.find("Conjunto " + (dir.path() / c.set).string() + ": " + c.period), std::string::npos)
            << o.output;
        for (const std::string& odd : c.odd)
            EXPECT_NE(o.output.find((dir.path() / c.set / odd).string()), std::string::npos) << odd << "\n" << o.output;
        // The "Conjunto" line uses "período" without "cabeçalho do", so this count is only the
        // files named. It proves no file with the set's period is named.
        EXPECT_EQ(occurrences(o.output, "cabeçalho do período"), c.odd.size()) << o.output;
    }
}

// A month of 13, a year of two digits, and --month 03 against an annual set are each refused with
// status 2 before any file is judged.
TEST(CliCheck, PeriodGivenMustBeValidAndSuitASet) {
    TempDir dir;
    fs::create_directories(dir.path() / "Anual");
    writeBytes(dir.path() / "Anual" / "Orgao.txt", emptyFile("200714"));
    struct Case {
        std::string options;
        const char* says;
    };
    const Case cases[] = {
        {"--month 13 --year 2007", "mês inválido \"13\""},
        {"--month 03 --year 07", "ano inválido \"07\""},
        {"--month 03 --year 2007", "--month 03 é de um conjunto mensal"},
    };
    for (const Case& c : cases) {
        const Outcome o = runTcese("check " + dir.str() + " " + c.options);
        EXPECT_EQ(o.status, 2) << c.options << "\n" << o.output;
        EXPECT_NE(o.output.find(c.says), std::string::npos) << c.options << "\n" << o.output;
    }
}

// What stands where a file should be and is not one is one line, never read and
// never a crash: a link (a loop among them), a pipe, a device.
TEST(CliCheck, LinksPipesAndDevicesAreOneLineEach) {
    TempDir dir;
    const fs::path set = dir.path() / "Mensal";
    fs::create_directories(set);
    writeBytes(set / "Orgao.txt", emptyFile("200703"));
    // The link names itself, so following it would loop.
    fs::create_symlink("Empenho.txt", set / "Empenho.txt");  // a loop
    fs::create_symlink("/dev/zero", set / "ItemEmp.txt");    // read, it would never end
    fs::create_symlink("Orgao.txt", set / "Programa.txt");
    // Opening a FIFO for reading blocks until a writer opens it, so check must report it without
    // opening it.
    ASSERT_EQ(::mkfifo((set / "Liquid.txt").c_str(), 0600), 0);
    // This loop lies in the folder given to check but outside the set. It must not break the run,
    // and it appears in no expected line.
    fs::create_symlink("volta", dir.path() / "volta");  // a loop beside the set
    struct Case {
        fs::path file;
        const char* says;
    };
    const Case cases[] = {
        {set / "Empenho.txt", "é um link simbólico"},
        {set / "ItemEmp.txt", "é um link simbólico"},
        {set / "Programa.txt", "é um link simbólico"},
        {set / "Liquid.txt", "é um FIFO"},
    };
    // Check runs on the parent folder, so the set is found by search and every odd entry in it is
    // met.
    const Outcome o = runTcese("check " + dir.str());
    EXPECT_EQ(o.status, 1) << o.output;
    for (const Case& c : cases) {
        // Exactly one "path:" per entry means the entry gets one line and is never also read for
        // content problems.
        EXPECT_EQ(occurrences(o.output, c.file.string() + ":"), 1u) << c.file << "\n" << o.output;
        EXPECT_NE(o.output.find(c.file.string() + ":0: " + c.says), std::string::npos) << o.output;
    }

    // Named alone: the loop, the pipe and a device.
    const Case named[] = {
        {set / "Empenho.txt", "laço de links simbólicos"},
        {set / "Liquid.txt", "é um FIFO"},
        {"/dev/zero", "é um dispositivo"},
    };
    // Given alone, the self-link is reported as a loop of links rather than as a link. /dev/zero,
    // outside any set, is reported as a device.
    for (const Case& c : named) {
        const Outcome one = runTcese("check " + c.file.string());
        EXPECT_EQ(one.status, 1) << c.file << "\n" << one.output;
        EXPECT_NE(one.output.find(c.file.string() + ":0: "), std::string::npos) << one.output;
        EXPECT_NE(one.output.find(c.says), std::string::npos) << one.output;
    }
}

// A broken file may hold millions of bad bytes: the first of each kind are shown,
// then how many more there are.
TEST(CliCheck, ManyProblemsOfAKindAreShownFirstThenCounted) {
    TempDir dir;
    fs::create_directories(dir.path() / "Mensal");
    const fs::path file = dir.path() / "Mensal" / "SbGovPre.txt";
    std::string bytes = "1200703\r\n";
    // Each "2X\n" is a detail record in a file that must have none and ends with LF alone. That
    // makes 30 problems of each of those two kinds.
    for (int i = 0; i < 30; ++i) bytes += "2X\n";  // each a record where none is due, ended by LF alone
    // The 31st record holds 100000 NUL bytes, each a control character. The trailer's 000031
    // matches the 31 records, so the count adds no problem.
    bytes += "2" + std::string(100000, '\0') + "\r\n3000031\r\n";
    writeBytes(file, bytes);
    const Outcome o = runTcese("check " + file.string());
    EXPECT_EQ(o.status, 1);
    // Ten problems of a kind are shown, and the rest are only counted.
    EXPECT_EQ(occurrences(o.output, "caractere de controle 0x00"), 10u) << o.output.substr(0, 3000);
    // The eleventh match is the "mais 20 problemas" line, which quotes the kind's name.
    EXPECT_EQ(occurrences(o.output, "linha terminada só com LF"), 10u + 1u) << o.output.substr(0, 3000);  // + the count
    EXPECT_NE(o.output.find(file.string() + ":0: mais 99990 problemas do tipo \"caractere de controle\""),
              std::string::npos)
        << o.output.substr(0, 3000);
    // 30 LF line ends minus the 10 shown leaves 20.
    EXPECT_NE(o.output.find("mais 20 problemas do tipo \"linha terminada só com LF\""), std::string::npos)
        << o.output.substr(0, 3000);
    // 31 records minus the 10 shown leaves 21. The kind's name in the count differs from the text
    // of each message.
    EXPECT_NE(o.output.find("mais 21 problemas do tipo \"registro de detalhe num arquivo sem registros\""),
              std::string::npos)
        << o.output.substr(0, 3000);
    // Every problem still counts: 100000 NULs, 30 line ends, 31 records.
    EXPECT_NE(o.output.find("100061 problemas encontrados"), std::string::npos) << o.output.substr(0, 3000);
}
