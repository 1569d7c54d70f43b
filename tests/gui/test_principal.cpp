// The main window through its real widgets: start-up, the generation panel, a
// run, its cancel and its errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <span>
#include <thread>
#include <vector>

#include "app/marquee.h"
#include "app/principal.h"
#include "data/datetime.h"
#include "engine_support.h"
#include "freezing_proxy.h"
#include "server_support.h"
#include "testdb.h"
#include "texts/months.h"

using namespace tcese;
using namespace tcese::app;
using namespace tcese::testing;
namespace fs = std::filesystem;

namespace {

// One box as the window would have shown it.
struct Shown {
    MessageKind kind;
    QString text;
    QString detail;
};

// Records the boxes instead of showing them.
class RecordingSink : public MessageSink {
public:
    // Appends to a vector owned by the fixture, which must outlive the window holding this sink.
    explicit RecordingSink(std::vector<Shown>* out) : out_(out) {}
    void show(QWidget*, MessageKind kind, const QString& text, const QString& detail) override {
        out_->push_back({kind, text, detail});
    }

private:
    std::vector<Shown>* out_;
};

// Called by the test formats once each record is written, with its number (as the
// next record is made: after the last one it is not called).
std::function<void(int)> gOnRecord;

// One detail record with a logged problem: the row ends "with errors".
constexpr FieldSpec kProblemFields[] = {
    {"X", 3, "", made([](Row& r) {
         // The check logs a problem for the record, yet the record is still written, so the file
         // ends up with one record.
         r.check(true, "ELEMENTO DO EMPENHO NÃO PODE FICAR EM BRANCO", "Menu Empenhos");
         return std::string("ABC");
     })},
};
// One query row gives one record with a logged problem. The file is listed as having errors and
// counts 3 lines.
constexpr FileFormat kFileWithProblem{
    "Erros", {kProblemFields}, [](const Period&) { return std::string("select 1 as UM from rdb$database"); }};

// Ten records "21" to "210", pending events handled between them; a cancel stops the
// file before the next record.
constexpr FieldSpec kTenFields[] = {
    {"I", 2, "", made([](Row& r) {
         const std::string i = r.col("I");
         if (i != "1") {
             if (gOnRecord) gOnRecord(std::stoi(i) - 1);
             r.exporter().processMessagesNow();
         }
         return i;
     })},
};
// A named copy of the ten-record format, so several steps can use it under different file names.
constexpr FileFormat tenRecords(std::string_view name) {
    return FileFormat{name, {kTenFields}, [](const Period&) {
                          // A recursive query on rdb$database yields the numbers 1 to 10 as column
                          // I.
                          return std::string(
                              "with recursive n (I) as (select 1 from rdb$database union all "
                              "select I + 1 from n where I < 10) select I from n");
                      }};
}

// "x" is no amount: the run stops once the header is written.
constexpr FieldSpec kBrokenFields[] = {{"VALOR", 10, "V2"}};
// The header is already written when the first value fails, so the file is left holding the header
// alone.
constexpr FileFormat kFailsAfterHeader{
    "Quebra", {kBrokenFields}, [](const Period&) { return std::string("select 'x' as VALOR from rdb$database"); }};

// A table the database does not have: the run stops on Firebird's (English) error.
constexpr FieldSpec kBadQueryFields[] = {{"X", 1, "T"}};
constexpr FileFormat kBadQuery{
    "Ruim", {kBadQueryFields}, [](const Period&) { return std::string("select X from TABELA_QUE_NAO_EXISTE"); }};

// The monthly catalogue gives one file of each final state: with errors, success and no records.
// The middle file is long enough to act on mid-run.
const CatalogueStep kMonth[] = {
    {1, "Erros", kFileWithProblem},
    {2, "Dez", tenRecords("Dez")},
    {3, "Vazio", emptyFile("Vazio")},
};
const CatalogueStep kYear[] = {
    {1, "Orcmto", emptyFile("Orcmto")},
};
// The third step is never reached; the run stops in the second.
const CatalogueStep kBroken[] = {
    {1, "Vazio", emptyFile("Vazio")},
    {2, "Quebra", kFailsAfterHeader},
    {3, "Depois", emptyFile("Depois")},
};

// Fixture for the main window. It holds a database installed as year 2007 with two entities, a
// temporary output folder and a program folder, and it records the boxes shown.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the record hook and the remembered output folder, so nothing carries over from an
        // earlier test.
        gOnRecord = nullptr;
        rememberFolder({});
        ini = db.installAsYear("2007");
        // CADCLI's MEXER is set to the install year. The entities are inserted out of code order,
        // to show the box sorting them.
        db.exec(
            "insert into CADCLI (MEXER) values ('2007');"
            "insert into TABEMPRESA (EMPRESA, NOME) values (2, 'Câmara Municipal');"
            "insert into TABEMPRESA (EMPRESA, NOME) values (1, 'Prefeitura Municipal');"
            "commit;");
    }
    // The hook must not outlive the test locals its lambdas capture.
    void TearDown() override { gOnRecord = nullptr; }

    // The window as the program starts it: created, connected, shown.
    std::unique_ptr<TFrmPrincipalSE> start() {
        // The sink and catalogues are set before FormCreate, so start-up messages and the first
        // run both use them.
        auto w = std::make_unique<TFrmPrincipalSE>(StartOptions{ini, progDir.path()});
        w->setMessageSink(std::make_unique<RecordingSink>(&shown));
        w->setCatalogues(kYear, kMonth);
        // A zero interval, so progress is not held back by a timer.
        w->setProgressInterval(std::chrono::milliseconds(0));
        // When start-up fails the window is returned unshown, and the test checks the box.
        if (!w->FormCreate()) return w;
        w->resize(1200, 800);
        w->show();
        return w;
    }
    // Panel shown, month and folder chosen.
    std::unique_ptr<TFrmPrincipalSE> ready(int monthIndex = 3) {
        // By the tests, month index 0 is the annual entry and index 3 is March, which writes
        // LOG032007.XML. The folder chooser is replaced so the folder button fills in the test's
        // output folder without a dialog.
        auto w = start();
        QTest::mouseClick(w->sbgera, Qt::LeftButton);
        w->cbmes->setCurrentIndex(monthIndex);
        w->setFolderChooser(
            [this](QWidget*, const QString&, const QString&) { return QString::fromStdString(out.path().string()); });
        QTest::mouseClick(w->RzRapidFireButton1, Qt::LeftButton);
        return w;
    }
    // Each row's state as kept under kStateRole, in list order.
    static std::vector<int> states(const TFrmPrincipalSE& w) {
        std::vector<int> s;
        for (int i = 0; i < w.lstArqs->topLevelItemCount(); ++i)
            s.push_back(w.lstArqs->topLevelItem(i)->data(0, kStateRole).toInt());
        return s;
    }
    static QStringList column(const TFrmPrincipalSE& w, int col) {
        QStringList s;
        for (int i = 0; i < w.lstArqs->topLevelItemCount(); ++i) s << w.lstArqs->topLevelItem(i)->text(col);
        return s;
    }
    // Controls as while running (true) or idle (false), side bar included.
    static void expectRunControls(const TFrmPrincipalSE& w, bool running) {
        EXPECT_EQ(w.gerar->isEnabled(), !running);
        EXPECT_EQ(w.Fechar->text(), running ? "Cancela&r" : "Fecha&r");
        EXPECT_EQ(w.sbgera->isEnabled(), !running);
        EXPECT_EQ(w.cbmes->isEnabled(), !running);
        EXPECT_EQ(w.RzRapidFireButton1->isEnabled(), !running);
        EXPECT_EQ(w.runControlsActive(), running);
    }

    TestDatabase db;
    TempDir out;
    TempDir progDir;
    std::filesystem::path ini;
    std::vector<Shown> shown;
};

}  // namespace

// Entities from TABEMPRESA, sorted by code as numbers. Codes are padded to two digits and names
// upper-cased: 1, 2, 100 give "01", "02", "100".
TEST_F(WindowTest, EntityListFromTheDatabase) {
    db.exec(
        "insert into TABEMPRESA (EMPRESA, NOME) values (100, 'Fundo de Saúde');"
        "commit;");
    auto w = start();
    ASSERT_TRUE(shown.empty());
    const QStringList entries = {"01 - PREFEITURA MUNICIPAL", "02 - CÂMARA MUNICIPAL", "100 - FUNDO DE SAÚDE"};
    ASSERT_EQ(w->CbEnt->count(), entries.size());
    for (int i = 0; i < entries.size(); ++i) EXPECT_EQ(w->CbEnt->itemText(i), entries[i]);
    EXPECT_EQ(w->CbEnt->currentIndex(), 0);
    // The first entity is selected, and its padded code is the one used.
    EXPECT_EQ(w->entityCode(), "01");
    // The year comes from the settings file; the version is fixed.
    EXPECT_EQ(w->Exerc->text(), "Ex: 2007");
    EXPECT_EQ(w->Vrs->text(), "Vrs: 8.0.0.3");
}

// An empty entity table is no error: no box, an empty code.
TEST_F(WindowTest, EmptyEntityTableLeavesTheBoxEmpty) {
    db.exec("delete from TABEMPRESA; commit;");
    auto w = start();
    EXPECT_EQ(w->CbEnt->count(), 0);
    EXPECT_EQ(w->entityCode(), "");
    EXPECT_TRUE(shown.empty());
}

// A settings file pointing at a folder with no database. Start-up fails with a box, and no
// exporter is made.
TEST_F(WindowTest, ConnectionFailureShowsTheMessageAndEnds) {
    const auto noDb = out.path() / "Vora.ini";
    writeBytes(noDb, "[VORA]\nAno=2031\nCaminho_Base_Dados=" + out.str() + "\n");
    TFrmPrincipalSE w(StartOptions{noDb, progDir.path()});
    w.setMessageSink(std::make_unique<RecordingSink>(&shown));
    EXPECT_FALSE(w.FormCreate());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    // The \r in the text is what messageText turns into a line break.
    EXPECT_EQ(shown[0].text, QString::fromUtf8("Erro ao Conectar com a Base de Dados!\rO Módulo será Finalizado!!"));
    // The database name in the details comes from the settings year, 2031.
    EXPECT_TRUE(shown[0].detail.contains("VORA2031.FDB")) << shown[0].detail.toStdString();
    // Firebird's English comes after a line of ours saying what it is about.
    EXPECT_TRUE(shown[0].detail.startsWith(QString::fromUtf8("A base de dados não pôde ser aberta.")))
        << shown[0].detail.toStdString();
    EXPECT_EQ(w.exporter(), nullptr);
    // The year label is filled from the settings even though the connection failed.
    EXPECT_EQ(w.Exerc->text(), "Ex: 2031");
}

// With no settings file found, the box lists every folder searched, names the TCESE_INI variable
// and says nothing about a database.
TEST_F(WindowTest, MissingSettingsFileNamesEveryPlaceLookedAt) {
    const tcese::SettingsPlaces places{out.path() / "bin", out.path() / "usuario", out.path() / "etc"};
    TFrmPrincipalSE w(StartOptions{{}, progDir.path(), places});
    w.setMessageSink(std::make_unique<RecordingSink>(&shown));
    EXPECT_FALSE(w.FormCreate());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    const QString text = shown[0].text;
    EXPECT_TRUE(text.contains(QString::fromUtf8("Vora.ini não encontrado"))) << text.toStdString();
    for (const auto& dir : places.folders())
        EXPECT_TRUE(text.contains(QString::fromStdString((dir / "Vora.ini").string()))) << text.toStdString();
    EXPECT_TRUE(text.contains("TCESE_INI")) << text.toStdString();
    EXPECT_FALSE(text.contains("FDB")) << text.toStdString();
    EXPECT_EQ(w.exporter(), nullptr);
}

// A lone \r and a \r\n each become a single \n; text without breaks is unchanged.
TEST(MessageText, CarriageReturnsBreakLines) {
    EXPECT_EQ(messageText("a\rb"), "a\nb");
    EXPECT_EQ(messageText("a\r\nb\rc"), "a\nb\nc");
    EXPECT_EQ(messageText("sem quebra"), "sem quebra");
}

// The caption comes from the updater's modification time in the program folder, and the file name
// is matched in any case. A midnight time is left out ("31/12/2008" alone). Without the file the
// caption stays "FrmPrincipalSE".
TEST_F(WindowTest, CaptionFollowsTheUpdaterFile) {
    struct Case {
        const char* file;  // nullptr: none
        QDateTime modified;
        QString caption;
    };
    const Case cases[] = {
        {nullptr, {}, "FrmPrincipalSE"},
        {"quenda8.exe", QDateTime(QDate(2007, 3, 5), QTime(14, 7, 9)),
         QString::fromUtf8("VORA 8.0 - MODULO TCE - SE - Atualizado dia 05/03/2007 14:07:09 - Versão: 8.0.0.3")},
        {"QUENDA8.EXE", QDateTime(QDate(2008, 12, 31), QTime(0, 0, 0)),
         QString::fromUtf8("VORA 8.0 - MODULO TCE - SE - Atualizado dia 31/12/2008 - Versão: 8.0.0.3")},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.file) {
            QFile f(QString::fromStdString((dir.path() / c.file).string()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.setFileTime(c.modified, QFileDevice::FileModificationTime));
        }
        // A fresh TempDir per case, so each case sees only its own file.
        EXPECT_EQ(windowCaption(dir.path()), c.caption) << (c.file ? c.file : "none");
    }
    // The test's program folder has no updater file, so the window keeps the default caption.
    auto w = start();
    EXPECT_EQ(w->windowTitle(), "FrmPrincipalSE");
}

// The status bar panes hold their texts, lie left to right without overlap, are each wide enough
// for their text, and the last one fills the bar.
TEST_F(WindowTest, StatusBarPanesLeftToRight) {
    auto w = start();
    EXPECT_EQ(w->marquee->text(), "Tribunal de Contas do Estado do Sergipe");
    EXPECT_EQ(w->marquee->scrollDelay(), 50);
    // Hours have no leading zero and run 0 to 23; minutes and seconds always take two digits.
    EXPECT_TRUE(
        QRegularExpression("^([0-9]|1[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$").match(w->clockPane->text()).hasMatch())
        << w->clockPane->text().toStdString();
    // The date is in Brazilian Portuguese long format, which includes " de ".
    const QString today =
        QLocale(QLocale::Portuguese, QLocale::Brazil).toString(QDate::currentDate(), QLocale::LongFormat);
    EXPECT_EQ(w->datePane->text(), today);
    EXPECT_TRUE(today.contains(" de ")) << today.toStdString();
    EXPECT_EQ(w->makerPane->text(), "Tavrel SC Ltda. - Software");

    const QWidget* order[] = {w->marquee, w->Exerc, w->clockPane, w->datePane, w->Vrs, w->makerPane};
    // Each pane ends before the next begins and is at least as wide as its size hint, so its text
    // is not cut.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        EXPECT_LT(order[i - 1]->geometry().right(), order[i]->geometry().left()) << i;
        EXPECT_GE(order[i]->width(), order[i]->sizeHint().width()) << i << ": text clipped";
    }
    // The maker pane fills the rest of the bar.
    EXPECT_GE(w->makerPane->geometry().right(), w->statusBar()->width() - 12);
}

// The side bar lists seven buttons top to bottom with their hints. Only "Gerar Arquivos" works
// until setScreen gives a button a screen.
TEST_F(WindowTest, SideBarButtonsInOrderWithTheirHints) {
    auto w = start();
    struct Case {
        QPushButton* button;
        const char* caption;
        const char* hint;
    };
    const Case cases[] = {
        {w->sbgera, "Gerar Arquivos", "Gerador de Arquivos para Importação no SISAP"},
        {w->SbUnid, "&Unid. Gestora", "Cadastro da Unidade Gestora"},
        {w->SbOrc, "&Orçamento", "Parâmetros do Orçamento do TCE/SE"},
        {w->SbPlano, "&Plano de Contas", "Plano de Contas do TCE/SE"},
        {w->SbDesp, "Relac. &Despesas", "Relacionamento de Despesas"},
        {w->sbcomissao, "Comissão", "Cadastro de Dispensa/Inexigilidade"},
        {w->sbdispensa, "Dispensa/Inexig.", "Cadastro de Dispensa/Inexigilidade"},
    };
    int lastY = -1;
    for (const Case& c : cases) {
        const QString name = c.button->objectName();
        EXPECT_EQ(c.button->text(), QString::fromUtf8(c.caption)) << name.toStdString();
        EXPECT_TRUE(c.button->toolTip().startsWith(QString::fromUtf8(c.hint))) << name.toStdString();
        // Each button must sit lower than the one before it.
        EXPECT_GT(c.button->y(), lastY) << name.toStdString();
        lastY = c.button->y();
        // Screens not built yet: visible, disabled, and the hint says so.
        const bool later = c.button != w->sbgera;
        EXPECT_TRUE(c.button->isVisible());
        EXPECT_EQ(c.button->isEnabled(), !later) << name.toStdString();
        EXPECT_EQ(c.button->toolTip().contains(QString::fromUtf8("próxima versão")), later) << name.toStdString();
    }

    int opened = 0;
    // Giving a button a screen enables it, drops the "not yet" suffix from its hint, and runs the
    // screen on a click.
    w->setScreen(w->SbOrc, [&opened](TFrmPrincipalSE&) { ++opened; });
    EXPECT_TRUE(w->SbOrc->isEnabled());
    EXPECT_EQ(w->SbOrc->toolTip(), QString::fromUtf8("Parâmetros do Orçamento do TCE/SE"));
    QTest::mouseClick(w->SbOrc, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

// The court's logo opens its site through the injected opener, so no browser is started.
TEST_F(WindowTest, LogosOpenTheirSites) {
    auto w = start();
    std::vector<QUrl> opened;
    w->setUrlOpener([&opened](const QUrl& u) { opened.push_back(u); });
    QTest::mouseClick(w->Image2, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://www.tce.se.gov.br"));
    EXPECT_EQ(w->Image2->toolTip(), "https://www.tce.se.gov.br");
    EXPECT_EQ(w->Image2->cursor().shape(), Qt::PointingHandCursor);
    // No maker address yet: the maker's logo and labels open nothing and do not look like links.
    for (QLabel* l : {w->Image1, w->Label4}) {
        QTest::mouseClick(l, Qt::LeftButton);
        EXPECT_EQ(l->cursor().shape(), Qt::ArrowCursor) << l->objectName().toStdString();
    }
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(w->Label4->text(), "Tavrel S/C Software Ltda.");
}

// The generation panel stays hidden and disabled until "Gerar Arquivos" is pressed; it then opens
// empty, with no month chosen and no run offered.
TEST_F(WindowTest, PanelHiddenAtStartShownByGerarArquivos) {
    auto w = start();
    EXPECT_FALSE(w->pnPrinc->isVisible());
    EXPECT_FALSE(w->pnPrinc->isEnabled());
    QTest::mouseClick(w->sbgera, Qt::LeftButton);
    EXPECT_TRUE(w->pnPrinc->isVisible());
    EXPECT_TRUE(w->pnPrinc->isEnabled());

    // Thirteen entries: the annual one and the twelve months. With 14 visible items, all show
    // without scrolling.
    ASSERT_EQ(w->cbmes->count(), 13);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(w->cbmes->itemText(i), QString::fromUtf8(kMonthEntries[i]));
    EXPECT_EQ(w->cbmes->currentIndex(), -1);
    EXPECT_EQ(w->cbmes->maxVisibleItems(), 14);
    // The folder is set only through the folder button; the box is read-only.
    EXPECT_TRUE(w->edtLocal->isReadOnly());
    EXPECT_EQ(w->Fechar->text(), "&Fechar");
    EXPECT_EQ(w->gerar->text(), "&Gerar");
    EXPECT_EQ(w->btnLog->text(), "&Visualizar Log ");
    // There is no log to see before a run.
    EXPECT_FALSE(w->btnLog->isEnabled());
    const char* headers[] = {"Arquivo Gerado", "Linhas", "Data", "Tamanho"};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(w->lstArqs->headerItem()->text(c), headers[c]);
    EXPECT_GE(w->lstArqs->columnWidth(0), 370);
    EXPECT_EQ(w->lstArqs->columnWidth(2), 80);
    EXPECT_EQ(w->lstArqs->columnWidth(3), 100);
    // One legend per state, 0 to 3, found by object name.
    for (int s = 0; s < 4; ++s) {
        auto* legend = w->pnPrinc->findChild<QLabel*>(QStringLiteral("legenda%1").arg(s));
        ASSERT_NE(legend, nullptr);
        EXPECT_EQ(legend->text(), QString::fromUtf8(fileStateLegend(s)));
    }
    for (int s = 0; s < 4; ++s) {
        const QImage a = stateIcon(s).pixmap(16, 16).toImage();
        EXPECT_FALSE(a.isNull()) << s;
        // Each state's icon is compared with every earlier one, so all four look different.
        for (int t = 0; t < s; ++t) EXPECT_NE(a, stateIcon(t).pixmap(16, 16).toImage()) << s << " looks like " << t;
    }

    // "&Fechar" while idle hides it; shown again, its controls are as they were.
    w->edtLocal->setText("/tmp/x/");
    // While idle, the close button hides the panel rather than closing the window.
    QTest::mouseClick(w->Fechar, Qt::LeftButton);
    EXPECT_FALSE(w->pnPrinc->isVisible());
    EXPECT_FALSE(w->pnPrinc->isEnabled());
    QTest::mouseClick(w->sbgera, Qt::LeftButton);
    EXPECT_TRUE(w->pnPrinc->isVisible());
    // The panel comes back with the folder it had.
    EXPECT_EQ(w->edtLocal->text(), "/tmp/x/");
}

// The chosen folder gets a trailing slash unless it already ends in one. A cancelled dialog (empty
// result) keeps the box as it was.
TEST_F(WindowTest, FolderButtonFillsTheFolderBox) {
    auto w = start();
    QTest::mouseClick(w->sbgera, Qt::LeftButton);
    struct Case {
        QString chosen;  // empty: the dialog was cancelled
        QString box;
    };
    // The cases run in order: the empty result keeps "/dados/envio/" from the case before it.
    const Case cases[] = {
        {"/dados/envio", "/dados/envio/"},
        {"", "/dados/envio/"},
        {"/", "/"},
    };
    QString title;
    for (const Case& c : cases) {
        w->setFolderChooser([&](QWidget*, const QString& t, const QString&) {
            title = t;
            return c.chosen;
        });
        QTest::mouseClick(w->RzRapidFireButton1, Qt::LeftButton);
        EXPECT_EQ(w->edtLocal->text(), c.box) << c.chosen.toStdString();
    }
    EXPECT_EQ(title, QString::fromUtf8("Selecione a Pasta onde os Arquivos Serão Gerados"));
}

// "Gerar" without a month or a folder warns, moves the focus to the missing control and starts
// nothing.
TEST_F(WindowTest, GerarWithoutMonthOrFolderWarnsAndFocuses) {
    auto w = start();
    QTest::mouseClick(w->sbgera, Qt::LeftButton);
    struct Case {
        int month;
        QString folder;
        const char* text;
        QWidget* focus;
    };
    // A folder of blanks counts as no folder.
    const Case cases[] = {
        {-1, "/tmp/x/", "Selecione o Mês de Referência!", w->cbmes},
        {3, "", "Selecione o Local onde os Arquivos serão Gerados!", w->edtLocal},
        {3, "   ", "Selecione o Local onde os Arquivos serão Gerados!", w->edtLocal},
    };
    for (const Case& c : cases) {
        shown.clear();
        // Focus starts elsewhere, so the check shows the warning moving it.
        w->lstArqs->setFocus();
        w->cbmes->setCurrentIndex(c.month);
        w->edtLocal->setText(c.folder);
        QTest::mouseClick(w->gerar, Qt::LeftButton);
        ASSERT_EQ(shown.size(), 1u) << c.text;
        EXPECT_EQ(shown[0].kind, MessageKind::Warning);
        EXPECT_EQ(shown[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(w->focusWidget(), c.focus) << c.text;
        EXPECT_EQ(w->lstArqs->topLevelItemCount(), 0);
        EXPECT_TRUE(w->gerar->isEnabled());
        EXPECT_EQ(w->Fechar->text(), "&Fechar");  // no run has started
    }
}

// A full monthly run. It fills one list row per file with its final state, line count, date and
// size, then shows one box and gives the controls back.
TEST_F(WindowTest, MonthlyRunFillsTheListWithStateIcons) {
    auto w = ready();
    int opened = 0;
    w->setScreen(w->SbUnid, [&opened](TFrmPrincipalSE&) { ++opened; });
    // Seen from inside the run (the window's side of it): the controls of a running run.
    bool checkedWhileRunning = false;
    // While Dez writes record 6, the checks are run in the window's thread. The blocking queued
    // call holds the run until they finish, so they see a run in progress. The first file is
    // already done with errors, and Dez is still filling.
    gOnRecord = [&](int i) {
        if (i != 5) return;
        QMetaObject::invokeMethod(
            w.get(),
            [&] {
                checkedWhileRunning = true;
                expectRunControls(*w, true);
                EXPECT_FALSE(w->SbUnid->isEnabled());
                EXPECT_EQ(states(*w), (std::vector<int>{kStateWithErrors, kStateFilling}));
                // The current-file bar counts Dez's ten records; the all-files bar counts three
                // files, one of them done.
                EXPECT_EQ(w->p1->maximum(), 10);
                // The records written as of the last time the window was let run.
                EXPECT_GE(w->p1->value(), 4);
                EXPECT_LE(w->p1->value(), 5);
                EXPECT_EQ(w->p2->maximum(), 3);
                EXPECT_EQ(w->p2->value(), 1);
            },
            Qt::BlockingQueuedConnection);
    };
    // The click returns only when the run has ended.
    QTest::mouseClick(w->gerar, Qt::LeftButton);
    EXPECT_TRUE(checkedWhileRunning);

    EXPECT_EQ(w->lastRun().outcome, RunOutcome::Completed);
    EXPECT_EQ(column(*w, 0), (QStringList{"Erros.txt", "Dez.txt", "Vazio.txt"}));
    EXPECT_EQ(states(*w), (std::vector<int>{kStateWithErrors, kStateSuccess, kStateNoRecords}));
    // The line counts include two lines that are not records: Erros has one record and 3 lines,
    // Dez has ten and 12, Vazio has none and 2.
    EXPECT_EQ(column(*w, 1), (QStringList{"3", "12", "2"}));
    const QString today = QString::fromStdString(dateToText(tcese::today()));
    EXPECT_EQ(column(*w, 2), (QStringList{today, today, today}));
    EXPECT_EQ(column(*w, 3).last(), "0,018 Kb");
    for (int i = 0; i < 3; ++i) {
        const QTreeWidgetItem* item = w->lstArqs->topLevelItem(i);
        // Same cache key means the row uses the very icon kept for its state.
        EXPECT_EQ(item->icon(0).cacheKey(), stateIcon(states(*w)[static_cast<std::size_t>(i)]).cacheKey()) << i;
    }
    EXPECT_EQ(w->p2->value(), 3);
    EXPECT_TRUE(std::filesystem::exists(out.path() / "Mensal" / "Dez.txt"));
    // One file with errors makes the whole run end with an error box.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_EQ(shown[0].text, "Arquivos Gerados com Erro!");
    // What to do next: under the box's details and on the counts line.
    EXPECT_TRUE(shown[0].detail.contains("\"Visualizar Log\"")) << shown[0].detail.toStdString();
    EXPECT_TRUE(w->lblResumo->text().contains("\"Visualizar Log\"")) << w->lblResumo->text().toStdString();
    // The last file is done: the current-file bar reads full.
    EXPECT_EQ(w->p1->value(), w->p1->maximum());
    EXPECT_GT(w->p1->maximum(), 0);
    expectRunControls(*w, false);
    EXPECT_TRUE(w->SbUnid->isEnabled());
    // A completed run saves the month's log under the year's folder.
    EXPECT_TRUE(std::filesystem::exists(db.dir() / "ARQ2007" / "LOG032007.XML"));
}

// Index 0 takes the annual catalogue and writes into "Anual".
TEST_F(WindowTest, AnnualRunUsesTheAnnualCatalogue) {
    auto w = ready(0);
    QTest::mouseClick(w->gerar, Qt::LeftButton);
    EXPECT_EQ(column(*w, 0), QStringList{"Orcmto.txt"});
    EXPECT_EQ(readBytes(out.path() / "Anual" / "Orcmto.txt"), "1200714\r\n3000000\r\n");
    // No file with errors, so an info box.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Info);
    EXPECT_EQ(shown[0].text, "Arquivos Gerados com Sucesso!");
}

// A cancel queued while Dez writes record 4 stops it after three records. Dez's row is left
// filling, the rest of the catalogue is skipped and no log is saved.
TEST_F(WindowTest, CancelLeavesTheCurrentRowFillingAndBringsTheControlsBack) {
    auto w = ready();
    gOnRecord = [&](int i) {
        // The queued click is delivered when the next pending events are handled, before record 4
        // is written.
        if (i == 3) QMetaObject::invokeMethod(w->Fechar, &QPushButton::click, Qt::QueuedConnection);
    };
    QTest::mouseClick(w->gerar, Qt::LeftButton);

    EXPECT_EQ(w->lastRun().outcome, RunOutcome::Cancelled);
    EXPECT_EQ(column(*w, 0), (QStringList{"Erros.txt", "Dez.txt"}));
    EXPECT_EQ(states(*w), (std::vector<int>{kStateWithErrors, kStateFilling}));
    // An unfinished file has no line count and no size.
    EXPECT_EQ(w->lstArqs->topLevelItem(1)->text(1), "");
    EXPECT_EQ(w->lstArqs->topLevelItem(1)->text(3), "");
    // The file keeps what was written before the cancel and has no trailer.
    EXPECT_EQ(readBytes(out.path() / "Mensal" / "Dez.txt"), "1200703\r\n21\r\n22\r\n23\r\n");
    EXPECT_FALSE(std::filesystem::exists(out.path() / "Mensal" / "Vazio.txt"));
    EXPECT_FALSE(std::filesystem::exists(db.dir() / "ARQ2007" / "LOG032007.XML"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("Operação Cancelada!"));
    expectRunControls(*w, false);

    // A new run starts from an empty list.
    gOnRecord = nullptr;
    shown.clear();
    QTest::mouseClick(w->gerar, Qt::LeftButton);
    EXPECT_EQ(w->lastRun().outcome, RunOutcome::Completed);
    // The new run lists only its own three rows.
    EXPECT_EQ(states(*w), (std::vector<int>{kStateWithErrors, kStateSuccess, kStateNoRecords}));
}

// A run stopped by an error: the message says what, the controls come back at once
// and the counts line names the file left incomplete.
TEST_F(WindowTest, ErrorStopsTheRunAndBringsTheControlsBack) {
    struct Case {
        const char* name;
        std::span<const CatalogueStep> steps;
        QString folder;  // empty: the test's folder
        const char* says;
        std::vector<int> states;
        const char* incomplete;  // nullptr: none
    };
    // "field": the header of Quebra is written and then a value fails. "folder": /proc cannot be
    // written, so not even the first file opens and the list stays empty.
    const Case cases[] = {
        {"field", kBroken, {}, "Quebra.txt", {kStateNoRecords, kStateFilling}, "Mensal/Quebra.txt"},
        {"folder", kMonth, "/proc/tcese-nao-pode/", "Escolha outra pasta", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        auto w = ready();
        // Swaps in the failing catalogue after ready() has already chosen the month and folder.
        w->setCatalogues(kYear, c.steps);
        // Only the folder case overrides the box.
        if (!c.folder.isEmpty()) w->edtLocal->setText(c.folder);
        QTest::mouseClick(w->gerar, Qt::LeftButton);

        EXPECT_EQ(w->lastRun().outcome, RunOutcome::Failed);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, MessageKind::Error);
        EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8(c.says))) << shown[0].text.toStdString();
        EXPECT_EQ(states(*w), c.states);
        expectRunControls(*w, false);
        // A failed run leaves no output file open.
        EXPECT_FALSE(w->exporter()->fileOpen());
        if (c.incomplete) {
            // The broken file holds only its header.
            EXPECT_EQ(readBytes(out.path() / "Mensal" / "Quebra.txt"), "1200703\r\n");
            EXPECT_TRUE(w->lblResumo->text().contains(QString::fromUtf8("interrompida por erro")))
                << w->lblResumo->text().toStdString();
            // The counts line gives the full path of the unfinished file, made from the output
            // folder and the period subfolder.
            EXPECT_TRUE(w->lblResumo->text().contains(QString::fromStdString(out.str()) + c.incomplete))
                << w->lblResumo->text().toStdString();
        }

        // Another folder and the run goes through; "Fecha&r" then closes the panel.
        shown.clear();
        // The normal catalogue and the folder button give the test's folder back, so the run goes
        // through.
        w->setCatalogues(kYear, kMonth);
        QTest::mouseClick(w->RzRapidFireButton1, Qt::LeftButton);
        QTest::mouseClick(w->gerar, Qt::LeftButton);
        EXPECT_EQ(w->lastRun().outcome, RunOutcome::Completed);
        // Idle again, so the close button hides the panel.
        QTest::mouseClick(w->Fechar, Qt::LeftButton);
        EXPECT_FALSE(w->pnPrinc->isVisible());
    }
}

// A query the database refuses: our words in the box, the database's English under
// the details after a line of ours.
TEST_F(WindowTest, DatabaseErrorInARunKeepsEnglishInTheDetails) {
    // One step whose query names a table the database does not have.
    const CatalogueStep badQuery[] = {{1, "Ruim", kBadQuery}};
    auto w = ready();
    w->setCatalogues(kYear, badQuery);
    QTest::mouseClick(w->gerar, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    // The box names the file, with the database's English kept out of the text.
    EXPECT_TRUE(shown[0].text.contains("Ruim.txt")) << shown[0].text.toStdString();
    EXPECT_FALSE(shown[0].text.contains("Table unknown")) << shown[0].text.toStdString();
    // The details open with our line and then carry the engine's text.
    EXPECT_TRUE(shown[0].detail.startsWith(QString::fromUtf8("A geração parou neste erro."))) << shown[0].detail.toStdString();
    EXPECT_TRUE(shown[0].detail.contains("Table unknown")) << shown[0].detail.toStdString();
}

// splitEngineText separates our part of a message from the database's. In the first case the text
// ends ours at "Erro ao executar:", and that colon becomes a full stop. Text without that break,
// even on several lines, stays all ours.
TEST(EngineText, OurWordsApartFromTheDatabases) {
    struct Case {
        QString text, ours, engine;
    };
    const Case cases[] = {
        {"Erro ao gerar o arquivo A.txt: Erro ao executar:\nDynamic SQL Error\nComando SQL: select",
         "Erro ao gerar o arquivo A.txt: Erro ao executar.", "Dynamic SQL Error\nComando SQL: select"},
        {"Operação Cancelada!", "Operação Cancelada!", ""},
        {"linha 1\nlinha 2", "linha 1\nlinha 2", ""},
    };
    for (const Case& c : cases) {
        const EngineText t = splitEngineText(c.text);
        EXPECT_EQ(t.ours, c.ours) << c.text.toStdString();
        EXPECT_EQ(t.engine, c.engine) << c.text.toStdString();
    }
}

// Closing the window in the middle of a run cancels the run before the window goes. The remaining
// files are not made, and no file is left open.
TEST_F(WindowTest, ClosingTheWindowDuringARunStopsItFirst) {
    auto w = ready();
    gOnRecord = [&](int i) {
        // The close is queued and is delivered when the run next handles events, while Dez writes
        // record 3.
        if (i == 2) QMetaObject::invokeMethod(w.get(), &QWidget::close, Qt::QueuedConnection);
    };
    QTest::mouseClick(w->gerar, Qt::LeftButton);
    EXPECT_EQ(w->lastRun().outcome, RunOutcome::Cancelled);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(std::filesystem::exists(out.path() / "Mensal" / "Vazio.txt"));
    EXPECT_FALSE(w->exporter()->fileOpen());
}

TEST_F(WindowTest, AfterARunTheFirstFileWithErrorsIsSelectedAndTheStatesCounted) {
    // The file with errors comes first; forty files after it scroll it out of view.
    static std::vector<std::string> names;
    static std::vector<CatalogueStep> steps;
    // Forty-two steps: Erros first, forty empty files, then Dez. That is enough rows that Erros
    // would scroll out of view.
    if (steps.empty()) {
        names.push_back("Erros");
        for (int i = 1; i <= 40; ++i) names.push_back("Vazio" + std::to_string(i));
        names.push_back("Dez");
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int step = static_cast<int>(i + 1);
            if (i == 0 || i + 1 == names.size()) {
                steps.push_back({step, names[i], i == 0 ? kFileWithProblem : tenRecords(names[i])});
            } else {
                steps.push_back({step, names[i], emptyFile(names[i])});
            }
        }
    }
    auto w = ready();
    w->setCatalogues(kYear, steps);
    QTest::mouseClick(w->gerar, Qt::LeftButton);
    ASSERT_EQ(w->lstArqs->topLevelItemCount(), 42);
    const QTreeWidgetItem* first = w->lstArqs->topLevelItem(0);
    // After the run the list selects the first file with errors and scrolls to it, even though the
    // run ended at the bottom.
    EXPECT_EQ(w->lstArqs->currentItem(), first);
    EXPECT_TRUE(first->isSelected());
    EXPECT_TRUE(w->lstArqs->viewport()->rect().contains(w->lstArqs->visualItemRect(first).center()));
    // The counts line gives each final state's total; the rest of the text is not checked here.
    EXPECT_TRUE(w->lblResumo->text().startsWith("Arquivos: 1 com erros, 1 gerado com sucesso, 40 sem registros. "))
        << w->lblResumo->text().toStdString();
    // The final message is the run's own.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Arquivos Gerados com Erro!");
}

// After a cancel the list stays on the unfinished row. The counts line names the unfinished file
// and counts it apart.
TEST_F(WindowTest, CancelledRunCountsTheIncompleteFile) {
    auto w = ready();
    gOnRecord = [&](int i) {
        if (i == 3) QMetaObject::invokeMethod(w->Fechar, &QPushButton::click, Qt::QueuedConnection);
    };
    QTest::mouseClick(w->gerar, Qt::LeftButton);
    // The list stays on the file where the run stopped.
    const QTreeWidgetItem* stopped = w->lstArqs->topLevelItem(1);
    // Row 1 is Dez, where the cancel stopped the run.
    EXPECT_TRUE(w->lstArqs->viewport()->rect().contains(w->lstArqs->visualItemRect(stopped).center()));
    // As the command line says it: cancelled, no log, and which file not to use.
    EXPECT_EQ(w->lblResumo->text(),
              QString::fromUtf8("Geração cancelada; o log não foi salvo; arquivo incompleto (não use): ") +
                  QString::fromStdString(out.str()) +
                  "Mensal/Dez.txt. Arquivos: 1 com erros, 0 gerados com sucesso, 0 sem registros, 1 incompleto");
}

// A database held by another program: what to do in the box, the engine's words under the details.
TEST_F(WindowTest, DatabaseHeldByAnotherProgramSaysWhatToDo) {
    // Needs the Firebird client tool to hold the database open from another process; without it
    // the test skips.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) GTEST_SKIP() << "isql-fb (firebird3.0-utils) not installed";
    QProcess holder;
    holder.setProcessChannelMode(QProcess::MergedChannels);
    // The client opens the year's database file as SYSDBA.
    holder.start(isql, {QString::fromStdString((db.dir() / "ARQ2007" / "VORA2007.FDB").string()), "-user", "SYSDBA"});
    ASSERT_TRUE(holder.waitForStarted(10000));
    holder.write("select 'ABERTA' from rdb$database;\n");
    QByteArray said;
    // Waits up to 100 reads of 200 ms for the reply, which proves the client has the database open
    // before the window tries.
    for (int i = 0; i < 100 && !said.contains("ABERTA"); ++i) {
        holder.waitForReadyRead(200);
        said += holder.readAll();
    }
    ASSERT_TRUE(said.contains("ABERTA")) << said.toStdString();

    TFrmPrincipalSE w(StartOptions{ini, progDir.path()});
    w.setMessageSink(std::make_unique<RecordingSink>(&shown));
    // The window must fail to connect while the other process holds the database.
    EXPECT_FALSE(w.FormCreate());
    // The client is asked to quit and waits for it, so the database is free for what follows.
    holder.write("quit;\n");
    holder.closeWriteChannel();
    holder.waitForFinished(10000);

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(
        QString::fromUtf8("Erro ao Conectar com a Base de Dados!\rO Módulo será Finalizado!!")));
    // The box gives the reason in our words and keeps the engine's English for the details only.
    EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8("já está aberta por outro programa")))
        << shown[0].text.toStdString();
    EXPECT_FALSE(shown[0].text.contains("engine instance")) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].detail.contains("engine instance")) << shown[0].detail.toStdString();
    EXPECT_FALSE(shown[0].detail.contains(QString::fromUtf8("outro programa"))) << shown[0].detail.toStdString();
}

// The list as a run leaves it: rows reach the right edge, and a month or entity
// other than the run's clears it; before any run a line says how to start.
TEST_F(WindowTest, ListFillsItsWidthAndBelongsToItsMonth) {
    // Before the panel opens, a hint tells the user to press "Gerar Arquivos"; once it opens,
    // another hint says to press "Gerar".
    auto w = start();
    EXPECT_TRUE(w->startHint->isVisible());
    EXPECT_TRUE(w->startHint->text().contains("\"Gerar Arquivos\"")) << w->startHint->text().toStdString();
    QTest::mouseClick(w->sbgera, Qt::LeftButton);
    EXPECT_FALSE(w->startHint->isVisible());
    EXPECT_TRUE(w->emptyListHint->isVisible());
    EXPECT_TRUE(w->emptyListHint->text().contains("\"Gerar\"")) << w->emptyListHint->text().toStdString();

    // At each window width the four columns together fill the visible width exactly.
    for (const int width : {1366, 1024, 1800}) {
        w->resize(width, 700);
        QCoreApplication::processEvents();
        int sum = 0;
        for (int c = 0; c < 4; ++c) sum += w->lstArqs->columnWidth(c);
        EXPECT_EQ(sum, w->lstArqs->viewport()->width()) << width;
    }

    struct Case {
        const char* change;
        std::function<void(TFrmPrincipalSE&)> apply;
    };
    // Each case changes the month or the entity after a run and checks that the run's rows, counts
    // line and file bar are cleared.
    const Case cases[] = {
        {"month", [](TFrmPrincipalSE& t) { t.cbmes->setCurrentIndex(4); }},
        {"entity", [](TFrmPrincipalSE& t) { t.CbEnt->setCurrentIndex(1); }},
    };
    w->setFolderChooser(
        [this](QWidget*, const QString&, const QString&) { return QString::fromStdString(out.path().string()); });
    QTest::mouseClick(w->RzRapidFireButton1, Qt::LeftButton);
    // Each case first runs March for the first entity, so there are three rows to clear.
    for (const Case& c : cases) {
        w->cbmes->setCurrentIndex(3);
        w->CbEnt->setCurrentIndex(0);
        QTest::mouseClick(w->gerar, Qt::LeftButton);
        ASSERT_EQ(w->lstArqs->topLevelItemCount(), 3) << c.change;
        EXPECT_FALSE(w->emptyListHint->isVisible()) << c.change;
        c.apply(*w);
        EXPECT_EQ(w->lstArqs->topLevelItemCount(), 0) << c.change;
        EXPECT_EQ(w->lblResumo->text(), "") << c.change;
        EXPECT_EQ(w->p2->value(), 0) << c.change;
        EXPECT_TRUE(w->emptyListHint->isVisible()) << c.change;
    }
}

// The folder chosen last is the one shown, and the dialog's start, in the next session.
TEST_F(WindowTest, OutputFolderIsRememberedBetweenSessions) {
    {
        // ready() picks the test's folder through the folder button.
        auto w = ready();
        EXPECT_EQ(w->edtLocal->text(), QString::fromStdString(out.str()));
    }
    auto w = start();
    QTest::mouseClick(w->sbgera, Qt::LeftButton);
    EXPECT_EQ(w->edtLocal->text(), QString::fromStdString(out.str()));
    QString startedIn;
    // The dialog is opened at the remembered folder. Returning an empty string leaves the box
    // unchanged.
    w->setFolderChooser([&](QWidget*, const QString&, const QString& start) {
        startedIn = start;
        return QString();
    });
    QTest::mouseClick(w->RzRapidFireButton1, Qt::LeftButton);
    EXPECT_EQ(startedIn, QString::fromStdString(out.str()));

    // A remembered folder that is gone is not offered.
    rememberFolder(QString::fromStdString((out.path() / "apagada").string()));
    EXPECT_EQ(rememberedFolder(), "");
}


// The server stops answering in the middle of a run: the window keeps handling its
// events, "Cancelar" ends the run as cancelled, and the next run goes through once the
// server is back.
TEST_F(WindowTest, FrozenServerLeavesTheWindowAliveAndCancelEndsTheRun) {
    // Runs against a Firebird server through a proxy that can stop forwarding on demand. It skips
    // when no server is reachable, unless a server is required.
    letTheServerIn(db.path(), "/");
    FreezingProxy proxy(3050);
    const std::string why = serverUnavailable(proxy.host() + ":" + db.path().string());
    if (!why.empty()) {
        if (serverRequired()) FAIL() << "servidor Firebird exigido e indisponível: " << why;
        GTEST_SKIP() << "Nenhum servidor Firebird em localhost:3050 (tools/firebird-server.sh inicia um): " << why;
    }
    // Rewrites the settings so the window reaches the database through the proxy's host instead of
    // opening the file directly.
    std::ofstream(ini) << "[VORA]\nAno=2007\nServidor=" << proxy.host() << "\nSO_Servidor=LINUX\n"
                       << "Caminho_Base_Dados=" << db.dir().string() << "/\nDiretorio_Servidor=" << db.dir().string()
                       << "/\n";

    auto w = ready();
    ASSERT_TRUE(w->exporter());
    // Frozen once the first file is half written: the second file's query waits for the server.
    const CatalogueStep steps[] = {{1, "Dez", tenRecords("Dez")}, {2, "Mais", tenRecords("Mais")}};
    w->setCatalogues(kYear, steps);
    // The hook fires at the fifth record of each file. A second freeze during Mais changes
    // nothing.
    gOnRecord = [&](int i) {
        if (i == 5) proxy.freeze(true);
    };
    // Should the window not answer, the server comes back after a while and the test fails
    // instead of hanging.
    std::atomic<bool> ended{false};
    // A guard against hanging: after at most 400 × 50 ms the server is unfrozen, unless the run
    // has already ended.
    std::thread thaw([&] {
        for (int i = 0; i < 400 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        proxy.freeze(false);
    });
    using clock = std::chrono::steady_clock;
    int ticksWhileFrozen = 0;
    clock::time_point pressed{};
    QTimer ticker;
    // Each 50 ms tick runs only if the window's event loop is running, which is what this checks.
    // Ticks are counted only while the server is frozen and Cancelar has not been pressed. The
    // twentieth, about a second in, presses Cancelar.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!proxy.frozen() || pressed != clock::time_point{}) return;
        // A second of the window handling its events, then "Cancelar".
        if (++ticksWhileFrozen == 20) {
            EXPECT_EQ(w->Fechar->text(), "Cancela&r");
            pressed = clock::now();
            QTest::mouseClick(w->Fechar, Qt::LeftButton);
        }
    });
    ticker.start(50);
    // Returns once the cancel has ended the run, with the server still frozen.
    QTest::mouseClick(w->gerar, Qt::LeftButton);
    const auto stopped = clock::now();
    ticker.stop();
    // Tells the guard thread to stop waiting, and joins it before any assertion can return early.
    ended = true;
    thaw.join();

    // Exactly 20 ticks: the window kept handling events while frozen, and the counting stopped at
    // the press.
    EXPECT_EQ(ticksWhileFrozen, 20) << "the window stopped handling its events while the server was frozen";
    ASSERT_NE(pressed, clock::time_point{}) << "\"Cancelar\" could not be pressed";
    // A hang detector, not a speed target: the cancel does not wait for the server.
    EXPECT_LT(stopped - pressed, std::chrono::seconds(10));
    EXPECT_EQ(w->lastRun().outcome, RunOutcome::Cancelled);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("Operação Cancelada!"));
    // Dez was complete before the freeze; Mais is the unfinished file and no log is saved.
    EXPECT_EQ(w->lblResumo->text(),
              QString::fromUtf8("Geração cancelada; o log não foi salvo; arquivo incompleto (não use): ") +
                  QString::fromStdString(out.str()) +
                  "Mensal/Mais.txt. Arquivos: 0 com erros, 1 gerado com sucesso, 0 sem registros, 1 incompleto");
    EXPECT_FALSE(fs::exists(db.dir() / "ARQ2007" / "LOG032007.XML"));
    expectRunControls(*w, false);
    EXPECT_TRUE(w->Fechar->isEnabled());

    // The server back, the next run opens the connection again and goes through.
    proxy.freeze(false);
    gOnRecord = nullptr;
    shown.clear();
    QTest::mouseClick(w->gerar, Qt::LeftButton);
    EXPECT_EQ(w->lastRun().outcome, RunOutcome::Completed) << w->lastRun().error;
    EXPECT_EQ(states(*w), (std::vector<int>{kStateSuccess, kStateSuccess}));
}
