#pragma once

#include "analysis/curvecomparison.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

class QWidget;

// The report page of a curve comparison: the two curve names, the verdict, the chart of both
// curves above their difference Y - X, and the indicator tables.
class ComparisonReport
{
    Q_DECLARE_TR_FUNCTIONS(ComparisonReport)

public:
    // A temporary image of the work directory, removed with the measurement pages' images.
    static QString imageName(const QString &workDir);

    // Draws the two amplitude curves X and Y overlaid and, under them on the same frequency
    // axis, their difference (at least -1..1 dB), with a legend naming each, to a PNG of
    // 650 x 560 at scale 2, laid out on host for the time of the drawing. False when the file
    // was not written.
    struct Curves
    {
        QString referenceName;
        QList<QAChDataSet> reference;
        QString testName;
        QList<QAChDataSet> test;
    };
    static bool renderComparisonPng(const Curves &curves,
                                    const CurveComparison::Difference &difference,
                                    const QString &fileName, QWidget *host);

    // A curve's name with the date it was measured: "name, 4.5.2026 10:00".
    static QString datedName(const QString &name, const QDateTime &measuredAt);

    // A comparison's tables with report headings (hyphenated, the correlation named as
    // Pearson's) and figures with the decimal comma.
    static QString factorTable(const CurveComparison &comparison);
    static QString levelTable(const CurveComparison &comparison);
    // The indicators a table shows, for its note.
    enum Shown {
        RelativeFactors = 1,      // R_LF, R_MF, R_HF
        LevelCorrelation = 2,     // the level table's correlation per region
        CorrelationAndMinMax = 4, // CC and MM over 1 kHz - 1 MHz
        OffsetCaveat = 8,         // with the level table: what R does not see
        OwnRuleVerdict = 16,      // a verdict of the program's own rule, marked with *
    };
    // What the shown indicators are, as computed, in one or two lines of small type for under the
    // table; with an own-rule verdict in the table, what its mark means.
    static QString indicatorNote(int shown,
                                 int pointsPerDecade = CurveComparison::defaultPointsPerDecade);
    // The sentence that explains the asterisk of an own-rule verdict.
    static QString ownRuleNote();
    // Whether the verdict comes from the program's own rule (R_HF below 0.6 with R_LF and R_MF
    // normal), a case the guide's table leaves open.
    static bool isOwnRule(CurveComparison::Verdict verdict, std::optional<double> low,
                          std::optional<double> mid, std::optional<double> high);
    static bool isOwnRule(const CurveComparison &comparison);
    // The verdict as a table of the report names it: the guide's, or the own rule's marked with
    // an asterisk that the table's note explains.
    static QString verdictText(const CurveComparison &comparison);
    static QString verdictText(CurveComparison::Verdict verdict, std::optional<double> low,
                               std::optional<double> mid, std::optional<double> high);
    // The same spelled out for running text: the own rule's with its condition.
    static QString spelledVerdictText(const CurveComparison &comparison);

    // The page's HTML; an empty image name leaves the chart out.
    static QString page(const QString &referenceName, const QString &testName,
                        const CurveComparison &comparison, const QString &imageFileName);

    // Draws the comparison image into workDir and gives the page with it; the curves' names
    // carry the dates they were measured, where given.
    static QString build(const Curves &curves, const CurveComparison &comparison,
                         const QString &workDir, QWidget *host,
                         const QDateTime &referenceMeasuredAt = QDateTime(),
                         const QDateTime &testMeasuredAt = QDateTime());
};
