/*
 * Hands the readers, savers, editors and settings store input that they must refuse, clean or
 * bound, and checks both the result and the reason given. The reader helpers share one signature,
 * so a data table can run each of them against a link to a pipe and to /dev/zero. Test files go
 * into one temporary directory kept for the whole run, and the pipe made in initTestCase must
 * exist before a test links to it. Write failures are forced by a file size limit held only inside
 * a block, so that the checks after it run without the limit.
 */
#include "archive/archiveindexer.h"
#include "archive/archivestore.h"
#include "archive/sha256.h"
#include "common/discardguard.h"
#include "common/savefile.h"
#include "common/xmltext.h"
#include "filesizelimit.h"
#include "measurement/csvimport.h"
#include "measurement/qmeasurement.h"
#include "scriptedprompts.h"
#include "settings/qtransformermodulesettings.h"
#include "testenv.h"
#include "transformer/objectfile.h"
#include "transformer/qtransformer.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// What reaches the program from outside its own saves: links to pipes and devices, characters a
// file cannot hold, a disk that runs out, settings edited by hand.

namespace {

// Each way a file comes in; true when the file was refused (and nothing hung or blew up).
using Reader = std::function<bool(const QString &path)>;

// The user must see exactly one warning: a silent refusal or a second prompt makes this false.
bool openRefused(const QString &path)
{
    ScriptedPrompts user;
    QTransformer object(false);
    const FileReadResult result = object.loadObjectFromXml(path);
    return !result.isComplete() && user.kinds() == QStringList({"warning"});
}

// A measurement is inserted first so that index 0 exists as the target of the load.
bool loadRefused(const QString &path)
{
    QTransformer object(false);
    object.insertMeasure(0, true);
    return !object.loadMeasureFromXml(0, path).isComplete();
}

// Only the NotOrdinaryFile failure counts. A file that opens but does not parse as CSV gives false
// here, which the ordinary-file check further down relies on.
bool importRefused(const QString &path)
{
    return CsvImport::read(path).failure == CsvImport::Failure::NotOrdinaryFile;
}

// A refusal without a reason does not count.
bool indexRefused(const QString &path)
{
    QString reason;
    return !ArchiveIndexer::readObjectFile(path, &reason) && !reason.isEmpty();
}

bool digestRefused(const QString &path)
{
    return Sha256::ofFile(path).isEmpty();
}

// Gives an empty string after a complete read, otherwise the open error or the reader's reason, so
// that comparing with QString() prints the cause when a test fails. Both pointers are dereferenced
// and must not be null.
QString readBack(const QString &path, ObjectRecord *record, QList<MeasurementBlock> *blocks)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const FileReadResult result = ObjectFile::read(&file, *record, *blocks, {}, false, false);
    return result.isComplete() ? QString() : result.reason;
}

} // namespace

class TestFileSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linksToSpecialFilesAreRefused_data();
    void linksToSpecialFilesAreRefused();
    void addFolderSkipsLinksToSpecialFiles();
    void unstorableCharactersNeverFailASave_data();
    void unstorableCharactersNeverFailASave();
    void editorsDropUnstorableCharacters();
    void failedWriteGivesItsOwnReason();
    void commitAfterAShortFlushKeepsNoFile();
    void rangeCountsFromSettingsAreBounded_data();
    void rangeCountsFromSettingsAreBounded();

private:
    // Removed only when the test object goes, so files from earlier rows and tests are still there
    // for later ones.
    QTemporaryDir dir;
    QString fifo;
};

void TestFileSafety::initTestCase()
{
    QVERIFY(dir.isValid());
    fifo = dir.filePath(QStringLiteral("pipe"));
    // mkfifo takes a native path, hence encodeName. A failure in initTestCase stops the run before
    // tests that need the pipe.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
}

void TestFileSafety::linksToSpecialFilesAreRefused_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<Reader>("reader");
    // A pipe would wait for a writer for good; /dev/zero would be read until memory runs out.
    const QList<std::pair<const char *, QString>> targets = {{"pipe", QString()},
                                                             {"zero", "/dev/zero"}};
    for (const auto &[name, target] : targets) {
        // The cast to Reader is needed because a row's value must have exactly its column's type,
        // and a bare function is not a std::function.
        QTest::addRow("open object, %s", name) << target << "orx" << Reader(openRefused);
        QTest::addRow("load measurement, %s", name) << target << "orxd" << Reader(loadRefused);
        QTest::addRow("import csv, %s", name) << target << "csv" << Reader(importRefused);
        QTest::addRow("archive reads, %s", name) << target << "orx" << Reader(indexRefused);
        QTest::addRow("digest, %s", name) << target << "orx" << Reader(digestRefused);
    }
}

void TestFileSafety::linksToSpecialFilesAreRefused()
{
    QFETCH(QString, target);
    QFETCH(QString, suffix);
    QFETCH(Reader, reader);
    // An empty target stands for the pipe, whose path is known only at run time.
    if (target.isEmpty())
        target = fifo;
    const QString link = dir.filePath(QStringLiteral("%1-%2.%3")
                                          .arg(QTest::currentDataTag())
                                          .replace(QLatin1Char(' '), QLatin1Char('_'))
                                          .replace(QLatin1Char(','), QLatin1Char('_'))
                                          .arg(suffix));
    // QFile::link does not replace an existing name. The row's tag keeps the links of different
    // rows apart, and the link is removed below before it is made again.
    QVERIFY(QFile::link(target, link));
    QVERIFY(reader(link));
    // An ordinary file behind a link still opens.
    const QString real = dir.filePath(QStringLiteral("real.") + suffix);
    // QFile::copy does not overwrite either, and rows share suffixes: six of the ten use orx. On
    // the first of them there is nothing to remove, so the result is not checked.
    QFile::remove(real);
    QVERIFY(QFile::copy(TestEnv::fixture(QStringLiteral("measurement.orxd")), real));
    QFile::remove(link);
    QVERIFY(QFile::link(real, link));
    // Only csv rows need the import to get past the file type check; for other suffixes the second
    // half is already true. The copied fixture is a measurement, so the import may still fail over
    // its content.
    QVERIFY(!importRefused(link) || suffix != QLatin1String("csv"));
    QVERIFY(!Sha256::ofFile(link).isEmpty());
}

void TestFileSafety::addFolderSkipsLinksToSpecialFiles()
{
    // A folder of its own, as links left in dir by other tests would change the counts.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QFile::link(fifo, folder.filePath(QStringLiteral("pipe.orx"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), folder.filePath(QStringLiteral("zero.orx"))));
    QTransformer object(false);
    object.insertMeasure(0, true);
    object.appendAChDataSet(0, {{20.0, -1.0, -80.0}, {40.0, -2.0, -70.0}});
    QVERIFY(object.saveObjectToXml(folder.filePath(QStringLiteral("real.orx"))));

    ArchiveStore store;
    QVERIFY(store.open(ArchiveLocation::local(dir.filePath(QStringLiteral("archive.sqlite")))));
    const ArchiveIndexer::FolderSummary summary = ArchiveIndexer::indexFolder(store, folder.path());
    QCOMPARE(summary.read, 1);
    // Both links count as damaged, not failed, and they do not keep the real object from being
    // read.
    QCOMPARE(summary.damaged, 2);
    QCOMPARE(summary.failed, 0);
}

void TestFileSafety::unstorableCharactersNeverFailASave_data()
{
    QTest::addColumn<QString>("bad");
    QTest::newRow("vertical tab") << QString(QChar(0x0B));
    QTest::newRow("form feed") << QString(QChar(0x0C));
    QTest::newRow("escape") << QString(QChar(0x1B));
    // Built from a QChar, the string has length one; a C string would end at the NUL and be empty.
    QTest::newRow("nul") << QString(QChar(0x00));
    // This and the next row are the two halves of U+1F600, which the test also stores as a proper
    // pair that must survive.
    QTest::newRow("lone high surrogate") << QString(QChar(0xD83D));
    QTest::newRow("lone low surrogate") << QString(QChar(0xDE00));
    QTest::newRow("U+FFFE") << QString(QChar(0xFFFE));
}

void TestFileSafety::unstorableCharactersNeverFailASave()
{
    QFETCH(QString, bad);
    // Pasted into a name, or brought back from an archive's rows.
    const QString name = QStringLiteral("Т-1") + bad + QStringLiteral("5");
    // The tab and the emoji are allowed in XML, so dropping them along with the bad character
    // would fail the comparison below.
    const QString kept = QStringLiteral("Т-15 \U0001F600\tтаб");
    QTransformer object(false);
    ObjectRecord record = object.getRecord();
    record.objectName = name;
    record.transformerComments = kept + bad;
    object.setRecord(record);
    object.insertMeasure(0, true);
    object.getMeasure(0)->setInputTerminalName(QStringLiteral("A") + bad);
    object.appendAChDataSet(0, {{20.0, -1.0, -80.0}, {40.0, -2.0, -70.0}});

    ScriptedPrompts user;
    const QString path = dir.filePath(QStringLiteral("chars.orx"));
    QVERIFY(object.saveObjectToXml(path));
    // The save must drop the character without asking or warning the user.
    QVERIFY(user.prompts.isEmpty());
    ObjectRecord read;
    QList<MeasurementBlock> blocks;
    QCOMPARE(readBack(path, &read, &blocks), QString());
    // The character is dropped, not replaced: "Т-1", bad, "5" comes back as "Т-15".
    QCOMPARE(read.objectName, QStringLiteral("Т-15"));
    QCOMPARE(read.transformerComments, kept);
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks[0].text(MeasurementField::InputTerminalName), QStringLiteral("A"));

    QString errorText;
    QVERIFY2(object.saveMeasureToXml(0, dir.filePath(QStringLiteral("chars.orxd")), &errorText),
             qPrintable(errorText));
}

void TestFileSafety::editorsDropUnstorableCharacters()
{
    QDialog dialog;
    auto *line = new QLineEdit(&dialog);
    auto *text = new QPlainTextEdit(&dialog);
    auto *ok = new QPushButton(&dialog);
    auto *cancel = new QPushButton(&dialog);
    new DiscardGuard(&dialog, ok, cancel);

    line->setText(QStringLiteral("ab"));
    line->setCursorPosition(1);
    // Of the five characters inserted at position 1, the escape goes and four stay, so the cursor
    // ends at 1 + 4 = 5. Counting the dropped one would put it at 6, after the "b".
    line->insert(QStringLiteral("\x1b[1mX"));
    QCOMPARE(line->text(), QStringLiteral("a[1mXb"));
    QCOMPARE(line->cursorPosition(), 5);

    text->setPlainText(QStringLiteral("строка"));
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(3);
    text->setTextCursor(cursor);
    // Only the Y of the three characters stays, which moves the cursor from 3 to 4.
    text->insertPlainText(QString(QChar(0x0B)) + QStringLiteral("Y") + QChar(0x00));
    QCOMPARE(text->toPlainText(), QStringLiteral("стрYока"));
    QCOMPARE(text->textCursor().position(), 4);
}

// The reason shown for a failed save is the save's own, not an errno some earlier call left.
void TestFileSafety::failedWriteGivesItsOwnReason()
{
    QTransformer object(false);
    object.insertMeasure(0, true);
    // Enough points to push the file past the 4096 limit set below.
    QList<QAChDataSet> points;
    for (int i = 0; i < 4000; ++i)
        points.append({20.0 + i, -1.0, -80.0});
    object.appendAChDataSet(0, points);
    QString errorText;
    {
        FileSizeLimit limit(4096);
        // A stale value planted on purpose: if the save reported it, the text would be that of
        // EACCES instead of EFBIG.
        errno = EACCES;
        QVERIFY(!object.saveMeasureToXml(0, dir.filePath(QStringLiteral("big.orxd")), &errorText));
    }
    QCOMPARE(errorText, QString::fromLocal8Bit(std::strerror(EFBIG)));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("big.orxd"))));

    // Content the writer gave up on, with the file itself fine.
    QSaveFile file(dir.filePath(QStringLiteral("unwritten.orx")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    errno = EACCES;
    QString reason;
    // The false says the content is not whole. The file has no error of its own to report, so the
    // reason must be the fixed text and not the planted errno.
    QVERIFY(!SaveFile::commit(file, false, &reason));
    QCOMPARE(reason,
             QCoreApplication::translate("SaveFile", "the file could not be written whole"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("unwritten.orx"))));
}

// The last buffered bytes go out only at the flush; a commit without it would rename a file cut
// short into place.
void TestFileSafety::commitAfterAShortFlushKeepsNoFile()
{
    const QString path = dir.filePath(QStringLiteral("short.bin"));
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString reason;
    {
        FileSizeLimit limit(2048);
        const QByteArray bytes(3000, 'x');
        // QSaveFile buffers 16 KiB: the write itself succeeds, the flush does not.
        QCOMPARE(file.write(bytes), bytes.size());
        // The commit has to run while the limit holds, since the 3000 bytes meet the 2048 limit
        // only when flushed. The true says the writer saw no error, so commit must find this one
        // itself.
        QVERIFY(!SaveFile::commit(file, true, &reason));
    }
    QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    QVERIFY(!QFile::exists(path));
}

// The expected count is the smallest of size, stored sets and 15, but not below 0: size 7 with 3
// stored gives 3, 20 with 20 gives 15, and -5 gives 0.
void TestFileSafety::rangeCountsFromSettingsAreBounded_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("largest int") << "2147483647" << 2 << 2;
    QTest::newRow("fifty million") << "50000000" << 2 << 2;
    QTest::newRow("more than stored") << "7" << 3 << 3;
    QTest::newRow("more ranges than the instrument takes") << "20" << 20 << 15;
    QTest::newRow("negative") << "-5" << 2 << 0;
}

void TestFileSafety::rangeCountsFromSettingsAreBounded()
{
    QFETCH(QString, size);
    QFETCH(int, stored);
    QFETCH(int, expected);
    QTransformerModuleSettings store;
    QList<MeasurementSettingsSet> sets;
    // Start frequencies run 20, 40, 60 and so on, so each set can be told from its neighbours when
    // read back.
    for (int i = 0; i < stored; ++i)
        sets.append({50, 20.0 * (i + 1), 40.0 * (i + 1), 0.1});
    store.writeMeasurementSettingsSets(sets);
    const QString file = TestEnv::dataDir() + QStringLiteral("/defaultSettings.ini");
    {
        // Only the size entry is overwritten, after the sets are stored. The block ends before the
        // read because QSettings writes its changes out when destroyed.
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue(QStringLiteral("MeasurementSettingsSets/MeasurementSettingsSet/size"), size);
    }
    const QList<MeasurementSettingsSet> read = store.getMeasurementSettingsSets();
    QCOMPARE(int(read.size()), expected);
    // The count must agree with the list, or code looping up to it would run past the end.
    QCOMPARE(store.countMeasurementSettingsSets(), expected);
    // The sets that remain are the first ones, in stored order; with an expected count of 0 the
    // loop does not run.
    for (int i = 0; i < expected; ++i)
        QCOMPARE(read[i].startFrequency, 20.0 * (i + 1));
}

ORVIX_TEST_MAIN(TestFileSafety)

#include "tst_filesafety.moc"
