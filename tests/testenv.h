#pragma once

#include "common/resources.h"

#include <QByteArray>
#include <QString>

// Every test program runs against a home of its own: HOME and the XDG directories point into a
// temporary directory before the application object exists, so no test reads or writes the user's
// real settings, log or documents.
namespace TestEnv {

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and the documents folder into a fresh temporary
// directory and returns its path. Call before the application object is created.
QString isolateHome();

// The temporary home chosen by isolateHome().
QString home();

// The application-local data directory the program uses under that home.
QString dataDir();

// The documents directory under that home.
QString documentsDir();

// Path of a file in tests/fixtures.
QString fixture(const QString &name);

// A whole file's bytes, empty when it cannot be read; writing replaces the file.
QByteArray fileBytes(const QString &path);
bool writeBytes(const QString &path, const QByteArray &bytes);

} // namespace TestEnv

// Like QTEST_MAIN, with an isolated home and the application named as the program, so that the
// data directory is the one the program itself would use.
#define ORVIX_TEST_MAIN(TestObject)                                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestEnv::isolateHome();                                                                    \
        QApplication app(argc, argv);                                                              \
        QApplication::setApplicationName(QStringLiteral("Orvix"));                                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        orvixInitResources();                                                                      \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
