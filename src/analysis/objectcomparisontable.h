#pragma once

#include "analysis/objectcomparison.h"

#include <QCoreApplication>
#include <QStringList>

// The rows of a whole-object comparison as the user reads them, for the window's table and the
// report: one line per pair, every figure formatted, "n/a" where there is none.
class ObjectComparisonTable
{
    Q_DECLARE_TR_FUNCTIONS(ObjectComparisonTable)

public:
    enum Column {
        TypeColumn,
        ConnectionColumn,
        ReferenceColumn,
        TestColumn,
        LowFactorColumn,
        MidFactorColumn,
        HighFactorColumn,
        VerdictColumn,
        LargestDifferenceColumn,
        ResonanceShiftColumn,
        ColumnCount
    };

    static QStringList headers();
    static QStringList cells(const ObjectComparison::Row &row);
    // The test sweep's connection in a few characters: "A → N, linked a b c, tap 1".
    static QString connection(const ObjectComparison::Row &row);
    // The verdict, marked as information for phases not expected to agree.
    static QString verdict(const ObjectComparison::Row &row);
    static QString baselineTitle(const QString &baselineName);
    static QString phasesTitle();
};
