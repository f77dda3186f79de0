#pragma once

#include "measurement/measurementsettingsset.h"
#include "measurement/qachdataset.h"
#include "objectrecord.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

// The open exchange file of a whole test: one UTF-8 JSON document holding the object's record and
// every sweep with its connection, taps, conditions, ranges and points, so that other programs
// (and other instruments' users) can read and write a test without knowing the object file.
// docs/exchange-format.md describes it for a third party; this unit is the reference reader and
// writer. Numbers are written in their shortest form that reads back to the same double, so a
// test survives the trip through a file to the last bit.
namespace ExchangeFile {

// The value of "format" in every exchange file.
inline constexpr char formatName[] = "orvix-sfra-exchange";
// The version this program writes; it reads every file of the same major version.
inline constexpr int majorVersion = 1;
inline constexpr int minorVersion = 0;
// The file name ending the program writes and that marks a file as a test in a folder.
inline constexpr char fileSuffix[] = ".sfra.json";

// One sweep as the file holds it. The terminal fields are kept as they were typed, in whatever
// notation; the test type the file shows is read from them.
struct Sweep
{
    QString input;
    QString output;
    QString linked;
    QString grounded;
    QString positionOLTC;
    QString previousPositionOLTC;
    QString positionDETC;
    QDate date; // invalid: not known
    QTime time; // invalid: not known
    double generatorAmplitude = 5.0;
    double temperature = 0.0;
    bool fluidFilled = false;
    double leadLength = 0.0; // metres of unshielded lead
    QString comments;
    QList<MeasurementSettingsSet> ranges;
    QList<QAChDataSet> points;
};

struct Test
{
    ObjectRecord record;
    QList<Sweep> sweeps;
};

// The whole document, ended by a line break.
QByteArray write(const Test &test);

enum class Failure {
    None,
    NotJson,         // not a JSON document: see line and reason
    NotExchangeFile, // JSON, but no "format" of this kind
    NewerVersion,    // a major version this program does not know
    BadValue,        // a value of the wrong kind: see where and reason
};

struct ReadResult
{
    Failure failure = Failure::None;
    QString where;  // the value at fault, as a path: "sweeps[2].points[15]"
    QString reason; // what is wrong with it, in English for the log
    int line = 0;   // NotJson: the line of the fault, counted from 1
    Test test;      // empty on failure: nothing of a bad file is taken

    bool ok() const { return failure == Failure::None; }
};

ReadResult parse(const QByteArray &bytes);

// Whether the bytes (the start of a file will do) look like an exchange file, without reading it:
// a JSON object whose "format" names this format in its first kilobytes.
bool looksLikeExchangeFile(const QByteArray &head);

// Writes the test to fileName; an existing file is replaced only once the new one is complete.
bool writeFile(const QString &fileName, const Test &test, QString *errorText = nullptr);

} // namespace ExchangeFile
