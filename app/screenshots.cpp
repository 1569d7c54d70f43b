// tcese-screenshots: pictures of the main window for the documentation.
//   xvfb-run -a -s "-screen 0 1280x800x24" tcese-screenshots --ini DEMO/Vora.ini --out docs --folder DEMO/saida
// Shows the window idle, during a monthly run, after it, and after a cancelled
// run; message boxes are answered at once and printed instead of shown.
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <optional>

#include "app/principal.h"
#include "app/registers.h"
#include "app/translations.h"
#include "config/settings.h"
#include "engine/observer.h"
#include "report/btnlog.h"
#include "screens/comissao.h"
#include "screens/despesa.h"
#include "screens/disp.h"
#include "screens/orcamento.h"
#include "screens/pescertidao.h"
#include "screens/pesconv.h"
#include "screens/pesdespesa.h"
#include "screens/pesfornec.h"
#include "screens/pesprod.h"
#include "screens/planocontas.h"
#include "screens/unidgestora.h"

namespace {

using tcese::MessageKind;

bool save(QWidget& w, const QDir& out, const char* name) {
    QCoreApplication::processEvents();
    const QString path = out.filePath(QString::fromLatin1(name));
    const bool ok = w.grab().save(path, "PNG");
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

// Prints the boxes instead of waiting for a click; the next one, when named, is also
// pictured as the program shows it, details open.
class PrintingSink : public tcese::app::MessageSink {
public:
    explicit PrintingSink(const QDir& out) : out_(out) {}
    void pictureNext(const char* name) { next_ = name; }
    void show(QWidget* parent, MessageKind kind, const QString& text, const QString& detail) override {
        std::fprintf(stderr, "[%s] %s%s%s\n", tcese::messageCaption(kind), qPrintable(tcese::app::messageText(text)),
                     detail.isEmpty() ? "" : "\n  ", qPrintable(detail));
        if (!next_) return;
        QMessageBox box(kind == MessageKind::Error     ? QMessageBox::Critical
                        : kind == MessageKind::Warning ? QMessageBox::Warning
                                                       : QMessageBox::Information,
                        QString::fromUtf8(tcese::messageCaption(kind)), tcese::app::messageText(text), QMessageBox::Ok,
                        parent);
        if (!detail.isEmpty()) box.setDetailedText(detail);
        box.show();
        QCoreApplication::processEvents();
        for (QAbstractButton* b : box.buttons())
            if (box.buttonRole(b) == QMessageBox::ActionRole) b->click();  // "Mostrar detalhes..."
        ok_ &= save(box, out_, next_);
        next_ = nullptr;
    }
    bool ok() const { return ok_; }

private:
    QDir out_;
    const char* next_ = nullptr;
    bool ok_ = true;
};

// The expense-element screen in edit mode on the demo's unmapped ficha, and its
// lookup near a deactivated code.
bool despesaPictures(tcese::app::TFrmPrincipalSE& w, const QDir& out) {
    tcese::screens::TFrmDespesa f(w.dataModule(), w.iniFile(), w.messageSink(), &w);
    f.show();
    f.Alterar->click();
    f.RadioButton4->setChecked(true);
    f.MaskEdit1->setText(QStringLiteral("24"));
    f.PesquisarClick();
    bool ok = save(f, out, "despesa.png");
    bool tookLookup = false;
    QTimer::singleShot(0, &f, [&] {
        if (auto* d = qobject_cast<tcese::screens::TFrmPesDespesa*>(QApplication::activeModalWidget())) {
            d->MaskEdit1->setText(QStringLiteral("33903"));
            d->PesquisarClick();
            tookLookup = save(*d, out, "pesdespesa.png");
            d->reject();
        }
    });
    f.Pesquisa->click();
    f.FecharClick();
    f.FecharClick();
    return ok && tookLookup;
}

// Waits `ms` with the event loop running (a file dialog lists its folder meanwhile).
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The folder dialog as "Selecione a Pasta..." opens it, in the detail view.
bool folderDialogPicture(QWidget& parent, const QString& folder, const QDir& out) {
    QFileDialog d(&parent, QStringLiteral("Selecione a Pasta onde os Arquivos Serão Gerados"), folder);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setOption(QFileDialog::ShowDirsOnly);
    d.setViewMode(QFileDialog::Detail);
    d.resize(900, 420);
    d.show();
    settle(600);
    const bool ok = save(d, out, "dialogo-pasta.png");
    d.reject();
    return ok;
}

// The log preview as it opens: the active modal window, taken once it has settled.
bool previewPicture(tcese::app::TFrmPrincipalSE& w, const QDir& out) {
    bool took = false;
    QTimer::singleShot(800, &w, [&] {
        if (QWidget* d = QApplication::activeModalWidget()) {
            took = save(*d, out, "relatorio-preview.png");
            d->close();
        }
    });
    w.btnLog->click();
    return took;
}

// The register screens and the lookups, each no larger than the screen `size`.
bool registerPictures(tcese::app::TFrmPrincipalSE& w, const QDir& out, QSize size) {
    auto fit = [size](QWidget& f) { f.resize(f.size().boundedTo(size)); };
    bool ok = despesaPictures(w, out);
    {
        tcese::screens::TFrmOrcamento f(w.dataModule(), w.iniFile(), w.messageSink(), &w);
        fit(f);
        f.show();
        ok &= save(f, out, "orcamento.png");
    }
    {
        tcese::screens::TFrmUnidGestora f(w.dataModule(), w.messageSink(), &w);
        fit(f);
        f.show();
        ok &= save(f, out, "unidgestora.png");
    }
    {
        tcese::screens::TFrmPlano f(w.dataModule(), w.iniFile(), w.messageSink(), &w);
        fit(f);
        f.show();
        ok &= save(f, out, "planocontas.png");
    }
    // The waiver and commission registers, on their second row, and the lookups.
    auto secondRow = [](tcese::screens::RecordSetView* grid) {
        const QModelIndex idx = grid->model()->index(1, 0);
        if (!idx.isValid()) return;
        grid->setCurrentIndex(idx);
        emit grid->clicked(idx);
    };
    {
        tcese::screens::TFrmDisp f(w.dataModule(), w.messageSink(), &w);
        fit(f);
        f.show();
        secondRow(f.DBGrid1);
        ok &= save(f, out, "disp.png");
        f.PageControl1->setCurrentWidget(f.TabItens);
        ok &= save(f, out, "disp-itens.png");
    }
    {
        tcese::screens::TFrmComissao f(w.dataModule(), w.messageSink(), &w);
        fit(f);
        f.show();
        ok &= save(f, out, "comissao.png");
    }
    auto lookup = [&](QDialog&& d, const char* name) {
        fit(d);
        d.show();
        ok &= save(d, out, name);
    };
    lookup(tcese::screens::TFrmPesFornec(w.dataModule(), w.messageSink(), &w), "pesfornec.png");
    lookup(tcese::screens::TFrmPesprod(w.dataModule(), w.messageSink(), &w), "pesprod.png");
    lookup(tcese::screens::TFrmPesConv(w.dataModule(), w.messageSink(), &w), "pesconv.png");
    lookup(tcese::screens::TFrmPesCert(&w), "pescert.png");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<QApplication> application;
    tcese::app::withBrazilianSystemDates([&] { application.emplace(argc, argv); });
    QApplication& app = *application;
    QApplication::setApplicationName(QStringLiteral("TCE - SE"));
    tcese::app::installQtTranslations();
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOption({"ini", "settings file of the installation", "file"});
    cli.addOption({"out", "folder for the pictures", "dir", "docs"});
    cli.addOption({"folder", "folder the export files go to", "dir"});
    cli.addOption({"month", "month box entry index (3 = March)", "n", "3"});
    cli.addOption({"running-in", "file being written when the running picture is taken", "name", "Empenho.txt"});
    cli.addOption({"size", "the screen the pictures are taken for", "WxH", "1280x800"});
    cli.addOption({"screens-only", "only the register screens and lookups"});
    cli.addOption({"cancel-in", "file being written when the second run is cancelled", "name", "ItemEmp.txt"});
    cli.process(app);
    if (!cli.isSet("ini") || !cli.isSet("folder")) {
        std::fprintf(stderr, "--ini and --folder are needed\n");
        return 2;
    }
    const QDir out(cli.value("out"));
    QDir().mkpath(out.path());
    // The folder the pictures choose is remembered in a scratch place, not the user's settings.
    QTemporaryDir userSettings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings.path());

    tcese::app::TFrmPrincipalSE w(tcese::app::StartOptions{cli.value("ini").toStdString(), tcese::programDir()});
    auto* sink = new PrintingSink(out);
    w.setMessageSink(std::unique_ptr<PrintingSink>(sink));
    if (!w.FormCreate()) return 1;
    // Wired as in tcese-gui, so the pictures show the same buttons.
    tcese::app::wireScreens(w);
    const QStringList wh = cli.value("size").split(QLatin1Char('x'));
    const QSize size(wh.value(0).toInt(), wh.value(1).toInt());
    if (size.isEmpty()) {
        std::fprintf(stderr, "--size is WxH, for instance 1024x768\n");
        return 2;
    }
    w.setGeometry(QRect(QPoint(0, 0), size));
    w.show();
    const QString folder = QDir(cli.value("folder")).absolutePath();
    w.setFolderChooser([folder](QWidget*, const QString&, const QString&) { return folder; });

    bool ok = true;
    ok &= save(w, out, "tela-abertura.png");
    ok &= registerPictures(w, out, size);
    if (cli.isSet("screens-only")) return ok && sink->ok() ? 0 : 1;
    w.sbgeraClick();
    w.cbmes->setCurrentIndex(cli.value("month").toInt());
    w.RzRapidFireButton1Click();
    ok &= save(w, out, "tela-inicial.png");
    ok &= folderDialogPicture(w, folder, out);

    // A folder that cannot be written: the message, and the controls back at once.
    w.edtLocal->setText(QStringLiteral("/proc/tcese/"));
    sink->pictureNext("mensagem-erro-pasta.png");
    w.gerar->click();
    ok &= save(w, out, "tela-erro-pasta.png");
    w.RzRapidFireButton1Click();

    // Pictures and the cancel are taken by a timer that fires whenever the run lets events through.
    const QString runningIn = cli.value("running-in");
    const QString cancelIn = cli.value("cancel-in");
    auto writing = [&w](const QString& name) {
        const int rows = w.lstArqs->topLevelItemCount();
        const QTreeWidgetItem* last = rows > 0 ? w.lstArqs->topLevelItem(rows - 1) : nullptr;
        return last && last->text(0) == name && last->data(0, tcese::app::kStateRole).toInt() == tcese::kStateFilling;
    };
    bool tookRunning = false;
    bool cancelling = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!tookRunning && writing(runningIn)) {
            tookRunning = true;
            ok &= save(w, out, "tela-gerando.png");
        }
        if (cancelling && writing(cancelIn) && w.runControlsActive()) {
            cancelling = false;
            w.Fechar->click();
        }
    });
    watch.start();
    sink->pictureNext("mensagem-gerados-com-erro.png");
    w.gerar->click();
    ok &= tookRunning;
    // As the user sees it after scrolling back to the first files.
    w.lstArqs->scrollToTop();
    ok &= save(w, out, "tela-concluida.png");
    ok &= previewPicture(w, out);
    // A month without a log: which, where it was looked for, and what makes one.
    w.cbmes->setCurrentIndex(w.cbmes->findText(QStringLiteral("01"), Qt::MatchStartsWith));
    sink->pictureNext("mensagem-log-nao-encontrado.png");
    w.btnLog->click();
    w.cbmes->setCurrentIndex(cli.value("month").toInt());

    cancelling = true;
    w.gerar->click();
    watch.stop();
    ok &= !cancelling;
    ok &= save(w, out, "tela-cancelada.png");

    return ok && sink->ok() ? 0 : 1;
}
