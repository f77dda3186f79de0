#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The program as a desktop runs it: on the xcb platform, on an X server of its own (Xvfb) with a
// window manager that maximises and configures the window as a desktop's does. A normal quit
// leaves the window's geometry and dock arrangement in the settings; every later start with a
// file named on the command line (a double-click in the file manager) must come up with that
// file and quit normally. The offscreen platform settles a window's geometry at once and cannot
// show what happens while the window manager is still sizing the window.
class TestDesktopReopen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void reopensFileAfterNormalQuit_data();
    void reopensFileAfterNormalQuit();

private:
    QProcessEnvironment programEnvironment() const;
    QString windowOf(qint64 pid) const;
    QString logText() const;
    bool quitNormally(QProcess &program, QString *why);
    void startProgram(QProcess &program, const QStringList &arguments);

    QTemporaryDir home;
    QProcess server;
    QProcess windowManager;
    QString display;
};

namespace {

// What a tool printed, or empty when it did not run or failed.
QString toolOutput(const QString &tool, const QStringList &arguments,
                   const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

void TestDesktopReopen::initTestCase()
{
    QVERIFY(home.isValid());
    // Xvfb picks a free display and writes its number to the descriptor named, here its stdout.
    server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24",
                                          "-nolisten", "tcp", "-noreset"});
    QVERIFY2(server.waitForStarted(), "Xvfb is missing (scripts/bootstrap installs it)");
    QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine() || server.state() != QProcess::Running, 20000);
    display = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
    QVERIFY2(display.size() > 1, "Xvfb did not report its display");

    QProcessEnvironment environment = programEnvironment();
    windowManager.setProcessEnvironment(environment);
    windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    windowManager.start(QStringLiteral("openbox"), {"--sm-disable"});
    QVERIFY2(windowManager.waitForStarted(), "openbox is missing (scripts/bootstrap installs it)");
    QTRY_VERIFY_WITH_TIMEOUT(!toolOutput(QStringLiteral("wmctrl"), {"-m"}, environment).isEmpty(),
                             20000);

    // The normal day's end: the program started without a file and quit from the window manager.
    QProcess first;
    startProgram(first, {});
    QTRY_VERIFY_WITH_TIMEOUT(!windowOf(first.processId()).isEmpty(), 30000);
    QString why;
    QVERIFY2(quitNormally(first, &why), qPrintable(why));
    QSettings settings(home.filePath(QStringLiteral("data/Orvix/defaultSettings.ini")),
                       QSettings::IniFormat);
    QVERIFY(!settings.value(QStringLiteral("Window/Geometry")).toByteArray().isEmpty());
    QVERIFY(!settings.value(QStringLiteral("Window/State")).toByteArray().isEmpty());
}

void TestDesktopReopen::cleanupTestCase()
{
    for (QProcess *process : {&windowManager, &server}) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished();
        }
    }
}

QProcessEnvironment TestDesktopReopen::programEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.remove(QStringLiteral("XAUTHORITY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    return environment;
}

// The window manager's id of the program's top-level window, empty while it has none.
QString TestDesktopReopen::windowOf(qint64 pid) const
{
    const QString list = toolOutput(QStringLiteral("wmctrl"), {"-l", "-p"}, programEnvironment());
    const QRegularExpression row(QStringLiteral("^(0x[0-9a-f]+)\\s+\\S+\\s+%1\\s").arg(pid),
                                 QRegularExpression::MultilineOption);
    return row.match(list).captured(1);
}

QString TestDesktopReopen::logText() const
{
    return QString::fromUtf8(
        TestEnv::fileBytes(home.filePath(QStringLiteral("data/Orvix/log.txt"))));
}

void TestDesktopReopen::startProgram(QProcess &program, const QStringList &arguments)
{
    program.setProcessEnvironment(programEnvironment());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(ORVIX_APP_PATH), arguments);
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
}

// Closes the window as its close button would and waits for the program to end by itself.
bool TestDesktopReopen::quitNormally(QProcess &program, QString *why)
{
    const QString window = windowOf(program.processId());
    if (program.state() == QProcess::Running) {
        if (!window.isEmpty())
            toolOutput(QStringLiteral("wmctrl"), {"-i", "-c", window}, programEnvironment());
        if (window.isEmpty() || !program.waitForFinished(30000)) {
            program.kill();
            program.waitForFinished();
            *why = window.isEmpty() ? QStringLiteral("the program has no window")
                                    : QStringLiteral("the program did not quit");
            return false;
        }
    }
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
        *why = program.exitStatus() == QProcess::CrashExit
                   ? QStringLiteral("the program crashed")
                   : QStringLiteral("the program failed with exit code %1").arg(program.exitCode());
        return false;
    }
    *why = QStringLiteral("the program ended before it was closed");
    return !window.isEmpty();
}

void TestDesktopReopen::reopensFileAfterNormalQuit_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("measurements");
    QTest::newRow("object") << "object.orx" << 2;
    QTest::newRow("measurement") << "measurement.orxd" << 1;
}

void TestDesktopReopen::reopensFileAfterNormalQuit()
{
    QFETCH(QString, fixture);
    QFETCH(int, measurements);
    const QString file = TestEnv::fixture(fixture);
    const QString opened = QStringLiteral("Info - Command line file %1 gave %2 measurements")
                               .arg(file)
                               .arg(measurements);
    const qsizetype logBefore = logText().size();

    QProcess program;
    startProgram(program, {file});
    QTRY_VERIFY_WITH_TIMEOUT(
        logText().mid(logBefore).contains(opened) || program.state() != QProcess::Running, 30000);
    QVERIFY2(logText().mid(logBefore).contains(opened), "the file was not opened");
    // The window manager maps and sizes the window after the file was read; it must survive that.
    QTRY_VERIFY_WITH_TIMEOUT(
        !windowOf(program.processId()).isEmpty() || program.state() != QProcess::Running, 30000);
    QString why;
    QVERIFY2(quitNormally(program, &why), qPrintable(why));
}

ORVIX_TEST_MAIN(TestDesktopReopen)
#include "tst_desktopreopen.moc"
