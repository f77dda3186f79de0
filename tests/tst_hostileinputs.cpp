#include "testenv.h"
#include "transformer/measurementfile.h"
#include "transformer/objectfile.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>

// Files nobody should hand the program, and some that anybody might: whatever is in them, the
// readers end, in bounded time and memory, with what they could read and an error where the file
// is not well-formed.

namespace {

// AddressSanitizer keeps up to 256 MiB of freed memory in quarantine and pads every allocation, so
// peaks under it say little about the reader; the bounds then allow for that.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 sanitizerSlackMiB = 512;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr qint64 sanitizerSlackMiB = 512;
#else
constexpr qint64 sanitizerSlackMiB = 0;
#endif
#else
constexpr qint64 sanitizerSlackMiB = 0;
#endif

QtMessageHandler testLog = nullptr;

// The object reader logs every token of its measurement list, which for a file of a hundred
// thousand elements buries the figures this test reports.
void dropDebug(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg)
        testLog(type, context, message);
}

struct Read
{
    FileReadResult result;
    MeasurementIdentity identity;
    MeasurementBlock block;
    ObjectRecord record;
    QList<MeasurementBlock> blocks;
    qint64 milliseconds = 0;
};

Read readMeasurement(QIODevice *device)
{
    Read read;
    QElapsedTimer timer;
    timer.start();
    MeasurementFile::progressMaximum(device);
    read.result = MeasurementFile::read(device, read.identity, read.block, {}, false);
    read.milliseconds = timer.elapsed();
    return read;
}

Read readObject(QIODevice *device)
{
    Read read;
    QElapsedTimer timer;
    timer.start();
    read.result = ObjectFile::read(device, read.record, read.blocks, {}, false);
    read.milliseconds = timer.elapsed();
    return read;
}

Read readBytes(QByteArray bytes, bool object)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return object ? readObject(&buffer) : readMeasurement(&buffer);
}

// Peak resident memory of this process, in MiB: since the last resetPeakResident() where Linux
// allows the reset, else since the start (getrusage).
qint64 peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Sets the peak back to what is resident now, so that the next figure belongs to one read.
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QByteArray fixtureBytes(const QString &name)
{
    QFile file(TestEnv::fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray wrapped(const QByteArray &inner, bool object)
{
    if (!object)
        return "<IECFraFile version=\"1.0\">" + inner + "</IECFraFile>";
    return "<OrvixFile version=\"1.1\"><Measurements><Transformer identifier=\"T\"/>" + inner +
           "</Measurements></OrvixFile>";
}

QByteArray doctype(const QByteArray &root, const QByteArray &declarations)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + " [" + declarations + "]>\n";
}

QByteArray rootOf(bool object)
{
    return object ? "OrvixFile" : "IECFraFile";
}

} // namespace

class TestHostileInputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostileFilesEndInBoundedTime_data();
    void hostileFilesEndInBoundedTime();
    void entityDeclarationsExpandNothingLarge_data();
    void entityDeclarationsExpandNothingLarge();
    void fileDeclaringEntitiesIsRefused();
    void everyTruncationIsReportedDamaged_data();
    void everyTruncationIsReportedDamaged();
    void hugeFileOfPointsReadsInBoundedMemory_data();
    void hugeFileOfPointsReadsInBoundedMemory();

private:
    QTemporaryDir dir;
};

void TestHostileInputs::initTestCase()
{
    testLog = qInstallMessageHandler(dropDebug);
    QVERIFY(dir.isValid());
}

void TestHostileInputs::hostileFilesEndInBoundedTime_data()
{
    QTest::addColumn<bool>("object");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("damaged");

    const int depth = 200000;
    const QByteArray open = QByteArray("<a>").repeated(depth);
    const QByteArray close = QByteArray("</a>").repeated(depth);
    const QByteArray badUtf8 = "\xff\xfe\xc3\x28\xe2\x82\xf0\x90\x80";
    for (bool object : {false, true}) {
        const char *kind = object ? "object" : "measurement";
        QTest::addRow("%s: %d nested elements", kind, depth)
            << object << wrapped(open + close, object) << false;
        QTest::addRow("%s: %d nested elements inside the points", kind, depth)
            << object
            << wrapped("<MeasurementResult>" + open + close + "</MeasurementResult>", object)
            << false;
        QTest::addRow("%s: %d elements opened, never closed", kind, depth)
            << object << wrapped(open, object) << true;
        QTest::addRow("%s: nested elements inside a text field", kind)
            << object << wrapped("<Comments>" + open + close + "</Comments>", object) << true;
        QTest::addRow("%s: invalid UTF-8 in texts and attributes", kind)
            << object
            << wrapped("<Comments>" + badUtf8 + "</Comments><MeasurementResult><Point phase=\"" +
                           badUtf8 + "\" amplitude=\"1\" frequency=\"2" + badUtf8 +
                           "\"/></MeasurementResult>",
                       object)
            << false;
        // The replacement character may stand in a name, the "(" of the broken pair may not.
        QTest::addRow("%s: invalid UTF-8 in an element name", kind)
            << object << wrapped("<Com" + badUtf8 + "ments>x</Com" + badUtf8 + "ments>", object)
            << true;
        QTest::addRow("%s: NUL bytes", kind)
            << object << wrapped(QByteArray("<Comments>a\0b</Comments>", 24), object) << true;
        QTest::addRow("%s: 1 MB of binary noise", kind) << object << [] {
            QByteArray noise(1 << 20, Qt::Uninitialized);
            quint32 x = 2463534242u;
            for (char &c : noise) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                c = char(x);
            }
            return noise;
        }() << true;
    }
}

void TestHostileInputs::hostileFilesEndInBoundedTime()
{
    QFETCH(bool, object);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, damaged);
    resetPeakResident();
    const qint64 before = peakResidentMiB();
    const Read read = readBytes(bytes, object);
    QVERIFY(read.result.opened);
    QCOMPARE(read.result.parseError, damaged);
    if (damaged)
        QVERIFY(!read.result.reason.isEmpty());
    QVERIFY2(read.milliseconds < 20000, qPrintable(QString::number(read.milliseconds)));
    QVERIFY(peakResidentMiB() - before < 256 + sanitizerSlackMiB);
}

void TestHostileInputs::entityDeclarationsExpandNothingLarge_data()
{
    QTest::addColumn<bool>("object");
    QTest::addColumn<QByteArray>("bytes");

    for (bool object : {false, true}) {
        const char *kind = object ? "object" : "measurement";
        const QByteArray root = rootOf(object);
        QByteArray laughs = "<!ENTITY l0 \"laugh\">";
        for (int i = 1; i < 10; ++i)
            laughs += "<!ENTITY l" + QByteArray::number(i) + " \"" +
                      QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
        QTest::addRow("%s: nested entities (a billion laughs)", kind)
            << object << doctype(root, laughs) + wrapped("<Comments>&l9;</Comments>", object);

        // Below the expansion limit for one entity, referenced a hundred thousand times.
        const QByteArray wide = "<!ENTITY w \"" + QByteArray(4000, 'w') + "\">";
        QTest::addRow("%s: one wide entity referenced 100000 times in a text", kind)
            << object
            << doctype(root, wide) +
                   wrapped("<Comments>" + QByteArray("&w;").repeated(100000) + "</Comments>",
                           object);
        QTest::addRow("%s: one wide entity referenced 100000 times in an attribute", kind)
            << object
            << doctype(root, wide) +
                   wrapped("<MeasurementResult><Point frequency=\"" +
                               QByteArray("&w;").repeated(100000) + "\"/></MeasurementResult>",
                           object);
        QTest::addRow("%s: external entity", kind)
            << object
            << doctype(root, "<!ENTITY x SYSTEM \"file:///etc/passwd\">") +
                   wrapped("<Comments>&x;</Comments>", object);
        QTest::addRow("%s: parameter entities", kind)
            << object
            << doctype(root, "<!ENTITY % p \"<!ENTITY q 'qq'>\"> %p;") +
                   wrapped("<Comments>&q;</Comments>", object);
    }
}

// Our files never declare entities. Whatever a declaration says, no text read from the file may
// grow beyond the file's own size by more than a little, or a small file could fill the memory.
void TestHostileInputs::entityDeclarationsExpandNothingLarge()
{
    QFETCH(bool, object);
    QFETCH(QByteArray, bytes);
    resetPeakResident();
    const qint64 before = peakResidentMiB();
    const Read read = readBytes(bytes, object);
    QVERIFY(read.result.opened);
    QVERIFY2(read.milliseconds < 20000, qPrintable(QString::number(read.milliseconds)));
    const MeasurementBlock &block = object ? read.blocks.value(0) : read.block;
    qsizetype longest = 0;
    for (const auto &field : block.fields)
        longest = qMax(longest, field.second.size());
    QVERIFY2(longest <= bytes.size(), qPrintable(QString::number(longest)));
    QVERIFY(!block.text(MeasurementField::MeasureComments).contains(QLatin1String("root:")));
    QVERIFY2(peakResidentMiB() - before < 256 + sanitizerSlackMiB,
             qPrintable(QString::number(peakResidentMiB() - before)));
}

// 34 kB whose one entity, referenced 10000 times, would make a comment of 40 million characters.
void TestHostileInputs::fileDeclaringEntitiesIsRefused()
{
    const QByteArray bytes = fixtureBytes(QStringLiteral("entity_expansion.orxd"));
    QVERIFY(!bytes.isEmpty());
    const Read read = readBytes(bytes, false);
    QVERIFY(read.result.opened);
    QVERIFY(read.result.parseError);
    QCOMPARE(read.result.reason, QStringLiteral("Entity declarations are not supported"));
    QCOMPARE(read.result.line, 2);
    QVERIFY(read.block.fields.isEmpty());
}

void TestHostileInputs::everyTruncationIsReportedDamaged_data()
{
    QTest::addColumn<bool>("object");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("measurement file") << false << fixtureBytes(QStringLiteral("measurement.orxd"));
    QTest::newRow("object file") << true << fixtureBytes(QStringLiteral("object.orx"));
}

// A file cut at any byte before its root's end tag (a copy broken off, a disk that filled up under
// another program) is reported damaged, never taken for a complete file.
void TestHostileInputs::everyTruncationIsReportedDamaged()
{
    QFETCH(bool, object);
    QFETCH(QByteArray, bytes);
    QVERIFY(!bytes.isEmpty());
    const qsizetype end = bytes.lastIndexOf("</" + rootOf(object) + ">");
    QVERIFY(end > 0);
    for (qsizetype cut = 0; cut <= end; ++cut) {
        const Read read = readBytes(bytes.left(cut), object);
        if (!read.result.parseError)
            QFAIL(qPrintable(QStringLiteral("complete when cut at byte %1").arg(cut)));
    }
    QVERIFY(readBytes(bytes, object).result.isComplete());
}

void TestHostileInputs::hugeFileOfPointsReadsInBoundedMemory_data()
{
    QTest::addColumn<bool>("object");
    QTest::newRow("measurement file") << false;
    QTest::newRow("object file") << true;
}

// 200 MB of points, written on the fly and removed afterwards. The reader keeps the points (24
// bytes each) and not the text: its peak memory stays well below the file's size.
void TestHostileInputs::hugeFileOfPointsReadsInBoundedMemory()
{
    QFETCH(bool, object);
    const qint64 fileBytes = 200LL * 1024 * 1024;
    const QString path = dir.filePath(object ? "huge.orx" : "huge.orxd");
    qint64 points = 0;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(object
                       ? "<OrvixFile version=\"1.1\"><ObjectData ObjectName=\"T\"/><Measurements>"
                         "<Transformer identifier=\"T\"/><MeasurementResult>\n"
                       : "<IECFraFile version=\"1.0\"><Transformer identifier=\"T\"/>"
                         "<MeasurementResult>\n");
        QByteArray chunk;
        while (file.size() < fileBytes) {
            chunk.clear();
            for (int i = 0; i < 10000; ++i, ++points)
                chunk += "        <Point phase=\"-12.3456\" amplitude=\"-45.6789\" frequency=\"" +
                         QByteArray::number(20 + points % 1999980) + "\"/>\n";
            QVERIFY(file.write(chunk) == chunk.size());
        }
        file.write(object ? "</MeasurementResult></Measurements></OrvixFile>\n"
                          : "</MeasurementResult></IECFraFile>\n");
    }
    const qint64 size = QFileInfo(path).size();

    resetPeakResident();
    const qint64 before = peakResidentMiB();
    Read read;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        read = object ? readObject(&file) : readMeasurement(&file);
    }
    const qint64 peak = peakResidentMiB();
    QFile::remove(path);

    QVERIFY(read.result.isComplete());
    const MeasurementBlock &block = object ? read.blocks.value(0) : read.block;
    QCOMPARE(qint64(block.points.size()), points);
    const qint64 kept = points * qint64(sizeof(QAChDataSet)) / (1024 * 1024);
    qInfo("%lld MiB file, %lld points (%lld MiB as points) read in %lld ms; peak resident memory "
          "%lld MiB before, %lld MiB after (+%lld MiB)",
          size / (1024 * 1024), points, kept, read.milliseconds, before, peak, peak - before);
    // The list of points may hold up to twice its size while it grows; the text is never held.
    QVERIFY2(peak - before < 2 * kept + 64 + sanitizerSlackMiB,
             qPrintable(QString::number(peak - before)));
    QVERIFY2(read.milliseconds < 120000, qPrintable(QString::number(read.milliseconds)));
}

ORVIX_TEST_MAIN(TestHostileInputs)

#include "tst_hostileinputs.moc"
