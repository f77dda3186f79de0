#pragma once

#include "analysis/curvecomparison.h"

#include <QColor>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// The indicators of a comparison as the user reads them, for the window's table and the report:
// one table of the relative factors and one of the level indicators, every value formatted, and
// "n/a" wherever a band is not available.
class ComparisonTable
{
    Q_DECLARE_TR_FUNCTIONS(ComparisonTable)

public:
    struct Row
    {
        QString band;
        QStringList cells; // one per header after the band column
    };

    static QStringList factorHeaders();
    static QList<Row> factorRows(const CurveComparison &comparison);
    static QStringList levelHeaders();
    static QList<Row> levelRows(const CurveComparison &comparison);

    static QString notAvailable();
    // The value with that many decimals ("n/a" for none); a value that rounds to zero shows
    // without a minus sign.
    static QString formatted(const std::optional<double> &value, int decimals);
    static QString verdictLabel();
    // Green normal, yellow slight, orange obvious, red severe; invalid when there is no verdict.
    static QColor verdictColor(CurveComparison::Verdict verdict);
};
