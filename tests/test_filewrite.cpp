// A whole file written so that it is complete on disk or not there at all.
#include "config/filewrite.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "engine_support.h"

using namespace tcese;
using tcese::testing::readBytes;
using tcese::testing::TempDir;
using tcese::testing::writeBytes;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(WriteWholeFile, NewOrReplacedFileHoldsTheBytesAndNothingIsLeftBeside) {
    TempDir dir;
    const fs::path file = dir.path() / "relatório.pdf";
    writeWholeFile(file, "primeiro");
    EXPECT_EQ(readBytes(file), "primeiro");

    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    writeWholeFile(file, "segundo");
    EXPECT_EQ(readBytes(file), "segundo");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Through a link: the file it points to is replaced, the link stays a link.
    fs::create_symlink("relatório.pdf", dir.path() / "atalho.pdf");
    writeWholeFile(dir.path() / "atalho.pdf", "terceiro");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "atalho.pdf"));
    EXPECT_EQ(readBytes(file), "terceiro");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"atalho.pdf", "relatório.pdf"}));
}

TEST(WriteWholeFile, FailuresGiveTheSystemsReasonAndKeepTheOldFile) {
    TempDir dir;
    writeBytes(dir.path() / "arquivo", "x");
    struct Case {
        fs::path file;
        const char* says;
    };
    std::vector<Case> cases = {
        {dir.path() / "nao-existe" / "a.pdf", "a pasta"},
        {dir.path() / "arquivo" / "a.pdf", "parte do caminho é um arquivo"},
        {dir.path(), "é uma pasta"},
    };
    // A full disk: a device like /dev/full of the test's own, so that a writer that
    // replaced the device by a file would not replace the system's.
    const fs::path full = dir.path() / "cheio";
    if (::mknod(full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0) cases.push_back({full, "disco cheio"});
    for (const Case& c : cases) {
        try {
            writeWholeFile(c.file, "bytes");
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const FileWriteError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("não foi possível gravar o arquivo " + c.file.string() + ": "), std::string::npos)
                << text;
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
        }
    }
    if (fs::exists(full)) {
        EXPECT_TRUE(fs::is_character_file(full));
        fs::remove(full);
    }
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"arquivo"});

    // The disk gives out in the middle of the write: the old file stays whole.
    const fs::path kept = dir.path() / "log.pdf";
    writeBytes(kept, "antigo");
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    try {
        writeWholeFile(kept, std::string(10000, 'n'));
    } catch (const FileWriteError& e) {
        error = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(error.find("não foi possível gravar o arquivo " + kept.string()), std::string::npos) << error;
    EXPECT_EQ(readBytes(kept), "antigo");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"arquivo", "log.pdf"}));
}

// A pipe is no file to put beside: it is written directly and stays a pipe.
TEST(WriteWholeFile, PipeIsWrittenDirectly) {
    TempDir dir;
    const fs::path fifo = dir.path() / "saida";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = readBytes(fifo); });
    writeWholeFile(fifo, "pelo cano");
    reader.join();
    EXPECT_EQ(received, "pelo cano");
    EXPECT_TRUE(fs::is_fifo(fifo));
}
