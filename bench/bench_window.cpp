// The desktop program's run beside the command line's, on the same demo city: the
// main window driven through its "Gerar" button (offscreen unless QT_QPA_PLATFORM
// says otherwise), and `tcese export` started as a user starts it. Three figures for
// each: the span from the first file written to the last (the files' modification
// times, as someone watching the folder would time it), the run's wall time, and
// its processor time (the figure to trust on a machine that other work shares).
//
//   bench_window                         scale 100, March
//   TCESE_BENCH_SCALES=10,100 bench_window
//   TCESE_BENCH_DIR=/dados/bench         where the demo cities are kept (shared with bench_run)
//   TCESE_BENCH_REPEAT=3 bench_window    each figure the best of 3; the two programs alternate
//
// A missing demo city is made first by `tcese demo`, and not counted. The window's
// wall time starts at the click (connected, shown); the command line's includes its
// start and connection (so does its processor time), so the spans are the figures
// to compare on a quiet machine.
#include <sys/resource.h>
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
#include <map>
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

double cpuSeconds(const rusage& ru) {
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// This process's processor time (every thread, the embedded engine's among them).
double ownCpu() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return cpuSeconds(ru);
}

// Runs the command line; true when it ended with 0 or 1 (problems logged). `cpu`:
// the processor time it took.
bool runCli(const std::vector<std::string>& args, double* cpu = nullptr) {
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
    rusage ru{};
    wait4(child, &status, 0, &ru);
    if (cpu) *cpu = cpuSeconds(ru);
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
    double span = 0, wall = 0, cpu = 0;
    void keepBest(const Timing& t, bool firstTime) {
        if (firstTime || t.span < span) span = t.span;
        if (firstTime || t.wall < wall) wall = t.wall;
        if (firstTime || t.cpu < cpu) cpu = t.cpu;
    }
};

Timing cliRun(const fs::path& demo, const fs::path& out) {
    fs::remove_all(out);
    const auto t0 = Clock::now();
    double cpu = 0;
    if (!runCli({"export", "--month", "03", "--out", out.string() + "/", "--ini", (demo / "Vora.ini").string(),
                 "--quiet"},
                &cpu))
        throw std::runtime_error("tcese export failed");
    return {fileSpan(out / "Mensal"), seconds(t0), cpu};
}

// No boxes: the final message would wait for a click.
class SilentSink : public tcese::app::MessageSink {
public:
    void show(QWidget*, tcese::MessageKind, const QString&, const QString&) override {}
};

// Counts the widgets' paints during the run, by widget (TCESE_BENCH_PAINTS=1): what
// the window spends besides the engine.
class PaintCounter : public QObject {
public:
    std::map<std::string, long> paints;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            const QString name = o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                            : o->objectName();
            ++paints[name.toStdString()];
        }
        return false;
    }
};

// One run of the window, in a process of its own: the embedded engine lets one
// process at a time open the database. Prints the span and the wall time.
int windowOnce(int argc, char** argv, const fs::path& demo, const fs::path& out) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tcese::app::TFrmPrincipalSE w(tcese::app::StartOptions{demo / "Vora.ini", demo});
    w.setMessageSink(std::make_unique<SilentSink>());
    if (!w.FormCreate()) return 2;
    w.resize(1366, 768);
    w.show();
    w.sbgeraClick();
    w.cbmes->setCurrentIndex(w.cbmes->findText(QStringLiteral("03"), Qt::MatchStartsWith));
    fs::remove_all(out);
    fs::create_directories(out);
    w.edtLocal->setText(QString::fromStdString(out.string()) + "/");
    QCoreApplication::processEvents();
    PaintCounter counter;
    if (!qEnvironmentVariableIsEmpty("TCESE_BENCH_PAINTS")) app.installEventFilter(&counter);
    const double cpu0 = ownCpu();
    const auto t0 = Clock::now();
    w.gerar->click();
    const double wall = seconds(t0);
    const double cpu = ownCpu() - cpu0;
    for (const auto& [name, n] : counter.paints) std::cerr << "paints " << name << ": " << n << "\n";
    if (w.lastRun().outcome != tcese::RunOutcome::Completed) {
        std::cerr << "bench_window: the window's run did not complete: " << w.lastRun().error << "\n";
        return 2;
    }
    std::printf("%.3f %.3f %.3f\n", fileSpan(out / "Mensal"), wall, cpu);
    return 0;
}

Timing windowRun(const fs::path& demo, const fs::path& out) {
    const std::string cmd = "'/proc/" + std::to_string(getpid()) + "/exe' --window-run '" + demo.string() + "' '" +
                            out.string() + "'";
    FILE* child = popen(cmd.c_str(), "r");
    if (!child) throw std::runtime_error("could not start the window's run");
    Timing t;
    const int got = std::fscanf(child, "%lf %lf %lf", &t.span, &t.wall, &t.cpu);
    if (pclose(child) != 0 || got != 3) throw std::runtime_error("the window's run failed");
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--window-run") return windowOnce(argc, argv, argv[2], argv[3]);
    std::vector<int> scales;
    {
        const char* env = std::getenv("TCESE_BENCH_SCALES");
        std::stringstream in(env && *env ? env : "100");
        for (std::string s; std::getline(in, s, ',');) scales.push_back(std::stoi(s));
    }
    std::printf("%6s %14s %14s %12s %12s %9s %12s %12s %9s\n", "escala", "linha: arq. s", "janela: arq. s",
                "linha: tot s", "janela: tot s", "arq. j/l", "linha: cpu s", "janela: cpu s", "cpu j/l");
    for (int scale : scales) {
        const fs::path demo = demoFor(scale);
        if (demo.empty()) return 2;
        try {
            Timing cli, win;
            for (int i = 0, n = repeatCount(); i < n; ++i) {
                cli.keepBest(cliRun(demo, demo / "bench-linha"), i == 0);
                win.keepBest(windowRun(demo, demo / "bench-janela"), i == 0);
            }
            std::printf("%6d %14.2f %14.2f %12.2f %12.2f %9.2f %12.2f %12.2f %9.2f\n", scale, cli.span, win.span,
                        cli.wall, win.wall, win.span / cli.span, cli.cpu, win.cpu, win.cpu / cli.cpu);
            std::fflush(stdout);
        } catch (const std::exception& e) {
            std::cerr << "bench_window: " << e.what() << "\n";
            return 2;
        }
    }
    return 0;
}
