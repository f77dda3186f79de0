#pragma once

#include "filereadresult.h"
#include "measurementfile.h"
#include "objectrecord.h"

#include <QList>

class QIODevice;

namespace ObjectFile {

// The progress range announced before an object file is read: one step per record field.
constexpr int progressMaximum = 37;

// Writes the record and one block per measurement, in list order; false when the device reports
// a write error.
bool write(QIODevice *device, const ObjectRecord &record, const QList<MeasurementBlock> &blocks);

// Takes each block of the measurement list as soon as it is complete (at the next "Transformer",
// the end of the list, the end of the document or a parse error), in file order.
using BlockFunction = std::function<void(MeasurementBlock &&block)>;

// Reads an object file from the device's current position into record (fields found replace the
// values it holds) and hands over one block per "Transformer" element of the measurement list.
// progress gets the record step of each field and, per measurement, the running count of "Point"
// tags up to progressMaximum (the bar takes no value past it). tokenLines false leaves out the "XML
// token" line of every token of the measurement list, for reading files that are not being opened
// (thousands of them when a folder is archived).
FileReadResult read(QIODevice *device, ObjectRecord &record, const BlockFunction &blockRead,
                    const ProgressFunction &progress, bool debug, bool tokenLines = true,
                    XmlReaders readers = XmlReaders::Fast);

// The same, appending the blocks to a list.
FileReadResult read(QIODevice *device, ObjectRecord &record, QList<MeasurementBlock> &blocks,
                    const ProgressFunction &progress, bool debug, bool tokenLines = true,
                    XmlReaders readers = XmlReaders::Fast);

// The identification every block of this object repeats.
MeasurementIdentity identityOf(const ObjectRecord &record);

// "TankGrounding" text to the flag: only the listed words mean true.
bool tankGroundingFromText(const QString &text);

} // namespace ObjectFile
