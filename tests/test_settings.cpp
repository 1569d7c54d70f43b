/*
 * Tests how the settings file is read, found and checked: `Settings::load` parsing,
 * case-insensitive lookup with `findSettingsFile`, and the ordered search done by `locateSettings`
 * over a `SettingsPlaces`. Each fixture test writes its files into a fresh temporary folder
 * through `write`, then checks either the loaded fields or the text of the `SettingsError` thrown.
 * The error cases hold the message to naming the offending path and what is wrong with it, in
 * Portuguese. The last test changes process-wide environment variables and restores them before it
 * ends.
 */
#include "config/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_support.h"

using namespace tcese;
using tcese::testing::TempDir;
namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // Writes `bytes` exactly as given, embedded NULs included, because `operator<<` on a
    // `std::string` writes all `size()` characters. Binary mode keeps CR bytes and high bytes
    // unchanged.
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    TempDir tmp;
    // Declared after `tmp` so that it is initialised after it. Members are built in declaration
    // order, so `tmp` already exists when its path is read here.
    const fs::path dir = tmp.path();
};

// The defaults are empty strings everywhere except `SO_Servidor`, which is "WINDOWS".
void expectDefaults(const Settings& s) {
    EXPECT_EQ(s.Ano, "");
    EXPECT_EQ(s.Servidor, "");
    EXPECT_EQ(s.ServidorTABDEF, "");
    EXPECT_EQ(s.SO_Servidor, "WINDOWS");
    EXPECT_EQ(s.Caminho_Base_Dados, "");
    EXPECT_EQ(s.Diretorio_Servidor, "");
    EXPECT_EQ(s.Caminho_Base_Dados_TABDEF, "");
}

}  // namespace

TEST_F(SettingsTest, ReadsEveryKeyOfSectionVoraInAnyCase) {
    // Only keys under `[vora]` may count. The section name is matched in any case, and the
    // `[OUTRA]` section before it and `[Depois]` after it must both be ignored. Key case, blanks
    // around '=', leading spaces and tabs, CRLF line ends and the unknown key `Outra` all occur in
    // this one file.
    const auto ini = write("Vora.ini",
                           "; product settings\r\n"
                           "[OUTRA]\r\n"
                           "Ano=1999\r\n"
                           "[vora]\r\n"
                           "ANO = 2007\r\n"
                           "  servidor=server1\r\n"
                           "SERVIDORTABDEF=tabsrv\r\n"
                           "so_servidor=LINUX\r\n"
                           "caminho_base_dados=/dados/VORA_8/CIDADES/X/\r\n"
                           "\tDiretorio_Servidor=/mnt/server1/VORA_8/CIDADES/X/\r\n"
                           "Caminho_Base_Dados_TABDEF=/tab/\r\n"
                           "Outra=ignorada\r\n"
                           "[Depois]\r\n"
                           "Servidor=nao\r\n");
    const Settings s = Settings::load(ini);
    EXPECT_EQ(s.Ano, "2007");
    EXPECT_EQ(s.Servidor, "server1");
    EXPECT_EQ(s.ServidorTABDEF, "tabsrv");
    EXPECT_EQ(s.SO_Servidor, "LINUX");
    EXPECT_EQ(s.Caminho_Base_Dados, "/dados/VORA_8/CIDADES/X/");
    EXPECT_EQ(s.Diretorio_Servidor, "/mnt/server1/VORA_8/CIDADES/X/");
    EXPECT_EQ(s.Caminho_Base_Dados_TABDEF, "/tab/");
}

TEST_F(SettingsTest, MissingFileSectionOrKeysKeepDefaults) {
    expectDefaults(Settings::load(dir / "nao-existe.ini"));
    // A folder given as the file must also fall back to the defaults, not fail.
    expectDefaults(Settings::load(dir));  // a folder, not a file
    expectDefaults(Settings::load(write("vazio.ini", "")));
    expectDefaults(Settings::load(write("outra.ini", "[OUTRA]\nAno=2007\nServidor=x\n")));
    // A comment line and a line with no '=' inside `[VORA]` set nothing.
    expectDefaults(Settings::load(write("sem.ini", "[VORA]\n; nada\nlixo sem igual\n")));

    // Keys the file leaves out keep their defaults while the keys it gives are read.
    const Settings partial = Settings::load(write("parcial.ini", "[VORA]\nAno=2007\n"));
    EXPECT_EQ(partial.Ano, "2007");
    EXPECT_EQ(partial.SO_Servidor, "WINDOWS");
    EXPECT_EQ(partial.Servidor, "");
}

TEST_F(SettingsTest, ValuesBecomeUtf8WhateverTheFileEncoding) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    };
    // Each case gives the raw file bytes and the UTF-8 string that `Caminho_Base_Dados` must come
    // out as, so the expected column is the conversion table under test.
    const std::vector<Case> cases = {
        {"Windows-1252", "[VORA]\r\nCaminho_Base_Dados=/home/jos\xE9/VORA_8/CONCEI\xC7\xC3O/\r\n",
         "/home/josé/VORA_8/CONCEIÇÃO/"},
        {"UTF-8", "[VORA]\nCaminho_Base_Dados=/home/josé/VORA_8/CONCEIÇÃO/\n", "/home/josé/VORA_8/CONCEIÇÃO/"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF[VORA]\nCaminho_Base_Dados=/home/josé/\n", "/home/josé/"},
        {"BOM, then Windows-1252", "\xEF\xBB\xBF[VORA]\nCaminho_Base_Dados=/home/jos\xE9/\n", "/home/josé/"},
        {"Windows-1252 specials", "[VORA]\nCaminho_Base_Dados=/a\x96\x80/\n", "/a–€/"},
    };
    for (const auto& c : cases) {
        const Settings s = Settings::load(write("enc.ini", c.bytes));
        EXPECT_EQ(s.Caminho_Base_Dados, c.expected) << c.what;
    }
}

TEST_F(SettingsTest, ValueForms) {
    struct Case {
        const char* what;
        std::string line;
        std::string expected;
    };
    const std::string longPath = "/srv/" + std::string(300, 'p') + "/VORA_8/CIDADES/X/";
    // Every case is placed between `[VORA]` and a trailing `Ano=2007` line. `longPath` is 5 + 300
    // + 18 = 323 characters, which is longer than the parser's buffer.
    const std::vector<Case> cases = {
        {"quotes dropped", "Servidor=\"server 1\"", "server 1"},
        {"single quotes dropped", "Servidor='server1'", "server1"},
        {"blanks kept inside quotes", "Servidor=\"   \"", "   "},
        {"unmatched quote kept", "Servidor=\"server1", "\"server1"},
        {"blank value", "Servidor=", ""},
        {"first occurrence counts", "Servidor=um\nServidor=dois", "um"},
        {"line longer than the parser's buffer", "Servidor=" + longPath, longPath},
        // A NUL carries nothing, and the lines after it are still read.
        {"a lone CR ends the line", "Servidor=srv\r/VORA", "srv"},
        {"NUL byte", std::string("Servidor=ser\0ver", 16), "server"},
        {"NUL byte in a long line", "Servidor=" + longPath.substr(0, 9) + std::string(1, '\0') + longPath.substr(9),
         longPath},
    };
    for (const auto& c : cases) {
        // The `Ano` check after each case shows that reading goes on past the case's line, whether
        // that line had a lone CR, a NUL or unusual length.
        const Settings s = Settings::load(write("v.ini", "[VORA]\n" + c.line + "\nAno=2007\n"));
        EXPECT_EQ(s.Servidor, c.expected) << c.what;
        EXPECT_EQ(s.Ano, "2007") << c.what;
    }
}

TEST_F(SettingsTest, FindsTheSettingsFileInAnyCase) {
    // With no file present, the canonical spelling `Vora.ini` is returned as the path to use.
    EXPECT_EQ(findSettingsFile(dir), dir / "Vora.ini");  // none there yet

    fs::create_directory(dir / "vora.ini");  // a folder of that name is no settings file
    EXPECT_EQ(findSettingsFile(dir), dir / "Vora.ini");

    write("VORA.INI", "[VORA]\nAno=2007\n");
    EXPECT_EQ(findSettingsFile(dir), dir / "VORA.INI");
    EXPECT_EQ(Settings::load(findSettingsFile(dir)).Ano, "2007");

    // Once the exact spelling exists, it is preferred over `VORA.INI`.
    write("Vora.ini", "[VORA]\nAno=2008\n");
    EXPECT_EQ(findSettingsFile(dir), dir / "Vora.ini");
}

TEST(SettingsLocation, ProgramDirIsTheFolderOfTheRunningProgram) {
    // Requires a file named `test_config` in `programDir()`. The default settings file must sit in
    // that same folder.
    EXPECT_TRUE(fs::exists(programDir() / "test_config"));
    EXPECT_EQ(defaultSettingsFile().parent_path(), programDir());
}

TEST_F(SettingsTest, LooksForTheSettingsFileInOrder) {
    // The three folders in the order they are searched: program folder, user folder, system
    // folder.
    const SettingsPlaces places{dir / "bin", dir / "home/.config/tcese", dir / "etc/tcese"};
    for (const fs::path& d : places.folders()) fs::create_directories(d);
    const std::string how = "Indique o arquivo.";
    const fs::path chosen = write("escolhido.ini", "[VORA]\nAno=2007\nCaminho_Base_Dados=/dados/\n");

    // Each case adds a file and expects the first of the order to win.
    struct Case {
        const char* add;  // relative to dir
        fs::path chosen;
        const char* expected;
    };
    // Files are added cumulatively, each one earlier in the search order than the ones before it,
    // so each step expects the newest file to win. In the final case an explicitly chosen file
    // beats all three.
    const Case cases[] = {
        {"etc/tcese/Vora.ini", {}, "etc/tcese/Vora.ini"},
        {"home/.config/tcese/VORA.INI", {}, "home/.config/tcese/VORA.INI"},
        {"bin/vora.ini", {}, "bin/vora.ini"},
        {nullptr, chosen, "escolhido.ini"},
    };
    for (const Case& c : cases) {
        if (c.add) write(c.add, "[VORA]\nAno=2007\nCaminho_Base_Dados=/dados/\n");
        EXPECT_EQ(locateSettings(c.chosen, how, places), dir / c.expected) << (c.add ? c.add : "chosen");
    }
}

TEST_F(SettingsTest, AnUnusableSettingsFileSaysWhatIsWrong) {
    const SettingsPlaces places{dir / "bin", dir / "user", dir / "etc"};
    fs::create_directories(dir / "bin");
    // The folder named `vora.ini` must be skipped, and the message must still list `user/Vora.ini`
    // as a place that was tried.
    fs::create_directories(dir / "user/vora.ini");  // a folder of that name is no settings file
    struct Case {
        fs::path chosen;
        std::vector<std::string> says;
    };
    // Three cases: no file anywhere, listing every tried path and then `how`; a chosen file that
    // does not exist; and a chosen path that is a folder, where the message also suggests the
    // `Vora.ini` inside it.
    const Case cases[] = {
        {{},
         {"Vora.ini não encontrado", (dir / "bin/Vora.ini").string() + "\n", (dir / "user/Vora.ini").string() + "\n",
          (dir / "etc/Vora.ini").string() + "\n", "Indique o arquivo."}},
        {dir / "nenhum.ini", {(dir / "nenhum.ini").string(), "não existe"}},
        {dir / "bin", {(dir / "bin").string(), "é uma pasta", (dir / "bin/Vora.ini").string()}},
    };
    for (const Case& c : cases) {
        try {
            locateSettings(c.chosen, "Indique o arquivo.", places);
            ADD_FAILURE() << "no error for " << c.chosen;
        } catch (const SettingsError& e) {
            const std::string text = e.what();
            for (const std::string& s : c.says) EXPECT_NE(text.find(s), std::string::npos) << s << " in\n" << text;
        }
    }
    // The places are listed in the order they are tried.
    try {
        locateSettings({}, "", places);
    } catch (const SettingsError& e) {
        const std::string text = e.what();
        // `find` returns npos for a missing path, which would break the ordering checks, so these
        // also require each folder to appear.
        EXPECT_LT(text.find("/bin/"), text.find("/user/"));
        EXPECT_LT(text.find("/user/"), text.find("/etc/"));
    }
}

// Without the year or the base folder the database path would be made up
// ("ARQ/VORA.FDB"): the file is refused naming what it lacks.
TEST_F(SettingsTest, FileWithoutYearOrBaseFolderIsRefusedNamingTheSetting) {
    const SettingsPlaces places{dir / "bin", dir / "user", dir / "etc"};
    fs::create_directories(dir / "bin");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> says;
    };
    // A missing or misspelt section, a missing or blank `Ano` and a missing `Caminho_Base_Dados`
    // each need their own wording. When both keys are missing, one message names both.
    const Case cases[] = {
        {"no section", "[OUTRA]\nAno=2007\nCaminho_Base_Dados=/dados/\n", {"não tem a seção [VORA]"}},
        {"empty file", "", {"não tem a seção [VORA]"}},
        {"section misspelt", "[VORRA]\nAno=2007\nCaminho_Base_Dados=/dados/\n", {"não tem a seção [VORA]"}},
        {"no year", "[VORA]\nCaminho_Base_Dados=/dados/\n", {"não informa Ano na seção [VORA]"}},
        {"blank year", "[VORA]\nAno=\nCaminho_Base_Dados=/dados/\n", {"não informa Ano na seção [VORA]"}},
        {"no base folder", "[VORA]\nAno=2007\nServidor=srv\n", {"não informa Caminho_Base_Dados na seção"}},
        {"empty section in other case", "[vora]\n", {"não informa Ano nem Caminho_Base_Dados"}},
        {"keys in another section", "[VORA]\n[OUTRA]\nAno=2007\nCaminho_Base_Dados=/dados/\n",
         {"não informa Ano nem Caminho_Base_Dados"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path chosen = write("escolhido.ini", c.bytes);
        const fs::path found = write("bin/Vora.ini", c.bytes);
        // Each content is tried twice, once as the chosen file and once as `bin/Vora.ini` found by
        // the search. Both routes must refuse it and name the file's path.
        for (const auto& [given, file] : {std::pair{chosen, chosen}, std::pair{fs::path(), found}}) {
            try {
                locateSettings(given, "", places);
                ADD_FAILURE() << "no error for " << file;
            } catch (const SettingsError& e) {
                const std::string text = e.what();
                for (const std::string& s : c.says) EXPECT_NE(text.find(s), std::string::npos) << s << " in\n" << text;
                EXPECT_NE(text.find(file.string()), std::string::npos) << text;
            }
        }
    }
    // Section and key names in mixed case pass, and the chosen path itself is returned.
    const fs::path sound = write("bom.ini", "[Vora]\nano=2007\nCAMINHO_BASE_DADOS=/dados/\n");
    EXPECT_EQ(locateSettings(sound, "", places), sound);
}

// A huge file is refused by its size, before anything is read into memory; a
// pipe is not waited on.
TEST_F(SettingsTest, HugeFileOrPipeIsRefusedWithoutReadingIt) {
    const SettingsPlaces places{dir / "bin", dir / "user", dir / "etc"};
    const fs::path big = write("grande.ini", "[VORA]\nAno=2007\nCaminho_Base_Dados=/dados/\n");
    // 1ull << 30 = 1073741824 bytes, the exact figure the message must show.
    fs::resize_file(big, 1ull << 30);  // sparse: takes no disk
    const fs::path fifo = dir / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader that opened the pipe would wait for a writer: one comes by now and
    // then, so that such a reader fails this test instead of hanging it.
    std::atomic<bool> done{false};
    // Opening the write end with `O_NONBLOCK` only succeeds while a reader is waiting. Closing it
    // at once then gives that reader end-of-file, so a reader that opened the pipe returns instead
    // of blocking.
    std::thread writer([&] {
        while (!done) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    struct Case {
        fs::path file;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {big, {big.string(), "1073741824 bytes", "grande demais"}},
        {fifo, {fifo.string(), "não é um arquivo comum"}},
    };
    for (const Case& c : cases) {
        try {
            locateSettings(c.file, "", places);
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const SettingsError& e) {
            const std::string text = e.what();
            for (const std::string& s : c.says) EXPECT_NE(text.find(s), std::string::npos) << s << " in\n" << text;
        }
    }
    // Must be set before `join`, or the writer loop never ends and `join` waits forever.
    done = true;
    writer.join();
    // `Settings::load` on the huge file gives the defaults rather than reading it.
    expectDefaults(Settings::load(big));
}

TEST(SettingsLocation, UserFolderFollowsXdgConfigHome) {
    // The environment is shared by the whole test process, so the old values are kept here for
    // restoring at the end.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = xdg ? xdg : "";
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* expected;
    };
    const Case cases[] = {
        {"/srv/config", "/srv/config/tcese"},
        {nullptr, "/home/contabil/.config/tcese"},
        {"", "/home/contabil/.config/tcese"},
        {"relativo", "/home/contabil/.config/tcese"},  // a relative value is ignored
    };
    ::setenv("HOME", "/home/contabil", 1);
    // Unset, empty and relative values of `XDG_CONFIG_HOME` all fall back to
    // `$HOME/.config/tcese`. Only an absolute value replaces it.
    for (const Case& c : cases) {
        if (c.xdg)
            ::setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        const SettingsPlaces p = SettingsPlaces::standard();
        EXPECT_EQ(p.userDir, fs::path(c.expected)) << (c.xdg ? c.xdg : "unset");
        // Only the user folder depends on the environment. The program and system folders stay
        // fixed in every case.
        EXPECT_EQ(p.programDir, programDir());
        EXPECT_EQ(p.systemDir, fs::path("/etc/tcese"));
    }
    if (xdg)
        ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    if (home) ::setenv("HOME", savedHome.c_str(), 1);
}
