#include "analysis/comparisontable.h"
#include "analysis/objectcomparisontable.h"
#include "chart/qafrchart.h"
#include "common/resources.h"
#include "mainwindow/comparisondock.h"
#include "mainwindow/objectcomparisondock.h"
#include "measurement/qmeasurement.h"
#include "testenv.h"
#include "transformer/comparisonreport.h"
#include "transformer/qtransformer.h"
#include "windingmodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTranslator>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// A figure as the dock shows it (decimal comma, minus sign); NaN for anything else.
double figure(QString text)
{
    text.replace(QLatin1Char(','), QLatin1Char('.')).replace(QChar(0x2212), QLatin1Char('-'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : std::nan("");
}

QList<QAChDataSet> modelSweep(WindingModel::Kind kind, double from = 20.0, double to = 2e6)
{
    const WindingModel model(kind);
    QList<QAChDataSet> points;
    const int n = int(std::round(std::log10(to / from) * 100));
    for (int i = 0; i <= n; ++i) {
        const double f = from * std::pow(to / from, double(i) / n);
        const WindingModel::Point p = model.response(f);
        points.append({f, p.amplitudeDb, p.phaseDeg});
    }
    return points;
}

void setName(QTransformer *object, const QString &name)
{
    ObjectRecord record = object->getRecord();
    record.objectName = name;
    object->setRecord(record);
}

// An object whose measurements hold the given sweeps; an empty sweep is a measurement that was
// never measured.
std::unique_ptr<QTransformer> objectWith(int transformerIndex, const QString &name,
                                         const QList<QList<QAChDataSet>> &sweeps)
{
    auto object = std::make_unique<QTransformer>(false, nullptr, transformerIndex);
    setName(object.get(), name);
    for (int i = 0; i < sweeps.size(); ++i) {
        object->insertMeasure(i, true);
        object->getMeasure(i)->setInputTerminalName(QStringLiteral("A%1").arg(i));
        object->appendAChDataSet(i, sweeps[i]);
    }
    return object;
}

QString entry(QTransformer *object, int row)
{
    return object->getObjectName() + QStringLiteral(": ") + object->getMeasureName(row);
}

QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

QStringList column(const QTableWidget *table, int c)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts << (table->item(r, c) ? table->item(r, c)->text() : QString());
    return texts;
}

} // namespace

class TestComparisonDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsMeasuredCurvesOfBothObjects();
    void indicatorsAndVerdictOfDeformedWinding();
    void ownRuleVerdictWordedAsTheReportWordsIt();
    void bandsOutsideTheDataAreNotAvailable();
    void differenceCurveFollowsBoxDockAndChoice();
    void listsFollowTheObjects();
    void listsFollowEachChangeAsARefillWould();
    void defaultsPairNewestSweepWithItsBaseline();
    void curveLeavingChartEmptiesItsBox();

private:
    QTranslator translator;
};

void TestComparisonDock::initTestCase()
{
    orvixInitResources();
    QVERIFY(translator.load(QStringLiteral(":/Orvix_ru.qm")));
    QCoreApplication::installTranslator(&translator);
}

void TestComparisonDock::listsMeasuredCurvesOfBothObjects()
{
    QAFRChart chart(false);
    const std::unique_ptr<QCustomPlot> plot(chart.getPlot());
    const QList<QAChDataSet> healthy = modelSweep(WindingModel::Kind::Healthy);
    auto mainObject = objectWith(0, QStringLiteral("T-1"), {healthy, {}, healthy});
    auto compared = objectWith(1, QStringLiteral("T-2"), {{}, healthy});

    ComparisonDock dock(&chart);
    QCOMPARE(dock.windowTitle(), QStringLiteral("Сравнение"));
    QCOMPARE(dock.referenceBox()->count(), 0);
    QCOMPARE(dock.verdictLabel()->text(), QStringLiteral("Выберите две измеренные кривые."));
    QCOMPARE(column(dock.factorTable(), 0), QStringList(3, QStringLiteral("-")));
    QVERIFY(!dock.comparison());

    dock.setObjects(mainObject.get(), compared.get());
    const QStringList expected = {entry(mainObject.get(), 0), entry(mainObject.get(), 2),
                                  entry(compared.get(), 1)};
    QCOMPARE(items(dock.referenceBox()), expected);
    QCOMPARE(items(dock.testBox()), expected);
    QVERIFY(expected[0].startsWith(QStringLiteral("T-1: A0")));
    // The compared object is the baseline by default, the main object's newest curve (with no
    // dates, the lower row) the test.
    QCOMPARE(dock.referenceBox()->currentIndex(), 2);
    QCOMPARE(dock.testBox()->currentIndex(), 1);
    QCOMPARE(dock.referenceName(), expected[2]);
    QCOMPARE(dock.testName(), expected[1]);

    // Without the compared object the test curve stays, and the reference moves to the other
    // curve of the main object.
    dock.setObjects(mainObject.get(), nullptr);
    QCOMPARE(items(dock.referenceBox()), expected.mid(0, 2));
    QCOMPARE(dock.referenceBox()->currentIndex(), 0);
    QCOMPARE(dock.testBox()->currentIndex(), 1);
    // A fresh dock starts with the first two.
    ComparisonDock fresh(&chart);
    fresh.setObjects(mainObject.get(), nullptr);
    QCOMPARE(fresh.referenceBox()->currentIndex(), 0);
    QCOMPARE(fresh.testBox()->currentIndex(), 1);

    // An unnamed object is still told apart.
    setName(mainObject.get(), QString());
    dock.refresh();
    QVERIFY(dock.referenceBox()->itemText(0).startsWith(QStringLiteral("Основной объект: ")));
}

// The simulator's deformed winding against its healthy one: the change lies in 1-100 kHz, so
// R_LF is the factor that falls, the verdict is "slight", and the dock says so in Russian on a
// yellow ground; the level table gives the offset-sensitive figures next to it.
void TestComparisonDock::indicatorsAndVerdictOfDeformedWinding()
{
    QAFRChart chart(false);
    const std::unique_ptr<QCustomPlot> plot(chart.getPlot());
    auto mainObject = objectWith(
        0, QStringLiteral("T-1"),
        {modelSweep(WindingModel::Kind::Deformed), modelSweep(WindingModel::Kind::ShortedTurn)});
    auto compared =
        objectWith(1, QStringLiteral("T-1 2019"), {modelSweep(WindingModel::Kind::Healthy)});
    ComparisonDock dock(&chart);
    dock.setObjects(mainObject.get(), compared.get());
    dock.show();
    dock.testBox()->setCurrentIndex(0);

    QVERIFY(dock.comparison());
    QCOMPARE(dock.comparison()->verdict(), CurveComparison::Verdict::Slight);
    const QStringList factors = column(dock.factorTable(), 0);
    QCOMPARE(factors.size(), 3);
    QVERIFY2(figure(factors[0]) < 2.0 && figure(factors[0]) >= 1.0, qPrintable(factors[0]));
    QVERIFY2(figure(factors[1]) >= 1.0, qPrintable(factors[1]));
    QVERIFY2(figure(factors[2]) >= 0.6, qPrintable(factors[2]));
    QCOMPARE(dock.factorTable()->verticalHeaderItem(0)->text(), QStringLiteral("R_LF, 1–100 кГц"));
    QCOMPARE(dock.levelTable()->horizontalHeaderItem(1)->text(), QStringLiteral("ASLE, дБ"));
    QVERIFY(dock.verdictLabel()->text().endsWith(QStringLiteral("Лёгкая деформация")));
    QVERIFY(dock.verdictLabel()->styleSheet().contains(
        ComparisonTable::verdictColor(CurveComparison::Verdict::Slight).name()));
    // 20 kHz-1 MHz holds the largest difference of the deformed model (about 16 dB at 39 kHz).
    QVERIFY(figure(column(dock.levelTable(), 3)[2]) > 10.0);

    // The shorted turn is severe, on red.
    dock.testBox()->setCurrentIndex(1);
    QCOMPARE(dock.comparison()->verdict(), CurveComparison::Verdict::Severe);
    QVERIFY(dock.verdictLabel()->text().endsWith(QStringLiteral("Сильная деформация")));
    QVERIFY(dock.verdictLabel()->styleSheet().contains(
        ComparisonTable::verdictColor(CurveComparison::Verdict::Severe).name()));

    // A curve against itself.
    dock.testBox()->setCurrentIndex(dock.referenceBox()->currentIndex());
    QCOMPARE(column(dock.factorTable(), 0), QStringList(3, QStringLiteral("10,00")));
    QCOMPARE(column(dock.levelTable(), 0)[2], QStringLiteral("1,0000"));
    QCOMPARE(column(dock.levelTable(), 1)[2], QStringLiteral("0,00"));
    QVERIFY(dock.verdictLabel()->text().endsWith(QStringLiteral("Норма")));
}

// A change above 600 kHz only: R_HF falls while R_LF and R_MF stay normal, a case the program
// judges by a rule of its own; the dock words it as the report does and explains the mark.
void TestComparisonDock::ownRuleVerdictWordedAsTheReportWordsIt()
{
    QAFRChart chart(false);
    const std::unique_ptr<QCustomPlot> plot(chart.getPlot());
    const QList<QAChDataSet> healthy = modelSweep(WindingModel::Kind::Healthy);
    QList<QAChDataSet> rippled = healthy;
    for (QAChDataSet &point : rippled)
        if (point.frequency > 600e3)
            point.amplitude += 3.0 * std::sin(2 * M_PI * point.frequency / 20e3);
    auto mainObject = objectWith(0, QStringLiteral("T-1"), {rippled});
    auto compared = objectWith(1, QStringLiteral("T-1 2019"), {healthy});
    ComparisonDock dock(&chart);
    dock.setObjects(mainObject.get(), compared.get());
    dock.testBox()->setCurrentIndex(0);
    QVERIFY(dock.comparison());
    QVERIFY(ComparisonReport::isOwnRule(*dock.comparison()));
    QVERIFY2(dock.verdictLabel()->text().endsWith(QStringLiteral("Слабая деформация*")),
             qPrintable(dock.verdictLabel()->text()));
    QVERIFY(dock.verdictLabel()->toolTip().contains(QStringLiteral("правило программы")));

    // "Сравнить всё" words the same pair the same way.
    ObjectComparisonDock whole;
    whole.compareAll(mainObject.get(), compared.get());
    QCOMPARE(whole.pairTable()->rowCount(), 1);
    const QTableWidgetItem *cell = whole.pairTable()->item(0, ObjectComparisonTable::VerdictColumn);
    QCOMPARE(cell->text(), QStringLiteral("Слабая деформация*"));
    QVERIFY(cell->toolTip().contains(QStringLiteral("правило программы")));

    // A plain verdict has no mark and nothing to explain.
    dock.testBox()->setCurrentIndex(dock.referenceBox()->currentIndex());
    QVERIFY(dock.verdictLabel()->text().endsWith(QStringLiteral("Норма")));
    QVERIFY(dock.verdictLabel()->toolTip().isEmpty());
}

void TestComparisonDock::bandsOutsideTheDataAreNotAvailable()
{
    QAFRChart chart(false);
    const std::unique_ptr<QCustomPlot> plot(chart.getPlot());
    // 20 Hz-50 kHz: no mid or high band, nothing above 1 MHz, and R_LF not complete either.
    auto mainObject = objectWith(0, QStringLiteral("T-1"),
                                 {modelSweep(WindingModel::Kind::Healthy, 20.0, 50e3),
                                  modelSweep(WindingModel::Kind::Deformed, 20.0, 50e3),
                                  modelSweep(WindingModel::Kind::Healthy, 2.5e6, 5e6)});
    ComparisonDock dock(&chart);
    dock.setObjects(mainObject.get(), nullptr);
    dock.testBox()->setCurrentIndex(1);
    const QString na = QStringLiteral("н/д");
    QCOMPARE(column(dock.factorTable(), 0), QStringList(3, na));
    for (int c = 0; c < 4; ++c) {
        const QStringList levels = column(dock.levelTable(), c);
        QVERIFY(levels[0] != na && levels[1] != na);
        QCOMPARE(levels[2], na);
        QCOMPARE(levels[3], na);
    }
    QVERIFY(dock.verdictLabel()->text().endsWith(QStringLiteral("Нет данных")));
    QVERIFY(!dock.verdictLabel()->styleSheet().contains(QStringLiteral("background")));

    // Curves that share no range at all say so.
    dock.testBox()->setCurrentIndex(2);
    QCOMPARE(dock.verdictLabel()->text(), QStringLiteral("У кривых нет общего диапазона частот."));
    QCOMPARE(column(dock.levelTable(), 1), QStringList(4, na));
    dock.show();
    dock.differenceBox()->setChecked(true);
    QVERIFY(!chart.getDifferenceCurve());
}

void TestComparisonDock::differenceCurveFollowsBoxDockAndChoice()
{
    QAFRChart chart(false);
    const std::unique_ptr<QCustomPlot> plot(chart.getPlot());
    auto mainObject = objectWith(
        0, QStringLiteral("T-1"),
        {modelSweep(WindingModel::Kind::Healthy), modelSweep(WindingModel::Kind::Deformed)});
    ComparisonDock dock(&chart);
    dock.setObjects(mainObject.get(), nullptr);
    dock.hide();

    // Not drawn while the dock is closed, drawn once it opens with the box ticked.
    dock.differenceBox()->setChecked(true);
    QVERIFY(!chart.getDifferenceCurve());
    QVERIFY(!dock.isComparisonShown());
    dock.show();
    QVERIFY(dock.isComparisonShown());
    QCPCurve *curve = chart.getDifferenceCurve();
    QVERIFY(curve);
    QCOMPARE(curve->name(), QStringLiteral("Разность Y − X"));
    QCOMPARE(chart.getDifferenceAxis()->label(), QStringLiteral("Разность, дБ"));
    const CurveComparison::Difference expected = dock.comparison()->difference();
    QCOMPARE(curve->data()->size(), int(expected.frequency.size()));
    QCOMPARE(curve->data()->at(100)->key, expected.frequency[100]);
    QCOMPARE(curve->data()->at(100)->value, expected.difference[100]);
    QCOMPARE(chart.getPlot()->graphCount(), 0);

    // Swapping the curves turns the difference over.
    dock.referenceBox()->setCurrentIndex(1);
    dock.testBox()->setCurrentIndex(0);
    QCOMPARE(chart.getDifferenceCurve()->data()->at(100)->value, -expected.difference[100]);

    dock.differenceBox()->setChecked(false);
    QVERIFY(!chart.getDifferenceCurve());
    dock.differenceBox()->setChecked(true);
    QVERIFY(chart.getDifferenceCurve());
    dock.close();
    QVERIFY(!chart.getDifferenceCurve());
    QVERIFY(!chart.getDifferenceAxis());
}

// Measurements measured, deleted or loaded later show up in the lists by themselves; a choice
// that still exists is kept, and a curve that went away takes its difference off the chart.
void TestComparisonDock::listsFollowTheObjects()
{
    QAFRChart chart(false);
    const std::unique_ptr<QCustomPlot> plot(chart.getPlot());
    auto mainObject =
        objectWith(0, QStringLiteral("T-1"), {modelSweep(WindingModel::Kind::Healthy), {}});
    auto compared = std::make_unique<QTransformer>(false, nullptr, 1);
    setName(compared.get(), QStringLiteral("T-2"));
    ComparisonDock dock(&chart);
    dock.setObjects(mainObject.get(), compared.get());
    dock.show();
    QCOMPARE(dock.referenceBox()->count(), 1);
    QVERIFY(!dock.comparison());

    mainObject->appendAChDataSet(1, modelSweep(WindingModel::Kind::Deformed));
    QTRY_COMPARE(dock.referenceBox()->count(), 2);
    QCOMPARE(dock.comparison()->verdict(), CurveComparison::Verdict::Slight);
    dock.differenceBox()->setChecked(true);
    QVERIFY(chart.getDifferenceCurve());

    compared->insertMeasure(0, true);
    compared->appendAChDataSet(0, modelSweep(WindingModel::Kind::ShortedTurn));
    QTRY_COMPARE(dock.testBox()->count(), 3);
    QCOMPARE(dock.testBox()->currentText(), entry(mainObject.get(), 1));
    QCOMPARE(dock.referenceBox()->currentText(), entry(mainObject.get(), 0));

    // The test curve's measurement is deleted: the next curve takes its place.
    mainObject->deleteMeasure(1);
    QTRY_COMPARE(dock.testBox()->count(), 2);
    QCOMPARE(dock.testBox()->currentText(), entry(compared.get(), 0));
    QCOMPARE(dock.comparison()->verdict(), CurveComparison::Verdict::Severe);

    // One curve left is nothing to compare.
    compared.reset();
    dock.refresh();
    QCOMPARE(dock.testBox()->count(), 1);
    QVERIFY(!dock.comparison());
    QVERIFY(!chart.getDifferenceCurve());
    mainObject->deleteMeasure(0);
    QTRY_COMPARE(dock.testBox()->count(), 0);
    QVERIFY(!dock.comparison());
    QVERIFY(!chart.getDifferenceCurve());
}

namespace {

// The measurement of either object whose entry the box shows.
QPointer<QMeasurement> chosenIn(const QComboBox *box, const QList<QTransformer *> &objects)
{
    for (QTransformer *object : objects)
        for (int row = 0; row < object->count(); ++row)
            if (!object->getMeasure(row)->isEmpty() && entry(object, row) == box->currentText())
                return object->getMeasure(row);
    return nullptr;
}

QString entryOf(const QMeasurement *measure, const QList<QTransformer *> &objects)
{
    for (QTransformer *object : objects)
        for (int row = 0; row < object->count(); ++row)
            if (object->getMeasure(row) == measure)
                return entry(object, row);
    return QString();
}

} // namespace

// The dock updates its lists by each change of the objects; after every change they must be what
// reading both objects afresh gives, in the same order, with the user's choices kept.
void TestComparisonDock::listsFollowEachChangeAsARefillWould()
{
    QAFRChart chart(false);
    const std::unique_ptr<QCustomPlot> plot(chart.getPlot());
    const QList<QAChDataSet> healthy = modelSweep(WindingModel::Kind::Healthy);
    const QList<QAChDataSet> deformed = modelSweep(WindingModel::Kind::Deformed);
    auto mainObject = objectWith(0, QStringLiteral("T-1"), {healthy, {}, deformed, healthy});
    auto compared = objectWith(1, QStringLiteral("T-2"), {healthy, {}, deformed});
    QTransformer *main = mainObject.get();
    QTransformer *other = compared.get();
    const QList<QTransformer *> both = {main, other};
    ComparisonDock dock(&chart);
    dock.setObjects(main, other);
    dock.show();
    dock.referenceBox()->setCurrentIndex(1);
    dock.testBox()->setCurrentIndex(2);

    const auto measured = [](QTransformer *object, int row, const QList<QAChDataSet> &points,
                             const QString &input) {
        object->insertMeasure(row, true);
        object->getMeasure(row)->setInputTerminalName(input);
        object->appendAChDataSet(row, points);
    };
    const QList<std::pair<const char *, std::function<void()>>> changes = {
        {"measured row put in the middle", [&] { measured(main, 1, deformed, "B1"); }},
        {"empty row put in at the top", [&] { main->insertMeasure(0, true); }},
        {"measured row added to the compared object", [&] { measured(other, 3, healthy, "C"); }},
        {"two rows put in before the next update",
         [&] {
             measured(main, 2, healthy, "D1");
             measured(other, 0, deformed, "D2");
         }},
        {"a row renamed", [&] { main->getMeasure(3)->setInputTerminalName("R"); }},
        {"an empty row moved below a measured one",
         [&] {
             main->selectMeasureRow(0);
             main->moveMeasureDown(0);
         }},
        {"two measured rows exchanged",
         [&] {
             main->selectMeasureRow(3);
             main->moveMeasureUp(3);
         }},
        {"an unchosen measured row deleted", [&] { main->deleteMeasure(main->count() - 1); }},
        {"an empty row measured", [&] { main->appendAChDataSet(1, deformed); }},
        {"the object renamed in its form",
         [&] {
             setName(other, QStringLiteral("T-2 2019"));
             emit other->transformerNameChanged(other->getObjectName());
         }},
        {"the chosen test row deleted",
         [&] { main->deleteMeasure(main->measureIndexOf(chosenIn(dock.testBox(), both))); }},
    };
    for (const auto &[what, change] : changes) {
        const QPointer<QMeasurement> reference = chosenIn(dock.referenceBox(), both);
        const QPointer<QMeasurement> test = chosenIn(dock.testBox(), both);
        QVERIFY2(reference && test, what);
        change();
        ComparisonDock fresh(&chart);
        fresh.setObjects(main, other);
        QTRY_COMPARE(items(dock.referenceBox()), items(fresh.referenceBox()));
        QCOMPARE(items(dock.testBox()), items(fresh.testBox()));
        QVERIFY2(dock.isComparisonShown(), what);
        if (reference && !reference->isEmpty())
            QCOMPARE(dock.referenceBox()->currentText(), entryOf(reference, both));
        if (test && !test->isEmpty())
            QCOMPARE(dock.testBox()->currentText(), entryOf(test, both));
        // The comparison shown is of the curves the boxes show.
        QCOMPARE(dock.referenceName(), dock.referenceBox()->currentText());
        QCOMPARE(dock.testName(), dock.testBox()->currentText());
    }
}

namespace {

void connectAs(QMeasurement *measure, const QString &input, const QString &output,
               const QString &oltc, const QDateTime &when)
{
    measure->setInputTerminalName(input);
    measure->setOutputTerminalName(output);
    measure->setLinkedTerminalNames(QString());
    measure->setGroundedTerminalNames(QString());
    measure->setPositionOLTC(oltc);
    measure->setDateMeasure(when.date());
    measure->setTimeMeasure(when.time());
}

} // namespace

// Y is the sweep just measured, the main object's newest; X the compared object's sweep on the
// same terminals and tap, or without one the compared object's newest.
void TestComparisonDock::defaultsPairNewestSweepWithItsBaseline()
{
    QAFRChart chart(false);
    const std::unique_ptr<QCustomPlot> plot(chart.getPlot());
    const QList<QAChDataSet> healthy = modelSweep(WindingModel::Kind::Healthy);
    auto mainObject = objectWith(0, QStringLiteral("T-1"), {healthy, healthy, healthy});
    auto compared = objectWith(1, QStringLiteral("T-1 2019"), {healthy, healthy, healthy});
    const QDateTime day(QDate(2026, 12, 21), QTime(9, 0));
    // The newest main sweep is row 1: B-b at tap 5, measured at 11:00.
    connectAs(mainObject->getMeasure(0), "A", "a", "5", day.addSecs(7200));
    connectAs(mainObject->getMeasure(1), "B", "b", "5", day.addSecs(7200 + 60));
    connectAs(mainObject->getMeasure(2), "B", "b", "5", day);
    // In the compared object B-b at tap 5 is row 0; row 1 is B-b at another tap, row 2 newer.
    const QDateTime before(QDate(2019, 5, 4), QTime(10, 0));
    connectAs(compared->getMeasure(0), "B", "b", "5", before);
    connectAs(compared->getMeasure(1), "B", "b", "9", before.addSecs(60));
    connectAs(compared->getMeasure(2), "C", "c", "5", before.addSecs(120));

    ComparisonDock dock(&chart);
    dock.setObjects(mainObject.get(), compared.get());
    QCOMPARE(dock.testName(), entry(mainObject.get(), 1));
    QCOMPARE(dock.referenceName(), entry(compared.get(), 0));

    // No sweep on the same terminals and tap: the compared object's newest.
    connectAs(compared->getMeasure(0), "B", "b", "9", before);
    ComparisonDock other(&chart);
    other.setObjects(mainObject.get(), compared.get());
    QCOMPARE(other.testName(), entry(mainObject.get(), 1));
    QCOMPARE(other.referenceName(), entry(compared.get(), 2));
}

// A curve taken off the chart (unticked, or pushed off by a newer one) no longer stands in the
// comparison: its box shows "-", the verdict and the difference go, until two curves are chosen.
void TestComparisonDock::curveLeavingChartEmptiesItsBox()
{
    QAFRChart chart(false);
    const std::unique_ptr<QCustomPlot> plot(chart.getPlot());
    auto mainObject =
        objectWith(0, QStringLiteral("T-1"), {modelSweep(WindingModel::Kind::Deformed)});
    auto compared =
        objectWith(1, QStringLiteral("T-1 2019"), {modelSweep(WindingModel::Kind::Healthy)});
    const auto curveOf = [](int object, int kind) {
        TransformerCheckBoxName name;
        name.measureName = QStringLiteral("M");
        name.transformerIndex = object;
        name.measureIndex = 0;
        name.ampOrPhase = kind;
        return name;
    };
    for (int object : {0, 1})
        for (int kind : {1, 2})
            chart.addChart({100, 1000}, {-20, -30}, curveOf(object, kind));
    ComparisonDock dock(&chart);
    dock.setObjects(mainObject.get(), compared.get());
    dock.show();
    dock.differenceBox()->setChecked(true);
    QVERIFY(dock.isComparisonShown());
    QVERIFY(chart.getDifferenceCurve());

    // The phase curve leaving changes nothing: the comparison is of the amplitudes.
    chart.removeChart(curveOf(0, 2));
    QVERIFY(dock.isComparisonShown());

    chart.removeChart(curveOf(0, 1));
    QCOMPARE(dock.testBox()->currentIndex(), -1);
    QCOMPARE(dock.testBox()->currentText(), QString());
    QCOMPARE(dock.testBox()->placeholderText(), QStringLiteral("-"));
    QCOMPARE(dock.referenceName(), QString());
    QVERIFY(!dock.isComparisonShown());
    QVERIFY(!chart.getDifferenceCurve());
    QCOMPARE(column(dock.factorTable(), 0), QStringList(3, QStringLiteral("-")));
    QCOMPARE(dock.referenceBox()->currentText(), entry(compared.get(), 0));

    // The lists are read again (a measurement changed): the box stays empty.
    mainObject->getMeasure(0)->setPositionOLTC(QStringLiteral("7"));
    QTest::qWait(20);
    dock.refresh();
    QCOMPARE(dock.testBox()->currentIndex(), -1);

    // The user chooses again.
    dock.testBox()->setCurrentIndex(0);
    QVERIFY(dock.isComparisonShown());
    QVERIFY(chart.getDifferenceCurve());
}

ORVIX_TEST_MAIN(TestComparisonDock)
#include "tst_comparisondock.moc"
