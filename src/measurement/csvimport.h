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
// - The encoding is found as csvimportencoding.h says: a byte order mark, else UTF-8 when the
//   bytes are valid UTF-8, else Windows-1251.
// - Lines starting with "#" and empty lines are passed over, as are the carriage returns of CRLF
//   line ends.
// - A first line that is not numbers is a header: it names the columns (frequency, amplitude,
//   phase, in English or Russian) and their units: Hz, kHz or MHz; dB or a linear ratio; degrees
//   or radians. A header in which no frequency or no amplitude column can be found is refused
//   (UnknownHeader) rather than guessed at. Without a header the columns are frequency in Hz,
//   amplitude in dB and, when there is a third, phase in degrees.
// - A row whose fields are not numbers, whose frequency or linear amplitude is not positive, or
//   whose values are not finite once scaled to Hz, dB and degrees, is reported with its line
//   number and left out.
namespace CsvImport {

enum class Failure {
    None,
    NotOrdinaryFile, // a folder, a device or a pipe
    Unreadable,      // the system's reason is in `reason`
    TooFewPoints,    // fewer than two rows could be read
    UnknownHeader,   // a header line names no frequency or no amplitude column: see `header`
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
    BadRow header; // the header line that could not be read, for UnknownHeader

    bool ok() const { return failure == Failure::None; }
};

Result parse(const QByteArray &bytes);
Result read(const QString &fileName);

} // namespace CsvImport
