/*
 * Checks the settings store against the files it keeps on disk: what constructing it creates on a
 * first start, how damaged values are read, and what a reset restores or leaves alone. The tests
 * use the store's public methods, and some also open the same ini file directly to plant or
 * inspect raw entries. They share that one file, so each relies on init() having emptied the
 * directories before it runs.
 */
#include "settings/qtransformermodulesettings.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstStartCreatesDefaults();
    void malformedPointsPerDecadeReadAsZero_data();
    void malformedPointsPerDecadeReadAsZero();
    void shorterWriteLeavesStaleEntryUnread();
    void resetKeepsEditedTemplate();
    void instancesSeeEachOthersWrites();
    void devicePortOptional();

private:
    QString iniPath() const { return TestEnv::dataDir() + QStringLiteral("/defaultSettings.ini"); }
};

// Qt Test calls this before each test function and again before each data row, so no row sees
// values written by the one before it.
void TestSettingsStore::init()
{
    QDir(TestEnv::dataDir()).removeRecursively();
    // The work directory lies under the documents directory, outside the data directory, so it
    // needs a removal of its own. A directory that does not exist yet counts as removed.
    QDir(TestEnv::documentsDir() + QStringLiteral("/OrvixData")).removeRecursively();
}

void TestSettingsStore::firstStartCreatesDefaults()
{
    // Without this check a file left over from an earlier run would make the next existence check
    // pass for the wrong reason.
    QVERIFY(!QFile::exists(iniPath()));
    QTransformerModuleSettings store;
    QVERIFY(QFile::exists(iniPath()));

    const QList<MeasurementSettingsSet> sets = store.getMeasurementSettingsSets();
    // The two default sets meet at 100: the first covers 20 to 100 with 25 points per decade, the
    // second 100 to 2000000 with 200.
    QCOMPARE(sets.size(), 2);
    QCOMPARE(sets[0].countPointsPerDecade, uint16_t(25));
    QCOMPARE(sets[0].startFrequency, 20.0);
    QCOMPARE(sets[0].stopFrequency, 100.0);
    QCOMPARE(sets[0].measurementTime, 1.0);
    QCOMPARE(sets[1].countPointsPerDecade, uint16_t(200));
    QCOMPARE(sets[1].startFrequency, 100.0);
    QCOMPARE(sets[1].stopFrequency, 2000000.0);
    QCOMPARE(sets[1].measurementTime, 1.0);

    const QString work = TestEnv::documentsDir() + QStringLiteral("/OrvixData");
    QCOMPARE(store.getCurrentDirName(), work);
    QVERIFY(QFileInfo(work).isDir());
    QCOMPARE(store.getTransformerPrintTemplateFileName(), TestEnv::dataDir() + "/title.html");
    QCOMPARE(store.getMeasurePrintTemplateFileName(), TestEnv::dataDir() + "/page.html");
    QVERIFY(QFile::exists(TestEnv::dataDir() + "/title.html"));
    QVERIFY(QFile::exists(TestEnv::dataDir() + "/page.html"));
    QVERIFY(QFileInfo(TestEnv::dataDir() + "/html.files").isDir());

    // The key form of the file is what users and older versions see.
    QFile ini(iniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // QSettings writes the first key part as the ini section and joins the remaining parts with
    // backslashes, which are doubled here for C++. Entries count from 1, so sets[0] is entry 1.
    QVERIFY(text.contains("MeasurementSettingsSet\\1\\countPointsPerDecade=25"));
    QVERIFY(text.contains("MeasurementSettingsSet\\2\\generatorAmplitude=1"));
    QVERIFY(text.contains("MeasurementSettingsSet\\size=2"));
    // No port entry may appear in the file before a port name has been set.
    QVERIFY(!text.contains("PortName"));
}

void TestSettingsStore::malformedPointsPerDecadeReadAsZero_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("number") << "70" << 70;
    QTest::newRow("limit") << "65535" << 65535;
    QTest::newRow("above 16 bits") << "65536" << 0;
    QTest::newRow("text") << "many" << 0;
    // Cut down to 16 bits, -5 would become 65531, so the expected 0 shows that the value is
    // rejected and not wrapped.
    QTest::newRow("negative") << "-5" << 0;
}

void TestSettingsStore::malformedPointsPerDecadeReadAsZero()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    // Constructing the store first writes the defaults, so the raw writes below damage two values
    // of an otherwise complete entry.
    QTransformerModuleSettings store;
    {
        // The block ends the life of this QSettings before the store reads, because its destructor
        // writes pending changes to the file.
        QSettings raw(iniPath(), QSettings::IniFormat);
        raw.setValue("MeasurementSettingsSets/MeasurementSettingsSet/1/countPointsPerDecade",
                     stored);
        raw.setValue("MeasurementSettingsSets/MeasurementSettingsSet/1/startFrequency", "abc");
    }
    // The store was constructed before the damage was done, so its getter has to reflect changes
    // made after construction.
    const QList<MeasurementSettingsSet> sets = store.getMeasurementSettingsSets();
    QCOMPARE(int(sets.at(0).countPointsPerDecade), expected);
    QCOMPARE(sets.at(0).startFrequency, 0.0);
}

void TestSettingsStore::shorterWriteLeavesStaleEntryUnread()
{
    QTransformerModuleSettings store;
    // Replaces the two default sets with one. The recorded size drops from 2 to 1, and readers
    // must go by that size and not by the entries present in the file.
    store.writeMeasurementSettingsSets({{50, 1000.0, 5000.0, 0.5}});
    QCOMPARE(store.countMeasurementSettingsSets(), 1);
    const QList<MeasurementSettingsSet> sets = store.getMeasurementSettingsSets();
    QCOMPARE(sets.size(), 1);
    QCOMPARE(sets[0].countPointsPerDecade, uint16_t(50));
    QCOMPARE(sets[0].stopFrequency, 5000.0);
    QCOMPARE(sets[0].measurementTime, 0.5);

    QSettings raw(iniPath(), QSettings::IniFormat);
    // The second default entry, with its 200 points per decade, is still in the file although the
    // store no longer reports it.
    QCOMPARE(raw.value("MeasurementSettingsSets/MeasurementSettingsSet/2/countPointsPerDecade")
                 .toString(),
             QStringLiteral("200"));
}

void TestSettingsStore::resetKeepsEditedTemplate()
{
    QTransformerModuleSettings store;
    const QString title = store.getTransformerPrintTemplateFileName();
    {
        // The block closes the file, so the edited text is on disk before the reset looks at it.
        QFile f(title);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<html>edited</html>");
    }
    // One template is edited and the other removed: the reset must keep the first and create the
    // second again.
    QFile::remove(store.getMeasurePrintTemplateFileName());
    store.writeMeasurementSettingsSets({{10, 1.0, 2.0, 3.0}});

    // The spy has to be connected before the reset, or it would miss the signal.
    QSignalSpy loaded(&store, &QTransformerModuleSettings::defaultSettingsLoaded);
    store.loadDefaultSettings();
    QCOMPARE(loaded.count(), 1);

    QFile f(title);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("<html>edited</html>"));
    QVERIFY(QFile::exists(store.getMeasurePrintTemplateFileName()));
    QCOMPARE(store.countMeasurementSettingsSets(), 2);
}

void TestSettingsStore::instancesSeeEachOthersWrites()
{
    // Both stores exist before the writes, so neither can pass by reading the file only in its
    // constructor.
    QTransformerModuleSettings first;
    QTransformerModuleSettings second;
    first.writeMeasurementSettingsSets({{30, 10.0, 20.0, 1.0}});
    first.setCurrentDirName(QStringLiteral("/data/work"));
    QCOMPARE(second.countMeasurementSettingsSets(), 1);
    QCOMPARE(second.getCurrentDirName(), QStringLiteral("/data/work"));

    // The same must hold in the other direction: a reset through the second store replaces the
    // single set seen by the first with the two defaults.
    second.loadDefaultSettings();
    QCOMPARE(first.getMeasurementSettingsSets().size(), 2);
    QCOMPARE(first.getMeasurementSettingsSets().at(1).countPointsPerDecade, uint16_t(200));
}

void TestSettingsStore::devicePortOptional()
{
    QTransformerModuleSettings store;
    QCOMPARE(store.getDevicePortName(), QString());
    store.setDevicePortName(QStringLiteral("/dev/pts/7"));
    QTransformerModuleSettings other;
    QCOMPARE(other.getDevicePortName(), QStringLiteral("/dev/pts/7"));
    // Setting an empty name brings back the state of a port that was never set. QString comparison
    // treats null and empty as equal, so either result is accepted.
    other.setDevicePortName(QString());
    QCOMPARE(store.getDevicePortName(), QString());
}

ORVIX_TEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
