/*
 * Builds the "Visualizar Log" flow: it finds the saved log of the month chosen on the main window,
 * loads it into record sets, and turns it into a RelLogReport with its header data. It then opens
 * that report in a maximised print preview. `btnLogClick` checks the month, reads the fiscal year
 * and calls `relLogReport`. When a report comes back, it sets the export folder and hands the
 * report to the replaceable shower, which by default is `showPreview`. `makePreview` adds PDF
 * export and close actions to the dialog's tool bar, and `localiseZoomBox` makes its zoom box read
 * and write numbers in the user's locale. `exportPdf` paints the report in memory and writes it
 * with `writeWholeFile`.
 */
#include "report/btnlog.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QScreen>
#include <QLocale>
#include <QScrollBar>
#include <QToolButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTime>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "app/messagesink.h"
#include "app/principal.h"
#include "config/filewrite.h"
#include "config/pegacaminho.h"
#include "data/datapacket.h"

namespace tcese::report {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Gives an empty string when the set is closed, has no records or lacks the field, so a missing
// cadcli row leaves the header blank instead of throwing.
QString fieldText(RecordSet& rs, const char* name) {
    return rs.active() && rs.recordCount() > 0 && rs.fieldIndex(name) >= 0 ? qs(rs.field(name).asString()) : QString();
}

// CdsAux, CdsRelLog, CdsCliente and CdsLogo are closed however the click ends.
struct CloseOnExit {
    DataModule& dm;
    ~CloseOnExit() {
        // The destructor runs on every exit from `btnLogClick`, including the early return for a
        // missing log and after the catch block has shown its message.
        for (RecordSet* rs : {&dm.CdsAux, &dm.CdsRelLog, &dm.CdsCliente, &dm.CdsLogo}) rs->close();
    }
};

// The period folder of the run in the chosen folder when it is there, else the chosen folder.
QString runFolder(const QString& chosen, const std::string& monthCode) {
    // A blank choice gives an empty folder, so "Exportar PDF" then offers the user's home.
    if (chosen.trimmed().isEmpty()) return {};
    // Month code "14" is the annual run. For example, with chosen "C:/out" and month "03", this
    // gives "C:/out/Mensal" when that folder exists and "C:/out" otherwise.
    const QString period = QDir(chosen).filePath(monthCode == "14" ? QStringLiteral("Anual") : QStringLiteral("Mensal"));
    return QFileInfo(period).isDir() ? period : chosen;
}

}  // namespace

QString pdfFileName(const RelLogReport& report) {
    return (report.logName.isEmpty() ? QStringLiteral("LOG") : report.logName) + QStringLiteral(".pdf");
}

namespace {

QString percentText(double percent) {
    // Whole numbers without decimals, others with one, in the user's locale ("80%", "12,5%").
    const bool whole = std::abs(percent - std::round(percent)) < 0.05;
    return QLocale().toString(percent, 'f', whole ? 0 : 1) + QLatin1Char('%');
}

QComboBox* zoomBox(QPrintPreviewDialog& dialog) {
    // The first tool bar and its first combo box are taken as the zoom box. It is used only when
    // it is editable and has a line edit, which `localiseZoomBox` and `setPreviewZoom` both write
    // to.
    auto* bar = dialog.findChild<QToolBar*>();
    auto* box = bar ? bar->findChild<QComboBox*>() : nullptr;
    return box && box->isEditable() && box->lineEdit() ? box : nullptr;
}

void showTopOfFirstPage(QPrintPreviewWidget& view) {
    if (auto* g = view.findChild<QGraphicsView*>()) {
        g->verticalScrollBar()->setValue(g->verticalScrollBar()->minimum());
        // The horizontal bar goes to the middle of its range, so the page is centred across while
        // the view starts at its top.
        g->horizontalScrollBar()->setValue((g->horizontalScrollBar()->minimum() + g->horizontalScrollBar()->maximum()) /
                                           2);
    }
}

// The zoom box speaks the user's locale: the dialog writes "80.0%" and reads only
// numbers with a point, so its texts are rewritten and a comma is read here.
void localiseZoomBox(QPrintPreviewDialog& dialog) {
    QComboBox* box = zoomBox(dialog);
    auto* view = dialog.findChild<QPrintPreviewWidget*>();
    if (!box || !view) return;
    for (int i = 0; i < box->count(); ++i) {
        QString t = box->itemText(i);
        t.remove(QLatin1Char('%'));
        bool ok = false;
        const double v = t.toDouble(&ok);
        // Items that do not parse as numbers, such as fit modes, keep their text.
        if (ok) box->setItemText(i, percentText(v));
    }
    auto show = [box, view] { box->lineEdit()->setText(percentText(view->zoomFactor() * 100)); };
    // Each time the preview redraws, the box is rewritten with the view's real zoom in locale
    // form.
    QObject::connect(view, &QPrintPreviewWidget::previewChanged, box, show);
    auto read = [box, view] {
        QString t = box->lineEdit()->text();
        t.remove(QLatin1Char('%'));
        bool ok = false;
        const double v = QLocale().toDouble(t.trimmed(), &ok);
        if (ok && v > 0) {
            // Entries are limited to 1 % to 1000 %, giving factors from 0.01 to 10. For example,
            // "125,5" in a comma locale gives 1.255.
            const double factor = std::clamp(v, 1.0, 1000.0) / 100.0;
            // The zoom is set only when the factor or the mode changes, so confirming the zoom
            // already shown leaves the view as it is.
            if (std::abs(view->zoomFactor() - factor) > 1e-9 || view->zoomMode() != QPrintPreviewWidget::CustomZoom) {
                view->setZoomMode(QPrintPreviewWidget::CustomZoom);
                view->setZoomFactor(factor);
            }
        }
        // What is not a number gives way to the zoom the page is drawn at.
        box->lineEdit()->setText(percentText(view->zoomFactor() * 100));
    };
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box, read);
    // Both typing (`editingFinished`) and picking a list entry (`textActivated`) go through the
    // same reader.
    QObject::connect(box, &QComboBox::textActivated, box, read);
}

}  // namespace

void setPreviewZoom(QPrintPreviewDialog& dialog, int percent) {
    auto* view = dialog.findChild<QPrintPreviewWidget*>();
    if (QComboBox* box = zoomBox(dialog)) {
        // Through the box: the dialog then sets the zoom, leaves "fit" mode and
        // shows the same number (setting it on the view alone leaves the box as it was).
        box->lineEdit()->setText(QString::number(percent) + QLatin1Char('%'));
        // Emitting the signal runs the dialog's own handler and the `read` lambda, exactly as if
        // the user had typed the value.
        emit box->lineEdit()->editingFinished();
    } else if (view) {
        view->setZoomMode(QPrintPreviewWidget::CustomZoom);
        view->setZoomFactor(percent / 100.0);
    }
    // A zoom keeps the view's centre: from the whole page that is its lower half.
    if (view) showTopOfFirstPage(*view);
}

bool exportPdf(const RelLogReport& report, const QString& file, std::string* why) {
    // Painted in memory, then written whole: a failed export leaves no half file.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        // The page is painted at 600 dpi. Layout is in millimetres and scaled by the device's dpi,
        // so the resolution affects only detail.
        pdf.setResolution(600);
        pdf.setTitle(QStringLiteral("ARQUIVO DE LOG DA GERAÇÃO DOS ARQUIVOS"));
        pdf.setCreator(QStringLiteral("VORA 8.0 - MODULO TCE - SE"));
        if (!printRelLog(report.rows, report.header, pdf)) {
            if (why) *why = "não foi possível montar as páginas do relatório";
            return false;
        }
    }
    try {
        writeWholeFile(std::filesystem::path(file.toStdString()), std::string_view(bytes.constData(), bytes.size()));
    } catch (const FileWriteError& e) {
        if (why) *why = e.what();
        return false;
    }
    return true;
}

PreviewHooks PreviewHooks::standard() {
    return {[](QWidget* parent, const QString& proposed) {
                return QFileDialog::getSaveFileName(parent, QStringLiteral("Exportar PDF"), proposed,
                                                    QStringLiteral("PDF (*.pdf)"));
            },
            [](QWidget* parent, MessageKind kind, const QString& text) {
                // Only `Info` maps to an information box; every other kind shows a warning box.
                QMessageBox box(kind == MessageKind::Info ? QMessageBox::Information : QMessageBox::Warning,
                                QString::fromUtf8(messageCaption(kind)), text, QMessageBox::Ok, parent);
                box.exec();
            }};
}

std::unique_ptr<QPrintPreviewDialog> makePreview(QPrinter& printer, QWidget* parent, const RelLogReport& report,
                                                 PreviewHooks hooks) {
    // Full page with zero margins puts the report's millimetre coordinates at the paper's corner,
    // matching what `printRelLog` sets on the device.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setDocName(QStringLiteral("RelLog"));

    auto dlg = std::make_unique<QPrintPreviewDialog>(&printer, parent);
    QPrintPreviewDialog* d = dlg.get();
    d->setWindowTitle(QStringLiteral("ARQUIVO DE LOG DA GERAÇÃO DOS ARQUIVOS"));
    // The report is repainted each time the dialog asks, for example after a page or zoom change.
    // The lambda holds `report` by reference, so the report must outlive the dialog.
    QObject::connect(d, &QPrintPreviewDialog::paintRequested, d,
                     [&report](QPrinter* p) { printRelLog(report.rows, report.header, *p); });
    if (auto* bar = d->findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(QStringLiteral("Exportar PDF"));
        pdf->setObjectName(QStringLiteral("exportarPdf"));
        QObject::connect(pdf, &QAction::triggered, d, [d, &report, hooks] {
            // For example, with folder "C:/out/Mensal" and log name "LOG032007", the offered file
            // is "C:/out/Mensal/LOG032007.pdf".
            const QString folder = report.folder.isEmpty() ? QDir::homePath() : report.folder;
            const QString file = hooks.choosePdf(d, QDir(folder).filePath(pdfFileName(report)));
            // An empty name means the user cancelled, and no message is shown.
            if (file.isEmpty()) return;
            std::string why;
            if (exportPdf(report, file, &why)) {
                hooks.say(d, MessageKind::Info, QStringLiteral("PDF salvo em ") + QDir::toNativeSeparators(file));
            } else {
                QString text = qs(why);  // the file and the system's reason
                // The reason comes lower-case from the writer, so its first letter is raised and a
                // full stop is added for the message box.
                if (!text.isEmpty()) text[0] = text[0].toUpper();
                hooks.say(d, MessageKind::Warning, text + QLatin1Char('.'));
            }
        });
        QAction* close = bar->addAction(QIcon(QStringLiteral(":/icons/fechar.png")), QStringLiteral("Fechar"));
        close->setObjectName(QStringLiteral("fechar"));
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(close)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // "Fechar" rejects the dialog, which ends the `exec` call in `showPreview`.
        QObject::connect(close, &QAction::triggered, d, &QDialog::reject);
    }
    // Runs even without a tool bar; `zoomBox` then finds nothing and the box is left alone.
    localiseZoomBox(*d);
    return dlg;
}

void showPreview(QWidget* parent, const RelLogReport& report) {
    QPrinter printer(QPrinter::HighResolution);
    // `printer` is a local and outlives the dialog, which holds a pointer to it.
    const auto dlg = makePreview(printer, parent, report);
    // The dialog fits the page when shown: our zoom goes after it.
    QTimer::singleShot(0, dlg.get(), [d = dlg.get()] { setPreviewZoom(*d, 80); });
    // Without a window manager maximising does nothing: take the screen.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dlg->setGeometry(screen->availableGeometry());
    // Geometry is set first, so the window fills the available screen even when maximising has no
    // effect.
    dlg->setWindowState(dlg->windowState() | Qt::WindowMaximized);
    dlg->exec();
}

std::optional<RelLogReport> relLogReport(DataModule& dm, const std::filesystem::path& iniFile,
                                         const std::string& monthCode, const std::string& fiscalYear,
                                         const std::filesystem::path& logFile) {
    // For example, month "03" and year "2007" give `PegaCaminho("D", iniFile)` + "LOG032007.XML".
    const std::filesystem::path file = logFile.empty() ? std::filesystem::path(PegaCaminho("D", iniFile) + "LOG" +
                                                                                monthCode + fiscalYear + ".XML")
                                                       : logFile;
    std::error_code ec;
    // A path that cannot be checked counts as absent, because the `error_code` overload does not
    // throw.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;

    // Each set is closed before it is reopened, so a set left open by an earlier run is reloaded.
    dm.CdsLogo.close();
    dm.Conexao.open(dm.CdsLogo, "select * from logo");
    dm.CdsCliente.close();
    dm.Conexao.open(dm.CdsCliente, "select * from cadcli");
    dm.CdsRelLog.close();
    loadDatapacket(dm.CdsRelLog, file);

    RelLogReport report;
    report.rows = logRows(dm.CdsRelLog);
    // Bytes that are not a readable image leave `logo` null, and `addHeader` then draws no logo.
    if (dm.CdsLogo.active() && dm.CdsLogo.recordCount() > 0 && dm.CdsLogo.fieldIndex("LOGO") >= 0) {
        const std::string bytes = dm.CdsLogo.field("LOGO").asString();
        report.header.logo.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    }
    report.header.name = fieldText(dm.CdsCliente, "CLNT1");
    report.header.address = fieldText(dm.CdsCliente, "ENDERE");
    report.header.cnpj = fieldText(dm.CdsCliente, "CGC");
    report.header.title = periodTitle(qs(monthCode), qs(fiscalYear));
    report.logName = QStringLiteral("LOG") + qs(monthCode) + qs(fiscalYear);
    // Date and time are those of this preview, not of the run that wrote the log.
    report.header.printDate = QDate::currentDate();
    report.header.printTime = QTime::currentTime();
    return report;
}

void btnLogClick(app::TFrmPrincipalSE& w, const PreviewShower& preview) {
    // Both failures in this handler go through the window's message sink, so they can be checked
    // without a real message box.
    auto warn = [&w](const char* text) { w.messageSink().show(&w, MessageKind::Warning, QString::fromUtf8(text)); };
    if (w.cbmes->currentIndex() < 0) {
        warn("Selecione o Mês de Referência!");
        w.cbmes->setFocus();
        // With no month chosen, the combo is opened for the user instead of guessing a month.
        w.cbmes->showPopup();
        return;
    }
    DataModule& dm = w.dataModule();
    // Declared before the `try`, so the four record sets are closed after the catch block too.
    CloseOnExit closer{dm};
    try {
        // The month code is the first two characters of the combo's text, such as "03" or "14".
        const std::string monthCode = w.cbmes->currentText().left(2).toStdString();
        dm.Conexao.open(dm.CdsAux, "select * from cadcli");
        // The fiscal year is the "mexer" field of the first cadcli record; with no record it is
        // empty, and the file name then has no year.
        const std::string fiscalYear = fieldText(dm.CdsAux, "mexer").toStdString();

        std::optional<RelLogReport> report = relLogReport(dm, w.iniFile(), monthCode, fiscalYear);
        if (!report) {
            // Which log was looked for, where, and how one comes to be.
            const QString folder = QString::fromStdString(PegaCaminho("D", w.iniFile()));
            w.messageSink().show(
                &w, MessageKind::Warning,
                QStringLiteral("Arquivo de Log não encontrado!") + QStringLiteral("\r\rMês: ") + w.cbmes->currentText() +
                    QStringLiteral("\rProcurado em: ") + QDir::toNativeSeparators(folder) + QStringLiteral("LOG") +
                    qs(monthCode) + qs(fiscalYear) + QStringLiteral(".XML") +
                    QStringLiteral("\r\rO log de um mês é salvo quando os arquivos do mês são gerados: escolha o "
                                   "mês e clique em \"Gerar\"."));
            return;
        }
        // Set here because `relLogReport` leaves `folder` empty; an empty result leads the export
        // to the home folder.
        report->folder = runFolder(w.edtLocal->text(), monthCode);
        preview(&w, *report);
    } catch (const std::exception& e) {
        // The box names the file; the database's own (English) words go under the details.
        const app::EngineText t = app::splitEngineText(qs(e.what()));
        w.messageSink().show(&w, MessageKind::Error, t.ours,
                             t.engine.isEmpty() ? QString()
                                                : QStringLiteral("O log não pôde ser mostrado. Resposta da base de "
                                                                 "dados (em inglês):\n") +
                                                      t.engine);
    }
}

}  // namespace tcese::report
