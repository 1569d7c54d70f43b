// The log report: pagination on an image device (no pixels compared), and
// "&Visualizar Log " through the window with the preview replaced.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "app/principal.h"
#include "app/translations.h"
#include "config/pegacaminho.h"
#include "data/datapacket.h"
#include "engine/exporter.h"
#include "report/btnlog.h"
#include "report/rellog.h"
#include "testdb.h"

namespace fs = std::filesystem;
using namespace tcese;
using namespace tcese::report;
using tcese::app::MessageSink;
using tcese::app::StartOptions;
using tcese::app::TFrmPrincipalSE;

namespace {

// 300 dpi: the layout measures text on the device it will be painted on.
QImage device() {
    // Only the resolution of the image is used, never its pixels. 11811 dots per metre is 11811 /
    // 39.37, which is about 300 dots per inch.
    QImage img(8, 8, QImage::Format_RGB32);
    img.setDotsPerMeterX(11811);
    img.setDotsPerMeterY(11811);
    return img;
}

// The print date and time are fixed, so the expected "02/04/2007" and "09:30:00" texts never
// depend on the clock.
ReportHeader header() {
    ReportHeader h;
    h.name = QStringLiteral("PREFEITURA MUNICIPAL DE TESTE");
    h.address = QStringLiteral("PRAÇA CENTRAL, 1");
    h.cnpj = QStringLiteral("13.000.000/0001-00");
    h.title = periodTitle(QStringLiteral("03"), QStringLiteral("2007"));
    h.printDate = QDate(2007, 4, 2);
    h.printTime = QTime(9, 30, 0);
    return h;
}

// A fresh device is built for every layout, so no layout shares state with another.
ReportLayout layout(const std::vector<LogRow>& rows) {
    QImage img = device();
    return layoutRelLog(rows, header(), img);
}

// Keeps the items of one band, and of one kind too when a kind is given. The pointers stay valid
// only while the page they point into is alive.
std::vector<const Item*> items(const Page& page, Band band, std::optional<ItemKind> kind = std::nullopt) {
    std::vector<const Item*> out;
    for (const Item& it : page.items)
        if (it.band == band && (!kind || it.kind == *kind)) out.push_back(&it);
    return out;
}

// Matches the whole text of an item exactly, not a part of it.
bool hasText(const Page& page, const QString& text) {
    return std::any_of(page.items.begin(), page.items.end(), [&](const Item& it) { return it.text == text; });
}

// Joins the word with single spaces and trims the trailing one. For example, ("X", 3) gives "X X
// X", which is 5 characters.
QString repeated(const QString& word, int times) {
    QString s;
    for (int i = 0; i < times; ++i) s += word + QLatin1Char(' ');
    return s.trimmed();
}

}  // namespace

// Month "14" stands for the annual budget; every other month is printed as month/year.
TEST(RelLogTitle, AnnualBudgetOrMonthAndYear) {
    const struct {
        const char* month;
        const char* title;
    } cases[] = {
        {"14", "REFERENTE AO ORÇAMENTO ANUAL"},
        {"03", "REFERENTE AO INFORME DO MÊS 03/2007"},
        {"12", "REFERENTE AO INFORME DO MÊS 12/2007"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(periodTitle(QString::fromUtf8(c.month), QStringLiteral("2007")), QString::fromUtf8(c.title))
            << c.month;
}

// With no rows the report still has one page. Its header and footer are complete, including the
// page count "1 de 1".
TEST(RelLogLayout, EmptyLogIsOnePageWithHeaderAndFooterOnly) {
    const ReportLayout l = layout({});
    ASSERT_EQ(l.pages.size(), 1u);
    for (const Item& it : l.pages[0].items)
        EXPECT_TRUE(it.band == Band::PageHeader || it.band == Band::PageFooter) << it.text.toStdString();
    const Page& p = l.pages[0];
    for (const char* t : {"PREFEITURA MUNICIPAL DE TESTE", "PRAÇA CENTRAL, 1", "CNPJ:", "13.000.000/0001-00",
                          "ARQUIVO DE LOG DA GERAÇÃO DOS ARQUIVOS", "REFERENTE AO INFORME DO MÊS 03/2007",
                          "Página: 1 de 1", "Data:", "02/04/2007", "Hora:", "09:30:00", "Tavrel SC Ltda - Software "})
        EXPECT_TRUE(hasText(p, QString::fromUtf8(t))) << t;
}

// Rows are grouped by file, then by line, then by description. A repeated description on the same
// line is printed once, with the resolution of its first row.
TEST(RelLogLayout, GroupsByFileLineAndDescriptionWithTheFirstResolution) {
    // clang-format off
    const std::vector<LogRow> rows = {
        {"EMPENHO.TXT", 2, "ELEMENTO EM BRANCO", "PRIMEIRA"},
        {"EMPENHO.TXT", 2, "ELEMENTO EM BRANCO", "SEGUNDA"},   // same problem: not printed again
        {"EMPENHO.TXT", 2, "DATA INVÁLIDA", "CORRIJA A DATA"},  // new problem, same line
        {"EMPENHO.TXT", 3, "ELEMENTO EM BRANCO", "TERCEIRA"},  // new line, same text: printed
        {"LIQUIDAC.TXT", 3, "ELEMENTO EM BRANCO", "QUARTA"},   // new file
    };
    // clang-format on
    const ReportLayout l = layout(rows);
    ASSERT_EQ(l.pages.size(), 1u);
    const Page& p = l.pages[0];

    // A file header holds the label and the file name as two separate items, so there are two
    // entries per file.
    std::vector<QString> files;
    for (const Item* it : items(p, Band::FileHeader)) files.push_back(it->text);
    EXPECT_EQ(files, (std::vector<QString>{"Arquivo: ", "EMPENHO.TXT", "Arquivo: ", "LIQUIDAC.TXT"}));

    std::vector<QString> lines;
    for (const Item* it : items(p, Band::LineHeader, ItemKind::Text))
        if (it->text != "Linha:" && it->text != "Problema" && it->text != QStringLiteral("Resolução"))
            lines.push_back(it->text);
    EXPECT_EQ(lines, (std::vector<QString>{"2", "3", "3"}));

    // The description and resolution paragraphs alternate. The second row's "SEGUNDA" is missing
    // because its description repeats the first row's on the same line.
    std::vector<QString> texts;
    for (const Item* it : items(p, Band::ProblemHeader, ItemKind::Paragraph)) texts.push_back(it->text);
    EXPECT_EQ(texts,
              (std::vector<QString>{"ELEMENTO EM BRANCO", "PRIMEIRA", QStringLiteral("DATA INVÁLIDA"), "CORRIJA A DATA",
                                    "ELEMENTO EM BRANCO", "TERCEIRA", "ELEMENTO EM BRANCO", "QUARTA"}));
    // Description red, resolution black, in reading order down the page.
    const auto paras = items(p, Band::ProblemHeader, ItemKind::Paragraph);
    EXPECT_EQ(paras[0]->color, QColor(Qt::red));
    EXPECT_EQ(paras[1]->color, QColor(Qt::black));
    // The small tolerance allows for rounding, so a paragraph may sit flush against the one above
    // it but never overlap it.
    for (std::size_t i = 1; i < paras.size(); ++i) EXPECT_GE(paras[i]->rect.top(), paras[i - 1]->rect.bottom() - 1e-6);
}

TEST(RelLogLayout, AProblemWithoutResolutionPrintsNoBlankLine) {
    struct Case {
        const char* resolver;
        int paragraphs;
    };
    // An empty resolution and an all-blank resolution are handled alike: only the description
    // paragraph is laid out.
    for (const Case& c : {Case{"", 1}, Case{"   ", 1}, Case{"VERIFIQUE", 2}}) {
        const ReportLayout l = layout({{"A.TXT", 2, "DESCRIÇÃO", QString::fromUtf8(c.resolver)}});
        const Page& p = l.pages[0];
        const auto paras = items(p, Band::ProblemHeader, ItemKind::Paragraph);
        ASSERT_EQ(static_cast<int>(paras.size()), c.paragraphs) << '"' << c.resolver << '"';
        // The dotted line comes half a millimetre under the last text printed.
        const auto rules = items(p, Band::ProblemHeader, ItemKind::Line);
        ASSERT_EQ(rules.size(), 1u);
        EXPECT_NEAR(rules[0]->rect.top() - paras.back()->rect.bottom(), 0.5, 1e-6) << '"' << c.resolver << '"';
    }
}

TEST(RelLogLayout, LineBreaksInADescriptionAreKept) {
    // The CR LF pair becomes a single Unicode line separator. That gives two laid-out lines, and
    // the quotes pass through unchanged.
    const ReportLayout l = layout({{"A.TXT", 2, "PRIMEIRA\r\nSEGUNDA \"ASPAS\"", "R"}});
    const auto paras = items(l.pages[0], Band::ProblemHeader, ItemKind::Paragraph);
    ASSERT_FALSE(paras.empty());
    EXPECT_EQ(paras[0]->text,
              QStringLiteral("PRIMEIRA") + QChar(QChar::LineSeparator) + QStringLiteral("SEGUNDA \"ASPAS\""));
    EXPECT_EQ(paras[0]->lineCount, 2);
}

TEST(RelLogLayout, LongDescriptionWrapsAndAGroupThatFitsMovesWhole) {
    // Fills most of page 1.
    const QString filler = repeated(QStringLiteral("PROBLEMA"), 330);
    // Fits on a page, but not in what page 1 has left.
    const QString longer = repeated(QStringLiteral("DESCRICAO"), 300);
    // Each row is in its own file, so B.TXT starts a new file group that has to be placed as a
    // whole.
    const ReportLayout l = layout({{"A.TXT", 2, filler, "R1"}, {"B.TXT", 5, longer, "R2"}});
    ASSERT_EQ(l.pages.size(), 2u);

    const auto first = items(l.pages[0], Band::ProblemHeader, ItemKind::Paragraph);
    ASSERT_EQ(first.size(), 2u);
    // The filler text wraps over more than 20 lines, which shows long text is broken into lines
    // rather than clipped.
    EXPECT_GT(first[0]->lineCount, 20);
    EXPECT_EQ(first[0]->text, filler);

    // The whole file group of B.TXT is on page 2, starting at the top of the body.
    EXPECT_FALSE(hasText(l.pages[0], "B.TXT"));
    const auto files = items(l.pages[1], Band::FileHeader);
    ASSERT_FALSE(files.empty());
    // The moved group starts one unit below the top of the body on page 2.
    EXPECT_NEAR(files[0]->rect.top(), kBodyTop + 1.0, 1e-6);
    const auto second = items(l.pages[1], Band::ProblemHeader, ItemKind::Paragraph);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0]->text, longer);
    EXPECT_EQ(second[1]->text, "R2");
    // Each page's "Página: n de N" is written with the final page count, so N is known only once
    // the pagination is finished.
    EXPECT_TRUE(hasText(l.pages[0], QStringLiteral("Página: 1 de 2")));
    EXPECT_TRUE(hasText(l.pages[1], QStringLiteral("Página: 2 de 2")));
}

TEST(RelLogLayout, AFileLongerThanAPageLeavesNoHeaderAloneAndIsNamedOnEachPage) {
    // A first file of `before` text lines moves where the long file's first page break falls.
    for (int before = 1; before < 50; before += 2) {
        std::vector<LogRow> rows;
        rows.push_back(
            {"P.TXT", 2, QStringList(before, QStringLiteral("CAMPO EM BRANCO")).join(QLatin1Char('\n')), "MENU"});
        for (int l = 2; l < 46; ++l) rows.push_back({"CTAPAG.TXT", l, "DIGITO EM BRANCO", "MÓDULO CONTAS"});
        rows.push_back({"FIM.TXT", 2, "X", "Y"});
        const ReportLayout l = layout(rows);
        ASSERT_GT(l.pages.size(), 1u);
        int boxes = 0;
        for (std::size_t n = 0; n < l.pages.size(); ++n) {
            const Page& p = l.pages[n];
            SCOPED_TRACE(::testing::Message() << before << " lines before, page " << n + 1);
            const auto files = items(p, Band::FileHeader);
            ASSERT_FALSE(files.empty());
            // Every page's body opens with a file header. A file that continues onto a new page is
            // therefore named again there.
            EXPECT_NEAR(files[0]->rect.top(), kBodyTop + 1.0, 1e-6);
            // Each file header has at least one line under it on the same page.
            for (const Item* f : files) {
                // Only the label item is considered, so the name item of the same header is not
                // checked twice.
                if (f->text != "Arquivo: ") continue;
                const auto boxesHere = items(p, Band::LineHeader, ItemKind::Box);
                EXPECT_TRUE(std::any_of(boxesHere.begin(), boxesHere.end(),
                                        [&](const Item* b) { return b->rect.top() > f->rect.top(); }));
            }
            // No problem split: one footer per description on every page.
            int descriptions = 0;
            for (const Item* it : items(p, Band::ProblemHeader, ItemKind::Paragraph))
                descriptions += it->color == QColor(Qt::red);
            // Each red description must have a problem footer on the same page, so no problem is
            // cut between its text and its footer.
            EXPECT_EQ(descriptions, static_cast<int>(items(p, Band::ProblemFooter).size()));
            boxes += static_cast<int>(items(p, Band::LineHeader, ItemKind::Box).size());
        }
        // The pages together hold one box per line: 1 for P.TXT, 44 for CTAPAG.TXT and 1 for
        // FIM.TXT. No line is lost or repeated across the breaks.
        EXPECT_EQ(boxes, 1 + 44 + 1);
    }
}

TEST(RelLogLayout, ProblemLongerThanAPageGoesOnOverThePagesLosingNoLine) {
    // Both texts at their full width of 5000: taller than one page.
    const QString d = repeated(QStringLiteral("ABCDEFGHI"), 500).left(5000);
    const QString r = repeated(QStringLiteral("RESOLVA"), 700).left(5000);
    const ReportLayout l = layout({{"A.TXT", 2, d, r}});
    ASSERT_GE(l.pages.size(), 2u);

    int dLines = 0, rLines = 0;
    int nextD = 0, nextR = 0;
    for (const Page& p : l.pages) {
        // A paragraph split over several pages shows up as several items that each carry the full
        // text. Their firstLine and lineCount say which lines each piece holds, and each piece
        // must start where the previous one ended.
        for (const Item* it : items(p, Band::ProblemHeader, ItemKind::Paragraph)) {
            EXPECT_GE(it->rect.top(), kBodyTop - 1e-6);
            EXPECT_LE(it->rect.bottom(), kBodyBottom + 1e-6);
            // The two long paragraphs are told apart by their full text.
            if (it->text == d) {
                EXPECT_EQ(it->firstLine, nextD);
                nextD += it->lineCount;
                dLines += it->lineCount;
            } else {
                EXPECT_EQ(it->firstLine, nextR);
                nextR += it->lineCount;
                rLines += it->lineCount;
            }
        }
    }
    EXPECT_GT(dLines, 30);
    EXPECT_GT(rLines, 30);
    // The footer rule of the problem comes after the last line, on the last page.
    const auto footer = items(l.pages.back(), Band::ProblemFooter);
    // The problem gets exactly one footer, and it is on the last page.
    ASSERT_EQ(footer.size(), 1u);
}

TEST(RelLogLayout, PaintsEveryPageOnAPdf) {
    const fs::path file = fs::temp_directory_path() / "test_rellog.pdf";
    // The report is built from its rows, the header, an empty name and an empty folder. The 4000
    // repeated words of the first row force more than one page.
    RelLogReport r{{{"A.TXT", 2, repeated(QStringLiteral("X"), 4000), "R"}, {"B.TXT", 3, "Y", "Z"}}, header(), {}, {}};
    ASSERT_TRUE(exportPdf(r, QString::fromStdString(file.string())));
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file must start with the PDF signature and contain the end-of-file marker, so the file
    // is checked to be complete without rendering it.
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("%%EOF"));
    f.close();
    fs::remove(file);

    // A folder that does not exist: false, and no file.
    const fs::path bad = fs::temp_directory_path() / "test_rellog_nao_existe" / "x.pdf";
    EXPECT_FALSE(exportPdf(r, QString::fromStdString(bad.string())));
    EXPECT_FALSE(fs::exists(bad));
}

TEST(RelLogPreview, OpensMaximisedAtEightyPercent) {
    RelLogReport r{{{"A.TXT", 2, "D", "R"}}, header(), QStringLiteral("LOG032007"), {}};
    // The PDF file name is the report's name followed by ".pdf".
    EXPECT_EQ(pdfFileName(r), "LOG032007.pdf");
    bool checked = false;
    QWidget* seen = nullptr;
    // Looks once the dialog has set itself up, then closes it.
    QTimer::singleShot(300, [&] {
        seen = QApplication::activeModalWidget();
        if (!seen) return;
        auto* view = seen->findChild<QPrintPreviewWidget*>();
        EXPECT_TRUE(seen->windowState() & Qt::WindowMaximized);
        ASSERT_TRUE(view);
        EXPECT_NEAR(view->zoomFactor(), 0.8, 1e-9);
        EXPECT_EQ(view->zoomMode(), QPrintPreviewWidget::CustomZoom);
        // The zoom box says what the page is drawn at.
        auto* bar = seen->findChild<QToolBar*>();
        ASSERT_TRUE(bar);
        auto* box = bar->findChild<QComboBox*>();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->currentText(), "80%");
        EXPECT_EQ(view->pageCount(), 1);
        checked = true;
        seen->close();
    });
    showPreview(nullptr, r);
    // If no modal widget was found when the timer fired, checked stays false and this check fails.
    EXPECT_TRUE(checked);
}

namespace {

// A preview as the program makes it, shown at a laptop's size and zoomed as on opening.
struct OpenPreview {
    // printer is declared before dlg, so it is built first and can be handed to makePreview. For
    // the same reason dlg is destroyed before the printer it uses.
    explicit OpenPreview(const RelLogReport& r, PreviewHooks hooks = PreviewHooks::standard())
        : printer(QPrinter::HighResolution), dlg(makePreview(printer, nullptr, r, std::move(hooks))) {
        // Events are processed after show so the dialog is laid out before the zoom is set. They
        // are processed again after the zoom so the new zoom is applied before any test reads it.
        dlg->resize(1024, 600);
        dlg->show();
        QCoreApplication::processEvents();
        setPreviewZoom(*dlg, 80);
        QCoreApplication::processEvents();
    }
    QPrintPreviewWidget* view() const { return dlg->findChild<QPrintPreviewWidget*>(); }
    // This assumes the dialog has a toolbar; a missing one would be dereferenced here.
    QComboBox* zoomBox() const { return dlg->findChild<QToolBar*>()->findChild<QComboBox*>(); }
    QAction* action(const char* name) const { return dlg->findChild<QToolBar*>()->findChild<QAction*>(name); }
    QPrinter printer;
    std::unique_ptr<QPrintPreviewDialog> dlg;
};

}  // namespace

TEST(RelLogPreview, OpensAtTheTopOfTheFirstPageAndClosesWithFechar) {
    RelLogReport r{{{"A.TXT", 2, "D", "R"}}, header(), QStringLiteral("LOG142007"), {}};
    OpenPreview p(r);
    // The page is drawn in a QGraphicsView inside the preview widget, and its scroll bar shows
    // which part of the page is visible.
    auto* g = p.view()->findChild<QGraphicsView*>();
    ASSERT_TRUE(g);
    // The page is taller than the window at 80 %: the top of page 1 is what shows.
    ASSERT_GT(g->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(g->verticalScrollBar()->value(), g->verticalScrollBar()->minimum());

    // The action is looked up by its object name, and its visible text is checked separately.
    QAction* close = p.action("fechar");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->text(), "Fechar");
    close->trigger();
    EXPECT_FALSE(p.dlg->isVisible());
}

TEST(RelLogPreview, ZoomBoxSpeaksPortuguese) {
    // Translations are installed before the dialog is created, so its texts come out in
    // Portuguese.
    tcese::app::installQtTranslations();
    RelLogReport r{{{"A.TXT", 2, "D", "R"}}, header(), QStringLiteral("LOG032007"), {}};
    OpenPreview p(r);
    QComboBox* box = p.zoomBox();
    ASSERT_TRUE(box);
    // The dialog rewrites the box whenever the preview changes.
    p.view()->updatePreview();
    QCoreApplication::processEvents();
    EXPECT_EQ(box->currentText(), "80%");
    // The preset zoom values use a decimal comma instead of a decimal point.
    EXPECT_EQ(box->findText("12.5%"), -1);
    EXPECT_NE(box->findText("12,5%"), -1);
    struct Case {
        const char* typed;
        double factor;
        const char* shown;
    };
    // The cases run in order and share one dialog. "abc" is not accepted, so the zoom stays at the
    // 150 % set by the case before it.
    for (const Case& c : {Case{"12,5%", 0.125, "12,5%"}, Case{"150", 1.5, "150%"}, Case{"abc", 1.5, "150%"}}) {
        box->lineEdit()->setText(c.typed);
        // setText alone does not emit editingFinished, so the signal is emitted by hand to make
        // the dialog read the typed value.
        emit box->lineEdit()->editingFinished();
        QCoreApplication::processEvents();
        EXPECT_NEAR(p.view()->zoomFactor(), c.factor, 1e-9) << c.typed;
        EXPECT_EQ(box->currentText(), c.shown) << c.typed;
    }
}

TEST(RelLogPreview, PdfIsOfferedInTheRunsFolderAndSayWhereItWent) {
    const fs::path dir = fs::temp_directory_path() / "test_rellog_pdf";
    fs::create_directories(dir);
    RelLogReport r{{{"A.TXT", 2, "D", "R"}}, header(), QStringLiteral("LOG032007"), {}};
    r.folder = QString::fromStdString(dir.string());
    struct Case {
        fs::path chosen;  // empty: the dialog was cancelled
        tcese::MessageKind kind;
        QString says;
    };
    const fs::path good = dir / "log.pdf";
    const fs::path bad = dir / "nao-existe" / "log.pdf";
    const Case cases[] = {
        {good, tcese::MessageKind::Info, QStringLiteral("PDF salvo em ") + QString::fromStdString(good.string())},
        // The file, then the system's reason.
        {bad, tcese::MessageKind::Warning,
         QStringLiteral("Não foi possível gravar o arquivo ") + QString::fromStdString(bad.string()) + ": "},
        {{}, tcese::MessageKind::Info, {}},
    };
    for (const Case& c : cases) {
        QString proposed;
        std::vector<std::pair<tcese::MessageKind, QString>> said;
        // The first hook stands in for the save-file chooser: it records the suggested path and
        // returns the chosen one. The second hook collects every message the dialog shows.
        PreviewHooks hooks{[&](QWidget*, const QString& offer) {
                               proposed = offer;
                               return QString::fromStdString(c.chosen.string());
                           },
                           [&](QWidget*, tcese::MessageKind kind, const QString& text) { said.emplace_back(kind, text); }};
        OpenPreview p(r, hooks);
        QAction* pdf = p.action("exportarPdf");
        ASSERT_TRUE(pdf);
        pdf->trigger();
        // The suggested path is the report's folder joined with pdfFileName, for every case
        // including the cancelled one.
        EXPECT_EQ(proposed, QString::fromStdString((dir / "LOG032007.pdf").string()));
        // A cancelled chooser returns an empty path, and then no message at all may be shown.
        if (c.says.isEmpty()) {
            EXPECT_TRUE(said.empty());
            continue;
        }
        ASSERT_EQ(said.size(), 1u) << c.chosen;
        EXPECT_EQ(said[0].first, c.kind);
        EXPECT_TRUE(said[0].second.startsWith(c.says)) << said[0].second.toStdString();
        // After the fixed text, the warning must carry a reason, so the message is longer than the
        // prefix plus one character.
        if (c.kind == tcese::MessageKind::Warning) {
            EXPECT_GT(said[0].second.size(), c.says.size() + 1) << said[0].second.toStdString();
        }
    }
    EXPECT_TRUE(fs::exists(good));
    EXPECT_FALSE(fs::exists(bad));
    fs::remove_all(dir);
}

// Qt's own texts (the preview's tooltips, the message box's details button) in Portuguese.
TEST(QtTranslations, StandardDialogsSpeakPortuguese) {
    ASSERT_TRUE(tcese::app::installQtTranslations());
    struct Case {
        const char* context;
        const char* english;
    };
    for (const Case& c :
         {Case{"QMessageBox", "Show Details..."}, Case{"QPrintPreviewDialog", "Next page"},
          Case{"QPrintPreviewDialog", "Print"}, Case{"QFileDialog", "File &name:"}, Case{"QPrintDialog", "Print"},
          Case{"QAbstractFileIconProvider", "Folder"}}) {
        // The text must not be empty and must differ from the English source. Either would mean
        // the translation is missing.
        const QString text = QCoreApplication::translate(c.context, c.english);
        EXPECT_FALSE(text.isEmpty()) << c.english;
        EXPECT_NE(text, QString::fromLatin1(c.english)) << c.context << " " << c.english;
    }
    EXPECT_EQ(QLocale().name(), "pt_BR");
    // The file dialog's type column, which Qt's own translations leave in English.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"), "Pasta");
}

// ---- "&Visualizar Log " through the window.

namespace {

struct Shown {
    tcese::MessageKind kind;
    QString text;
};

// Keeps the kind and text of every message in the vector it is given, and ignores the parent
// widget and the last argument.
class RecordingSink : public MessageSink {
public:
    explicit RecordingSink(std::vector<Shown>* out) : out_(out) {}
    void show(QWidget*, tcese::MessageKind kind, const QString& text, const QString&) override {
        out_->push_back({kind, text});
    }

private:
    std::vector<Shown>* out_;
};

class BtnLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ini = db.installAsYear("2007");
        // This client row supplies the name, address and CNPJ that the report header is expected
        // to carry.
        db.exec(
            "insert into CADCLI (MEXER, CLNT1, ENDERE, CGC) values ('2007', 'MUNICÍPIO DE TESTE', 'RUA DA MATRIZ, 10', "
            "'13.111.222/0001-33');"
            "commit;");
        w = std::make_unique<TFrmPrincipalSE>(StartOptions{ini, db.dir()});
        // The window owns the sink, and the sink writes into the fixture's shown vector.
        w->setMessageSink(std::make_unique<RecordingSink>(&shown));
        // FormCreate must succeed before any test uses the window.
        ASSERT_TRUE(w->FormCreate());
    }

    void selectMonth(const QString& code) {
        // Selects the last item whose text starts with code. If no item matches, the current
        // selection is left unchanged.
        for (int i = 0; i < w->cbmes->count(); ++i)
            if (w->cbmes->itemText(i).startsWith(code)) w->cbmes->setCurrentIndex(i);
    }

    // For example, month "03" gives the path returned by PegaCaminho for "D", followed by
    // LOG032007.XML.
    fs::path logFile(const std::string& month) { return fs::path(PegaCaminho("D", ini) + "LOG" + month + "2007.XML"); }

    // Writes a log in the same data-packet format the click reads back. There is one ERRO record
    // per row, with a fixed date and time.
    void writeLog(const std::string& month, const std::vector<LogRow>& rows) {
        RecordSet log("CdsLog");
        for (auto& d : logFieldDefs()) log.addField(std::move(d));
        log.createDataSet();
        for (const LogRow& r : rows) {
            log.append();
            log.field("ARQUIVO").setAsString(r.arquivo.toStdString());
            log.field("STATUS").setAsString("ERRO");
            log.field("LINHA").setAsInteger(r.linha);
            log.field("DESCRICAO").setAsString(r.descricao.toStdString());
            log.field("RESOLVER").setAsString(r.resolver.toStdString());
            log.field("DATA").setAsString("02/04/2007");
            log.field("HORA").setAsString("09:30:00");
            log.post();
        }
        saveDatapacket(log, logFile(month));
    }

    // Runs the click; the preview keeps what it was given.
    std::optional<RelLogReport> click() {
        std::optional<RelLogReport> seen;
        btnLogClick(*w, [&](QWidget*, const RelLogReport& r) { seen = r; });
        return seen;
    }

    tcese::testing::TestDatabase db;
    fs::path ini;
    std::unique_ptr<TFrmPrincipalSE> w;
    std::vector<Shown> shown;
};

}  // namespace

TEST_F(BtnLogTest, WarnsWithoutAMonthOrWithoutALogFile) {
    // Right after start-up no month is selected, so the click only warns.
    EXPECT_FALSE(click());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, tcese::MessageKind::Warning);
    EXPECT_EQ(shown[0].text, QStringLiteral("Selecione o Mês de Referência!"));
    w->cbmes->hidePopup();

    selectMonth("03");
    EXPECT_FALSE(click());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, tcese::MessageKind::Warning);
    // The system's words first, then the month, where it was looked for and what makes one.
    const QString text = shown[1].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Arquivo de Log não encontrado!\r"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("03 - MARÇO"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(logFile("03").string()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"Gerar\""))) << text.toStdString();
    // The failed attempt must not leave the auxiliary dataset open.
    EXPECT_FALSE(w->dataModule().CdsAux.active());
}

TEST_F(BtnLogTest, ShowsTheMonthsLogUnderTheClientsHeader) {
    writeLog("03", {{"EMPENHO.TXT", 2, QStringLiteral("ELEMENTO DO EMPENHO NÃO PODE FICAR EM BRANCO"), "VERIFIQUE"},
                    {"EMPENHO.TXT", 2, QStringLiteral("ELEMENTO DO EMPENHO NÃO PODE FICAR EM BRANCO"), "OUTRA"}});
    // An empty annual log is written so the second click below finds a file with no rows.
    writeLog("14", {});
    selectMonth("03");
    auto r = click();
    ASSERT_TRUE(r);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(r->header.name, QStringLiteral("MUNICÍPIO DE TESTE"));
    EXPECT_EQ(r->header.address, QStringLiteral("RUA DA MATRIZ, 10"));
    EXPECT_EQ(r->header.cnpj, QStringLiteral("13.111.222/0001-33"));
    EXPECT_EQ(r->header.title, QStringLiteral("REFERENTE AO INFORME DO MÊS 03/2007"));
    EXPECT_EQ(pdfFileName(*r), "LOG032007.pdf");
    EXPECT_EQ(r->folder, "");  // no folder chosen yet
    // Both rows come through unchanged. Grouping duplicates is left to the layout, not done by the
    // click.
    ASSERT_EQ(r->rows.size(), 2u);
    EXPECT_EQ(r->rows[0].descricao, QStringLiteral("ELEMENTO DO EMPENHO NÃO PODE FICAR EM BRANCO"));
    EXPECT_EQ(r->rows[1].resolver, QStringLiteral("OUTRA"));
    // Every dataset the click used is closed again before the preview is called.
    for (const RecordSet* rs :
         {&w->dataModule().CdsAux, &w->dataModule().CdsRelLog, &w->dataModule().CdsCliente, &w->dataModule().CdsLogo})
        EXPECT_FALSE(rs->active()) << rs->name();

    // The PDF goes by default where the run wrote its files.
    const fs::path chosen = db.dir() / "envio";
    fs::create_directories(chosen / "Anual");
    // The chosen folder is given with a trailing slash. For month 14 the report folder becomes its
    // Anual subfolder, without the slash.
    w->edtLocal->setText(QString::fromStdString(chosen.string()) + "/");
    selectMonth("14");
    r = click();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->folder, QString::fromStdString((chosen / "Anual").string()));
    EXPECT_EQ(r->header.title, QStringLiteral("REFERENTE AO ORÇAMENTO ANUAL"));
    EXPECT_EQ(pdfFileName(*r), "LOG142007.pdf");
    EXPECT_TRUE(r->rows.empty());
}

TEST_F(BtnLogTest, ALogThatDoesNotLoadIsAnErrorAndNoReport) {
    { std::ofstream(logFile("03")) << "<DATAPACKET Version=\"2.0\"><METADATA>"; }
    selectMonth("03");
    EXPECT_FALSE(click());
    ASSERT_EQ(shown.size(), 1u);
    // A log that fails to load is reported as an error naming the file. It produces no report and
    // leaves the log dataset closed.
    EXPECT_EQ(shown[0].kind, tcese::MessageKind::Error);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("LOG032007.XML"))) << shown[0].text.toStdString();
    EXPECT_FALSE(w->dataModule().CdsRelLog.active());
}
