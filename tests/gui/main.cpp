// GoogleTest with a QApplication: the window tests need one for their widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    // Test discovery runs without the test environment: never look for a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // What the program remembers per user goes to a scratch folder, not the tester's.
    QTemporaryDir userConfig;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userConfig.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
