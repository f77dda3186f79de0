#pragma once

#include "analysis/curvecomparison.h"
#include "analysis/objectcomparison.h"
#include "analysis/testtype.h"
#include "measurement/measurementsettingsset.h"
#include "measurement/sweepcompleteness.h"
#include "objectrecord.h"
#include "reportbuilder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class QTransformer;
class QWidget;

// The report handed to a client after a test: what was tested with what, every planned sweep
// and how it ended, the evidence per test type and winding (the phases overlaid on one chart,
// each over its baseline), the comparisons, and a conclusion drafted from the verdicts.
// Built from plain values, so that it needs no object with widgets; charts are drawn on a
// host widget given at drawing time.
class TestReport
{
    Q_DECLARE_TR_FUNCTIONS(TestReport)

public:
    struct Sweep
    {
        SweepRecord record;
        TestType type = TestType::Other;
        QDateTime measuredAt;
        QList<MeasurementSettingsSet> ranges;
        SweepCompleteness completeness;
    };

    struct Source
    {
        ObjectRecord record;
        QString fileName; // the object file it was read from, empty when never saved
        QList<Sweep> sweeps;
    };

    static Source sourceOf(const QTransformer &object);

    // One sweep against its baseline.
    struct Outcome
    {
        int baseline = -1; // index into the baseline's sweeps, -1 without one
        std::shared_ptr<const CurveComparison> comparison;
        std::optional<double> largestDeviation; // dB, |Y - X| at its largest
        double deviationFrequency = 0.0;        // hertz, where it is
    };

    // Sweeps of one test type on one winding (at one tap where several were tested), one page.
    struct Group
    {
        TestType type = TestType::Other;
        Winding winding = Winding::High;
        QString tap;
        QList<int> sweeps; // measured sweeps of the object, phase A, B, C first
    };

    TestReport(Source object, std::optional<Source> baseline);

    const Source &object() const { return own; }
    bool hasBaseline() const { return baseline.has_value(); }
    const QList<Outcome> &outcomes() const { return results; }
    const QList<Group> &groups() const { return pages; }
    // The frequency axis of every chart of the report.
    ReportBuilder::AxisRange frequencyAxis() const { return axis; }

    // The date of a test: its latest measured sweep's.
    static QDate testDate(const Source &source);

    QString titlePage() const;
    QString summaryPage() const;
    QString groupTitle(const Group &group) const;
    // imageName empty leaves the chart out.
    QString groupPage(const Group &group, const QString &imageName) const;
    QSize groupChartSize() const;
    QImage groupChart(const Group &group, QWidget *host) const;
    QString comparisonPages() const;
    // The same from the two tests alone, to be made before the report is.
    static QString comparisonPages(const Source &object, const std::optional<Source> &baseline);

    // The conclusion as the verdicts give it, for the engineer to edit.
    QString draftConclusion() const;

    // The three phases' fixed colours and the phase a sweep belongs to ('A', 'B', 'C', or 0).
    static QColor phaseColour(char phase);
    static char phaseOf(const TerminalSet &terminals);
    // "A → N, linked a b c, grounded n" in the notation the sweep was typed in.
    static QString connectionText(const TerminalSet &terminals);
    static QString windingName(Winding winding);
    // The region of the level indicators holding the frequency, and what shapes the curve there.
    static CurveComparison::LevelRegion regionOf(double hertz);
    static QString regionName(CurveComparison::LevelRegion region);
    static QString regionMeaning(CurveComparison::LevelRegion region);
    static QString deviationText(const Outcome &outcome);

private:
    QString verdictCell(const Outcome &outcome, bool measured) const;
    QString baselineText() const;

    Source own;
    std::optional<Source> baseline;
    QList<Outcome> results;
    QList<Group> pages;
    ReportBuilder::AxisRange axis;
    bool severalTaps = false;
};
