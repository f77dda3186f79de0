#include "measurementfile.h"

#include "common/debuglines.h"
#include "common/xmltext.h"
#include "streamxmlreader.h"
#include "xmlfilewriter.h"

#include <QDebug>
#include <QIODevice>
#include <charconv>
#include <climits>
#include <cmath>

namespace {

const char *const fromCommentEnglish =
    "the \"from\" attribute holds the tap position from which the tap-changer was moved to reach "
    "the tap-position used during the measuremen";
const char *const fromCommentRussian =
    "атрибут \"from\" содержит положение крана, из которого кран-чейнджер был перемещен для "
    "достижения положения крана, используемого во время измерения";

// The text elements of a block that map one to one onto a measurement field.
struct TextElement
{
    const char *name;
    MeasurementField field;
};

const TextElement measurementTextElements[] = {
    {"Date", MeasurementField::Date},
    {"Time", MeasurementField::Time},
    {"PeakVoltage", MeasurementField::GeneratorAmplitude},
    {"ReferenceTerminal", MeasurementField::InputTerminalName},
    {"ResponseTerminal", MeasurementField::OutputTerminalName},
    {"ConnectedTerminals", MeasurementField::LinkedTerminalNames},
    {"EarthedTerminals", MeasurementField::GroundedTerminalNames},
    {"DETC", MeasurementField::PositionDETC},
    {"TransformerTemperature", MeasurementField::TransformerTemperature},
    {"FluidFilled", MeasurementField::Filling},
    {"LenghtofUnshieldedConnection", MeasurementField::UnshieldedCableLength},
    {"Comments", MeasurementField::MeasureComments},
};

void writeText(XmlFileWriter &writer, const char *name, const QString &text)
{
    // A character that XML cannot hold would fail the whole save, so it is left out.
    writer.writeTextElement(name, XmlText::storable(text));
}

void writeTextWithAttribute(XmlFileWriter &writer, const char *name, const char *attribute,
                            const char *value, const QString &text)
{
    writer.writeStartElement(name);
    writer.writeAttribute(attribute, QString::fromUtf8(value));
    writer.writeCharacters(XmlText::storable(text));
    writer.writeEndElement();
}

} // namespace

QString MeasurementBlock::text(MeasurementField field) const
{
    for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
        if (it->first == field)
            return it->second;
    }
    return QString();
}

bool MeasurementBlock::has(MeasurementField field) const
{
    for (const auto &entry : fields) {
        if (entry.first == field)
            return true;
    }
    return false;
}

namespace MeasurementFile {

char *appendNumber(char *out, char *end, double value)
{
    if (std::isnan(value))
        return std::copy_n("nan", 3, out);
    if (value == 0.0)
        value = 0.0;
    return std::to_chars(out, end, value, std::chars_format::general, 6).ptr;
}

double parseNumber(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    const qsizetype size = trimmed.size();
    char ascii[40];
    bool plain = size > 0 && size <= qsizetype(sizeof ascii);
    for (qsizetype i = 0; plain && i < size; ++i) {
        const char16_t c = trimmed[i].unicode();
        plain = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' ||
                c == u'E';
        ascii[i] = char(c);
    }
    if (plain) {
        double value = 0.0;
        const std::from_chars_result read = std::from_chars(ascii, ascii + size, value);
        if (read.ec == std::errc() && read.ptr == ascii + size)
            return value;
    }
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return ok ? value : 0.0;
}

QString formatNumber(double value)
{
    char text[32];
    return QString::fromLatin1(text, appendNumber(text, text + sizeof text, value) - text);
}

QString pointLine(const QAChDataSet &point)
{
    char text[96];
    char *const end = text + sizeof text;
    char *out = appendNumber(text, end, point.frequency);
    out = std::copy_n(" - ", 3, out);
    out = appendNumber(out, end, point.amplitude);
    out = std::copy_n(" - ", 3, out);
    out = appendNumber(out, end, point.phase);
    return QString::fromLatin1(text, out - text);
}

void writeBlock(XmlFileWriter &writer, const MeasurementIdentity &identity,
                const MeasurementBlock &block)
{
    using F = MeasurementField;
    writer.writeStartElement("Transformer");
    writer.writeAttribute("identifier", XmlText::storable(identity.objectName));
    writeText(writer, "Date", block.text(F::Date));
    writeText(writer, "Time", block.text(F::Time));
    writeText(writer, "Manufacturer", identity.manufacturingPlantName);
    writeText(writer, "ObjectLabel", identity.objectLabel);
    writeText(writer, "SerialNumber", identity.transformerSerialNumber);
    writer.writeEndElement();

    writer.writeStartElement("MeasurementSetup");
    writer.writeEmptyElement("MeasuringEquipment");
    writer.writeAttribute("manufacturer", XmlText::storable(identity.deviceManufacturerName));
    writer.writeAttribute("instrument", XmlText::storable(identity.deviceName));
    writer.writeAttribute("serial", XmlText::storable(identity.deviceSerialNumber));
    writeTextWithAttribute(writer, "PeakVoltage", "unit", "V", block.text(F::GeneratorAmplitude));
    writeText(writer, "ReferenceTerminal", block.text(F::InputTerminalName));
    writeText(writer, "ResponseTerminal", block.text(F::OutputTerminalName));
    writeText(writer, "ConnectedTerminals", block.text(F::LinkedTerminalNames));
    writeText(writer, "EarthedTerminals", block.text(F::GroundedTerminalNames));
    writer.writeComment(fromCommentEnglish);
    writer.writeComment(fromCommentRussian);
    writer.writeStartElement("OLTC");
    writer.writeAttribute("from", XmlText::storable(block.text(F::PreviousPositionOLTC)));
    writer.writeCharacters(XmlText::storable(block.text(F::PositionOLTC)));
    writer.writeEndElement();
    writeText(writer, "DETC", block.text(F::PositionDETC));
    writeTextWithAttribute(writer, "TransformerTemperature", "unit", "°C",
                           block.text(F::TransformerTemperature));
    writeText(writer, "FluidFilled", block.text(F::Filling));
    writeTextWithAttribute(writer, "LenghtofUnshieldedConnection", "unit", "mm",
                           block.text(F::UnshieldedCableLength));
    writeText(writer, "Comments", block.text(F::MeasureComments));
    writer.writeEndElement();

    writer.writeStartElement("MeasurementResult");
    for (const QAChDataSet &point : block.points) {
        writer.writeEmptyElement("Point");
        writer.writeNumberAttribute("phase", point.phase);
        writer.writeNumberAttribute("amplitude", point.amplitude);
        writer.writeNumberAttribute("frequency", point.frequency);
    }
    writer.writeEndElement();

    writer.writeStartElement("MeasurementSettings");
    for (const MeasurementSettingsSet &range : block.ranges) {
        writer.writeEmptyElement("Range");
        writer.writeNumberAttribute("StartFrequency", range.startFrequency);
        writer.writeNumberAttribute("StopFrequency", range.stopFrequency);
        writer.writeIntegerAttribute("CountPointsPerDecade", range.countPointsPerDecade);
        writer.writeNumberAttribute("MeasurementTime", range.measurementTime);
    }
    writer.writeEndElement();
}

bool write(QIODevice *device, const MeasurementIdentity &identity, const MeasurementBlock &block)
{
    XmlFileWriter writer(device);
    writer.writeStartDocument();
    writer.writeComment("Here can be your advertising");
    writer.writeStartElement("IECFraFile");
    writer.writeAsciiAttribute("version", "1.0");
    writeBlock(writer, identity, block);
    writer.writeEndDocument();
    return !writer.hasError();
}

bool readFieldElement(StreamXmlReader &xml, MeasurementBlock &block)
{
    if (xml.isStartElement("OLTC")) {
        block.setText(MeasurementField::PreviousPositionOLTC, xml.attribute("from").toString());
        block.setText(MeasurementField::PositionOLTC, xml.readElementText());
        return true;
    }
    for (const TextElement &element : measurementTextElements) {
        if (xml.isStartElement(element.name)) {
            block.setText(element.field, xml.readElementText());
            return true;
        }
    }
    return false;
}

void readPoints(StreamXmlReader &xml, MeasurementBlock &block, int &counter,
                const ProgressFunction &progress, bool debug)
{
    // This loop runs for every point of every measurement: names are compared as UTF-16 (a
    // comparison with Latin-1 text converts character by character), and the attributes are
    // fetched once per point and looked up in one pass, first of each name as value() does.
    const QStringView resultName = u"MeasurementResult";
    const QStringView pointName = u"Point";
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType type = xml.readNext();
        if (type == QXmlStreamReader::EndElement && xml.name() == resultName)
            return;
        if ((type != QXmlStreamReader::StartElement && type != QXmlStreamReader::EndElement) ||
            xml.name() != pointName)
            continue;
        if (progress)
            progress(counter);
        if (counter < INT_MAX)
            ++counter;
        const QXmlStreamAttributes attributes = xml.attributes();
        QStringView frequency, amplitude, phase;
        bool hasFrequency = false, hasAmplitude = false, hasPhase = false;
        for (const QXmlStreamAttribute &attribute : attributes) {
            const QStringView name = attribute.qualifiedName();
            if (!hasFrequency && name == u"frequency") {
                frequency = attribute.value();
                hasFrequency = true;
            } else if (!hasAmplitude && name == u"amplitude") {
                amplitude = attribute.value();
                hasAmplitude = true;
            } else if (!hasPhase && name == u"phase") {
                phase = attribute.value();
                hasPhase = true;
            }
        }
        if (frequency.isEmpty())
            continue;
        QAChDataSet point;
        point.phase = parseNumber(phase);
        point.amplitude = parseNumber(amplitude);
        point.frequency = parseNumber(frequency);
        block.points.append(point);
        if (debug)
            debugLine(pointLine(point));
    }
}

void readRanges(StreamXmlReader &xml, MeasurementBlock &block, bool debug)
{
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement("MeasurementSettings"))
            return;
        if (!xml.isStartOrEndElement("Range") || xml.attribute("StartFrequency").isEmpty())
            continue;
        MeasurementSettingsSet range;
        range.measurementTime = parseNumber(xml.attribute("MeasurementTime"));
        range.startFrequency = parseNumber(xml.attribute("StartFrequency"));
        range.stopFrequency = parseNumber(xml.attribute("StopFrequency"));
        // toUShort gives 0 for text that is not a number or exceeds 65535.
        range.countPointsPerDecade = xml.attribute("CountPointsPerDecade").toUShort();
        block.ranges.append(range);
        if (debug)
            qDebug().noquote() << QStringLiteral("%1 - %2 - %3 - %4")
                                      .arg(range.startFrequency)
                                      .arg(range.stopFrequency)
                                      .arg(range.countPointsPerDecade)
                                      .arg(range.measurementTime);
    }
}

FileReadResult read(QIODevice *device, MeasurementIdentity &identity, MeasurementBlock &block,
                    const ProgressFunction &progress, bool debug)
{
    StreamXmlReader xml(device);
    int counter = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.isStartElement("Transformer")) {
            identity.objectName = xml.attribute("identifier").toString();
        } else if (xml.isStartElement("Manufacturer")) {
            identity.manufacturingPlantName = xml.readElementText();
        } else if (xml.isStartElement("ObjectLabel")) {
            identity.objectLabel = xml.readElementText();
        } else if (xml.isStartElement("SerialNumber")) {
            identity.transformerSerialNumber = xml.readElementText();
        } else if (xml.isStartElement("MeasuringEquipment")) {
            identity.deviceManufacturerName = xml.attribute("manufacturer").toString();
            identity.deviceName = xml.attribute("instrument").toString();
            identity.deviceSerialNumber = xml.attribute("serial").toString();
        } else if (xml.isStartElement("MeasurementResult")) {
            readPoints(xml, block, counter, progress, debug);
        } else if (xml.isStartElement("MeasurementSettings")) {
            readRanges(xml, block, debug);
        } else {
            readFieldElement(xml, block);
        }
    }
    if (debug)
        qDebug() << "End of File";

    FileReadResult result;
    result.opened = true;
    result.parseError = xml.hasError();
    if (result.parseError) {
        result.reason = xml.errorString();
        result.line = xml.lineNumber();
        result.column = xml.columnNumber();
    }
    return result;
}

int progressMaximum(QIODevice *device)
{
    const qint64 count = countOccurrences(device, QByteArrayLiteral("Point"));
    return count > INT_MAX ? INT_MAX : int(count);
}

} // namespace MeasurementFile
