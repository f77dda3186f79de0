#include "app/logger.h"
#include "common/debuglines.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <climits>
#include <csignal>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The program runs itself as a child that logs numbered lines and then ends as the mode says.
const char *const childModeVariable = "ORVIX_LOGGER_CHILD";

// A line under one application object, and under a second one made after the first is gone
// (in the same place) a line under the name set between them and one under a name it is given.
int twoApplications(int argc, char *argv[])
{
    std::optional<QCoreApplication> app;
    app.emplace(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvix"));
    qDebug("first");
    app.reset();
    QCoreApplication::setApplicationName(QStringLiteral("Orvix second"));
    app.emplace(argc, argv);
    qDebug("second");
    QCoreApplication::setApplicationName(QStringLiteral("Orvix third"));
    qDebug("third");
    return 0;
}

int childMain(int argc, char *argv[], const QByteArray &mode)
{
    qInstallMessageHandler(orvixMessageHandler);
    if (mode == "two applications")
        return twoApplications(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvix"));
    // The killed process writes for as long as the test lets it; its lines stay in one file.
    setLogSizeLimit(mode == "killed" ? LLONG_MAX : qgetenv("ORVIX_LOGGER_LIMIT").toLongLong());
    const int lines =
        mode == "killed" ? INT_MAX : qEnvironmentVariableIntValue("ORVIX_LOGGER_LINES");
    for (int i = 0; i < lines; ++i)
        qDebug("line %d", i);
    if (mode == "fatal")
        qFatal("stop");
    if (mode == "crash")
        std::raise(SIGSEGV);
    return 0;
}

QString logText()
{
    QFile file(logFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The log's path and the messages of its lines under another identity of the application.
QString logPathAs(const QString &organization, const QString &application)
{
    const QString keptOrganization = QCoreApplication::organizationName();
    const QString keptApplication = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
    const QString path = logFilePath();
    QCoreApplication::setOrganizationName(keptOrganization);
    QCoreApplication::setApplicationName(keptApplication);
    return path;
}

QStringList messagesIn(const QString &path)
{
    QStringList messages;
    for (const QString &line :
         QString::fromUtf8(TestEnv::fileBytes(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        messages.append(line.section(QStringLiteral(" - "), 1));
    return messages;
}

// The numbered lines "line 0", "line 1", ... that follow the first line of the text; returns how
// many there are, or -1 with the offending line in `bad` when one is out of place.
int countNumberedLines(const QStringList &lines, int first, int end, QString *bad)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3}\] Debug - line (\d+)$)"));
    int expected = 0;
    for (int i = first; i < end; ++i, ++expected) {
        const QRegularExpressionMatch match = pattern.match(lines.at(i));
        if (!match.hasMatch() || match.captured(1).toInt() != expected) {
            *bad = lines.at(i);
            return -1;
        }
    }
    return expected;
}

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    void lineLayoutPerLevel_data();
    void lineLayoutPerLevel();
    void placeholderInMessageKept();
    void messageTextKept_data();
    void messageTextKept();
    void stampIsTheLocalTimeOfTheCall();
    void stampRightForLinesInQuickSuccession();
    void linesOfEveryThreadKeptInOrder();
    void appendsToExistingFile();
    void missingDirectoryCreated();
    void droppedWhenFileCannotBeOpened();
    void fileFollowsTheApplicationsIdentity();
    void fileFollowsASecondApplicationObject();
    void everyLineKeptWhenProcessEnds_data();
    void everyLineKeptWhenProcessEnds();
    void killedMidWriteLeavesLinesInOrder();
    void keptToItsSizeWithOneOlderFile();

private:
    void startChild(QProcess &child, const QByteArray &mode, int lines,
                    qint64 limit = 4 * 1024 * 1024);
    void writeEarlierLine();
};

void TestLogger::startChild(QProcess &child, const QByteArray &mode, int lines, qint64 limit)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVIX_LOGGER_LIMIT"), QString::number(limit));
    env.insert(QString::fromLatin1(childModeVariable), QString::fromLatin1(mode));
    env.insert(QStringLiteral("ORVIX_LOGGER_LINES"), QString::number(lines));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted());
}

void TestLogger::writeEarlierLine()
{
    QDir().mkpath(TestEnv::dataDir());
    QFile file(logFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("earlier line\n");
}

void TestLogger::lineLayoutPerLevel_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    const QString stamp = QStringLiteral("[05.03.2024 14:07:09.042]");
    QTest::newRow("debug") << int(QtDebugMsg) << stamp + " Debug - x";
    QTest::newRow("info") << int(QtInfoMsg) << stamp + " Info - x";
    QTest::newRow("warning") << int(QtWarningMsg) << stamp + " Warning - x";
    QTest::newRow("critical") << int(QtCriticalMsg) << stamp + " Critical - x";
    QTest::newRow("fatal") << int(QtFatalMsg) << stamp + " Fatal - x";
}

void TestLogger::lineLayoutPerLevel()
{
    QFETCH(int, type);
    QFETCH(QString, expected);
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9, 42));
    QCOMPARE(formatLogLine(QtMsgType(type), when, QStringLiteral("x")), expected);
}

void TestLogger::placeholderInMessageKept()
{
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9, 42));
    QCOMPARE(formatLogLine(QtInfoMsg, when, QStringLiteral("value %1 and %2")),
             QStringLiteral("[05.03.2024 14:07:09.042] Info - value %1 and %2"));
}

// The message reaches the line as it is, in UTF-8, wherever in it the characters outside ASCII
// stand: ASCII runs shorter and longer than the copying steps, Cyrillic first, last and between,
// a character outside the basic plane, and a lone surrogate, which becomes the replacement
// character.
void TestLogger::messageTextKept_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const auto same = [](const char *name, const QString &text) {
        QTest::newRow(name) << text << text;
    };
    same("empty", QString());
    same("short ASCII", QStringLiteral("1 - 2"));
    same("long ASCII", QStringLiteral("1234.5678 - -40.1234 - -90.1230 and the rest of a line"));
    same("Cyrillic only", QStringLiteral("Программа запущена"));
    same("Cyrillic after seven", QStringLiteral("1234567Ф"));
    same("Cyrillic after eight", QStringLiteral("12345678Фаза"));
    same("Cyrillic in the middle", QStringLiteral("Opened 'объект 1.orx', 100 measurements"));
    same("outside the basic plane", QString::fromUtf8("points \xF0\x9D\x84\x9E after"));
    const QChar lone(char16_t(0xD800));
    QTest::newRow("lone surrogate")
        << QStringLiteral("abcdefghij") + lone + QStringLiteral("k")
        << QStringLiteral("abcdefghij") + QChar::ReplacementCharacter + QStringLiteral("k");
}

void TestLogger::messageTextKept()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9, 42));
    QCOMPARE(formatLogLine(QtWarningMsg, when, text),
             QStringLiteral("[05.03.2024 14:07:09.042] Warning - ") + expected);
}

// Each line's stamp is the local time of its call, to the millisecond, on both sides of a change
// of second (the text of a second is made once for its lines).
void TestLogger::stampIsTheLocalTimeOfTheCall()
{
    QFile::remove(logFilePath());
    qInstallMessageHandler(orvixMessageHandler);
    QList<QPair<QDateTime, QDateTime>> calls;
    // A line in each millisecond up to the next second, at most a thousand.
    const QDateTime start = QDateTime::currentDateTime();
    QDateTime before = start;
    while (before.time().second() == start.time().second()) {
        if (calls.isEmpty() || before > calls.last().second) {
            qDebug("tick");
            calls.append({before, QDateTime::currentDateTime()});
        }
        before = QDateTime::currentDateTime();
    }
    // A few lines more in the next second.
    for (int i = 0; i < 3; ++i) {
        const QDateTime before = QDateTime::currentDateTime();
        qDebug("tick");
        calls.append({before, QDateTime::currentDateTime()});
    }
    qInstallMessageHandler(nullptr);
    flushLog();

    QFile file(logFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), calls.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QDateTime stamp = QDateTime::fromString(lines.at(i).mid(1, 23),
                                                      QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
        QVERIFY2(stamp.isValid() && stamp >= calls.at(i).first && stamp <= calls.at(i).second,
                 qPrintable(lines.at(i)));
        QVERIFY(lines.at(i).endsWith(QStringLiteral("] Debug - tick")));
    }
}

// Lines logged as fast as they come, thousands in each millisecond, each stamped with the
// millisecond of its call: the clock's reading before the call at the earliest and after it at
// the latest, across some tens of changes of millisecond (the lines stay within the log's size).
void TestLogger::stampRightForLinesInQuickSuccession()
{
    QFile::remove(logFilePath());
    qInstallMessageHandler(orvixMessageHandler);
    QList<QPair<qint64, qint64>> calls;
    calls.reserve(60000);
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    for (qint64 before = start; before < start + 40 && calls.size() < 60000;) {
        debugLine(QStringLiteral("quick"));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        calls.append({before, after});
        before = QDateTime::currentMSecsSinceEpoch();
    }
    qInstallMessageHandler(nullptr);
    flushLog();

    // The stamps are local times of day; the calls' times are turned into those with the offset
    // from UTC at the start, and compared within the day.
    constexpr qint64 day = 24 * 3600 * 1000;
    const qint64 offset = QDateTime::fromMSecsSinceEpoch(start).offsetFromUtc() * 1000LL;
    const QByteArray text = TestEnv::fileBytes(logFilePath());
    const QList<QByteArray> lines = text.split('\n');
    QCOMPARE(lines.size(), calls.size() + 1);
    for (int i = 0; i < calls.size(); ++i) {
        const QByteArray &line = lines.at(i);
        QVERIFY2(line.size() == 39 && line.endsWith("] Debug - quick"), line.constData());
        const auto number = [&line](int at, int size) { return line.mid(at, size).toLongLong(); };
        const qint64 stamp =
            ((number(12, 2) * 60 + number(15, 2)) * 60 + number(18, 2)) * 1000 + number(21, 3);
        const qint64 before = (calls.at(i).first + offset) % day;
        const qint64 width = calls.at(i).second - calls.at(i).first;
        QVERIFY2((stamp - before + day) % day <= width,
                 qPrintable(QStringLiteral("%1 against %2 to %3")
                                .arg(QString::fromLatin1(line))
                                .arg(before)
                                .arg(before + width)));
    }
}

// Threads logging at once: every line of each is kept, whole, in the order of its thread's calls,
// and the lines of all stand in the order of their stamps.
void TestLogger::linesOfEveryThreadKeptInOrder()
{
    constexpr int threads = 3;
    constexpr int lines = 20000;
    QFile::remove(logFilePath());
    qInstallMessageHandler(orvixMessageHandler);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([t] {
            for (int i = 0; i < lines; ++i)
                qDebug("thread %d line %d", t, i);
        });
    }
    for (std::thread &thread : running)
        thread.join();
    qInstallMessageHandler(nullptr);
    flushLog();

    static const QRegularExpression pattern(QStringLiteral(
        R"(^\[(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3})\] Debug - thread (\d) line (\d+)$)"));
    const QStringList text =
        QString::fromUtf8(TestEnv::fileBytes(logFilePath())).split(QLatin1Char('\n'));
    QCOMPARE(text.size(), threads * lines + 1);
    QList<int> next(threads, 0);
    QString previous;
    for (int i = 0; i < threads * lines; ++i) {
        const QRegularExpressionMatch match = pattern.match(text.at(i));
        QVERIFY2(match.hasMatch(), qPrintable(text.at(i)));
        const int thread = match.captured(2).toInt();
        QVERIFY2(thread < threads && match.captured(3).toInt() == next[thread]++,
                 qPrintable(text.at(i)));
        // Within one day the stamps' fixed layout orders as their text does.
        const QString stamp = match.captured(1);
        QVERIFY2(stamp.left(10) != previous.left(10) || stamp >= previous, qPrintable(text.at(i)));
        previous = stamp;
    }
    QCOMPARE(next, QList<int>(threads, lines));
}

void TestLogger::appendsToExistingFile()
{
    QDir().mkpath(TestEnv::dataDir());
    QFile file(logFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("earlier line\n");
    file.close();

    qInstallMessageHandler(orvixMessageHandler);
    qDebug("first");
    qInfo().noquote() << QStringLiteral("second %1");
    qInstallMessageHandler(nullptr);
    flushLog();

    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    QCOMPARE(lines.size(), 4); // three lines and the empty tail after the last line feed
    QCOMPARE(lines.at(0), QStringLiteral("earlier line"));
    const QRegularExpression stamp(
        QStringLiteral(R"(^\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3}\] )"));
    QVERIFY(stamp.match(lines.at(1)).hasMatch());
    QVERIFY(lines.at(1).endsWith(QStringLiteral("] Debug - first")));
    QVERIFY(lines.at(2).endsWith(QStringLiteral("] Info - second %1")));
    QCOMPARE(lines.at(3), QString());
}

void TestLogger::missingDirectoryCreated()
{
    QDir(TestEnv::dataDir()).removeRecursively();
    qInstallMessageHandler(orvixMessageHandler);
    qInfo("Program started");
    qInstallMessageHandler(nullptr);
    flushLog();
    QFile file(logFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().endsWith("] Info - Program started\n"));
}

void TestLogger::droppedWhenFileCannotBeOpened()
{
    QDir(TestEnv::dataDir()).removeRecursively();
    QVERIFY(QDir().mkpath(logFilePath())); // a directory where the file should be
    qInstallMessageHandler(orvixMessageHandler);
    qWarning("lost");
    qInstallMessageHandler(nullptr);
    flushLog();
    QVERIFY(QFileInfo(logFilePath()).isDir());
    QDir(logFilePath()).removeRecursively();
}

// Each line goes to the log of the application's name and organisation at its call.
void TestLogger::fileFollowsTheApplicationsIdentity()
{
    const QString plain = logPathAs(QString(), QStringLiteral("Orvix"));
    const QString renamed = logPathAs(QString(), QStringLiteral("Orvix renamed"));
    const QString organized = logPathAs(QStringLiteral("Works"), QStringLiteral("Orvix renamed"));
    for (const QString &path : {plain, renamed, organized})
        QFile::remove(path);
    qInstallMessageHandler(orvixMessageHandler);
    qDebug("as Orvix");
    QCoreApplication::setApplicationName(QStringLiteral("Orvix renamed"));
    qDebug("renamed");
    QCoreApplication::setOrganizationName(QStringLiteral("Works"));
    qDebug("with an organisation");
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("Orvix"));
    qDebug("back");
    qInstallMessageHandler(nullptr);
    flushLog();

    QCOMPARE(messagesIn(plain), (QStringList{QStringLiteral("as Orvix"), QStringLiteral("back")}));
    QCOMPARE(messagesIn(renamed), QStringList{QStringLiteral("renamed")});
    QCOMPARE(messagesIn(organized), QStringList{QStringLiteral("with an organisation")});
}

// An application object made after another is gone, where it was, is followed as the first was.
void TestLogger::fileFollowsASecondApplicationObject()
{
    const QStringList names{QStringLiteral("Orvix"), QStringLiteral("Orvix second"),
                            QStringLiteral("Orvix third")};
    for (const QString &name : names)
        QFile::remove(logPathAs(QString(), name));
    QProcess child;
    startChild(child, "two applications", 0);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(messagesIn(logPathAs(QString(), names.at(0))), QStringList{QStringLiteral("first")});
    QCOMPARE(messagesIn(logPathAs(QString(), names.at(1))), QStringList{QStringLiteral("second")});
    QCOMPARE(messagesIn(logPathAs(QString(), names.at(2))), QStringList{QStringLiteral("third")});
}

// A process that ends, however it ends, leaves every line it logged in the file, in order, after
// what the file held before, and the fatal message as the last line.
void TestLogger::everyLineKeptWhenProcessEnds_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("returns from main") << QByteArray("exit") << QString();
    QTest::newRow("fatal message") << QByteArray("fatal") << QStringLiteral("] Fatal - stop");
    QTest::newRow("crash signal") << QByteArray("crash") << QString();
}

void TestLogger::everyLineKeptWhenProcessEnds()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, lastLine);
    constexpr int lines = 20000;
    writeEarlierLine();
    QProcess child;
    startChild(child, mode, lines);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus() == QProcess::NormalExit, mode == "exit");

    QStringList text = logText().split(QLatin1Char('\n'));
    QCOMPARE(text.takeLast(), QString()); // every line ends with a line feed
    QCOMPARE(text.first(), QStringLiteral("earlier line"));
    if (!lastLine.isEmpty())
        QVERIFY2(text.takeLast().endsWith(lastLine), qPrintable(text.last()));
    QString bad;
    QCOMPARE(countNumberedLines(text, 1, text.size(), &bad), lines);
}

// A process killed while it logs line after line leaves the lines it got out in order and none
// missing in between; only the very last one may be cut short. The next process starts its lines
// on a line of their own.
void TestLogger::killedMidWriteLeavesLinesInOrder()
{
    writeEarlierLine();
    QProcess child;
    startChild(child, "killed", 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(logFilePath()).size() > 2'000'000, 30000);
    child.kill();
    QVERIFY(child.waitForFinished(10000));

    QProcess next;
    startChild(next, "exit", 1, LLONG_MAX);
    QVERIFY(next.waitForFinished(30000));

    QStringList text = logText().split(QLatin1Char('\n'));
    QCOMPARE(text.takeLast(), QString());
    QCOMPARE(text.first(), QStringLiteral("earlier line"));
    QVERIFY(text.takeLast().endsWith(QStringLiteral("] Debug - line 0")));
    QString bad;
    const int kept = countNumberedLines(text, 1, text.size() - 1, &bad);
    QVERIFY2(kept > 20000, qPrintable(bad));
    // The last line of the killed process: whole, or cut short inside its write.
    const QString cut = text.last();
    const QString whole = QStringLiteral("] Debug - line %1").arg(kept);
    QVERIFY2(cut.endsWith(whole) ||
                 (cut.startsWith(QLatin1Char('[')) && cut.size() < 25 + whole.size()),
             qPrintable(cut));
}

// Lines past the size start a new file and the full one is kept beside it, replacing the one
// kept before: of 20 000 lines through files of 64 KiB, the last two files' worth is kept, each
// file within the size and made of whole lines, and together they end with the last line, with
// none missing in between.
void TestLogger::keptToItsSizeWithOneOlderFile()
{
    constexpr qint64 limit = 64 * 1024;
    constexpr int lines = 20000;
    writeEarlierLine();
    QFile::remove(olderLogFilePath());
    QProcess child;
    startChild(child, "exit", lines, limit);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);

    QCOMPARE(QDir(TestEnv::dataDir()).entryList({QStringLiteral("log*")}, QDir::Files),
             (QStringList{QStringLiteral("log.1.txt"), QStringLiteral("log.txt")}));
    QStringList text;
    for (const QString &path : {olderLogFilePath(), logFilePath()}) {
        const QByteArray bytes = TestEnv::fileBytes(path);
        QVERIFY2(bytes.size() <= limit && bytes.size() > limit / 2,
                 qPrintable(QString::number(bytes.size())));
        QVERIFY(bytes.endsWith('\n'));
        text += QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3}\] Debug - line (\d+)$)"));
    const int first = lines - int(text.size());
    QVERIFY(first > 0);
    for (int i = 0; i < text.size(); ++i) {
        const QRegularExpressionMatch match = pattern.match(text.at(i));
        QVERIFY2(match.hasMatch() && match.captured(1).toInt() == first + i,
                 qPrintable(text.at(i)));
    }
}

int main(int argc, char *argv[])
{
    const QByteArray mode = qgetenv(childModeVariable);
    if (!mode.isEmpty())
        return childMain(argc, argv, mode);
    TestEnv::isolateHome();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvix"));
    orvixInitResources();
    TestLogger tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_logger.moc"
