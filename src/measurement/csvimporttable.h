#pragma once

#include "csvimportencoding.h"
#include "measurement/qachdataset.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Another instrument's text export read by a mapping of its columns, for the import dialog and
// for importing a folder in one go. Nothing here shows a widget: the dialog previews what
// analyse() found, lets the user change the mapping and calls read() with it.
//
// A file is a block of header lines (anything before the first line of numbers: the instrument's
// notes, a date, the column names) and a table. A table may hold several sweeps side by side, one
// column group (frequency, amplitude, phase) each; groups may share one frequency column.
namespace CsvImportTable {

enum class Separator { Tab, Semicolon, Comma, Blanks };
enum class FrequencyUnit { Hz, kHz, MHz };
enum class AmplitudeUnit { Decibel, Ratio, Percent };
enum class PhaseUnit { Degrees, Radians };

// One sweep's columns, counted from 0; phase -1 for none (the phase is then 0).
struct ColumnGroup
{
    int frequency = 0;
    int amplitude = 1;
    int phase = 2;
    bool operator==(const ColumnGroup &o) const
    {
        return frequency == o.frequency && amplitude == o.amplitude && phase == o.phase;
    }
};

// How a file is read: what analyse() proposes and the user may change, and what a profile keeps.
struct Mapping
{
    CsvImportEncoding::Encoding encoding = CsvImportEncoding::Encoding::Utf8;
    bool encodingFound = true; // false: the user chose the encoding, analyse() must not
    Separator separator = Separator::Comma;
    bool decimalComma = false;
    int headerLines = 0; // lines before the table, counted from the start of the file
    FrequencyUnit frequencyUnit = FrequencyUnit::Hz;
    AmplitudeUnit amplitudeUnit = AmplitudeUnit::Decibel;
    PhaseUnit phaseUnit = PhaseUnit::Degrees;
    QList<ColumnGroup> groups; // analyse() finds at least one
    bool operator==(const Mapping &o) const;
};

// What the user fills for one imported sweep, pre-filled from the file name and header.
struct SweepIdentity
{
    QString input;
    QString output;
    QString linked;
    QString grounded;
    QString positionOLTC;
    QString positionDETC;
    QDate date;
};

struct Analysis
{
    Mapping mapping;
    QString text;            // the whole file, decoded
    QStringList lines;       // the header block, line by line
    QStringList columnNames; // from the header line just above the table, when there is one
    int columnCount = 0;
};

// Finds encoding, separator, decimal comma, header block, units and column groups.
Analysis analyse(const QByteArray &bytes);
// The same with the user's choices kept: encoding when !encodingFound, and everything else as
// given; only the lines are decoded anew.
Analysis reanalyse(const QByteArray &bytes, const Mapping &mapping);

enum class ProblemKind {
    UnreadableLine, // not numbers where the mapping expects them
    NotFinite,      // NaN or infinity, also after scaling
    NotPositive,    // a frequency or a linear amplitude of zero or less
    NotRising,      // a frequency not above the one before it
    Duplicated,     // a frequency equal to the one before it
    OutsideRange,   // a frequency the instrument cannot sweep (20 Hz to 2 MHz)
};

struct Problem
{
    ProblemKind kind = ProblemKind::UnreadableLine;
    int line = 0;   // counted from 1 over the whole file
    int sweep = -1; // the group it concerns, -1 for the whole line
    QString text;   // the line as it stands in the file
};

struct ImportedSweep
{
    QList<QAChDataSet> points; // in file order
    bool hasPhase = true;
    QString label; // the group's column names, as a hint for the connection
};

struct ReadResult
{
    QList<ImportedSweep> sweeps;
    // Every fault, in line order. Lines with an unreadable or non-finite value are left out of
    // the sweeps; the others are kept and only reported, so that the user decides.
    QList<Problem> problems;
    bool hasBlockingProblems() const;
};

// The instrument's frequency span, for OutsideRange.
inline constexpr double lowestFrequency = 20.0;
inline constexpr double highestFrequency = 2e6;

ReadResult read(const Analysis &analysis);

// The first count lines of a decoded text, without their line ends, as a preview shows them.
QStringList firstLines(const QString &text, int count);

// Connection, taps and date as far as the file name and header show them: "A-N", "a_c",
// "HV-EEOC-A", "1U-1N", "tap 9b", "РПН 5", "ПБВ 3", a date in the ISO or the Russian form.
SweepIdentity identityFrom(const QString &fileName, const QStringList &headerLines,
                           const QString &label);

// A profile as a small JSON object, and back; false when the text is not one.
QByteArray profileToJson(const Mapping &mapping);
bool profileFromJson(const QByteArray &json, Mapping &mapping);

} // namespace CsvImportTable
