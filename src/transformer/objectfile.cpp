/*
 * Saves an object's record and its measurements as one XML document and reads such a document
 * back. Reading is a single loop over tokens: Reader::run() passes each start element to
 * readRecordElement(), which fills the record from two tables and a chain of typed fields, and
 * readMeasurements() takes over inside the measurements and hands out each block when it is
 * complete. The record is filled in place, so a file that breaks off leaves what was read up to
 * there. read() tries the fast token reader first and, if that one gives up, repeats the pass with
 * the stream reader without reporting anything twice.
 */
#include "objectfile.h"

#include "common/debuglines.h"
#include "common/xmltext.h"
#include "fastxmlreader.h"
#include "streamxmlreader.h"
#include "xmlfilewriter.h"

#include <QDebug>
#include <QIODevice>

namespace {

// Day and month without leading zeros, as in 5.3.2021. Writing and reading share this format; an
// invalid date is written as an empty text, which in turn is read as an invalid date, so an
// unknown date survives the round trip.
const char *const dateFormat = "d.M.yyyy";

void writeText(XmlFileWriter &writer, const char *name, const QString &text)
{
    // A character that XML cannot hold would fail the whole save, so it is left out.
    writer.writeTextElement(name, XmlText::storable(text));
}

// Text that is not a whole number, such as an empty one, "50.5" or one too large for an int, gives
// 0 and does not stop the reading.
int toInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

// The text is read with a decimal point whatever the locale is: "7.5" gives 7.5, while "7,5" is no
// number and gives 0.
double toNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

// Text fields of the record that are read one to one, with their progress step.
struct RecordText
{
    // The element's name, compared wherever the element stands outside the measurements; its
    // parent is not looked at.
    const char *name;
    // A pointer to the member of the record that takes the text, so that one loop can serve all
    // entries.
    QString ObjectRecord::*field;
    // The value given to the progress function once the field is read.
    int step;
};

// The order of the entries does not matter for reading, since each element is looked up by name.
// The steps missing here belong to elements handled elsewhere: 4 to 6 to the nameplate fields, the
// others to the object's name and the typed fields in readRecordElement(). A new text field needs
// an entry here and a line in write(), or it is lost between saving and loading.
const RecordText recordTexts[] = {
    {"ManufacturingPlantName", &ObjectRecord::manufacturingPlantName, 1},
    {"ObjectLabel", &ObjectRecord::objectLabel, 1},
    {"TransformerSerialNumber", &ObjectRecord::transformerSerialNumber, 3},
    {"WindingConfiguration", &ObjectRecord::windingConfiguration, 8},
    {"TypeTransformerName", &ObjectRecord::typeTransformerName, 10},
    {"ConfigurationTransformerName", &ObjectRecord::configurationTransformerName, 11},
    {"StructureTransformerName", &ObjectRecord::structureTransformerName, 12},
    {"ConfigurationOLTCName", &ObjectRecord::configurationOLTCName, 13},
    {"ConfigurationDETCName", &ObjectRecord::configurationDETCName, 14},
    {"OrganizationName", &ObjectRecord::organizationName, 15},
    {"OperationOrganizationName", &ObjectRecord::operationOrganizationName, 16},
    {"TransformerComments", &ObjectRecord::transformerComments, 17},
    {"ObjectPlaceName", &ObjectRecord::objectPlaceName, 18},
    {"LocationName", &ObjectRecord::locationName, 19},
    {"SurroundingConditionsName", &ObjectRecord::surroundingConditionsName, 20},
    {"ObjectComments", &ObjectRecord::objectComments, 21},
    {"DeviceType", &ObjectRecord::deviceType, 22},
    {"DeviceName", &ObjectRecord::deviceName, 23},
    {"DeviceManufacturerName", &ObjectRecord::deviceManufacturerName, 24},
    {"DeviceSerialNumber", &ObjectRecord::deviceSerialNumber, 25},
    {"DeviceComments", &ObjectRecord::deviceComments, 27},
    {"MeasuringOrganisationName", &ObjectRecord::measuringOrganisationName, 28},
    {"CustomerMeasuringOrganisationName", &ObjectRecord::customerMeasuringOrganisationName, 29},
    {"MeasuringOrganisationComments", &ObjectRecord::measuringOrganisationComments, 30},
    {"RemanentMagnetization", &ObjectRecord::remanentMagnetization, 31},
    {"TypeMeasure", &ObjectRecord::typeMeasure, 33},
    {"CableGroundingLength", &ObjectRecord::cableGroundingLength, 34},
    {"ReasonMeasure", &ObjectRecord::reasonMeasure, 36},
    {"CommonComments", &ObjectRecord::commonComments, 37},
};

// The multi-line nameplate fields, whose form depends on the file version.
struct NameplateText
{
    // The same element name in both versions; only what stands inside it differs.
    const char *name;
    const char *pointAttribute; // version 1.0 kept the text in "Point" children
    QString ObjectRecord::*field;
    int step;
};

// Kept apart from the plain texts because readNameplate() has to look at the file version before
// it can read them.
const NameplateText nameplateTexts[] = {
    {"MaxRatedPower", "maxRatedPower", &ObjectRecord::maxRatedPower, 4},
    {"RatedVoltage", "ratedVoltage", &ObjectRecord::ratedVoltage, 5},
    {"ShortcutVoltage", "shortcutVoltage", &ObjectRecord::shortcutVoltage, 6},
};

// Runs over either token reader, as the measurement file's reading does.
template <class Xml> class Reader
{
public:
    // Record, callback and progress are held by reference and must outlive the reader, which is
    // made for a single pass over the device.
    Reader(QIODevice *device, ObjectRecord &record, const ObjectFile::BlockFunction &blockRead,
           const MeasurementFile::ShownProgress &progress, bool debug, bool tokenLines)
        : xml(device), record(record), blockRead(blockRead), progress(progress), debug(debug),
          tokenLines(tokenLines)
    {}

    FileReadResult run();
    // Lets read() ask how far the fast reader came and tell the stream reader how long to stay
    // quiet.
    Xml &reader() { return xml; }

private:
    bool readRecordElement();
    void readNameplate(const NameplateText &element);
    void readMeasurements();
    // Ends the current block, if there is one. It is called both when the next measurement starts
    // and when the measurements end, so a call without an open block has to do nothing.
    void handOverBlock()
    {
        if (!inBlock)
            return;
        inBlock = false;
        // While the reader is quiet, the block has been handed over by the earlier pass already;
        // it is then dropped, not delivered a second time.
        if (xml.live())
            blockRead(std::move(block));
        // After the move the content of the block is unspecified, and in a quiet pass it is still
        // full. A fresh block keeps values of one measurement out of the next.
        block = MeasurementBlock();
    }
    // Silent during a repeated stretch, so that the progress does not run a second time over steps
    // already reported.
    void step(int value)
    {
        if (xml.live())
            progress(value);
    }
    // The debug trace for tokens that lead to no action: it repeats the name known so far, which
    // is empty or the caller's until the object's element is read.
    void logObjectName()
    {
        if (debug && xml.live())
            qDebug().noquote() << record.objectName;
    }

    Xml xml;
    ObjectRecord &record;
    const ObjectFile::BlockFunction &blockRead;
    MeasurementBlock block; // the block being read, while inBlock
    bool inBlock = false;
    // Counts the measurements begun; used only for the debug output.
    int blocksRead = 0;
    const MeasurementFile::ShownProgress &progress;
    bool debug;
    bool tokenLines;
    // Empty until the root element is read. readNameplate() depends on it, so the nameplate fields
    // are passed over if no version has been found by then.
    QString version;
};

template <class Xml> FileReadResult Reader<Xml>::run()
{
    // An error also ends the loop, because the reader is then at its end. A single call of
    // readRecordElement() may consume many tokens, for instance all the measurements.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            logObjectName();
            continue;
        }
        if (debug && xml.live())
            qDebug().noquote() << xml.name();
        if (!readRecordElement())
            logObjectName();
    }
    logObjectName();

    FileReadResult result;
    // The device is handed in by the caller, so from here on only parsing can fail.
    result.opened = true;
    // An error is reported but nothing is taken back: fields already set and blocks already handed
    // over remain, and the caller decides what to do with them. The position is filled in only
    // together with an error.
    result.parseError = xml.hasError();
    if (result.parseError) {
        result.reason = xml.errorString();
        result.line = xml.lineNumber();
        result.column = xml.columnNumber();
    }
    return result;
}

// Acts on the start element the reader stands on; false when it has no action.
template <class Xml> bool Reader<Xml>::readRecordElement()
{
    // Group elements such as "DeviceData" have no case here and give false; the main loop then
    // simply walks on into their children. The groups thus order the file but do not affect the
    // reading. The version has to be stored before the first nameplate element arrives.
    if (xml.isStartElement("OrvixFile")) {
        version = xml.attributeText("version");
        return true;
    }
    if (xml.isStartElement("ObjectData")) {
        // Only a first value: each measurement in the file replaces it with its own identifier in
        // readMeasurements().
        record.objectName = xml.attributeText("ObjectName");
        step(0);
        return true;
    }
    for (const RecordText &element : recordTexts) {
        if (xml.isStartElement(element.name)) {
            // The member access binds before the pointer to member, so this reads as
            // record.*(element.field). The assignment is made even in a quiet pass, since the
            // record was reset and has to be filled again.
            record.*element.field = xml.readElementText();
            step(element.step);
            return true;
        }
    }
    for (const NameplateText &element : nameplateTexts) {
        if (xml.isStartElement(element.name)) {
            readNameplate(element);
            step(element.step);
            return true;
        }
    }
    // The fields that are not plain text. A text that cannot be converted gives 0, an invalid date
    // or false, and the step is reported all the same.
    if (xml.isStartElement("ManufacturingYear")) {
        record.manufacturingYear = toInt(xml.readElementText());
        step(2);
    } else if (xml.isStartElement("RatedFrequency")) {
        record.ratedFrequency = toInt(xml.readElementText());
        step(7);
    } else if (xml.isStartElement("PhaseCount")) {
        record.phaseCount = toInt(xml.readElementText());
        step(9);
    } else if (xml.isStartElement("DeviceCalibrationDate")) {
        record.deviceCalibrationDate =
            QDate::fromString(xml.readElementText(), QLatin1String(dateFormat));
        step(26);
    } else if (xml.isStartElement("TankGrounding")) {
        record.tankGrounding = ObjectFile::tankGroundingFromText(xml.readElementText());
        step(32);
    } else if (xml.isStartElement("CableLength")) {
        record.cableLength = toNumber(xml.readElementText());
        step(35);
    } else if (xml.isStartElement("Measurements")) {
        // Reports no step of its own; it reads on to the closing tag, and its progress comes from
        // the points.
        readMeasurements();
    } else {
        return false;
    }
    return true;
}

template <class Xml> void Reader<Xml>::readNameplate(const NameplateText &element)
{
    // Taken by reference, so the branches below write straight into the record.
    QString &field = record.*element.field;
    if (version == QLatin1String("1.1")) {
        field = xml.readElementText();
    } else if (version == QLatin1String("1.0")) {
        // The points are appended, so the earlier content has to go first. With two points holding
        // "A" and "B" the field becomes "AB"; nothing is put between them, and a line break has to
        // come from the attributes themselves.
        field.clear();
        while (!xml.atEnd()) {
            xml.readNext();
            // Ends at the element's own closing tag. The loop condition also ends it on an error,
            // where that tag never comes.
            if (xml.isEndElement(element.name))
                break;
            if (xml.isStartElement("Point"))
                field += xml.attributeText(element.pointAttribute);
        }
    }
    // Any other version: the field keeps its value and the main loop passes over the text.
}

template <class Xml> void Reader<Xml>::readMeasurements()
{
    // Starts on the opening tag and uses up everything to the closing one, so none of these
    // elements reaches readRecordElement(), even if it bears the name of a record field.
    while (!xml.atEnd()) {
        xml.readNext();
        // Written whatever the debug flag says, as the file format's reader always did.
        if (tokenLines && xml.live())
            debugLine(QString(QLatin1String("XML token ")).append(xml.name()));
        if (xml.isEndElement("Measurements"))
            break;
        // A measurement ends where the next one starts, not at its closing tag. Elements that
        // follow a "Transformer" therefore belong to it whether they stand inside it or after it.
        if (xml.isStartElement("Transformer")) {
            handOverBlock();
            // Printed before the count is raised, so the first measurement shows 0.
            if (debug && xml.live())
                qDebug() << "Measurements count: " << blocksRead;
            ++blocksRead;
            inBlock = true;
            // With several measurements the last identifier stays in the record.
            record.objectName = xml.attributeText("identifier");
            continue;
        }
        // Elements of a block before its "Transformer" have no measurement to go to.
        if (!inBlock || xml.tokenType() != QXmlStreamReader::StartElement)
            continue;
        if (xml.isStartElement("MeasurementResult")) {
            // Starts from 0 for each result and is passed to the point reading, which reports
            // progress with it.
            int counter = 0;
            MeasurementFile::readPoints(xml, block, counter, progress, debug);
        } else if (xml.isStartElement("MeasurementSettings")) {
            MeasurementFile::readRanges(xml, block, debug);
        } else {
            MeasurementFile::readFieldElement(xml, block);
        }
    }
    // The last measurement has no successor to end it, so it is handed over here. This also holds
    // when an error ended the loop: the part of the block read so far is delivered.
    handOverBlock();
}

} // namespace

namespace ObjectFile {

bool tankGroundingFromText(const QString &text)
{
    // Built once and compared exactly: "Yes" counts, while "yEs", "0", an empty text or one with
    // spaces around it means not grounded. write() uses only "1" and "0"; the other spellings are
    // accepted when reading.
    static const QStringList yes = {
        QStringLiteral("1"),    QStringLiteral("y"),    QStringLiteral("yes"),
        QStringLiteral("Yes"),  QStringLiteral("YES"),  QStringLiteral("true"),
        QStringLiteral("True"), QStringLiteral("TRUE"), QStringLiteral("да"),
        QStringLiteral("Да"),   QStringLiteral("ДА")};
    return yes.contains(text);
}

MeasurementIdentity identityOf(const ObjectRecord &record)
{
    // The part of the record that is repeated with each measurement, so that a block can be
    // attributed to its unit and device.
    MeasurementIdentity identity;
    identity.objectName = record.objectName;
    identity.manufacturingPlantName = record.manufacturingPlantName;
    identity.objectLabel = record.objectLabel;
    identity.transformerSerialNumber = record.transformerSerialNumber;
    identity.deviceManufacturerName = record.deviceManufacturerName;
    identity.deviceName = record.deviceName;
    identity.deviceSerialNumber = record.deviceSerialNumber;
    return identity;
}

bool write(QIODevice *device, const ObjectRecord &r, const QList<MeasurementBlock> &blocks)
{
    // Everything goes straight to the device, in the order of the calls. Each writeStartElement()
    // needs its writeEndElement(), as the nesting follows from these pairs alone.
    XmlFileWriter w(device);
    w.writeStartDocument();
    w.writeStartElement("OrvixFile");
    // Has to match what is written below: under "1.1" readNameplate() expects the nameplate values
    // as element text. With a version it does not know, it would skip those fields.
    w.writeAsciiAttribute("version", "1.1");

    w.writeStartElement("ObjectData");
    // An attribute does not pass through writeText(), so the characters XML cannot hold are
    // removed here.
    w.writeAttribute("ObjectName", XmlText::storable(r.objectName));
    writeText(w, "ManufacturingPlantName", r.manufacturingPlantName);
    writeText(w, "ObjectLabel", r.objectLabel);
    writeText(w, "ManufacturingYear", QString::number(r.manufacturingYear));
    writeText(w, "TransformerSerialNumber", r.transformerSerialNumber);
    writeText(w, "MaxRatedPower", r.maxRatedPower);
    writeText(w, "RatedVoltage", r.ratedVoltage);
    writeText(w, "ShortcutVoltage", r.shortcutVoltage);
    writeText(w, "RatedFrequency", QString::number(r.ratedFrequency));
    writeText(w, "WindingConfiguration", r.windingConfiguration);
    writeText(w, "PhaseCount", QString::number(r.phaseCount));
    writeText(w, "TypeTransformerName", r.typeTransformerName);
    writeText(w, "ConfigurationTransformerName", r.configurationTransformerName);
    writeText(w, "StructureTransformerName", r.structureTransformerName);
    writeText(w, "ConfigurationOLTCName", r.configurationOLTCName);
    writeText(w, "ConfigurationDETCName", r.configurationDETCName);
    writeText(w, "OrganizationName", r.organizationName);
    writeText(w, "OperationOrganizationName", r.operationOrganizationName);
    writeText(w, "TransformerComments", r.transformerComments);
    w.writeEndElement();

    w.writeStartElement("MeasurementPlace");
    writeText(w, "ObjectPlaceName", r.objectPlaceName);
    writeText(w, "LocationName", r.locationName);
    writeText(w, "SurroundingConditionsName", r.surroundingConditionsName);
    writeText(w, "ObjectComments", r.objectComments);
    w.writeEndElement();

    w.writeStartElement("DeviceData");
    writeText(w, "DeviceType", r.deviceType);
    writeText(w, "DeviceName", r.deviceName);
    writeText(w, "DeviceManufacturerName", r.deviceManufacturerName);
    writeText(w, "DeviceSerialNumber", r.deviceSerialNumber);
    // The element is written even for an invalid date, with an empty text.
    writeText(w, "DeviceCalibrationDate",
              r.deviceCalibrationDate.toString(QLatin1String(dateFormat)));
    writeText(w, "DeviceComments", r.deviceComments);
    w.writeEndElement();

    w.writeStartElement("MeasuringOrganisation");
    writeText(w, "MeasuringOrganisationName", r.measuringOrganisationName);
    writeText(w, "CustomerMeasuringOrganisationName", r.customerMeasuringOrganisationName);
    writeText(w, "MeasuringOrganisationComments", r.measuringOrganisationComments);
    w.writeEndElement();

    w.writeStartElement("MeasureSetup");
    writeText(w, "RemanentMagnetization", r.remanentMagnetization);
    writeText(w, "TankGrounding", r.tankGrounding ? QStringLiteral("1") : QStringLiteral("0"));
    writeText(w, "TypeMeasure", r.typeMeasure);
    writeText(w, "CableGroundingLength", r.cableGroundingLength);
    writeText(w, "CableLength", MeasurementFile::formatNumber(r.cableLength));
    writeText(w, "ReasonMeasure", r.reasonMeasure);
    writeText(w, "CommonComments", r.commonComments);
    w.writeEndElement();

    w.writeStartElement("Measurements");
    // Made once, as all blocks belong to the same record. Every measurement is thus saved under
    // the record's current name and numbers, also if they were edited after it was read.
    const MeasurementIdentity identity = identityOf(r);
    for (const MeasurementBlock &block : blocks)
        MeasurementFile::writeBlock(w, identity, block);
    w.writeEndElement();

    w.writeEndDocument();
    // Errors are not checked along the way, only here at the end. On false the device may hold
    // part of a document, which the caller should not keep as a saved file.
    return !w.hasError();
}

FileReadResult read(QIODevice *device, ObjectRecord &record, const BlockFunction &blockRead,
                    const ProgressFunction &reported, bool debug, bool tokenLines,
                    XmlReaders readers)
{
    // The bar of an object's reading spans the record's steps; each measurement's point counter
    // starts again from 0 and moves it only up to there.
    const MeasurementFile::ShownProgress progress(reported, progressMaximum);
    // The fast reader reads the file in one pass. Where it leaves the document, the file is read
    // again from the start by StreamXmlReader into the record as it was, quiet for the tokens
    // the fast reader has shown already, so that what is logged, reported and handed over is
    // what StreamXmlReader alone would give, once.
    if (readers == XmlReaders::Fast && FastXmlReader::takesStart(device)) {
        // The document need not begin at position 0 of the device, so the place is remembered
        // before the fast reader moves it.
        const qint64 start = device->pos();
        // A full copy, because the fast pass writes its fields directly into the caller's record.
        const ObjectRecord before = record;
        Reader<FastXmlReader> fast(device, record, blockRead, progress, debug, tokenLines);
        const FileReadResult result = fast.run();
        // As long as the fast reader stayed with the document, its result is final, a parse error
        // included.
        if (!fast.reader().leftDocument())
            return result;
        record = before;
        // Record and position are restored before the second reader is made, and the quiet stretch
        // is set before it runs. If the fast reader got through 500 tokens, the first 500 now only
        // fill the record again, and reports and blocks resume after them.
        device->seek(start);
        Reader<StreamXmlReader> stream(device, record, blockRead, progress, debug, tokenLines);
        stream.reader().stayQuietFor(fast.reader().tokensRead());
        return stream.run();
    }
    return Reader<StreamXmlReader>(device, record, blockRead, progress, debug, tokenLines).run();
}

FileReadResult read(QIODevice *device, ObjectRecord &record, QList<MeasurementBlock> &blocks,
                    const ProgressFunction &progress, bool debug, bool tokenLines,
                    XmlReaders readers)
{
    // Collects the blocks in the order of the file. They are appended, so a list that is not empty
    // keeps its content, and blocks read before an error stay in it.
    return read(
        device, record, [&blocks](MeasurementBlock &&block) { blocks.append(std::move(block)); },
        progress, debug, tokenLines, readers);
}

} // namespace ObjectFile
