#pragma once

#include "measurement/qachdataset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A measurement's points as a CSV table for spreadsheets and scripts: one header line
// "frequency_hz,amplitude_db,phase_deg", then one line per point. Numbers are written with a
// point as decimal separator whatever the user's locale, in the shortest form that reads back to
// the same double, so nothing measured is lost on the way out.
//
// The spreadsheet form is the same table with ";" between the fields and a decimal comma, as
// spreadsheets set up for Russian read it. Either form may start with comment lines ("# ..."),
// which the importer (csvimport.h) passes over.
namespace CsvExport {

enum class Style { RoundTrip, DecimalComma };

struct Options
{
    Style style = Style::RoundTrip;
    // A UTF-8 byte order mark first, without which Excel reads the Cyrillic of the comments and
    // headers as Windows-1251.
    bool byteOrderMark = false;
    // One comment line each, written before the header; line breaks become blanks.
    QStringList comments;
};

QByteArray header(Style style = Style::RoundTrip);

// The whole table, lines ended by "\n".
QByteArray format(const QList<QAChDataSet> &points, const Options &options = Options());

// The options for a spreadsheet set up for Russian (Excel): semicolons, decimal comma, UTF-8 with
// a byte order mark.
Options russianExcel();

// One double as the table writes it.
QByteArray number(double value, Style style = Style::RoundTrip);

// Writes the table to fileName; an existing file is replaced only once the new one is complete.
// Returns false, with the reason in errorText, when it could not be written.
bool write(const QString &fileName, const QList<QAChDataSet> &points, QString *errorText = nullptr,
           const Options &options = Options());
// The same for a table already made.
bool writeBytes(const QString &fileName, const QByteArray &bytes, QString *errorText = nullptr);

} // namespace CsvExport
