#pragma once

#include "analysis/objectcomparison.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// The report's summary page of a whole-object comparison: one line per pair with its figures and
// the verdict in its colour.
class ObjectComparisonReport
{
    Q_DECLARE_TR_FUNCTIONS(ObjectComparisonReport)

public:
    static QString page(const QString &title, const QList<ObjectComparison::Row> &rows);
};
