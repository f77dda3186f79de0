/*
 * Measures two window operations, comparing a whole object with a baseline and opening a small
 * object file, each against a floor of bare work. The inputs are generated, saved to disk and
 * loaded by a shown MainWindow, while floor and window runs are taken in turn. Events are
 * processed inside the timed work, so the repainting it causes is counted. Each of the two public
 * functions returns one Row with both medians and a target ratio, and removes its object files
 * before returning.
 */
#include "analysis/bandindicators.h"
#include "analysis/curvecomparison.h"
#include "analysis/objectcomparison.h"
#include "analysis/resonances.h"
#include "analysis/responsecurve.h"
#include "bench_rows.h"
#include "benchfixtures.h"
#include "benchsupport.h"
#include "mainwindow/mainwindow.h"
#include "measurement/qmeasurement.h"
#include "scriptedprompts.h"
#include "transformer/objectsweeps.h"
#include "transformer/qtransformer.h"

#include <QApplication>
#include <QDate>
#include <QDockWidget>
#include <QFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace Bench {

namespace {

constexpr int comparedSweeps = 15;
constexpr int comparedPoints = 2000;

// An object of 15 sweeps, each phase A, B, C to the neutral at five taps; the baseline's curves
// are those of another year, a little apart.
bool writeComparedObject(const QString &fileName, int seed)
{
    QTransformer object(false);
    ObjectRecord record = object.getRecord();
    record.objectName = QStringLiteral("Т-1 ТДТН-40000/110");
    object.setRecord(record);
    for (int m = 0; m < comparedSweeps; ++m) {
        object.insertMeasure(m, true);
        QMeasurement *measure = object.getMeasure(m);
        // The phase changes with each sweep and the tap with every third: m = 7 gives phase B (7 %
        // 3 = 1) at tap 3 (7 / 3 + 1). The 15 sweeps thus have 15 different phase and tap pairs,
        // and each has exactly one partner in the other object.
        measure->setInputTerminalName(QString(QLatin1Char("ABC"[m % 3])));
        measure->setOutputTerminalName(QStringLiteral("N"));
        measure->setPositionOLTC(QString::number(m / 3 + 1));
        object.addMeasurementSettingsSet(m, 20, 2000000, 400, 1);
        // A seed step moves the curve by 0.01 decade, so sweep m written with seed 1 has the curve
        // of sweep m + 1 written with seed 0. Partners therefore differ by about 2.3 % in
        // frequency.
        object.appendAChDataSet(m, sweep(comparedPoints, m + seed));
        object.setMeasurementDateTime(m, QDate(2024 + seed, 3, 5), QTime(14, m));
        object.setMeasureCheckable(m);
    }
    return object.saveObjectToXml(fileName);
}

// The figures a whole-object row shows for one pair, computed with nothing else: the relative
// factors of the three bands with the verdict, the largest |Y - X| on the logarithmic grid, and
// the strongest shift of the matched resonances.
struct Figures
{
    // Empty for a band that the two curves do not both cover.
    std::optional<double> factors[3];
    CurveComparison::Verdict verdict;
    double largest = 0.0;
    std::optional<Resonances::Shift> shift;
};

// Builds each curve once and reads all the figures from the two; the reference is X and the test
// is Y, so the callers must keep that order.
Figures shownFigures(const QList<QAChDataSet> &reference, const QList<QAChDataSet> &test)
{
    const ResponseCurve x(reference);
    const ResponseCurve y(test);
    Figures figures;
    // Edges in kHz. Sampling at each whole kHz with both ends included gives 100, 501 and 401
    // samples, and 100 and 600 kHz each count in two bands.
    const int bands[3][2] = {{1, 100}, {100, 600}, {600, 1000}};
    QVector<double> xs, ys;
    for (int b = 0; b < 3; ++b) {
        const double from = bands[b][0] * 1e3, to = bands[b][1] * 1e3;
        if (!x.covers(from, to, CurveComparison::edgeTolerance) ||
            !y.covers(from, to, CurveComparison::edgeTolerance))
            continue;
        xs.clear();
        ys.clear();
        for (int k = bands[b][0]; k <= bands[b][1]; ++k) {
            xs.append(x.amplitudeAt(k * 1e3));
            ys.append(y.amplitudeAt(k * 1e3));
        }
        figures.factors[b] = BandIndicators::relativeFactor(xs, ys);
    }
    figures.verdict =
        CurveComparison::classify(figures.factors[0], figures.factors[1], figures.factors[2]);
    // Only the range common to both curves is compared, so neither is read outside its own
    // frequencies.
    const double from = std::max(x.firstFrequency(), y.firstFrequency());
    const double to = std::min(x.lastFrequency(), y.lastFrequency());
    const int perDecade = CurveComparison::defaultPointsPerDecade;
    // The grid is whole multiples of 1/perDecade in log10(f), rounded inwards at both ends. With
    // 100 points per decade, say, 20 Hz (130.1) would start at k = 131, which is 20.4 Hz. Without
    // a common range the loop does not run and the largest difference stays 0.
    for (int k = int(std::ceil(std::log10(from) * perDecade));
         k <= int(std::floor(std::log10(to) * perDecade)); ++k) {
        const double f = std::pow(10.0, double(k) / perDecade);
        figures.largest = std::max(figures.largest, std::abs(y.amplitudeAt(f) - x.amplitudeAt(f)));
    }
    QList<Resonances::Shift> inside;
    // Resonances are sought on the whole curves and filtered afterwards; only the reference
    // resonance has to lie in the common range, its partner's frequency is not tested.
    for (const Resonances::Shift &shift :
         Resonances::match(Resonances::find(x.logFrequencyPoints(), x.amplitudePoints()),
                           Resonances::find(y.logFrequencyPoints(), y.amplitudePoints())))
        if (shift.reference.frequency >= from && shift.reference.frequency <= to)
            inside.append(shift);
    figures.shift = Resonances::strongest(inside);
    return figures;
}

QString tempFile(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QLatin1Char('/') + name;
}

} // namespace

QList<Row> compareAllRows(int runs)
{
    const QString own = tempFile(QStringLiteral("orvix-bench-compare-own.orx"));
    const QString baseline = tempFile(QStringLiteral("orvix-bench-compare-baseline.orx"));
    writeComparedObject(own, 1);
    writeComparedObject(baseline, 0);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    window.openObjectFile(own);
    window.compareObjectFile(baseline);
    QApplication::processEvents();

    // The sweeps of either object with the same connection and tap, as the pairing finds them.
    QList<QList<QAChDataSet>> xs, ys;
    // Both objects were written by the same loop, so equal indexes mean equal phase and tap. The
    // data is fetched here, before the timing, to keep that cost out of the floor; the baseline is
    // X.
    for (int m = 0; m < comparedSweeps; ++m) {
        xs << window.comparedObject()->getMeasure(m)->getAChData();
        ys << window.currentObject()->getMeasure(m)->getAChData();
    }
    // Volatile, so that the compiler cannot drop computations whose results are otherwise unused.
    volatile double sink = 0.0;
    const auto floor = [&] {
        for (int m = 0; m < comparedSweeps; ++m)
            sink = sink + shownFigures(xs[m], ys[m]).largest;
    };
    // The direct call returns when the slot is done; processing events then brings the resulting
    // repaint into the timed run.
    const auto compareAll = [&] {
        QMetaObject::invokeMethod(&window, "compareAll", Qt::DirectConnection);
        QApplication::processEvents();
    };
    compareAll(); // the dock made once, as the first Compare All makes it
    // Looked up after the first comparison, which creates the dock; the note below allows for
    // either pointer being null.
    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("objectComparisonDock"));
    auto *pairs = window.findChild<QTableWidget *>(QStringLiteral("objectComparisonPairs"));
    const Medians medians = pairedMedians(std::max(runs, 11), floor, compareAll);
    // The pairing and the rows' figures, without the window and the dock.
    const double analysis = medianMs(std::max(runs, 11), [&] {
        sink = sink + ObjectComparison::compareWithBaseline(
                          ObjectSweeps::records(*window.currentObject()),
                          ObjectSweeps::records(*window.comparedObject()))
                          .size();
    });
    QFile::remove(own);
    QFile::remove(baseline);
    // The target is a ratio: with a floor of 10 ms the row is met up to 15 ms.
    return {Row{
        QStringLiteral("\"Сравнить всё\", 15 sweeps x 2000 points"),
        QStringLiteral("the figures shown, computed alone"), medians.floor, medians.measured,
        QStringLiteral("ms"), 1.5,
        QStringLiteral("against a baseline object, %1 pairs in the dock (%2); the floor "
                       "resamples each pair for its three factors, the verdict, the "
                       "largest |Y-X| and the strongest resonance shift, and nothing "
                       "else; the pairing and the rows' figures alone: %3 ms")
            .arg(pairs ? pairs->rowCount() : 0)
            .arg(dock && dock->isVisible() ? QStringLiteral("shown") : QStringLiteral("not shown"))
            .arg(analysis, 0, 'f', 1)}};
}

QList<Row> smallOpenRows(int runs, const QString &workDir)
{
    constexpr int measurements = 100;
    constexpr int points = 10;
    const QString fileName =
        workDir + QStringLiteral("/small%1x%2.orx").arg(measurements).arg(points);
    writeObjectFile(fileName, measurements, points);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QApplication::processEvents();
    // Only the size is kept for the floor, by value, so nothing depends on this table once later
    // runs replace the object.
    QTableWidget *table = window.currentObject()->getMeasureTable();
    const QSize tableSize = table->size();

    // The floor: a bare table of the same size with a row of six cells per measurement, shown.
    const auto floor = [&] {
        // A local table, so its construction and destruction both fall in the timed run. It is
        // shown before it is filled, and it owns the items given to it.
        QTableWidget bare(0, 6);
        bare.resize(tableSize);
        bare.show();
        for (int row = 0; row < measurements; ++row) {
            bare.insertRow(row);
            for (int c = 0; c < 6; ++c)
                bare.setItem(row, c, new QTableWidgetItem(QString::number(row + c)));
        }
        QApplication::processEvents();
    };
    const QString logName = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                            QStringLiteral("/log.txt");
    // At least 11 runs are made, even if fewer are asked for. The second function is the timed
    // one; the third restores the starting state untimed before each.
    const Medians medians = pairedMedians(
        std::max(runs, 11), floor,
        [&] {
            window.openObjectFile(fileName);
            QApplication::processEvents();
        },
        [&] {
            QMetaObject::invokeMethod(&window, "newObject", Qt::DirectConnection);
            QApplication::processEvents();
            // Processing events by hand does not by itself guarantee deferred deletions, so they
            // are forced here. Otherwise leftovers of earlier runs could pile up and weigh on
            // later ones.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // No run finds the log left by an earlier one.
            QFile::remove(logName);
        });
    // Taken from the last run and put in the note, so an incomplete read shows as a number other
    // than 100.
    const int read = window.currentObject()->count();
    QFile::remove(fileName);
    return {Row{QStringLiteral("open object 100 x 10 points"),
                QStringLiteral("a bare QTableWidget row per measurement"), medians.floor,
                medians.measured, QStringLiteral("ms"), 2.0,
                QStringLiteral("from the command to the window showing the object, %1 measurements "
                               "read, every debug line logged; the floor fills and shows a table "
                               "of the same size")
                    .arg(read)}};
}

} // namespace Bench
