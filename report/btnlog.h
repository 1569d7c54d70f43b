#pragma once
// "&Visualizar Log ": the saved log of the selected month as the RelLog report.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/observer.h"
#include "report/rellog.h"

#include <QString>

class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace tcese {
struct DataModule;
}

namespace tcese::app {
class TFrmPrincipalSE;
}

namespace tcese::report {

// What the preview shows.
struct RelLogReport {
    std::vector<LogRow> rows;
    ReportHeader header;
    QString logName;  // "LOG032007": the log file's name without its extension
    QString folder;   // where "Exportar PDF" offers to save: the run's output folder; empty: the user's home
};

// The name the PDF export proposes: the log's name with ".pdf" ("LOG032007.pdf").
QString pdfFileName(const RelLogReport& report);

// Zooms the preview to `percent` the way its own zoom box does, so that the box
// shows the zoom the page is drawn at, and shows the top of the first page.
void setPreviewZoom(QPrintPreviewDialog& dialog, int percent);

// Shows the report and returns when the user closes it. Replaceable, so that tests
// can render the report instead of opening a modal preview.
using PreviewShower = std::function<void(QWidget* parent, const RelLogReport& report)>;

// What the preview asks of the user about the PDF export; replaceable for tests.
struct PreviewHooks {
    // The file to write, offered as `proposed` (a full path); empty: cancelled.
    std::function<QString(QWidget* parent, const QString& proposed)> choosePdf;
    // Where the PDF was saved, or why it was not.
    std::function<void(QWidget* parent, MessageKind kind, const QString& text)> say;
    static PreviewHooks standard();
};

// The preview dialog on `printer`, with "Exportar PDF" and "Fechar" on its tool bar;
// not shown yet.
std::unique_ptr<QPrintPreviewDialog> makePreview(QPrinter& printer, QWidget* parent, const RelLogReport& report,
                                                 PreviewHooks hooks = PreviewHooks::standard());

// The print preview: maximised, 80 % zoom at the top of page 1, with print and PDF export.
void showPreview(QWidget* parent, const RelLogReport& report);

// Writes the report as PDF, complete on disk before it returns true. Returns false
// when the file cannot be written, with the reason in `why` (file and the system's reason).
bool exportPdf(const RelLogReport& report, const QString& file, std::string* why = nullptr);

// The report of a month's saved log (PegaCaminho("D") + "LOG" + month + year + ".XML",
// or `logFile` when given: a run's own log beside its files); nullopt when there is
// none. Database and log-file errors throw.
std::optional<RelLogReport> relLogReport(DataModule& dm, const std::filesystem::path& iniFile,
                                         const std::string& monthCode, const std::string& fiscalYear,
                                         const std::filesystem::path& logFile = {});

void btnLogClick(app::TFrmPrincipalSE& window, const PreviewShower& preview = showPreview);

}  // namespace tcese::report
