// tcese-gui: the desktop program.
//   tcese-gui [design]
// The settings file is Vora.ini beside the program, or the file named by the
// environment variable TCESE_INI.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <optional>

#include "app/packform.h"
#include "app/principal.h"
#include "app/registers.h"
#include "app/terminate.h"
#include "app/translations.h"
#include "data/shutdown.h"

int main(int argc, char** argv) {
    const tcese::data::EngineShutdown engineShutdown;
    std::optional<QApplication> application;
    tcese::app::withBrazilianSystemDates([&] { application.emplace(argc, argv); });
    QApplication& app = *application;
    QApplication::setApplicationName(QStringLiteral("TCE - SE"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tcese-gui"));
    if (!tcese::app::installQtTranslations())
        std::fprintf(stderr, "Traduções do Qt não encontradas (qtbase_pt_BR.qm): os diálogos ficam em inglês.\n");
    tcese::app::installTerminateHandler();
    auto ended = [] { return 128 + tcese::app::terminateSignal(); };

    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String("design")) {
        tcese::app::TFPackage package;
        package.exec();
        if (tcese::app::terminateSignal()) return ended();
    }

    tcese::app::TFrmPrincipalSE window;
    if (!window.FormCreate()) return 1;
    tcese::app::wireScreens(window);
    if (tcese::app::terminateSignal()) return ended();
    // Without a window manager (a bare X server) maximising does nothing: take the screen.
    if (const QScreen* s = QGuiApplication::primaryScreen()) window.setGeometry(s->availableGeometry());
    window.showMaximized();
    const int rc = app.exec();
    return tcese::app::terminateSignal() ? ended() : rc;
}
