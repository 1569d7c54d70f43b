/*
 * Builds the program's main window: a header with the maker's links, a side bar of screen buttons,
 * a generation panel and a status bar with marquee, clock and date. FormCreate must run after
 * construction: it finds the settings, connects the database and, only if both succeed, creates
 * the exporter that FormShow and gerarClick require. gerarClick runs the export on a worker thread
 * while a local event loop keeps the window alive, and RunBridge carries the run's callbacks
 * across threads. A cancel interrupts the database statement repeatedly, then aborts the
 * connection once a grace period has passed.
 */
#include "app/principal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QSettings>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "app/marquee.h"
#include "config/encoding.h"
#include "config/pegacaminho.h"
#include "config/settings.h"
#include "data/datetime.h"
#include "engine/courttables.h"
#include "engine/runservice.h"
#include "engine/runsummary.h"
#include "generators/catalogue.h"
#include "texts/months.h"
#include "version.h"

// The icons are compiled into this static library: the linker keeps them only
// when someone asks for them by name.
static void loadResources() {
    // The static local's initializer runs once, on the first call, and C++ makes that first run
    // thread-safe. Every later call only reads `done`.
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)done;
}

namespace tcese::app {

namespace fs = std::filesystem;

namespace {

const char* const kLaterVersion = " (disponível em uma próxima versão)";

// Passes the size explicitly, so the whole std::string is converted, embedded zero bytes included.
QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
QString qs(const char* s) { return QString::fromUtf8(s); }

// Resource paths indexed by file state 0..3, matching stateIcon's range.
const char* const kStateIcons[4] = {":/icons/estado0.png", ":/icons/estado1.png", ":/icons/estado2.png",
                                    ":/icons/estado3.png"};

void clickable(QLabel* label, bool on) { label->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor); }

}  // namespace

StartOptions StartOptions::fromEnvironment() {
    StartOptions o;
    // TCESE_INI is taken only when it is set and not empty. Otherwise iniFile stays as
    // StartOptions default-constructs it.
    o.programDir = tcese::programDir();
    const char* ini = std::getenv("TCESE_INI");
    if (ini && *ini) o.iniFile = ini;
    return o;
}

QString GetBuildInfo() { return QStringLiteral(TCESE_VERSION); }

QString windowCaption(const fs::path& programDir) {
    // Looks for quenda8.exe in the program's folder, ignoring case. When the result is not a
    // regular file, or the check fails, the caption stays the form's object name.
    const fs::path quenda = findFileNoCase(programDir, "quenda8.exe");
    std::error_code ec;
    if (!fs::is_regular_file(quenda, ec)) return QStringLiteral("FrmPrincipalSE");
    const QDateTime m = QFileInfo(QString::fromStdString(quenda.string())).lastModified();
    const QDate d = m.date();
    const QTime t = m.time();
    // Builds the engine's DateTime from Qt's local date and time. Seconds are carried over;
    // milliseconds are dropped.
    const DateTime stamp{makeDate(d.year(), d.month(), d.day()), TimeOfDay::of(t.hour(), t.minute(), t.second())};
    return QStringLiteral("VORA 8.0 - MODULO TCE - SE - Atualizado dia ") + qs(dateTimeToText(stamp)) +
           QStringLiteral(" - Versão: ") + GetBuildInfo();
}

namespace {
// The same organisation and application names open the same per-user store on every call, so
// rememberedFolder and rememberFolder share one key.
QSettings userSettings() { return QSettings(QStringLiteral("tcese"), QStringLiteral("tcese-gui")); }
const QString kFolderKey = QStringLiteral("pastaSaida");
}  // namespace

QString rememberedFolder() {
    const QString dir = userSettings().value(kFolderKey).toString();
    // A remembered folder that no longer exists, or is not a directory, reads as empty, so the
    // folder field starts blank.
    return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QString();
}

void rememberFolder(const QString& folder) {
    QSettings s = userSettings();
    // QSettings writes its changes at the latest when `s` is destroyed at the end of this
    // function.
    s.setValue(kFolderKey, folder);
}

QIcon stateIcon(int state) {
    loadResources();
    // Loaded once: 125 rows share them.
    static const QIcon icons[4] = {
        QIcon(QString::fromLatin1(kStateIcons[0])), QIcon(QString::fromLatin1(kStateIcons[1])),
        QIcon(QString::fromLatin1(kStateIcons[2])), QIcon(QString::fromLatin1(kStateIcons[3]))};
    // Any state outside 0..3 gets a null icon, so that row shows none.
    return (state >= 0 && state < 4) ? icons[state] : QIcon();
}

// The run's events, passed from its thread to the window's in the order they came.
// A message waits for its box to be closed, as the run did when it ran in the window;
// a look at events waits for the window to catch up, so that a "Cancela&r" pressed
// meanwhile is seen before the next record. The bars keep only their last values.
class TFrmPrincipalSE::RunBridge : public RunObserver {
public:
    // Holds a reference to the window. gerarClick keeps the bridge on its own stack frame, so it
    // lives only for one run.
    explicit RunBridge(TFrmPrincipalSE& w) : w_(w) {}

    void fileListCleared() override {
        post([](TFrmPrincipalSE& w) { w.fileListCleared(); });
    }
    void fileCreated(int row, const FileRow& r) override {
        post([row, r](TFrmPrincipalSE& w) { w.fileCreated(row, r); });
    }
    // The pending per-file value is dropped before the close is queued. Otherwise a later
    // takeProgress could overwrite the full bar that fileClosed sets with a stale partial value.
    void fileClosed(int row, const FileRow& r) override {
        {
            std::lock_guard lock(mutex_);
            p1_.reset();  // the closed file's bar reads full
        }
        post([row, r](TFrmPrincipalSE& w) { w.fileClosed(row, r); });
    }
    // Every record: kept here, and taken by the window when it looks (no event each).
    void fileProgress(long position, long maximum) override {
        // Called from the worker on every record. Only the latest pair survives, so thousands of
        // records between two looks cost one bar update.
        std::lock_guard lock(mutex_);
        p1_ = {position, maximum};
    }
    void overallProgress(int position, int maximum) override {
        std::lock_guard lock(mutex_);
        p2_ = {position, maximum};
    }
    void processEvents() override {
        // The worker sleeps until the window's thread runs this lambda. The bars are then shown
        // only if progressInterval_ has passed since the last show.
        wait([this](TFrmPrincipalSE& w) {
            takeProgress();
            w.showProgress(false);
        });
    }
    void message(MessageKind kind, const std::string& text) override {
        // Blocks the worker for as long as the box stays open, so the run does not go past the
        // point that raised the message.
        wait([this, kind, text](TFrmPrincipalSE& w) {
            // The run answers: a cancel asked for needs the connection no more.
            if (w.cancel_) w.cancelTimer_.stop();
            takeProgress();
            w.showProgress(true);
            w.message(kind, text);
        });
    }
    // Queued like the file events, so the controls change in order with the list.
    void runStateChanged(bool running) override {
        post([running](TFrmPrincipalSE& w) { w.runStateChanged(running); });
    }

    // On the window's thread: the bars' last values, for the window to show.
    void takeProgress() {
        std::lock_guard lock(mutex_);
        if (p1_) w_.pendingP1_ = p1_;
        if (p2_) w_.pendingP2_ = p2_;
        p1_.reset();
        p2_.reset();
    }

private:
    template <class F>
    void post(F f) {
        // Queued on the window's thread in the order posted, and the worker does not wait. The
        // lambda holds a copy of f with its captured arguments, so a FileRow stays valid after the
        // callback returns.
        QMetaObject::invokeMethod(&w_, [this, f] { f(w_); }, Qt::QueuedConnection);
    }
    template <class F>
    void wait(F f) {
        // Blocks the calling thread until the window's thread has run f. Qt's blocking queued
        // connection deadlocks if called from the receiver's own thread, so only the worker's
        // callbacks use it.
        QMetaObject::invokeMethod(&w_, [this, f] { f(w_); }, Qt::BlockingQueuedConnection);
    }

    TFrmPrincipalSE& w_;
    // Guards p1_ and p2_, which the worker writes and the window's thread reads.
    std::mutex mutex_;
    // The per-file bar's last (position, maximum) pair, held as long; p2_ holds the overall bar's
    // pair as int. An empty optional means nothing new since the last take.
    std::optional<std::pair<long, long>> p1_;
    std::optional<std::pair<int, int>> p2_;
};

TFrmPrincipalSE::TFrmPrincipalSE(StartOptions options, QWidget* parent)
    : QMainWindow(parent),
      options_(std::move(options)),
      sink_(std::make_unique<MessageSink>()),
      chooseFolder_([](QWidget* p, const QString& title, const QString& start) {
          // The folder chooser and the URL opener are held as callables that the panel calls. By
          // default they are the Qt file dialog and the desktop services opener.
          return QFileDialog::getExistingDirectory(p, title, start);
      }),
      openUrl_([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      annual_(annualCatalogue()),
      monthly_(monthlyCatalogue()) {
    // Registers the icon resources before any ":/icons" path below is used.
    loadResources();
    setObjectName(QStringLiteral("FrmPrincipalSE"));
    setWindowTitle(QStringLiteral("FrmPrincipalSE"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/programa.png")));
    setMinimumSize(900, 640);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildHeader());
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildSideBar());
    auto* work = new QWidget(central);
    work->setObjectName(QStringLiteral("workArea"));
    // A palette, not a style sheet: a sheet would style every widget painted during a run.
    QPalette workPalette = work->palette();
    // Uses a light grey-teal as the work area's background.
    workPalette.setColor(QPalette::Window, QColor(0xe8, 0xed, 0xed));
    work->setPalette(workPalette);
    work->setAutoFillBackground(true);
    auto* workLayout = new QVBoxLayout(work);
    workLayout->setContentsMargins(8, 8, 8, 8);
    startHint = new QLabel(QStringLiteral("Clique em \"Gerar Arquivos\", escolha o mês, a entidade e a pasta e clique em "
                                          "\"Gerar\"."),
                           work);
    startHint->setObjectName(QStringLiteral("startHint"));
    startHint->setAlignment(Qt::AlignCenter);
    startHint->setWordWrap(true);
    // The hint gets stretch 1 and fills the work area while the panel is hidden.
    workLayout->addWidget(startHint, 1);
    workLayout->addWidget(buildPanel());
    body->addWidget(work, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);
    buildStatusBar();

    connect(&clockTimer_, &QTimer::timeout, this, &TFrmPrincipalSE::tick);
    // Ticks every 100 ms, so the clock changes within a tenth of a second of each new second. Each
    // tick also pulls the run's progress.
    clockTimer_.start(100);
    // Called once right away so the clock and date are filled before the first timeout.
    tick();
    // setInterval reads kCancelRetry's count as milliseconds.
    cancelTimer_.setInterval(static_cast<int>(kCancelRetry.count()));
    connect(&cancelTimer_, &QTimer::timeout, this, &TFrmPrincipalSE::pressCancel);
}

TFrmPrincipalSE::~TFrmPrincipalSE() {
    // Without a worker thread there is nothing to stop.
    if (!worker_.joinable()) return;
    // Destroyed during a run (the program ending): the run is stopped and waited for,
    // its events still handled, so that no file is left open behind our back.
    cancelRun();
    while (inRun_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (worker_.joinable()) worker_.join();
}

QWidget* TFrmPrincipalSE::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    header->setAttribute(Qt::WA_StyledBackground);
    // The background rule is scoped by object name, so it colours only the header. Every label
    // inside it gets white text.
    header->setStyleSheet(QStringLiteral("#header { background: #008080; } QLabel { color: white; }"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 8, 14, 8);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* court = new QLabel(QStringLiteral("Tribunal de Contas do Estado do Sergipe"), header);
    court->setObjectName(QStringLiteral("lblTribunal"));
    QFont f = court->font();
    f.setBold(true);
    // Makes the court's name 1.6 times the label's default point size, and bold.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    court->setFont(f);
    auto* product =
        new QLabel(QStringLiteral("VORA - Sistema de Contabilidade Pública - VERSÃO EXPORTAÇÃO (SISAP) "), header);
    product->setObjectName(QStringLiteral("lblProduto"));
    titles->addWidget(court);
    titles->addWidget(product);
    row->addLayout(titles, 1);

    Image1 = new QLabel(header);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/fabricante.png")).pixmap(40, 40));
    auto* maker = new QVBoxLayout;
    maker->setSpacing(0);
    Label4 = new QLabel(QStringLiteral("Tavrel S/C Software Ltda."), header);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new QLabel(qs(kMakerSite), header);
    Label5->setObjectName(QStringLiteral("Label5"));
    // An empty site string hides the site label. Image1Click then does nothing and the cursors
    // stay arrows.
    Label5->setVisible(*kMakerSite != '\0');
    maker->addStretch();
    maker->addWidget(Label4);
    maker->addWidget(Label5);
    maker->addStretch();
    row->addWidget(Image1);
    row->addLayout(maker);
    const bool makerLink = *kMakerSite != '\0';
    // All three widgets get this window as event filter, so a click on any of them opens the
    // maker's site.
    for (QLabel* l : {Image1, Label4, Label5}) {
        clickable(l, makerLink);
        l->installEventFilter(this);
    }
    return header;
}

// Keeps the hint in a dynamic property as well as in the tooltip. setScreen rebuilds the tooltip
// from it, with or without the later-version suffix.
QPushButton* TFrmPrincipalSE::sideButton(const char* name, const char* caption, const char* hint, const char* icon) {
    auto* b = new QPushButton(qs(caption));
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(qs(hint));
    b->setProperty("hint", qs(hint));
    b->setIcon(QIcon(QString::fromLatin1(icon)));
    b->setIconSize(QSize(24, 24));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QWidget* TFrmPrincipalSE::buildSideBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("sideBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        QStringLiteral("#sideBar { background: #008080; }"
                       "QLabel[group=\"true\"] { background: #005a5a; color: white; font-weight: bold;"
                       "  padding: 5px 8px; border-top: 1px solid #2aa; }"
                       "QPushButton { color: white; text-align: left; padding: 6px 10px; border: none;"
                       "  background: transparent; }"
                       "QPushButton:hover { background: #0a9a9a; }"
                       "QPushButton:pressed { background: #006868; }"
                       "QPushButton:disabled { color: #8fc4c4; }"));
    bar->setFixedWidth(190);
    auto* col = new QVBoxLayout(bar);
    col->setContentsMargins(0, 0, 0, 10);
    col->setSpacing(1);

    auto group = [&](const char* title) {
        auto* l = new QLabel(qs(title), bar);
        l->setProperty("group", true);
        col->addWidget(l);
    };
    group("Arquivos");
    sbgera =
        sideButton("sbgera", "Gerar Arquivos", "Gerador de Arquivos para Importação no SISAP", ":/icons/sb_gerar.png");
    col->addWidget(sbgera);
    connect(sbgera, &QPushButton::clicked, this, &TFrmPrincipalSE::sbgeraClick);

    col->addSpacing(8);
    group("Cadastros/Relac.");
    SbUnid = sideButton("SbUnid", "&Unid. Gestora", "Cadastro da Unidade Gestora", ":/icons/sb_unid.png");
    SbOrc = sideButton("SbOrc", "&Orçamento", "Parâmetros do Orçamento do TCE/SE", ":/icons/sb_orc.png");
    SbPlano = sideButton("SbPlano", "&Plano de Contas", "Plano de Contas do TCE/SE", ":/icons/sb_plano.png");
    SbDesp = sideButton("SbDesp", "Relac. &Despesas", "Relacionamento de Despesas", ":/icons/sb_desp.png");
    sbcomissao = sideButton("sbcomissao", "Comissão", "Cadastro de Dispensa/Inexigilidade", ":/icons/sb_comissao.png");
    sbdispensa =
        sideButton("sbdispensa", "Dispensa/Inexig.", "Cadastro de Dispensa/Inexigilidade", ":/icons/sb_dispensa.png");
    // These six buttons start disabled with the later-version suffix. Each has an empty opener in
    // screens_ until setScreen supplies one.
    for (QPushButton* b : {SbUnid, SbOrc, SbPlano, SbDesp, sbcomissao, sbdispensa}) {
        col->addWidget(b);
        screens_.emplace_back(b, nullptr);
        b->setEnabled(false);
        b->setToolTip(b->property("hint").toString() + qs(kLaterVersion));
        // Looks the opener up in screens_ at click time, so an opener set after construction is
        // used, and an empty one does nothing.
        connect(b, &QPushButton::clicked, this, [this, b] {
            if (inRun_) return;  // the data module is the run's
            for (auto& [button, open] : screens_) {
                if (button == b && open) open(*this);
            }
        });
    }
    col->addStretch(1);

    Image2 = new QLabel(bar);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(QIcon(QStringLiteral(":/icons/tribunal.png")).pixmap(96, 96));
    Image2->setAlignment(Qt::AlignCenter);
    // The court's address shows as the emblem's tooltip; the click is handled in eventFilter.
    Image2->setToolTip(qs(kCourtSite));
    clickable(Image2, true);
    Image2->installEventFilter(this);
    col->addWidget(Image2);
    return bar;
}

QWidget* TFrmPrincipalSE::buildPanel() {
    pnPrinc = new QWidget(this);
    pnPrinc->setObjectName(QStringLiteral("pnPrinc"));
    auto* col = new QVBoxLayout(pnPrinc);
    col->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    auto* gbMes = new QGroupBox(QStringLiteral("Mês de Referência"), pnPrinc);
    cbmes = new QComboBox(gbMes);
    cbmes->setObjectName(QStringLiteral("cbmes"));
    for (const char* e : kMonthEntries) cbmes->addItem(qs(e));
    cbmes->setMaxVisibleItems(14);
    // No month is selected at start. gerarClick then sends month 0 and leaves it to the run to
    // refuse.
    cbmes->setCurrentIndex(-1);
    (new QVBoxLayout(gbMes))->addWidget(cbmes);
    auto* gbEnt = new QGroupBox(QStringLiteral("Selecione a Entidade"), pnPrinc);
    CbEnt = new QComboBox(gbEnt);
    CbEnt->setObjectName(QStringLiteral("CbEnt"));
    CbEnt->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Keeps the entity box wide enough for 30 characters, whatever entries it holds.
    CbEnt->setMinimumContentsLength(30);
    (new QVBoxLayout(gbEnt))->addWidget(CbEnt);
    top->addWidget(gbMes, 1);
    top->addWidget(gbEnt, 2);
    col->addLayout(top);

    auto* gbLocal = new QGroupBox(QStringLiteral("Local onde os Arquivos serão Gerados"), pnPrinc);
    auto* localRow = new QHBoxLayout(gbLocal);
    edtLocal = new QLineEdit(gbLocal);
    edtLocal->setObjectName(QStringLiteral("edtLocal"));
    edtLocal->setReadOnly(true);
    // Read-only: the folder changes only through the button next to it, which also remembers it.
    edtLocal->setText(rememberedFolder());
    RzRapidFireButton1 = new QToolButton(gbLocal);
    RzRapidFireButton1->setObjectName(QStringLiteral("RzRapidFireButton1"));
    RzRapidFireButton1->setIcon(QIcon(QStringLiteral(":/icons/pasta.png")));
    RzRapidFireButton1->setToolTip(QStringLiteral("Selecione a Pasta onde os Arquivos Serão Gerados"));
    localRow->addWidget(edtLocal, 1);
    localRow->addWidget(RzRapidFireButton1);
    connect(RzRapidFireButton1, &QToolButton::clicked, this, &TFrmPrincipalSE::RzRapidFireButton1Click);
    col->addWidget(gbLocal);

    lstArqs = new QTreeWidget(pnPrinc);
    lstArqs->setObjectName(QStringLiteral("lstArqs"));
    lstArqs->setColumnCount(4);
    lstArqs->setHeaderLabels({QStringLiteral("Arquivo Gerado"), QStringLiteral("Linhas"), QStringLiteral("Data"),
                              QStringLiteral("Tamanho")});
    lstArqs->setRootIsDecorated(false);
    lstArqs->setUniformRowHeights(true);
    lstArqs->setItemsExpandable(false);
    lstArqs->setSelectionMode(QAbstractItemView::SingleSelection);
    lstArqs->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstArqs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstArqs->setAllColumnsShowFocus(true);
    lstArqs->header()->setStretchLastSection(false);
    lstArqs->header()->setSectionsMovable(false);
    lstArqs->setColumnWidth(0, 370);
    lstArqs->setColumnWidth(1, 60);
    lstArqs->setColumnWidth(2, 80);
    // These widths sum to 610 px.
    lstArqs->setColumnWidth(3, 100);
    // The name takes what the list is wider than 610 px, so rows and their highlight
    // reach the right edge.
    lstArqs->header()->setMinimumSectionSize(60);
    lstArqs->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstArqs->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    lstArqs->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    col->addWidget(lstArqs, 1);
    // The hint is a child of the list's viewport. eventFilter keeps it sized to the viewport on
    // every resize, and showEmptyListHint shows it only while the list is empty.
    emptyListHint = new QLabel(QStringLiteral("Escolha o mês, a entidade e a pasta e clique em \"Gerar\"."),
                               lstArqs->viewport());
    emptyListHint->setObjectName(QStringLiteral("emptyListHint"));
    emptyListHint->setAlignment(Qt::AlignCenter);
    emptyListHint->setWordWrap(true);
    emptyListHint->setForegroundRole(QPalette::PlaceholderText);
    lstArqs->viewport()->installEventFilter(this);
    // Changing the month or the entity clears the previous run's list, summary and bars, except
    // while a run is going.
    connect(cbmes, &QComboBox::currentIndexChanged, this, &TFrmPrincipalSE::forgetLastRun);
    connect(CbEnt, &QComboBox::currentIndexChanged, this, &TFrmPrincipalSE::forgetLastRun);
    lblResumo = new QLabel(pnPrinc);
    lblResumo->setObjectName(QStringLiteral("lblResumo"));
    lblResumo->setWordWrap(true);  // after a cancel it names a whole path
    col->addWidget(lblResumo);

    auto* legend = new QHBoxLayout;
    // Builds a legend with one icon and text per file state 0..3, from the same icons the rows
    // use.
    for (int s = 0; s < 4; ++s) {
        auto* icon = new QLabel(pnPrinc);
        icon->setPixmap(stateIcon(s).pixmap(16, 16));
        auto* text = new QLabel(qs(fileStateLegend(s)), pnPrinc);
        text->setObjectName(QStringLiteral("legenda%1").arg(s));
        legend->addWidget(icon);
        legend->addWidget(text);
        legend->addSpacing(18);
    }
    legend->addStretch(1);
    col->addLayout(legend);

    auto bar = [&](const char* name, const char* label) {
        col->addWidget(new QLabel(qs(label), pnPrinc));
        auto* b = new QProgressBar(pnPrinc);
        b->setObjectName(QString::fromLatin1(name));
        // A 0..100 range with value 0 stands until the first progress arrives.
        b->setRange(0, 100);
        b->setValue(0);
        col->addWidget(b);
        return b;
    };
    p1 = bar("p1", "Arquivo Atual");
    p2 = bar("p2", "Progresso Geral de Criação dos Arquivos de Envio ao Tribunal de Contas");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnLog = new QPushButton(QStringLiteral("&Visualizar Log "), pnPrinc);
    btnLog->setObjectName(QStringLiteral("btnLog"));
    btnLog->setIcon(QIcon(QStringLiteral(":/icons/log.png")));
    btnLog->setEnabled(false);
    btnLog->setToolTip(QStringLiteral("Relatório do log") + qs(kLaterVersion));
    connect(btnLog, &QPushButton::clicked, this, [this] {
        // Checked again at click time, so a click during a run is dropped even if the button was
        // still enabled.
        if (logViewer_ && !runControls_ && !inRun_) logViewer_(*this);
    });
    gerar = new QPushButton(QStringLiteral("&Gerar"), pnPrinc);
    gerar->setObjectName(QStringLiteral("gerar"));
    gerar->setIcon(QIcon(QStringLiteral(":/icons/gerar.png")));
    connect(gerar, &QPushButton::clicked, this, &TFrmPrincipalSE::gerarClick);
    Fechar = new QPushButton(QStringLiteral("&Fechar"), pnPrinc);
    Fechar->setObjectName(QStringLiteral("Fechar"));
    Fechar->setIcon(QIcon(QStringLiteral(":/icons/fechar.png")));
    connect(Fechar, &QPushButton::clicked, this, &TFrmPrincipalSE::FecharClick);
    for (QPushButton* b : {btnLog, gerar, Fechar}) {
        b->setIconSize(QSize(24, 24));
        b->setMinimumWidth(130);
        buttons->addWidget(b);
    }
    col->addLayout(buttons);

    // The panel starts hidden and disabled; sbgeraClick shows it, and FecharClick outside a run
    // hides it again.
    pnPrinc->hide();
    pnPrinc->setEnabled(false);
    return pnPrinc;
}

void TFrmPrincipalSE::buildStatusBar() {
    QStatusBar* sb = statusBar();
    sb->setSizeGripEnabled(false);
    auto pane = [&](const char* name, const QString& text, int stretch) {
        auto* l = new QLabel(text, sb);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(6, 0, 6, 0);
        sb->addWidget(l, stretch);
        return l;
    };
    // Moves the text one pixel every 50 ms, that is, 20 px per second.
    marquee = new Marquee(QStringLiteral("Tribunal de Contas do Estado do Sergipe"), 50, sb);
    marquee->setObjectName(QStringLiteral("marquee"));
    // The marquee keeps room for its whole text plus 40 px, so the other panes cannot squeeze it.
    marquee->setMinimumWidth(marquee->sizeHint().width());
    sb->addWidget(marquee);
    Exerc = pane("Exerc", QString(), 0);
    // Minimum widths are measured on sample texts, so the panes keep their size as their text
    // changes.
    Exerc->setMinimumWidth(Exerc->fontMetrics().horizontalAdvance(QStringLiteral("Ex: 0000")) + 16);
    clockPane = pane("clockPane", QString(), 0);
    clockPane->setMinimumWidth(clockPane->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 16);
    clockPane->setAlignment(Qt::AlignCenter);
    datePane = pane("datePane", QString(), 0);
    datePane->setMinimumWidth(
        datePane->fontMetrics().horizontalAdvance(QStringLiteral("quarta-feira, 30 de setembro de 2000")) + 16);
    datePane->setAlignment(Qt::AlignCenter);
    Vrs = pane("Vrs", QString(), 0);
    Vrs->setMinimumWidth(Vrs->fontMetrics().horizontalAdvance(QStringLiteral("Vrs: 8.0.0.3")) + 16);
    makerPane = pane("makerPane", QStringLiteral("Tavrel SC Ltda. - Software"), 1);
}

void TFrmPrincipalSE::tick() {
    // During a run, this pulls the bridge's latest bar values and shows them if progressInterval_
    // allows. The bars move even while the worker makes no look.
    if (bridge_) {
        bridge_->takeProgress();
        showProgress(false);
    }
    // A label's new text lays the status bar out again: only when it changes.
    const QDateTime n = QDateTime::currentDateTime();
    // The hour has no leading zero, for example 9:05:07.
    const QString time = n.time().toString(QStringLiteral("H:mm:ss"));
    if (clockPane->text() != time) clockPane->setText(time);
    if (n.date() != shownDate_) {
        shownDate_ = n.date();
        // The date pane is rebuilt only when the day changes, using the long Brazilian Portuguese
        // date form.
        datePane->setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n.date(), QLocale::LongFormat));
    }
}

void TFrmPrincipalSE::setMessageSink(std::unique_ptr<MessageSink> sink) {
    // A null sink is replaced by the default one, so sink_ is never null.
    sink_ = sink ? std::move(sink) : std::make_unique<MessageSink>();
}

void TFrmPrincipalSE::showMessage(MessageKind kind, const QString& text, const QString& detail) {
    sink_->show(this, kind, text, detail);
}

void TFrmPrincipalSE::setCatalogues(std::span<const CatalogueStep> annual, std::span<const CatalogueStep> monthly) {
    // The spans hold no copy, so the steps they point to must outlive every run that uses them.
    annual_ = annual;
    monthly_ = monthly;
}

void TFrmPrincipalSE::setScreen(QPushButton* button, ScreenOpener open) {
    for (auto& [b, o] : screens_) {
        // Only the row whose button matches changes; a button missing from screens_ is ignored.
        if (b != button) continue;
        o = std::move(open);
        b->setToolTip(b->property("hint").toString() + (o ? QString() : qs(kLaterVersion)));
        // An empty opener restores the suffix and disables the button. During a run the button
        // stays disabled either way.
        b->setEnabled(o && !runControls_);
    }
}

void TFrmPrincipalSE::setLogViewer(ScreenOpener open) {
    logViewer_ = std::move(open);
    btnLog->setToolTip(logViewer_ ? QString() : QStringLiteral("Relatório do log") + qs(kLaterVersion));
    // Like setScreen: enabled only with a viewer and outside a run.
    btnLog->setEnabled(logViewer_ && !runControls_);
}

// Returns false, after showing a message, when no settings file is found or the database cannot be
// connected. The exporter exists only after both succeed.
bool TFrmPrincipalSE::FormCreate() {
    setWindowTitle(windowCaption(options_.programDir));
    dm_.closeDataSets();
    try {
        // May replace iniFile with the path actually found among settingsPlaces. The advice text
        // travels in the error when none is found.
        options_.iniFile = locateSettings(
            options_.iniFile, "Indique o arquivo com a variável TCESE_INI ou copie-o para um desses lugares.",
            options_.settingsPlaces);
    } catch (const SettingsError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        showMessage(MessageKind::Error, qs(e.what()));
        return false;
    }
    try {
        const Settings settings = Settings::load(options_.iniFile);
        // The hook captures a copy of the settings, so it can run long after this call, on every
        // connect, reconnects included.
        dm_.Conexao.setBeforeConnect([this, settings](Connection& c) {
            // Also from a run's thread, when it opens again a connection that fell.
            QMetaObject::invokeMethod(
                Exerc, [label = Exerc, text = QStringLiteral("Ex: ") + qs(settings.Ano)] { label->setText(text); },
                QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
            c.setDatabase(ConexaoBeforeConnect(settings));
        });
        dm_.Conexao.connect();
    } catch (const std::exception& e) {
        // Also on stderr: whoever starts the program from a terminal or a script sees why.
        std::fprintf(stderr, "%s\n%s\n", qPrintable(messageText(qs(kConnectError))), e.what());
        // Advice on what to do goes in the box itself; the engine's text under the details.
        const auto* db = dynamic_cast<const DatabaseError*>(&e);
        // Firebird's own words are English: a line of ours says what they are about.
        const QString said = db && !db->reason().empty()
                                 ? QStringLiteral("A base de dados não pôde ser aberta. Resposta do Firebird (em inglês):\n")
                                 : QString();
        if (db && !db->advice().empty()) {
            // Puts the advice after the error text, separated by two carriage returns. The
            // technical text goes under the details, after `said`.
            showMessage(MessageKind::Error, qs(kConnectError) + QStringLiteral("\r\r") + qs(db->advice()),
                        said + qs(db->technical()));
        } else {
            showMessage(MessageKind::Error, qs(kConnectError), said + qs(e.what()));
        }
        return false;
    }
    Vrs->setText(QStringLiteral("Vrs: ") + GetBuildInfo());
    // The window itself is given as the exporter's observer.
    exporter_ = std::make_unique<Exporter>(dm_, static_cast<RunObserver&>(*this), options_.iniFile);
    return true;
}

void TFrmPrincipalSE::FormShow() {
    CbEnt->clear();
    if (!exporter_) return;
    try {
        // On failure the message is shown and whatever entries were already added stay.
        for (const std::string& e : entityEntries(dm_)) CbEnt->addItem(qs(e));
    } catch (const std::exception& e) {
        showMessage(MessageKind::Error, qs(e.what()));
    }
    // The first entity is chosen, if any, so gerarClick has one to send.
    if (CbEnt->count() > 0) CbEnt->setCurrentIndex(0);
}

std::string TFrmPrincipalSE::entityCode() const {
    // Takes the selected entry's two-character prefix; gerarClick instead reads the entity number
    // with left(2).toInt().
    return std::string(utf8Prefix(CbEnt->currentText().toStdString(), 2));
}

void TFrmPrincipalSE::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // shown_ makes FormShow run on the first show only, not each time the window is shown again.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmPrincipalSE::closeEvent(QCloseEvent* e) {
    if (inRun_) {
        // The run is still going: stop it and close once it has ended, its file
        // marked incomplete.
        e->ignore();
        // gerarClick reads this flag after the run ends and closes the window then.
        closeAfterRun_ = true;
        cancelRun();
        return;
    }
    QMainWindow::closeEvent(e);
}

bool TFrmPrincipalSE::eventFilter(QObject* watched, QEvent* e) {
    if (lstArqs && watched == lstArqs->viewport() && e->type() == QEvent::Resize) {
        // Keeps the empty-list hint 12 px inside the viewport. Returning false lets the viewport
        // handle its resize as usual.
        emptyListHint->setGeometry(lstArqs->viewport()->rect().adjusted(12, 12, -12, -12));
        return false;
    }
    // The click acts on release. Returning true keeps the label from handling that release itself.
    if (e->type() == QEvent::MouseButtonRelease) {
        if (watched == Image2) {
            Image2Click();
            return true;
        }
        if (watched == Image1 || watched == Label4 || watched == Label5) {
            Image1Click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void TFrmPrincipalSE::Image1Click() {
    if (*kMakerSite != '\0') openUrl_(QUrl(qs(kMakerSite)));
}

void TFrmPrincipalSE::Image2Click() { openUrl_(QUrl(qs(kCourtSite))); }

void TFrmPrincipalSE::sbgeraClick() {
    startHint->hide();
    pnPrinc->setEnabled(true);
    pnPrinc->show();
}

void TFrmPrincipalSE::RzRapidFireButton1Click() {
    // Starts from the folder already chosen, or else from the remembered one.
    const QString start = edtLocal->text().isEmpty() ? rememberedFolder() : edtLocal->text();
    const QString dir = chooseFolder_(this, QStringLiteral("Selecione a Pasta onde os Arquivos Serão Gerados"), start);
    if (dir.isEmpty()) return;
    // Stores the folder with a trailing slash, for example /home/u/saida becomes /home/u/saida/,
    // and remembers that form.
    edtLocal->setText(dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/'));
    rememberFolder(edtLocal->text());
}

void TFrmPrincipalSE::forgetLastRun() {
    // During a run the list belongs to the run, so the selection change leaves it alone.
    if (runControls_ || inRun_) return;
    lstArqs->clear();
    lblResumo->clear();
    pendingP1_.reset();
    pendingP2_.reset();
    scrollPending_ = false;
    // Resets both bars to a 0..100 range at 0, as buildPanel created them.
    p1->setRange(0, 100);
    p1->setValue(0);
    p2->setRange(0, 100);
    p2->setValue(0);
    showEmptyListHint();
}

void TFrmPrincipalSE::showEmptyListHint() { emptyListHint->setVisible(lstArqs->topLevelItemCount() == 0); }

void TFrmPrincipalSE::gerarClick() {
    // A click that reaches us while a cancelled run is still unwinding waits for nothing: it is dropped.
    if (inRun_ || !exporter_) return;
    ExportRequest req;
    req.ini = options_.iniFile;
    // The month is the number in the entry's first two characters. With no month chosen it is 0,
    // and the NoMonth outcome then sends focus back to the month box.
    req.months = {cbmes->currentIndex() >= 0 ? cbmes->currentText().left(2).toInt() : 0};
    // With no entity listed, req.entities stays as ExportRequest default-constructs it.
    if (CbEnt->count() > 0) req.entities = {CbEnt->currentText().left(2).toInt()};
    req.folder = edtLocal->text().toStdString();
    // The run reads cancel_ through this pointer. cancelRun sets it on the window's thread.
    req.cancel = &cancel_;
    req.annual = annual_;
    req.monthly = monthly_;

    // The data module is the run's until it ends: what could touch it from the window
    // (the register screens, the log viewer, another run) is disabled by the run's
    // controls, and a click that comes anyway is dropped while inRun_.
    inRun_ = true;
    // Cleared for this run, so a cancel from an earlier run does not stop it.
    cancel_ = false;
    ExportOutcome outcome;
    // The bridge lives in this frame, and bridge_ lets tick pull its progress. bridge_ is cleared
    // before the frame ends.
    RunBridge bridge(*this);
    bridge_ = &bridge;
    QEventLoop loop;
    // The worker captures outcome, req, bridge and loop by reference. All of them live in this
    // frame, which stays until the join below.
    worker_ = std::thread([&] {
        try {
            outcome = runExport(dm_, req, bridge);
        } catch (const std::exception& e) {
            outcome.error = e.what();
        }
        // Quit is queued, so it runs on the window's thread after every event the run posted
        // before it.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The window goes on here while the run goes on its thread.
    loop.exec();
    worker_.join();
    // Takes whatever bar values the run left after the loop ended.
    bridge.takeProgress();
    bridge_ = nullptr;
    inRun_ = false;
    // Stops any cancel still repeating, now that the run has ended.
    cancelTimer_.stop();

    lastRun_ = RunResult{};
    lastOutputDir_.clear();
    if (!outcome.runs.empty()) {
        const RunReport& r = outcome.runs.front();
        lastRun_.outcome = r.outcome;
        // A report counts as having errors by its status or by a non-empty problem list.
        lastRun_.hadErrors = r.status == kStatusProblems || !r.problems.empty();
        lastRun_.error = r.error;
        lastRun_.logFile = r.logFile;
        lastOutputDir_ = r.outputDir;
    } else if (!outcome.error.empty()) {
        // Stopped by an error outside the generators: shown, controls as the run left them.
        lastRun_.error = outcome.error;
        showMessage(MessageKind::Error, qs(outcome.error));
    } else if (cancel_) {
        lastRun_.outcome = RunOutcome::Cancelled;  // before the run started
    }
    // Forces the final bar values through, whatever the interval.
    showProgress(true);
    // The run is over whichever way it ended: after an error the file it stopped in
    // keeps what was written, and the controls come back so that another folder or
    // month can be chosen.
    if (runControls_) setRunControls(false);
    // Re-enabled here, since cancelRun disabled it for the length of the cancel.
    Fechar->setEnabled(true);
    showRunSummary();
    if (lastRun_.outcome == RunOutcome::NoMonth) cbmes->setFocus();
    if (lastRun_.outcome == RunOutcome::NoFolder) edtLocal->setFocus();
    // A close asked for during the run is carried out now that inRun_ is false.
    if (closeAfterRun_) close();
}

void TFrmPrincipalSE::FecharClick() {
    if (!inRun_) {
        // Hidden and disabled; the controls keep their own state for the next show.
        pnPrinc->hide();
        pnPrinc->setEnabled(false);
        startHint->show();
        return;
    }
    // During a run, Fechar acts as the cancel button.
    cancelRun();
}

void TFrmPrincipalSE::cancelRun() {
    // A second press while a cancel is already in progress does nothing.
    if (!inRun_ || cancel_) return;
    // Once: the run says "Operação Cancelada!" when it stops.
    Fechar->setEnabled(false);
    cancel_ = true;
    // The grace period is measured from this first press.
    cancelSince_ = std::chrono::steady_clock::now();
    // Interrupts at once, then again on every timer tick.
    pressCancel();
    cancelTimer_.start();
}

void TFrmPrincipalSE::pressCancel() {
    if (!inRun_) {
        cancelTimer_.stop();
        return;
    }
    // As the command line does: the statement is interrupted again now and then (one
    // may start between two tries), and a server that answers none of it within a few
    // seconds has its connection cut.
    if (std::chrono::steady_clock::now() - cancelSince_ < kCancelGrace) {
        // Within the grace period the statement is interrupted again and the connection stays
        // open.
        dm_.Conexao.cancelOperation();
    } else {
        // Past the grace period the connection is aborted, and there is no further try.
        dm_.Conexao.abortOperation();
        cancelTimer_.stop();
    }
}

void TFrmPrincipalSE::setRunControls(bool running) {
    // runControls_ also gates forgetLastRun, setScreen, setLogViewer and the log button's click.
    runControls_ = running;
    gerar->setEnabled(!running);
    if (running) {
        // During a run, Fechar is relabelled as the cancel button. Its enabled state is left to
        // cancelRun and gerarClick.
        Fechar->setText(QStringLiteral("Cancela&r"));
        Fechar->setIcon(QIcon(QStringLiteral(":/icons/cancelar.png")));
    } else {
        Fechar->setText(QStringLiteral("Fecha&r"));
        Fechar->setIcon(QIcon(QStringLiteral(":/icons/fechar.png")));
    }
    sbgera->setEnabled(!running);
    // A screen button is enabled only outside a run and only when it has an opener.
    for (auto& [b, open] : screens_) b->setEnabled(!running && open);
    // The run's values must not change while it runs.
    cbmes->setEnabled(!running);
    CbEnt->setEnabled(!running);
    RzRapidFireButton1->setEnabled(!running);
    btnLog->setEnabled(!running && logViewer_);
}

// --- the run, as the window shows it

void TFrmPrincipalSE::fileListCleared() {
    // Also clears the summary, so a new run's list does not sit under the previous run's summary.
    lstArqs->clear();
    lblResumo->clear();
}

// Reads each row's state back from kStateRole. The first row with errors is remembered, and the
// last row still filling is taken as the one where the run stopped.
void TFrmPrincipalSE::showRunSummary() {
    std::vector<int> states;
    QTreeWidgetItem* firstWithErrors = nullptr;
    QTreeWidgetItem* stopped = nullptr;
    for (int i = 0; i < lstArqs->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lstArqs->topLevelItem(i);
        const int state = item->data(0, kStateRole).toInt();
        states.push_back(state);
        if (state == kStateWithErrors && !firstWithErrors) firstWithErrors = item;
        if (state == kStateFilling) stopped = item;
    }
    showEmptyListHint();
    // The same words as the browser's, with what happened after the counts.
    const std::string incomplete = stopped ? lastOutputDir_ + stopped->text(0).toStdString() : std::string();
    // The summary comes from runSummary with the row states, the outcome, the error flag and that
    // path. The path is empty when no row is still filling.
    lblResumo->setText(qs(runSummary(states, lastRun_.outcome, lastRun_.hadErrors, incomplete)));
    // Centred: the longer summary takes room from the list.
    if (stopped) lstArqs->scrollToItem(stopped, QAbstractItemView::PositionAtCenter);
    // After a complete run the user goes first to what needs correcting; after a
    // cancel or an error the list stays on the file where the run stopped.
    if (firstWithErrors && lastRun_.outcome == RunOutcome::Completed) {
        lstArqs->setCurrentItem(firstWithErrors);
        lstArqs->scrollToItem(firstWithErrors, QAbstractItemView::PositionAtTop);
    }
}

void TFrmPrincipalSE::showRow(QTreeWidgetItem* item, const FileRow& r) {
    item->setText(0, qs(r.fileName));
    item->setText(1, qs(r.lines));
    item->setText(2, qs(r.date));
    item->setText(3, qs(r.size));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    item->setIcon(0, stateIcon(r.stateIndex));
    // The state is also stored as item data, which showRunSummary reads back after the run.
    item->setData(0, kStateRole, r.stateIndex);
}

void TFrmPrincipalSE::fileCreated(int row, const FileRow& r) {
    auto* item = new QTreeWidgetItem;
    showRow(item, r);
    // Clamps the row to the list's size: row 7 in a list of 3 inserts at 3 (the end), and a
    // negative row goes first.
    lstArqs->insertTopLevelItem(std::clamp(row, 0, lstArqs->topLevelItemCount()), item);
    emptyListHint->hide();
    // Followed with the bars: scrolling repaints the whole list.
    scrollPending_ = true;
    if (!lstArqs->hasFocus()) lstArqs->setFocus();
}

void TFrmPrincipalSE::fileClosed(int row, const FileRow& r) {
    // A row that does not exist is left alone.
    if (QTreeWidgetItem* item = lstArqs->topLevelItem(row)) showRow(item, r);
    // A closed file is done, records or not: the current-file bar reads full.
    pendingP1_ = {1, 1};
}

// The bars are set for every record and every file: a bar measures its groove and
// repaints at once on each change, so their values wait for the next time the
// window is let run, and are shown at most every `progressInterval_`.
void TFrmPrincipalSE::fileProgress(long position, long maximum) { pendingP1_ = {position, maximum}; }

// Used when the window itself is the observer. The value waits in pendingP2_ for showProgress.
void TFrmPrincipalSE::overallProgress(int position, int maximum) { pendingP2_ = {position, maximum}; }

void TFrmPrincipalSE::showProgress(bool now) {
    // Returns at once when nothing is pending; `now` skips only the interval check.
    if (!pendingP1_ && !pendingP2_ && !scrollPending_) return;
    const auto t = std::chrono::steady_clock::now();
    // If the last show was more recent than progressInterval_, the values stay pending for the
    // next call.
    if (!now && t - progressShown_ < progressInterval_) return;
    progressShown_ = t;
    if (pendingP1_) {
        const auto [position, maximum] = *pendingP1_;
        pendingP1_.reset();
        if (maximum <= 0) {
            p1->setRange(0, 100);  // 0..0 would make the bar a busy indicator
            p1->setValue(0);
        } else {
            // QProgressBar counts in int. A maximum of 3 000 000 000 gives a range of 2147483647,
            // with the position clamped to it.
            const long top = std::min<long>(maximum, std::numeric_limits<int>::max());
            p1->setRange(0, static_cast<int>(top));
            p1->setValue(static_cast<int>(std::clamp<long>(position, 0, top)));
        }
    }
    if (scrollPending_ && lstArqs->topLevelItemCount() > 0) {
        scrollPending_ = false;
        // Scrolls to the last row, where the newest file was added.
        lstArqs->scrollToItem(lstArqs->topLevelItem(lstArqs->topLevelItemCount() - 1));
    }
    if (pendingP2_) {
        const auto [position, maximum] = *pendingP2_;
        pendingP2_.reset();
        // A non-positive maximum shows an empty 0..100 bar. Otherwise the position is capped at
        // the maximum.
        p2->setRange(0, maximum > 0 ? maximum : 100);
        p2->setValue(maximum > 0 ? std::min(position, maximum) : 0);
    }
}

void TFrmPrincipalSE::processEvents() {
    // Shows the bars, if the interval allows, before letting pending events run.
    showProgress(false);
    QCoreApplication::processEvents();
}

void TFrmPrincipalSE::message(MessageKind kind, const std::string& text) {
    const QString t = qs(text);
    // This exact text gets the see-the-log advice as its detail.
    if (t == QLatin1String("Arquivos Gerados com Erro!")) {
        showMessage(kind, t, qs(kSeeTheLog));
        return;
    }
    if (kind == MessageKind::Error) {
        // An engine error is shown split: our part as the message, the database's words in the
        // details.
        const EngineText split = splitEngineText(t);
        if (!split.engine.isEmpty()) {
            showMessage(kind, split.ours,
                        QStringLiteral("A geração parou neste erro. Resposta da base de dados (em inglês):\n") +
                            split.engine);
            return;
        }
    }
    showMessage(kind, t);
}

// Called through the bridge's queued event, so the controls change on the window's thread.
void TFrmPrincipalSE::runStateChanged(bool running) { setRunControls(running); }

}  // namespace tcese::app
