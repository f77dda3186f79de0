#include "measurement/qmeasurement.h"
#include "scriptedprompts.h"
#include "testenv.h"
#include "transformer/objectfile.h"
#include "transformer/qtransformer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

// Saving under faults: a directory that cannot be written, a disk that fills up, a process killed
// while it writes. Whatever happens, the file saved before stays as it was and still opens.

namespace {

// Set in the environment of the copy of this program that is killed while it saves.
const char *const childSaveVariable = "ORVIX_FILEFAULTS_SAVE_TO";

using TestEnv::fileBytes;

// A file system of the test's own, mounted on a fresh directory. Root writes through permission
// bits, so an unwritable directory needs a read-only mount; a full disk needs a small one.
class TmpfsMount
{
public:
    TmpfsMount(const QString &path, int kibibytes) : path(path)
    {
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k";
        mounted = ::mount("tmpfs", path.toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                          options.constData()) == 0;
        if (!mounted)
            failure = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~TmpfsMount()
    {
        if (mounted)
            ::umount2(path.toLocal8Bit().constData(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool isMounted() const { return mounted; }
    QString error() const { return failure; }
    bool remountReadOnly()
    {
        return ::mount("tmpfs", path.toLocal8Bit().constData(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    QString path;
    bool mounted = false;
    QString failure;
};

// Measurements with points and one range each; the object name tells two saves apart.
void fillObject(QTransformer &object, const QString &name, int measures, int pointsEach)
{
    ObjectRecord record = object.getRecord();
    record.objectName = name;
    object.setRecord(record);
    for (int m = 0; m < measures; ++m) {
        object.insertMeasure(object.count(), true);
        QList<QAChDataSet> points;
        points.reserve(pointsEach);
        for (int i = 0; i < pointsEach; ++i)
            points.append({20.0 * (1.0 + i), -0.001 * i - m, 0.01 * i - 90.0});
        object.appendAChDataSet(m, points);
        object.addMeasurementSettingsSet(m, 20.0, 2e6, 100, 0.1);
    }
}

bool objectFileOpens(const QString &path, int *measures = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ObjectRecord record;
    QList<MeasurementBlock> blocks;
    const bool complete = ObjectFile::read(&file, record, blocks, {}, false).isComplete();
    if (measures)
        *measures = int(blocks.size());
    return complete;
}

bool measurementFileOpens(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    MeasurementIdentity identity;
    MeasurementBlock block;
    return MeasurementFile::read(&file, identity, block, {}, false).isComplete() &&
           !block.points.isEmpty();
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Fills the file system holding dir until it takes no more bytes.
void fillDisk(const QString &dir)
{
    QFile filler(QDir(dir).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(512, 'x');
    while (filler.write(block) == block.size()) {
    }
    const QByteArray byte(1, 'x');
    while (filler.write(byte) == 1) {
    }
}

// The copy of this program that saves a large object and is killed on the way. It never returns.
[[noreturn]] void saveAndWaitForTheKill(const QString &path)
{
    QTransformer object(false);
    fillObject(object, QStringLiteral("new"), 40, 20000);
    std::fputs("saving\n", stdout);
    std::fflush(stdout);
    const bool saved = object.saveObjectToXml(path);
    std::fputs(saved ? "saved\n" : "failed\n", stdout);
    std::fflush(stdout);
    ::_exit(saved ? 0 : 1);
}

} // namespace

class TestFileFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saveIntoReadOnlyDirectoryKeepsOldFile_data();
    void saveIntoReadOnlyDirectoryKeepsOldFile();
    void saveOntoFullDiskKeepsOldFile_data();
    void saveOntoFullDiskKeepsOldFile();
    void killDuringSaveKeepsOldFile_data();
    void killDuringSaveKeepsOldFile();

private:
    QTemporaryDir dir;
};

void TestFileFaults::initTestCase()
{
    const QByteArray child = qgetenv(childSaveVariable);
    if (!child.isEmpty())
        saveAndWaitForTheKill(QString::fromLocal8Bit(child));
    QVERIFY(dir.isValid());
}

void TestFileFaults::saveIntoReadOnlyDirectoryKeepsOldFile_data()
{
    QTest::addColumn<bool>("wholeObject");
    QTest::newRow("object file") << true;
    QTest::newRow("measurement file") << false;
}

void TestFileFaults::saveIntoReadOnlyDirectoryKeepsOldFile()
{
    QFETCH(bool, wholeObject);
    const QString folder = dir.filePath(QStringLiteral("readonly-%1").arg(wholeObject));
    QVERIFY(QDir().mkpath(folder));
    // Root is not stopped by permission bits; a read-only mount stops everyone.
    std::unique_ptr<TmpfsMount> mount;
    if (::geteuid() == 0) {
        mount = std::make_unique<TmpfsMount>(folder, 256);
        if (!mount->isMounted())
            QSKIP(qPrintable("root without a mount of its own: " + mount->error()));
    }
    const QString path = QDir(folder).filePath(wholeObject ? "kept.orx" : "kept.orxd");

    QTransformer object(false);
    fillObject(object, QStringLiteral("old"), 2, 50);
    QVERIFY(wholeObject ? object.saveObjectToXml(path) : object.saveMeasureToXml(0, path));
    const QByteArray old = fileBytes(path);
    if (mount)
        QVERIFY(mount->remountReadOnly());
    else
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    ScriptedPrompts user;
    object.getMeasure(0)->addAChDataSet(3e6, -70.0, 10.0);
    QVERIFY(object.isModified());
    if (wholeObject) {
        QVERIFY(!object.saveObjectToXml(path));
        QVERIFY(object.isModified());
        QCOMPARE(user.kinds(), QStringList({"warning"}));
        QVERIFY2(user.prompts[0].text.startsWith("Cannot write file " + path + ":\n"),
                 qPrintable(user.prompts[0].text));
        QVERIFY(objectFileOpens(path));
    } else {
        QVERIFY(!object.saveMeasureToXml(0, path));
        QVERIFY(measurementFileOpens(path));
    }
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(filesIn(folder), QStringList({QFileInfo(path).fileName()}));
    if (!mount)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestFileFaults::saveOntoFullDiskKeepsOldFile_data()
{
    QTest::addColumn<bool>("wholeObject");
    QTest::addColumn<bool>("fillFirst");
    // 64 KiB of disk: the old file fits, the new one (about 8000 points) does not.
    QTest::newRow("object larger than the free space") << true << false;
    QTest::newRow("measurement larger than the free space") << false << false;
    // The new file would fit where the old one is, but not beside it.
    QTest::newRow("object onto a disk filled to the last byte") << true << true;
    QTest::newRow("measurement onto a disk filled to the last byte") << false << true;
}

void TestFileFaults::saveOntoFullDiskKeepsOldFile()
{
    QFETCH(bool, wholeObject);
    QFETCH(bool, fillFirst);
    if (::geteuid() != 0)
        QSKIP("a full disk needs a small mount of the test's own (root)");
    const QString mountPoint =
        dir.filePath(QStringLiteral("full-%1-%2").arg(wholeObject).arg(fillFirst));
    QVERIFY(QDir().mkpath(mountPoint));
    TmpfsMount mount(mountPoint, 64);
    if (!mount.isMounted())
        QSKIP(qPrintable("root without a mount of its own: " + mount.error()));
    const QString path = QDir(mountPoint).filePath(wholeObject ? "kept.orx" : "kept.orxd");

    QTransformer object(false);
    fillObject(object, QStringLiteral("old"), 1, 100);
    QVERIFY(wholeObject ? object.saveObjectToXml(path) : object.saveMeasureToXml(0, path));
    const QByteArray old = fileBytes(path);
    QVERIFY(!old.isEmpty());

    if (fillFirst) {
        fillDisk(mountPoint);
        object.getMeasure(0)->addAChDataSet(3e6, -70.0, 10.0);
    } else {
        QList<QAChDataSet> more;
        for (int i = 0; i < 8000; ++i)
            more.append({1e3 + i, -20.0, 45.0});
        object.appendAChDataSet(0, more);
    }

    ScriptedPrompts user;
    // The user is told the system's reason, not Qt's "Unknown error".
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    if (wholeObject) {
        QVERIFY(!object.saveObjectToXml(path));
        QVERIFY(object.isModified());
        QCOMPARE(user.kinds(), QStringList({"warning"}));
        QVERIFY2(user.prompts[0].text.endsWith(":\n" + reason + "."),
                 qPrintable(user.prompts[0].text));
        QVERIFY(objectFileOpens(path));
    } else {
        QString errorText;
        QVERIFY(!object.saveMeasureToXml(0, path, &errorText));
        QCOMPARE(errorText, reason);
        QVERIFY(measurementFileOpens(path));
    }
    QCOMPARE(fileBytes(path), old);
    QStringList expected = {QFileInfo(path).fileName()};
    if (fillFirst)
        expected.prepend(QStringLiteral("filler"));
    QCOMPARE(filesIn(mountPoint), expected);
}

void TestFileFaults::killDuringSaveKeepsOldFile_data()
{
    QTest::addColumn<qint64>("killAtBytes");
    QTest::newRow("as the new file is created") << qint64(0);
    QTest::newRow("after 1 MB") << qint64(1);
    QTest::newRow("after 16 MB") << qint64(16);
}

void TestFileFaults::killDuringSaveKeepsOldFile()
{
    QFETCH(qint64, killAtBytes);
    const QString target = dir.filePath(QStringLiteral("killed-%1").arg(killAtBytes));
    QVERIFY(QDir().mkpath(target));
    const QString path = QDir(target).filePath(QStringLiteral("object.orx"));
    {
        QTransformer object(false);
        fillObject(object, QStringLiteral("old"), 3, 200);
        QVERIFY(object.saveObjectToXml(path));
    }
    const QByteArray old = fileBytes(path);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childSaveVariable), path);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The test log goes nowhere, so that the child's own line is the first one on its output.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-o"), QStringLiteral("/dev/null,txt"),
                 QStringLiteral("killDuringSaveKeepsOldFile")});
    QVERIFY(child.waitForStarted());
    QVERIFY2(child.waitForReadyRead(120000), "the child never began to save");
    QCOMPARE(child.readLine().trimmed(), QByteArray("saving"));

    // The new text goes to a file of its own (on Linux an unnamed one in the same directory);
    // the child's open descriptors show it and how much it holds. Kill once it holds enough.
    const qint64 threshold = killAtBytes * 1024 * 1024;
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(child.processId());
    qint64 written = -1;
    QElapsedTimer waited;
    waited.start();
    while (written < 0 && waited.elapsed() < 120000) {
        for (const QFileInfo &fd : QDir(descriptors).entryInfoList(QDir::Files | QDir::System)) {
            if (fd.symLinkTarget().startsWith(target + QLatin1Char('/')) &&
                !fd.symLinkTarget().endsWith(QLatin1String("/object.orx")) &&
                fd.size() >= threshold)
                written = fd.size();
        }
        if (written < 0 && child.waitForFinished(1))
            break;
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);
    QVERIFY2(written >= 0, "the save ended before the kill");
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QCOMPARE(fileBytes(path), old);
    int measures = 0;
    QVERIFY(objectFileOpens(path, &measures));
    QCOMPARE(measures, 3);
    // A killed save may leave its partial file behind, never under the old file's name.
    const QStringList left = filesIn(target);
    for (const QString &name : left) {
        if (name != QLatin1String("object.orx"))
            QVERIFY(!objectFileOpens(QDir(target).filePath(name)));
    }
    qInfo("killed with %lld bytes of the new file written; files left: %s", written,
          qPrintable(left.join(QStringLiteral(", "))));
}

ORVIX_TEST_MAIN(TestFileFaults)

#include "tst_filefaults.moc"
