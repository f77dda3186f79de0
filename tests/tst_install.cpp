/*
 * Installs the build tree once into a temporary root and checks the result through outside tools
 * and Qt's own readers. initTestCase() fills the root with cmake and then builds the MIME data
 * there; the later slots look into that tree through installed() and depend on it being complete.
 * Helper tools go through run(), which waits for their end, while the last test drives the
 * installed program itself, since that one stays open. The file type test changes this process's
 * XDG_DATA_DIRS, and the last test takes that change out of the program's environment again.
 */
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// `cmake --install` of this build tree into a directory of its own, looked at as a desktop would:
// the files, the desktop entry as the desktop's own validator reads it, the file types as the
// MIME database resolves them, and the installed program opening a file named on its command
// line.
class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installsTheProgramAndItsDesktopFiles();
    void desktopEntryIsValid();
    void fileTypesAreKnownByNameAndContent_data();
    void fileTypesAreKnownByNameAndContent();
    void installedProgramOpensFileFromCommandLine_data();
    void installedProgramOpensFileFromCommandLine();

private:
    // The install prefix is /usr and DESTDIR is put in front of it, so "bin/Orvix" is looked for
    // at usr/bin/Orvix below the temporary root.
    QString installed(const QString &path) const { return root.path() + "/usr/" + path; }
    // Lives as long as the test object, so the slots share one installed tree; its destructor
    // removes the tree.
    QTemporaryDir root;
};

namespace {

// Runs a tool to its end and returns what it printed. The exit code is -1 when the tool could not
// start, ran out of time or crashed, so callers need to compare with 0 only.
QString run(const QString &program, const QStringList &arguments, int *exitCode,
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Error output joins the returned text, so a failed check can print it and the desktop entry
    // check sees complaints on either channel.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also false when the program never started; the error string then tells which of the two
    // happened.
    if (!process.waitForFinished(120000)) {
        *exitCode = -1;
        return process.errorString();
    }
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

} // namespace

void TestInstall::initTestCase()
{
    QVERIFY(root.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for this one call only; the prefix itself stays /usr, as it would for a package.
    environment.insert(QStringLiteral("DESTDIR"), root.path());
    int exitCode = 0;
    const QString output =
        run(QStringLiteral(ORVIX_CMAKE_COMMAND), {"--install", ORVIX_BUILD_DIR, "--prefix", "/usr"},
            &exitCode, environment);
    QVERIFY2(exitCode == 0, qPrintable(output));

    // What the packages' triggers do on a real system.
    const QString output2 =
        run(QStringLiteral("update-mime-database"), {installed("share/mime")}, &exitCode);
    // Needs the installed package XML as its input, so it comes after the install. A failure here
    // fails initTestCase(), and QtTest then skips the other tests.
    QVERIFY2(exitCode == 0, qPrintable(output2));
}

void TestInstall::installsTheProgramAndItsDesktopFiles()
{
    QVERIFY(QFileInfo(installed("bin/Orvix")).isExecutable());
    QStringList expected = {"share/applications/orvix.desktop", "share/mime/packages/orvix.xml",
                            "share/man/man1/Orvix.1", "lib/udev/rules.d/60-orvix.rules",
                            "share/icons/hicolor/scalable/apps/orvix.svg"};
    for (int size : {16, 32, 48, 64, 128, 256})
        expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/orvix.png").arg(size);
    // QFileInfo gives size 0 for a missing file, so this one check catches both absent and empty
    // files.
    for (const QString &path : expected)
        QVERIFY2(QFileInfo(installed(path)).size() > 0, qPrintable(path));
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QImage icon(
            installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/orvix.png").arg(size)));
        // An image that fails to load has size 0 by 0 and fails here too; a 32 pixel icon in the
        // 48x48 folder would as well.
        QCOMPARE(icon.size(), QSize(size, size));
    }
    // Nothing of the build's tests or the simulator goes with the program.
    QCOMPARE(QDir(installed("bin")).entryList(QDir::Files), QStringList({"Orvix"}));
}

void TestInstall::desktopEntryIsValid()
{
    const QString entry = installed("share/applications/orvix.desktop");
    int exitCode = 0;
    const QString output = run(QStringLiteral("desktop-file-validate"), {entry}, &exitCode);
    // The output has to be empty besides the exit code being 0, so a mere warning from the
    // validator fails the test.
    QVERIFY2(exitCode == 0 && output.trimmed().isEmpty(), qPrintable(output));

    QSettings desktop(entry, QSettings::IniFormat);
    desktop.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(desktop.value("Exec").toString(), QStringLiteral("Orvix %f"));
    QCOMPARE(desktop.value("Icon").toString(), QStringLiteral("orvix"));
    QCOMPARE(desktop.value("Name").toString(), QStringLiteral("Orvix"));
    QCOMPARE(
        QString::fromUtf8(TestEnv::fileBytes(entry)).contains(QStringLiteral("Name[ru]=Орвикс\n")),
        true);
    // Cut from the raw text, so the INI reader's treatment of semicolons plays no part. The first
    // section() keeps what follows "MimeType=", the second stops at the line's end; without the
    // key the result is empty and the comparison fails.
    const QString types = QString::fromUtf8(TestEnv::fileBytes(entry))
                              .section(QStringLiteral("MimeType="), 1)
                              .section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(types, QStringLiteral("application/x-orvix-object;application/x-orvix-measurement;"));
}

void TestInstall::fileTypesAreKnownByNameAndContent_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("type");
    QTest::newRow("object") << "object.orx"
                            << "application/x-orvix-object";
    QTest::newRow("measurement") << "measurement.orxd"
                                 << "application/x-orvix-measurement";
}

// By name as a file manager shows a folder, and by the XML root for a file without its suffix.
void TestInstall::fileTypesAreKnownByNameAndContent()
{
    QFETCH(QString, fixture);
    QFETCH(QString, type);
    // Read at the database's first use in this program, which is here.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(installed("share")));
    QMimeDatabase types;
    // Only the name counts with MatchExtension, so the path need not exist.
    QCOMPARE(
        types
            .mimeTypeForFile(QStringLiteral("/any/where/") + fixture, QMimeDatabase::MatchExtension)
            .name(),
        type);
    // Here only the bytes are passed, so the suffix cannot help.
    QCOMPARE(types.mimeTypeForData(TestEnv::fileBytes(TestEnv::fixture(fixture))).name(), type);
}

void TestInstall::installedProgramOpensFileFromCommandLine_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("measurements");
    QTest::newRow("object") << "object.orx" << 2;
    QTest::newRow("measurement") << "measurement.orxd" << 1;
}

void TestInstall::installedProgramOpensFileFromCommandLine()
{
    QFETCH(QString, fixture);
    QFETCH(int, measurements);
    // A fresh home for each row: the log searched below holds this run's lines only. Declared
    // before the process, it is removed after the process object is gone.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath("data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath("config"));
    // The file type test may have pointed this at the installed tree in our own environment, which
    // systemEnvironment() copies.
    environment.remove(QStringLiteral("XDG_DATA_DIRS"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString file = TestEnv::fixture(fixture);
    program.start(installed("bin/Orvix"), {file});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    const QString log = home.filePath(QStringLiteral("data/Orvix/log.txt"));
    const QString opened = QStringLiteral("Info - Command line file %1 gave %2 measurements")
                               .arg(file)
                               .arg(measurements);
    // The program writes the line in its own time, so the log is read again and again for up to a
    // minute.
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(TestEnv::fileBytes(log)).contains(opened), 60000);
    // Opening the file must leave the program running; one that crashed after logging would fail
    // here. Nothing closes its window, hence the kill.
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    QVERIFY(program.waitForFinished());
}

ORVIX_TEST_MAIN(TestInstall)
#include "tst_install.moc"
