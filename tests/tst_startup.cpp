/*
 * Runs the built program twice as a child process inside a temporary home and inspects the files
 * and log it writes. Each run is polled until its debug line reaches the log, then asked to
 * terminate, and the second run uses the same home to show that the log is kept. The whole
 * sequence is repeated with and without the /d argument.
 */
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Starts the real program in a home of its own and checks what a first start leaves behind.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void firstStartSetsUpDataDirectory_data();
    void firstStartSetsUpDataDirectory();
};

// Both rows must produce the debug line, so the expected log does not depend on the argument.
void TestStartup::firstStartSetsUpDataDirectory_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("plain") << QStringList();
    QTest::newRow("with /d") << QStringList{QStringLiteral("/d")};
}

void TestStartup::firstStartSetsUpDataDirectory()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Must name the Orvix directory under the XDG_DATA_HOME set below, or the test would look
    // where the program does not write.
    const QString data = home.path() + QStringLiteral("/.local/share/Orvix");
    QDir().mkpath(home.path() + QStringLiteral("/Documents"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_DOCUMENTS_DIR", home.path() + "/Documents");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(ORVIX_APP_PATH), arguments);
    QVERIFY(app.waitForStarted());

    const auto logText = [&] {
        QFile log(data + QStringLiteral("/log.txt"));
        // A log that does not exist yet reads as empty text, so the polling goes on until the
        // timeout instead of failing at once.
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data + QStringLiteral("/page.html")), 10000);
    // Waiting for the log line as well keeps terminate() from stopping the program before it has
    // logged it.
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("] Debug - Debug is enabled")),
                             10000);
    app.terminate();
    QVERIFY(app.waitForFinished(10000));

    QVERIFY(QFile::exists(data + QStringLiteral("/defaultSettings.ini")));
    QVERIFY(QFile::exists(data + QStringLiteral("/title.html")));
    QVERIFY(QFileInfo(home.path() + QStringLiteral("/Documents/OrvixData")).isDir());

    // A second start appends to the same log.
    app.start(QStringLiteral(ORVIX_APP_PATH), arguments);
    QVERIFY(app.waitForStarted());
    // The count must reach exactly 2: a log truncated at the second start would stay at 1.
    QTRY_VERIFY_WITH_TIMEOUT(logText().count(QStringLiteral("Debug is enabled")) == 2, 10000);
    app.terminate();
    QVERIFY(app.waitForFinished(10000));
    const QString text = logText();
    QVERIFY(text.contains(QStringLiteral("] Info - Program started\n")));
    // indexOf() finds the first occurrence of each text, so this compares the order within the
    // first run.
    QVERIFY(text.indexOf(QStringLiteral("Program started")) <
            text.indexOf(QStringLiteral("Debug is enabled")));
}

ORVIX_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
