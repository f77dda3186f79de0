#pragma once

#include "measurement/qachdataset.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reads a table of points written by a spreadsheet, another instrument's software or our own
// export (csvexport.h) into amplitude and phase points.
//
// - Fields are separated by a tab, a semicolon, a comma or blanks, whichever the first line of
//   the table uses (in that order of preference). With any separator but the comma a decimal
//   comma is read as well as a point.
// - Lines starting with "#" and empty lines are passed over, as are a byte order mark and the
//   carriage returns of CRLF line ends.
// - A first line that is not numbers is a header: it names the columns (frequency, amplitude,
//   phase, in English or Russian) and their units: Hz, kHz or MHz; dB or a linear ratio; degrees
//   or radians. Without one, or with names it does not know, the columns are frequency in Hz,
//   amplitude in dB and, when there is a third, phase in degrees.
// - A row whose fields are not numbers, or whose frequency or linear amplitude is not positive,
//   is reported with its line number and left out.
namespace CsvImport {

enum class Failure {
    None,
    NotOrdinaryFile, // a folder, a device or a pipe
    Unreadable,      // the system's reason is in `reason`
    TooFewPoints,    // fewer than two rows could be read
};

struct BadRow
{
    int line = 0; // counted from 1, over every line of the file
    QString text;
};

struct Result
{
    Failure failure = Failure::None;
    QString reason;
    QList<QAChDataSet> points; // in file order; empty on failure
    bool hasPhase = false;     // false: every phase is 0
    QList<BadRow> badRows;

    bool ok() const { return failure == Failure::None; }
};

Result parse(const QByteArray &bytes);
Result read(const QString &fileName);

} // namespace CsvImport
