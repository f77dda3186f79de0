#include "common/regularfile.h"
#include "common/savefile.h"
#include "common/userprompts.h"
#include "measurement/qmeasurement.h"
#include "measurementfile.h"
#include "objectfile.h"
#include "qtransformer.h"

#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTableWidget>

// Only regular files are read, whatever a link points to. Opening a pipe for reading waits for a
// writer, and a device such as /dev/zero never ends; either would hold the window for good.
bool QTransformer::openForReading(QFile &file, FileReadResult &result)
{
    return RegularFile::openChosen(file, &result.reason);
}

MeasurementBlock QTransformer::blockOf(const QMeasurement *measure)
{
    using F = MeasurementField;
    MeasurementBlock block;
    block.setText(F::Date, measure->getDateMeasureString());
    block.setText(F::Time, measure->getTimeMeasureString());
    block.setText(F::GeneratorAmplitude, measure->getGeneratorAmplitudeString('f', 2));
    block.setText(F::InputTerminalName, measure->getInputTerminalName());
    block.setText(F::OutputTerminalName, measure->getOutputTerminalName());
    block.setText(F::LinkedTerminalNames, measure->getLinkedTerminalNames());
    block.setText(F::GroundedTerminalNames, measure->getGroundedTerminalNames());
    block.setText(F::PreviousPositionOLTC, measure->getPreviousPositionOLTC());
    block.setText(F::PositionOLTC, measure->getPositionOLTC());
    block.setText(F::PositionDETC, measure->getPositionDETC());
    block.setText(F::TransformerTemperature, measure->getTransformerTemperatureString());
    block.setText(F::Filling, measure->getFillingString());
    block.setText(F::UnshieldedCableLength, measure->getUnshieldedCableLengthString());
    block.setText(F::MeasureComments, measure->getMeasureComments());
    block.points = measure->getAChData();
    for (int i = 0; i < measure->countRanges(); ++i)
        block.ranges.append(measure->getMeasurementSettingsSet(i));
    return block;
}

void QTransformer::applyBlock(QMeasurement *measure, MeasurementBlock block)
{
    for (const auto &[field, text] : block.fields) {
        switch (field) {
        case MeasurementField::Date:
            measure->setDateMeasureString(text);
            break;
        case MeasurementField::Time:
            measure->setTimeMeasureString(text);
            break;
        case MeasurementField::GeneratorAmplitude:
            measure->setGeneratorAmplitudeString(text);
            break;
        case MeasurementField::InputTerminalName:
            measure->setInputTerminalName(text);
            break;
        case MeasurementField::OutputTerminalName:
            measure->setOutputTerminalName(text);
            break;
        case MeasurementField::LinkedTerminalNames:
            measure->setLinkedTerminalNames(text);
            break;
        case MeasurementField::GroundedTerminalNames:
            measure->setGroundedTerminalNames(text);
            break;
        case MeasurementField::PreviousPositionOLTC:
            measure->setPreviousPositionOLTC(text);
            break;
        case MeasurementField::PositionOLTC:
            measure->setPositionOLTC(text);
            break;
        case MeasurementField::PositionDETC:
            measure->setPositionDETC(text);
            break;
        case MeasurementField::TransformerTemperature:
            measure->setTransformerTemperatureString(text);
            break;
        case MeasurementField::Filling:
            measure->setFillingString(text);
            break;
        case MeasurementField::UnshieldedCableLength:
            measure->setUnshieldedCableLengthString(text);
            break;
        case MeasurementField::MeasureComments:
            measure->setMeasureComments(text);
            break;
        }
    }
    // In one step and without the slack of the list's growth: with a thousand measurements open
    // the points are most of the program's memory.
    block.points.squeeze();
    measure->appendAChDataSet(std::move(block.points));
    for (const MeasurementSettingsSet &range : block.ranges)
        measure->addMeasurementSettingsSet(range.startFrequency, range.stopFrequency,
                                           range.countPointsPerDecade, range.measurementTime);
}

void QTransformer::warnUnreadable(const QString &fileName, const FileReadResult &result)
{
    const QString name = QDir::toNativeSeparators(fileName);
    // The reader's own texts end with a full stop ("Premature end of document."); the sentence
    // gives its own.
    QString reason = result.reason;
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    const QString text = result.opened ? tr("File %1 is damaged at line %2, column %3:\n%4.")
                                             .arg(name)
                                             .arg(result.line)
                                             .arg(result.column)
                                             .arg(reason)
                                       : tr("Cannot read file %1:\n%2.").arg(name, reason);
    UserPrompts::current().warning(nullptr, tr("Orvix"), text, QMessageBox::Ok);
}

bool QTransformer::saveMeasureToXml(const int &index, const QString &fileName, QString *errorText)
{
    if (!isMeasureIndexValid(index)) {
        logIndexError("saveMeasureToXml index ERROR: ", index);
        return false;
    }
    // Written beside the old file and renamed over it only when complete, so a failure never
    // costs the measurement saved before.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (debug)
            qDebug() << "saveMeasureToXml ERROR: Cannot write file";
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    QString reason;
    const bool written =
        MeasurementFile::write(&file, ObjectFile::identityOf(record), blockOf(measurements[index]));
    if (!SaveFile::commit(file, written, &reason)) {
        if (errorText)
            *errorText = reason;
        return false;
    }
    modified = true;
    return true;
}

FileReadResult QTransformer::readMeasureFile(const QString &fileName, MeasurementIdentity &identity,
                                             MeasurementBlock &block)
{
    QFile file(fileName);
    FileReadResult result;
    if (!openForReading(file, result))
        return result;
    const int maximum = MeasurementFile::progressMaximum(&file);
    emit startOpen(tr("Measure ") + QFileInfo(fileName).fileName() + tr(" Loading"), 0, maximum);
    result = MeasurementFile::read(
        &file, identity, block, [this](int n) { emit openProgress(n); }, debug, maximum);
    emit stopOpen();
    return result;
}

void QTransformer::applyMeasureFile(int index, const MeasurementIdentity &identity,
                                    MeasurementBlock block)
{
    record.objectName = identity.objectName;
    record.manufacturingPlantName = identity.manufacturingPlantName;
    record.objectLabel = identity.objectLabel;
    record.transformerSerialNumber = identity.transformerSerialNumber;
    record.deviceManufacturerName = identity.deviceManufacturerName;
    record.deviceName = identity.deviceName;
    record.deviceSerialNumber = identity.deviceSerialNumber;
    applyBlock(measurements[index], std::move(block));
}

FileReadResult QTransformer::loadMeasureFromXml(const int &index, const QString &fileName)
{
    if (!isMeasureIndexValid(index)) {
        logIndexError("loadMeasureFromXml index ERROR: ", index);
        return FileReadResult();
    }
    MeasurementIdentity identity = ObjectFile::identityOf(record);
    MeasurementBlock block;
    const FileReadResult result = readMeasureFile(fileName, identity, block);
    if (!result.opened)
        return result;
    applyMeasureFile(index, identity, std::move(block));
    modified = false;
    return result;
}

bool QTransformer::replaceMeasureFromXml(const int &index, const QString &fileName)
{
    if (!isMeasureIndexValid(index)) {
        logIndexError("replaceMeasureFromXml index ERROR: ", index);
        return false;
    }
    // The file is read in full before anything is taken away, so an unreadable or damaged file
    // leaves the measurement that was there.
    MeasurementIdentity identity = ObjectFile::identityOf(record);
    MeasurementBlock block;
    const FileReadResult result = readMeasureFile(fileName, identity, block);
    if (!result.isComplete()) {
        warnUnreadable(fileName, result);
        return false;
    }

    if (isRowValid(index)) {
        amplitudeCheckBoxes[index]->setChecked(false);
        phaseCheckBoxes[index]->setChecked(false);
    }
    deleteMeasure(index);
    auto *measure = new QMeasurement(debug, record.objectName, count(), true);
    measurements.insert(index, measure);
    measure->setMeasureID(record.objectName);
    applyMeasureFile(index, identity, std::move(block));
    addRowInTable(index);
    resizeTable();
    connectMeasure(measure);
    if (measureTable)
        setMeasureCheckable(index);
    resizeTable();
    modified = false;
    return true;
}

QList<MeasurementBlock> QTransformer::blocks() const
{
    QList<MeasurementBlock> list;
    list.reserve(measurements.size());
    for (const QMeasurement *measure : std::as_const(measurements))
        list.append(blockOf(measure));
    return list;
}

bool QTransformer::saveObjectToXml(const QString &fileName)
{
    // As with measurements: the old file is replaced only by a complete new one.
    QSaveFile file(fileName);
    QString reason;
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        written = SaveFile::commit(file, ObjectFile::write(&file, record, blocks()), &reason);
    } else {
        reason = file.errorString();
    }
    if (!written) {
        UserPrompts::current().warning(
            nullptr, tr("Orvix"),
            tr("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(fileName), reason),
            QMessageBox::Ok);
        return false;
    }
    modified = false;
    return true;
}

FileReadResult QTransformer::loadObjectFromXml(const QString &fileName)
{
    QFile file(fileName);
    FileReadResult result;
    if (!openForReading(file, result)) {
        warnUnreadable(fileName, result);
        return result;
    }
    emit startOpen(tr("Transformer Data Loading"), 0, ObjectFile::progressMaximum);
    // Each measurement is made as soon as its block is read, and the block let go, so that the
    // file's points are held once. Nothing is painted before the end, so the table is laid out
    // once, when every row is in.
    // A measurement takes its block before its row is made: the row shows it as read, with no
    // change told to anybody for each field and no row to read again afterwards.
    setTableUpdatesHeld(true);
    result = ObjectFile::read(
        &file, record,
        [this](MeasurementBlock &&block) {
            auto *measure = new QMeasurement(debug, record.objectName, count(), true);
            applyBlock(measure, std::move(block));
            appendMeasure(measure);
        },
        [this](int n) { emit openProgress(n); }, debug);
    file.close();
    // Every row and column is fitted once below, not one by one as the held refresh changes them.
    tableFitDue = true;
    setTableUpdatesHeld(false);
    tableFitDue = false;
    if (count() > 0) {
        rowResizeDue = false;
        resizeTable();
    }
    emit stopOpen();
    rowsAsRead = true;
    mainTransformerDataUpdate();
    rowsAsRead = false;
    modified = false;
    if (result.parseError)
        warnUnreadable(fileName, result);
    return result;
}
