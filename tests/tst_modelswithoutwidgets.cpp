/*
 * Exercises the transformer and measurement models in a program that has only a QCoreApplication.
 * It saves a loaded object and compares the bytes, moves one measurement between two objects
 * through a file, and builds a measurement from stored settings. The model headers must stay the
 * first includes, because the check below them would otherwise also react to what the test headers
 * bring in.
 */
#include "measurement/qmeasurement.h"
#include "settings/qtransformermodulesettings.h"
#include "transformer/qtransformer.h"

// The models are used where no widget can exist; their headers must not bring widgets in.
#ifdef QWIDGET_H
#error "a model header includes a QtWidgets header"
#endif

#include "testenv.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using TestEnv::fileBytes;

// Runs under a QCoreApplication only: building any widget would abort the program.
class TestModelsWithoutWidgets : public QObject
{
    Q_OBJECT

private slots:
    void objectFileRoundTripIsExact();
    void measurementFileReplacesOneMeasurement();
    void newMeasurementTakesStoredRanges();

private:
    QTemporaryDir dir;
};

void TestModelsWithoutWidgets::objectFileRoundTripIsExact()
{
    const QString golden = TestEnv::fixture(QStringLiteral("object.orx"));
    QTransformer object(false);
    QVERIFY(object.loadObjectFromXml(golden).isComplete());
    QVERIFY(object.count() > 0);
    QVERIFY(!object.isModified());
    // An object built with false has no table, even after loading.
    QCOMPARE(object.getMeasureTable(), nullptr);

    const QString copy = dir.filePath(QStringLiteral("copy.orx"));
    QVERIFY(object.saveObjectToXml(copy));
    QCOMPARE(fileBytes(copy), fileBytes(golden));
}

// Only index 1 may change: the count stays 2 and index 0 stays empty. The object name comes over
// from the file too, along with the curve and the ranges.
void TestModelsWithoutWidgets::measurementFileReplacesOneMeasurement()
{
    QTransformer source(false);
    QVERIFY(source.loadObjectFromXml(TestEnv::fixture(QStringLiteral("object.orx"))).isComplete());
    const QString measureFile = dir.filePath(QStringLiteral("one.orxd"));
    QVERIFY(source.saveMeasureToXml(0, measureFile));

    QTransformer target(false);
    target.insertMeasure(0, false);
    target.insertMeasure(1, false);
    QVERIFY(target.replaceMeasureFromXml(1, measureFile));
    QCOMPARE(target.count(), 2);
    QVERIFY(target.isMeasureEmpty(0));
    const QMeasurement *read = target.getMeasure(1);
    const QMeasurement *written = source.getMeasure(0);
    QCOMPARE(read->getAChData().size(), written->getAChData().size());
    QCOMPARE(read->getAmplitudes(), written->getAmplitudes());
    QCOMPARE(read->getPhases(), written->getPhases());
    QCOMPARE(target.countRanges(1), source.countRanges(0));
    QCOMPARE(target.getObjectName(), source.getObjectName());
}

void TestModelsWithoutWidgets::newMeasurementTakesStoredRanges()
{
    QTransformerModuleSettings store;
    // The set must be stored before the measurement is constructed, since its constructor is what
    // takes over the range.
    store.writeMeasurementSettingsSets({MeasurementSettingsSet{50, 1000, 2000, 2}});
    QMeasurement measure(false, QStringLiteral("T"), 0, false);
    QCOMPARE(measure.countRanges(), 1);
    QCOMPARE(measure.getStartFrequency(0), 1000.0);
    QCOMPARE(measure.getCountPointsPerDecade(0), quint16(50));
}

// Written out by hand so that the application object is a QCoreApplication; the home directory is
// isolated before it exists.
int main(int argc, char *argv[])
{
    TestEnv::isolateHome();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvix"));
    orvixInitResources();
    TestModelsWithoutWidgets tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_modelswithoutwidgets.moc"
