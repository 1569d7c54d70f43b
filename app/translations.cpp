#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <cstring>

namespace tcese::app {

namespace {

// Texts of Qt 6 that qtbase_pt_BR.qm does not have yet.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (std::strcmp(context, "QAbstractFileIconProvider") != 0) return {};
        static const struct {
            const char* english;
            const char* portuguese;
        } texts[] = {{"Folder", "Pasta"},   {"File Folder", "Pasta"}, {"Drive", "Unidade"},
                     {"File", "Arquivo"},   {"%1 File", "Arquivo %1"}, {"Shortcut", "Atalho"},
                     {"Alias", "Atalho"},   {"Unknown", "Desconhecido"}};
        for (const auto& t : texts)
            if (std::strcmp(source, t.english) == 0) return QString::fromUtf8(t.portuguese);
        return {};
    }
};

}  // namespace

bool installQtTranslations() {
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
    // Owned by the application, so it lives as long as the texts it translates.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void withBrazilianSystemDates(const std::function<void()>& makeApplication) {
    // Qt reads the system locale from the environment once, as the application is
    // made; LC_ALL, when set, overrides and is left alone.
    const bool set = qEnvironmentVariableIsEmpty("LC_ALL");
    const QByteArray before = qgetenv("LC_TIME");
    const bool had = qEnvironmentVariableIsSet("LC_TIME");
    if (set) qputenv("LC_TIME", "pt_BR.UTF-8");
    makeApplication();
    if (!set) return;
    if (had) {
        qputenv("LC_TIME", before);
    } else {
        qunsetenv("LC_TIME");
    }
    // The C library's locale as the user has it (pt_BR may not be installed there).
    std::setlocale(LC_ALL, "");
}

}  // namespace tcese::app
