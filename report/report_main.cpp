// tcese-report: the log report of a month's saved log as a PDF, without a display.
// Started by "tcese report"; the command line itself links no Qt.
#include <CLI/CLI.hpp>

#include <QGuiApplication>

#include <cstdlib>
#include <iostream>

#include "config/pegacaminho.h"
#include "config/settings.h"
#include "data/datamodule.h"
#include "data/shutdown.h"
#include "report/btnlog.h"

namespace {

// Run from a script or cron there is often no session runtime folder; Qt's note
// about it says nothing to the user.
void quietRuntimeNote(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Notes starting with "QStandardPaths:" are dropped whatever their type; every other note
    // except debug output goes to standard error, so warnings still reach a script's log.
    if (text.startsWith(QStringLiteral("QStandardPaths:"))) return;
    if (type != QtDebugMsg) std::cerr << text.toStdString() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Declared first, so it is destroyed after every other local of main, the data module and the
    // application included.
    const tcese::data::EngineShutdown engineShutdown;
    std::string month;
    std::string pdf;
    std::string ini;
    std::string log;
    CLI::App cli{"tcese report - relatório do log de um mês em PDF", "tcese report"};
    cli.add_option("-m,--month", month, "mês do log: 01 a 12, ou 14 para o orçamento anual")->required();
    cli.add_option("--pdf", pdf, "arquivo PDF a gravar")->required();
    cli.add_option("--ini", ini, "arquivo de configuração (como em export)");
    cli.add_option("--log", log, "o log a mostrar (o de uma geração, ao lado dos seus arquivos); sem ele, o do mês");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // cli.exit prints the help or the parse error; a zero result, as for --help, ends with 0,
        // and any real parse failure becomes 2, the code every error path here uses.
        const int rc = cli.exit(e);
        return rc == 0 ? 0 : 2;
    }
    // Exactly two digits are needed: "01" to "12" or "14" pass, while "13", "1" or "001" fail. The
    // digit check runs first, so stoi only ever sees digits and cannot throw.
    const bool validMonth = month.size() == 2 && month.find_first_not_of("0123456789") == std::string::npos &&
                            ((std::stoi(month) >= 1 && std::stoi(month) <= 12) || month == "14");
    if (!validMonth) {
        std::cerr << "Erro: mês inválido \"" << month << "\": use 01 a 12, ou 14 para o orçamento anual.\n";
        return 2;
    }

    namespace fs = std::filesystem;
    fs::path iniFile;
    try {
        const char* env = std::getenv("TCESE_INI");
        // --ini wins: TCESE_INI is used only when --ini is empty and the variable is set; with
        // neither, an empty path is passed on.
        iniFile = tcese::locateSettings(ini.empty() && env ? fs::path(env) : fs::path(ini),
                                        "Indique o arquivo com --ini ARQUIVO ou com a variável TCESE_INI, "
                                        "ou copie-o para um desses lugares.");
    } catch (const tcese::SettingsError& e) {
        std::cerr << "Erro: " << e.what() << "\n";
        return 2;
    }

    // Fonts and the PDF writer need a GUI application, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the QGuiApplication is built, so notes raised while it starts are filtered
    // too.
    qInstallMessageHandler(quietRuntimeNote);
    QGuiApplication app(argc, argv);

    tcese::DataModule dm;
    try {
        dm.Conexao.setDatabase(tcese::ConexaoBeforeConnect(tcese::Settings::load(iniFile)));
        dm.Conexao.connect();
        dm.Conexao.open(dm.CdsAux, "select * from cadcli");
        // The fiscal year comes from column "mexer" of cadcli's first row; with no row the year is
        // blank and is passed on as it is.
        const std::string year = dm.CdsAux.eof() ? std::string() : dm.CdsAux.field("mexer").asString();
        const auto report = tcese::report::relLogReport(dm, iniFile, month, year, log);
        // A null result means no saved log was found for that month and year.
        if (!report) {
            std::cerr << "Erro: Arquivo de Log não encontrado! Não há log salvo do mês " << month << " de " << year
                      << ": gere os arquivos do mês primeiro (tcese export).\n";
            return 2;
        }
        std::string why;
        // On failure exportPdf fills why, which becomes the message.
        if (!tcese::report::exportPdf(*report, QString::fromStdString(pdf), &why)) {
            std::cerr << "Erro: " << why << ".\n";
            return 2;
        }
        std::cout << "Relatório do log (" << report->rows.size() << " registros) em: " << pdf << "\n";
    } catch (const std::exception& e) {
        std::cerr << "Erro: " << e.what() << "\n";
        return 2;
    }
    return 0;
}
