#pragma once

#include "analysis/objectcomparison.h"
#include "csvexport.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Every compared sweep's indicators against its reference as one table, for the user's own
// statistics and models: one line per pair, plain numbers (no units in the cells, an empty cell
// where a figure cannot be had), the connection in separate columns.
namespace CsvExportIndicators {

// The header line's column names, in order.
QStringList columns();

// rows as ObjectComparison gives them for object (the sweeps compared) with their references in
// reference (the baseline's sweeps, or the object's own for a comparison of phases).
QByteArray format(const QList<ObjectComparison::Row> &rows, const QList<SweepRecord> &object,
                  const QList<SweepRecord> &reference,
                  const CsvExport::Options &options = CsvExport::Options());

} // namespace CsvExportIndicators
