#pragma once

#include "measurement/qachdataset.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A measurement's points as a CSV table for spreadsheets and scripts: one header line
// "frequency_hz,amplitude_db,phase_deg", then one line per point. Numbers are written with a
// point as decimal separator whatever the user's locale, in the shortest form that reads back to
// the same double, so nothing measured is lost on the way out.
namespace CsvExport {

QByteArray header();

// The whole table, lines ended by "\n".
QByteArray format(const QList<QAChDataSet> &points);

// One double as the table writes it.
QByteArray number(double value);

// Writes the table to fileName; an existing file is replaced only once the new one is complete.
// Returns false, with the reason in errorText, when it could not be written.
bool write(const QString &fileName, const QList<QAChDataSet> &points, QString *errorText = nullptr);

} // namespace CsvExport
