#include "app/logger.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    void lineLayoutPerLevel_data();
    void lineLayoutPerLevel();
    void placeholderInMessageKept();
    void appendsToExistingFile();
    void missingDirectoryCreated();
    void droppedWhenFileCannotBeOpened();
};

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
    QVERIFY(QFileInfo(logFilePath()).isDir());
    QDir(logFilePath()).removeRecursively();
}

ORVIX_TEST_MAIN(TestLogger)
#include "tst_logger.moc"
