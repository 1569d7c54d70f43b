// The desktop program's run beside the command line's, on the same demo city: the
// main window driven through its "Gerar" button (offscreen unless QT_QPA_PLATFORM
// says otherwise), and `tcese export` started as a user starts it. Two figures for
// each: the span from the first file written to the last (the files' modification
// times, as someone watching the folder would time it) and the run's wall time.
//
//   bench_window                         scale 100, March
//   TCESE_BENCH_SCALES=10,100 bench_window
//   TCESE_BENCH_DIR=/dados/bench         where the demo cities are kept (shared with bench_run)
//   TCESE_BENCH_REPEAT=3 bench_window    each figure the best of 3; the two programs alternate
//
// A missing demo city is made first by `tcese demo`, and not counted.
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/principal.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

int repeatCount() {
    const char* env = std::getenv("TCESE_BENCH_REPEAT");
    return env && *env ? std::max(1, std::atoi(env)) : 1;
}

// Runs the command line; true when it ended with 0 or 1 (problems logged).
bool runCli(const std::vector<std::string>& args) {
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        std::string exe = TCESE_CLI;
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
}

fs::path demoFor(int scale) {
    const char* base = std::getenv("TCESE_BENCH_DIR");
    const fs::path dir = fs::path(base && *base ? base : "/tmp/tcese-bench") / ("escala" + std::to_string(scale));
    if (fs::exists(dir / "Vora.ini")) return dir;
    std::cerr << "bench_window: creating the demo at scale " << scale << " in " << dir << "\n";
    if (!runCli({"demo", "--dir", dir.string(), "--scale", std::to_string(scale), "--force"})) return {};
    return dir;
}

// From the first file written to the last.
double fileSpan(const fs::path& folder) {
    fs::file_time_type first = fs::file_time_type::max(), last = fs::file_time_type::min();
    int files = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        const auto t = e.last_write_time();
        first = std::min(first, t);
        last = std::max(last, t);
        ++files;
    }
    if (files < 2) return 0;
    return std::chrono::duration<double>(last - first).count();
}

struct Timing {
    double span = 0, wall = 0;
    void keepBest(const Timing& t, bool firstTime) {
        if (firstTime || t.span < span) span = t.span;
        if (firstTime || t.wall < wall) wall = t.wall;
    }
};

Timing cliRun(const fs::path& demo, const fs::path& out) {
    fs::remove_all(out);
    const auto t0 = Clock::now();
    if (!runCli({"export", "--month", "03", "--out", out.string() + "/", "--ini", (demo / "Vora.ini").string(),
                 "--quiet"}))
        throw std::runtime_error("tcese export failed");
    return {fileSpan(out / "Mensal"), seconds(t0)};
}

// No boxes: the final message would wait for a click.
class SilentSink : public tcese::app::MessageSink {
public:
    void show(QWidget*, tcese::MessageKind, const QString&, const QString&) override {}
};

Timing windowRun(tcese::app::TFrmPrincipalSE& w, const fs::path& out) {
    fs::remove_all(out);
    fs::create_directories(out);
    w.edtLocal->setText(QString::fromStdString(out.string()) + "/");
    const auto t0 = Clock::now();
    w.gerar->click();
    const double wall = seconds(t0);
    if (w.lastRun().outcome != tcese::RunOutcome::Completed)
        throw std::runtime_error("the window's run did not complete: " + w.lastRun().error);
    return {fileSpan(out / "Mensal"), wall};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> scales;
    {
        const char* env = std::getenv("TCESE_BENCH_SCALES");
        std::stringstream in(env && *env ? env : "100");
        for (std::string s; std::getline(in, s, ',');) scales.push_back(std::stoi(s));
    }
    std::printf("%6s %14s %14s %12s %12s %9s %9s\n", "escala", "linha: arq. s", "janela: arq. s", "linha: tot s",
                "janela: tot s", "arq. j/l", "tot j/l");
    for (int scale : scales) {
        const fs::path demo = demoFor(scale);
        if (demo.empty()) return 2;
        try {
            tcese::app::TFrmPrincipalSE w(tcese::app::StartOptions{demo / "Vora.ini", demo});
            w.setMessageSink(std::make_unique<SilentSink>());
            if (!w.FormCreate()) return 2;
            w.resize(1366, 768);
            w.show();
            w.sbgeraClick();
            w.cbmes->setCurrentIndex(w.cbmes->findText(QStringLiteral("03"), Qt::MatchStartsWith));
            QCoreApplication::processEvents();

            Timing cli, win;
            for (int i = 0, n = repeatCount(); i < n; ++i) {
                cli.keepBest(cliRun(demo, demo / "bench-linha"), i == 0);
                win.keepBest(windowRun(w, demo / "bench-janela"), i == 0);
            }
            std::printf("%6d %14.2f %14.2f %12.2f %12.2f %9.2f %9.2f\n", scale, cli.span, win.span, cli.wall, win.wall,
                        win.span / cli.span, win.wall / cli.wall);
            std::fflush(stdout);
        } catch (const std::exception& e) {
            std::cerr << "bench_window: " << e.what() << "\n";
            return 2;
        }
    }
    return 0;
}
