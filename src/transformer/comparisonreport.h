#pragma once

#include "analysis/curvecomparison.h"

#include <QCoreApplication>
#include <QString>

class QWidget;

// The report page of a curve comparison: the two curve names, the verdict, the indicator tables
// and the chart of the difference Y - X.
class ComparisonReport
{
    Q_DECLARE_TR_FUNCTIONS(ComparisonReport)

public:
    // A temporary image of the work directory, removed with the measurement pages' images.
    static QString imageName(const QString &workDir);

    // Draws the difference (one graph, left axis in dB, at least -1..1 dB) to a PNG of
    // 650 x 400 at scale 2, laid out on host for the time of the drawing. False when the file
    // was not written.
    static bool renderDifferencePng(const CurveComparison::Difference &difference,
                                    const QString &fileName, QWidget *host);

    // The page's HTML; an empty image name leaves the chart out.
    static QString page(const QString &referenceName, const QString &testName,
                        const CurveComparison &comparison, const QString &imageFileName);

    // Draws the difference image into workDir and gives the page with it.
    static QString build(const QString &referenceName, const QString &testName,
                         const CurveComparison &comparison, const QString &workDir, QWidget *host);
};
