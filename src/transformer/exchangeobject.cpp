/*
 * Moves tests between the exchange file's plain structures and the program's own measurement
 * objects. testOf and sweepOf copy an object out for writing; fill and applySweep build
 * measurements in an object from a test. readBlocks goes from file bytes to measurement blocks
 * without a QTransformer, by way of blockOf. On the way in, amplitude, temperature and lead length
 * pass through text.
 */
#include "exchangeobject.h"

#include "measurement/csvexport.h"
#include "measurement/qmeasurement.h"
#include "qtransformer.h"

namespace ExchangeObject {

namespace {

// The measurement's setters take the file's text forms; the shortest round-trip text reads back
// to the same double.
QString exact(double value)
{
    return QString::fromLatin1(CsvExport::number(value));
}

} // namespace

// The counterpart of applySweep: a field added to Sweep has to be handled in both, and in blockOf,
// or it is lost in one direction.
ExchangeFile::Sweep sweepOf(const QMeasurement &measure)
{
    ExchangeFile::Sweep sweep;
    sweep.input = measure.getInputTerminalName();
    sweep.output = measure.getOutputTerminalName();
    sweep.linked = measure.getLinkedTerminalNames();
    sweep.grounded = measure.getGroundedTerminalNames();
    sweep.positionOLTC = measure.getPositionOLTC();
    sweep.previousPositionOLTC = measure.getPreviousPositionOLTC();
    sweep.positionDETC = measure.getPositionDETC();
    sweep.date = measure.getDateMeasure();
    sweep.time = measure.getTimeMeasure();
    sweep.generatorAmplitude = measure.getGeneratorAmplitude();
    sweep.temperature = measure.getTransformerTemperature();
    sweep.fluidFilled = measure.getFilling();
    sweep.leadLength = measure.getUnshieldedCableLength();
    sweep.comments = measure.getMeasureComments();
    for (int i = 0; i < measure.countRanges(); ++i)
        sweep.ranges.append(measure.getMeasurementSettingsSet(i));
    sweep.points = measure.getAChData();
    return sweep;
}

// Keeps the object's order, so sweep i of the file is measurement i of the object.
ExchangeFile::Test testOf(const QTransformer &object)
{
    ExchangeFile::Test test;
    test.record = object.getRecord();
    for (int i = 0; i < object.count(); ++i)
        test.sweeps.append(sweepOf(*object.getMeasure(i)));
    return test;
}

// Ranges and points are added one after another rather than set, so this is meant for a
// measurement that has none yet; fill passes a row it has just inserted.
void applySweep(QMeasurement &measure, const ExchangeFile::Sweep &sweep)
{
    measure.setInputTerminalName(sweep.input);
    measure.setOutputTerminalName(sweep.output);
    measure.setLinkedTerminalNames(sweep.linked);
    measure.setGroundedTerminalNames(sweep.grounded);
    measure.setPositionOLTC(sweep.positionOLTC);
    measure.setPreviousPositionOLTC(sweep.previousPositionOLTC);
    measure.setPositionDETC(sweep.positionDETC);
    measure.setDateMeasure(sweep.date);
    measure.setTimeMeasure(sweep.time);
    measure.setGeneratorAmplitudeString(exact(sweep.generatorAmplitude));
    measure.setTransformerTemperatureString(exact(sweep.temperature));
    // The same two words as in blockOf; keep them alike.
    measure.setFillingString(sweep.fluidFilled ? QStringLiteral("yes") : QStringLiteral("no"));
    measure.setUnshieldedCableLengthString(exact(sweep.leadLength));
    measure.setMeasureComments(sweep.comments);
    // The arguments are plain numbers in the order start, stop, points per decade, time, so a
    // swapped pair would still compile.
    for (const MeasurementSettingsSet &range : sweep.ranges)
        measure.addMeasurementSettingsSet(range.startFrequency, range.stopFrequency,
                                          range.countPointsPerDecade, range.measurementTime);
    measure.appendAChDataSet(sweep.points);
}

void fill(QTransformer &object, const ExchangeFile::Test &test)
{
    object.setRecord(test.record);
    for (const ExchangeFile::Sweep &sweep : test.sweeps) {
        // Taken before the insertion, so the new measurement goes behind those already there: with
        // two present, the first sweep becomes row 2.
        const int row = object.count();
        object.insertMeasure(row, true);
        applySweep(*object.getMeasure(row), sweep);
    }
    object.updateMeasuresCheckable();
}

MeasurementBlock blockOf(const ExchangeFile::Sweep &sweep)
{
    using F = MeasurementField;
    // The date is written without leading zeros, 4 May 2026 as 4.5.2026, and the time to the
    // minute, 10:07:42 as 10:07. An unknown date or time becomes an empty text.
    MeasurementBlock block;
    block.setText(F::Date, sweep.date.isValid() ? sweep.date.toString(QStringLiteral("d.M.yyyy"))
                                                : QString());
    block.setText(F::Time,
                  sweep.time.isValid() ? sweep.time.toString(QStringLiteral("hh:mm")) : QString());
    block.setText(F::GeneratorAmplitude, exact(sweep.generatorAmplitude));
    block.setText(F::InputTerminalName, sweep.input);
    block.setText(F::OutputTerminalName, sweep.output);
    block.setText(F::LinkedTerminalNames, sweep.linked);
    block.setText(F::GroundedTerminalNames, sweep.grounded);
    block.setText(F::PreviousPositionOLTC, sweep.previousPositionOLTC);
    block.setText(F::PositionOLTC, sweep.positionOLTC);
    block.setText(F::PositionDETC, sweep.positionDETC);
    block.setText(F::TransformerTemperature, exact(sweep.temperature));
    block.setText(F::Filling, sweep.fluidFilled ? QStringLiteral("yes") : QStringLiteral("no"));
    block.setText(F::UnshieldedCableLength, exact(sweep.leadLength));
    block.setText(F::MeasureComments, sweep.comments);
    // Points and ranges are handed over as numbers, with no text form in between.
    block.points = sweep.points;
    block.ranges = sweep.ranges;
    return block;
}

// On failure record and blocks stay as they were, because they are assigned only after the whole
// file has been read.
bool readBlocks(const QByteArray &bytes, ObjectRecord &record, QList<MeasurementBlock> &blocks,
                QString *reason)
{
    const ExchangeFile::ReadResult read = ExchangeFile::parse(bytes);
    if (!read.ok()) {
        // A syntax fault is located by its line, other faults by the value's path, as in "exchange
        // file: sweeps[2].points[15] not three numbers [Hz, dB, degrees]".
        if (reason)
            *reason = read.failure == ExchangeFile::Failure::NotJson
                          ? QStringLiteral("line %1: %2").arg(read.line).arg(read.reason)
                          : QStringLiteral("exchange file: %1 %2").arg(read.where, read.reason);
        return false;
    }
    record = read.test.record;
    blocks.clear();
    for (const ExchangeFile::Sweep &sweep : read.test.sweeps)
        blocks.append(blockOf(sweep));
    return true;
}

} // namespace ExchangeObject
