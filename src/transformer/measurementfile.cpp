/*
 * Writes one frequency response measurement as an XML document and reads such documents back into
 * an identity and a block of fields, points and ranges. Reading is a single loop over tokens that
 * hands point and range sections to their own loops, as templates over two token readers. The fast
 * reader goes first where it takes the document's start. If it gives up midway, the results are
 * put back, the device is rewound and the stream reader begins again. Number parsing and six-digit
 * formatting are done here too, tuned so that a debug line can reuse the file's own digits instead
 * of formatting them again.
 */
#include "measurementfile.h"

#include "common/debuglines.h"
#include "common/xmltext.h"
#include "fastxmlreader.h"
#include "streamxmlreader.h"
#include "xmlfilewriter.h"

#include <QDebug>
#include <QIODevice>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// Both texts go out as XML comments ahead of "OLTC", so neither may contain two hyphens in a row,
// which XML forbids inside a comment.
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

// Used for reading. writeBlock spells the same element names by hand, so a name changed in one
// place but not the other is written and then no longer found. "OLTC" is missing here because it
// fills two fields, one from its attribute and one from its text.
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

// The unit is taken as UTF-8, since "°C" is not ASCII. The attribute has to be written before the
// characters, while the start tag is still open.
void writeTextWithAttribute(XmlFileWriter &writer, const char *name, const char *attribute,
                            const char *value, const QString &text)
{
    writer.writeStartElement(name);
    writer.writeAttribute(attribute, QString::fromUtf8(value));
    writer.writeCharacters(XmlText::storable(text));
    writer.writeEndElement();
}

} // namespace

// Searches from the back, so when a field was stored more than once the entry nearest the end
// wins. An absent field and an empty one both look empty here; has() tells them apart.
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

// Writes the number at out as printf's %g would, without a terminating zero, and returns the
// position after it. The longest result is 13 characters, as in "-1.23457e+308", and the caller
// must have that much room.
char *appendNumber(char *out, char *end, double value)
{
    // Handled apart so that a NaN with its sign bit set is also written as plain "nan".
    if (std::isnan(value))
        return std::copy_n("nan", 3, out);
    // Negative zero compares equal to 0.0 too, so this assignment drops its sign and "-0" is not
    // written.
    if (value == 0.0)
        value = 0.0;
    // Six significant digits: 1234567 becomes "1.23457e+06" and 0.5 stays "0.5". isFormattedNumber
    // and readNumber know this form by heart and must change along with it.
    return std::to_chars(out, end, value, std::chars_format::general, 6).ptr;
}

namespace {

// The number the whole of [begin, end) is as std::from_chars reads it; false when from_chars
// reads no number there or stops short. Texts of at most 15 significant digits and a power of
// ten within 1e22 are worked out in one multiplication or division of two exact doubles, which
// rounds as from_chars rounds, in a fraction of its time.
bool readPlain(const char *begin, const char *end, double &value)
{
    // 1e22 is the largest power of ten that a double holds exactly, which is why the table ends
    // there.
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Reads the whole text again from its start. When from_chars stops short, as at "12e", value
    // already holds 12 although the result is false, so callers must not use value after a false.
    const auto exact = [&] {
        const std::from_chars_result read = std::from_chars(begin, end, value);
        return read.ec == std::errc() && read.ptr == end;
    };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const char *p = begin;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // The text is held as mantissa times ten to the power of scale: "0.00125" gives mantissa 125,
    // three digits and scale -5.
    quint64 mantissa = 0;
    int digits = 0;
    int scale = 0;
    bool any = false;
    // Leading zeros are taken without being counted as significant digits. The sixteenth
    // significant digit returns false, because beyond fifteen the mantissa might no longer fit a
    // double exactly.
    const auto take = [&](char c) {
        any = true;
        if (mantissa == 0 && c == '0')
            return true;
        mantissa = mantissa * 10 + quint64(c - '0');
        return ++digits <= 15;
    };
    for (; p < end && isDigit(*p); ++p) {
        if (!take(*p))
            return exact();
    }
    if (p < end && *p == '.') {
        for (++p; p < end && isDigit(*p); ++p) {
            if (!take(*p))
                return exact();
            // Zeros right after the point lower the scale as well, even though take does not count
            // them as digits.
            --scale;
        }
    }
    if (!any)
        return exact();
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negativeExponent = p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        int exponent = 0;
        int exponentDigits = 0;
        for (; p < end && isDigit(*p); ++p) {
            // Four digits are far beyond the range of a double already, and stopping there keeps
            // the int from overflowing.
            if (++exponentDigits > 4)
                return exact();
            exponent = exponent * 10 + (*p - '0');
        }
        // An "e" without digits after it is not part of the number for from_chars, which stops in
        // front of it, so the result is false.
        if (exponentDigits == 0)
            return exact();
        scale += negativeExponent ? -exponent : exponent;
    }
    if (p != end || scale < -22 || scale > 22)
        return exact();
    // Dividing by a positive power keeps both operands exact, where multiplying by 0.1 would not:
    // "12.5" is 125 / 10.
    const double magnitude =
        scale < 0 ? double(mantissa) / powers[-scale] : double(mantissa) * powers[scale];
    // The sign is applied last, so "-0" gives negative zero as from_chars does.
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

// Surrounding white space is ignored. Empty text, text that is no number and numbers too large for
// a double all give 0.0, so the caller cannot tell these from a real zero.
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
    double value = 0.0;
    if (plain && readPlain(ascii, ascii + size, value))
        return value;
    // Takes what the quick way refused, such as a leading plus sign or "nan", and replaces
    // whatever a partial read left in value.
    bool ok = false;
    value = trimmed.toDouble(&ok);
    return ok ? value : 0.0;
}

// The length comes from the pointer that appendNumber returns, since the buffer has no terminating
// zero.
QString formatNumber(double value)
{
    char text[32];
    return QString::fromLatin1(text, appendNumber(text, text + sizeof text, value) - text);
}

// Tells whether the text is, character for character, what appendNumber would write for its value,
// so that it can stand in a debug line as it is. "0.5" passes, while "0.50", ".5", "+1" and "05"
// do not. A false merely means the number has to be formatted anew, so a doubtful form such as
// "nan" is refused.
bool isFormattedNumber(const char *text, qsizetype size)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const char *p = text;
    const char *const end = text + size;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    const char *const whole = p;
    while (p < end && isDigit(*p))
        ++p;
    const qsizetype wholeDigits = p - whole;
    // At least one digit has to come before the point, and a zero may begin the whole part only
    // when it stands alone.
    if (wholeDigits == 0 || (wholeDigits > 1 && *whole == '0'))
        return false;
    qsizetype fractionDigits = 0;
    qsizetype leadingZeros = 0;
    if (p < end && *p == '.') {
        const char *const fraction = ++p;
        while (p < end && isDigit(*p))
            ++p;
        fractionDigits = p - fraction;
        // %g drops trailing zeros, and the point with them.
        if (fractionDigits == 0 || p[-1] == '0')
            return false;
        // Zeros between the point and the first other digit are not significant, and in a number
        // below one they also give its exponent: three of them, as in "0.0005", mean -4.
        while (leadingZeros < fractionDigits && fraction[leadingZeros] == '0')
            ++leadingZeros;
    }
    if (p == end) {
        // Fixed notation: for exponents from -4 to 5.
        if (*whole != '0')
            return wholeDigits <= 6 && wholeDigits + fractionDigits <= 6;
        // "0" passes and "-0" does not, because appendNumber removes the sign of zero.
        if (fractionDigits == 0)
            return !negative; // zero is written without a sign
        // With four leading zeros the exponent would be -5, and 0.00001 is written as "1e-05".
        // "0.000123456" has three zeros and six significant digits, so it just passes.
        return leadingZeros <= 3 && fractionDigits - leadingZeros <= 6;
    }
    // Exponent notation: one digit before the point, an exponent of two digits at least and
    // outside -4 to 5; kept to the normal doubles, which hold more digits than the six.
    if (wholeDigits != 1 || *whole == '0' || 1 + fractionDigits > 6 || *p != 'e')
        return false;
    // From here the text must go on with a sign and digits: "1e+06" passes, "1e6" and "1E+06" do
    // not.
    ++p;
    if (p == end || (*p != '+' && *p != '-'))
        return false;
    const bool negativeExponent = *p == '-';
    const char *const digits = ++p;
    // Only three digits count; more are refused below, and must not overflow the sum meanwhile.
    int exponent = 0;
    for (; p < end && isDigit(*p); ++p) {
        if (p - digits < 4)
            exponent = exponent * 10 + (*p - '0');
    }
    const qsizetype exponentDigits = p - digits;
    // An exponent is padded to two digits and no further, so "1e+012" is refused where "1e+12"
    // passes.
    if (p != end || exponentDigits < 2 || exponentDigits > 3 ||
        (exponentDigits == 3 && *digits == '0'))
        return false;
    if (negativeExponent)
        exponent = -exponent;
    // "1e+05" is refused because that value is written as "100000", while "1e+06" is the form used
    // from a million up.
    return (exponent < -4 || exponent >= 6) && exponent >= -300 && exponent <= 300;
}

// Does the work of readPlain and isFormattedNumber in one pass, for points whose value and debug
// line are both wanted. Its answers have to agree with those two, so a change to either belongs
// here as well. White space is not skipped in the pass itself; such text goes the long way.
double readNumber(const char *text, qsizetype size, bool *formatted)
{
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char *const end = text + size;
    // A character below '0' wraps round to a large unsigned value, so one comparison covers both
    // ends of the range.
    const auto isDigit = [](char c) { return unsigned(c - '0') < 10; };
    const char *p = text;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // Digits are added without a limit here. An overlong text makes the unsigned sum wrap, which
    // is defined and harmless because usual then rejects the result.
    quint64 mantissa = 0;
    const char *const whole = p;
    for (; p < end && isDigit(*p); ++p)
        mantissa = mantissa * 10 + quint64(*p - '0');
    const qsizetype wholeDigits = p - whole;
    qsizetype fractionDigits = 0;
    qsizetype leadingZeros = 0;
    bool point = false;
    if (p < end && *p == '.') {
        point = true;
        const char *const fraction = ++p;
        // These zeros are counted apart from the other digits for the check of the fixed form
        // below. In "0.05" there is one, fractionDigits becomes 2 and the mantissa 5.
        for (; p < end && *p == '0'; ++p)
            mantissa *= 10;
        leadingZeros = p - fraction;
        for (; p < end && isDigit(*p); ++p)
            mantissa = mantissa * 10 + quint64(*p - '0');
        fractionDigits = p - fraction;
    }
    // Kept because p moves on over the exponent, while the check for a trailing zero needs the
    // last character before it.
    const char *const mantissaEnd = p;
    char mark = 0;
    char sign = 0;
    int exponent = 0;
    const char *exponentText = nullptr;
    qsizetype exponentDigits = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        mark = *p++;
        if (p < end && (*p == '+' || *p == '-'))
            sign = *p++;
        exponentText = p;
        // Stops after a fifth digit, which is enough for usual to refuse the text and too few to
        // overflow the int.
        for (; p < end && isDigit(*p) && p - exponentText < 5; ++p)
            exponent = exponent * 10 + (*p - '0');
        exponentDigits = p - exponentText;
    }
    // Other texts, and mantissas of more digits than 64 bits hold, are read the long way.
    const bool usual = p == end && wholeDigits + fractionDigits > 0 &&
                       wholeDigits + fractionDigits <= 18 &&
                       (!mark || (exponentDigits > 0 && exponentDigits <= 4));
    if (!usual) {
        *formatted = isFormattedNumber(text, size);
        double value = 0.0;
        return readPlain(text, end, value) ? value : parseNumber(QString::fromLatin1(text, size));
    }
    if (sign == '-')
        exponent = -exponent;

    // As readPlain: up to 15 significant digits and a power of ten within 1e22 in one step.
    const int scale = exponent - int(fractionDigits);
    double value = 0.0;
    // Comparing the mantissa's value, not its length, lets leading zeros through without spending
    // any of the fifteen digits.
    if (mantissa < 1000000000000000ULL && scale >= -22 && scale <= 22) {
        const double magnitude =
            scale < 0 ? double(mantissa) / powers[-scale] : double(mantissa) * powers[scale];
        value = negative ? -magnitude : magnitude;
    } else if (!readPlain(text, end, value)) {
        value = parseNumber(QString::fromLatin1(text, size));
    }

    // As isFormattedNumber.
    bool taken = wholeDigits > 0 && !(wholeDigits > 1 && *whole == '0') &&
                 !(point && (fractionDigits == 0 || mantissaEnd[-1] == '0'));
    if (taken && !mark) {
        if (*whole != '0')
            taken = wholeDigits <= 6 && wholeDigits + fractionDigits <= 6;
        else if (fractionDigits == 0)
            taken = !negative;
        else
            taken = leadingZeros <= 3 && fractionDigits - leadingZeros <= 6;
    } else if (taken) {
        // The sign character itself is required, as "1e06" is not a form that appendNumber writes.
        // The exponent has already been negated at this point, so the range check sees its real
        // value.
        taken = wholeDigits == 1 && *whole != '0' && 1 + fractionDigits <= 6 && mark == 'e' &&
                sign && exponentDigits >= 2 && exponentDigits <= 3 &&
                !(exponentDigits == 3 && *exponentText == '0') &&
                (exponent < -4 || exponent >= 6) && exponent >= -300 && exponent <= 300;
    }
    *formatted = taken;
    return value;
}

// The order is frequency, amplitude, phase, and plainLineOf has to produce the same line. Three
// numbers of at most 13 characters and two separators of three make 45, well within the buffer.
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

// Writes the four sections of one measurement without a document start or root element, which the
// caller adds around them. A field the block lacks is still written, as an empty element.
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
    // The three attributes that follow belong to this empty element, so nothing else may be
    // written in between.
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
    // The former position goes into the attribute and the present one into the text;
    // readFieldElementIn takes them apart the same way.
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
        // The order phase, amplitude, frequency matters: pointTextsOf takes the values of a plain
        // point by position, with the phase at 0 and the frequency at 2.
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

// Returns false when the writer reports an error. The device is neither opened nor closed here, so
// it has to be writable already.
bool write(QIODevice *device, const MeasurementIdentity &identity, const MeasurementBlock &block)
{
    XmlFileWriter writer(device);
    writer.writeStartDocument();
    writer.writeComment("Here can be your advertising");
    writer.writeStartElement("IECFraFile");
    writer.writeAsciiAttribute("version", "1.0");
    writeBlock(writer, identity, block);
    writer.writeEndDocument();
    // Asked after the document's end has been written, so that a failure in the last writes counts
    // as well.
    return !writer.hasError();
}

namespace {

// The reading below runs over either token reader: FastXmlReader for the documents it takes,
// StreamXmlReader for every other.

// A point's three values; false when it has no (or an empty) "frequency" attribute. The first
// attribute of each name counts, as QXmlStreamAttributes::value() takes it.
bool pointValues(const StreamXmlReader &xml, QAChDataSet &point)
{
    // Kept in a local variable because the views below point into the texts it holds.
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
    // Covers a missing and an empty attribute alike and leaves point untouched. A missing
    // amplitude or phase does not reject the point; it is read as 0.
    if (frequency.isEmpty())
        return false;
    point.phase = parseNumber(phase);
    point.amplitude = parseNumber(amplitude);
    point.frequency = parseNumber(frequency);
    return true;
}

// The number in a value of number characters only.
double numberOfPlain(const FastXmlReader::RawValue &value)
{
    double number = 0.0;
    if (readPlain(value.begin, value.begin + value.size, number))
        return number;
    return parseNumber(FastXmlReader::decode(value));
}

// The number in an attribute's bytes as parseNumber reads its text: the plain forms straight
// from the bytes, anything else through the decoded text.
double numberOf(const FastXmlReader::RawValue &value)
{
    if (!value.found)
        return 0.0;
    // With character references the raw bytes are not yet the text, so such a value has to be
    // decoded first. The limit of 40 is the one parseNumber has for its quick way.
    bool plain = !value.references && value.size > 0 && value.size <= 40;
    for (qsizetype i = 0; plain && i < value.size; ++i) {
        const char c = value.begin[i];
        plain = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    }
    return plain ? numberOfPlain(value) : parseNumber(FastXmlReader::decode(value));
}

// A point's three attribute values as the file holds them, found in one look at its attributes.
struct PointTexts
{
    FastXmlReader::RawValue frequency, amplitude, phase;
};

PointTexts pointTextsOf(const FastXmlReader &xml)
{
    // A plain point has its attributes in the order writeBlock gives them, so no names need
    // comparing.
    if (xml.isPlainPoint())
        return {xml.attributeAt(2), xml.attributeAt(1), xml.attributeAt(0)};
    PointTexts texts;
    const auto is = [](const FastXmlReader::RawValue &name, const char *text, qsizetype size) {
        return name.size == size && std::memcmp(name.begin, text, size_t(size)) == 0;
    };
    for (size_t i = 0; i < xml.attributeCount(); ++i) {
        const FastXmlReader::RawValue name = xml.attributeNameAt(i);
        FastXmlReader::RawValue *slot = is(name, "frequency", 9)   ? &texts.frequency
                                        : is(name, "amplitude", 9) ? &texts.amplitude
                                        : is(name, "phase", 5)     ? &texts.phase
                                                                   : nullptr;
        // A slot already found is left alone, so the first of two attributes with the same name
        // counts, as with the stream reader.
        if (slot && !slot->found)
            *slot = xml.attributeAt(i);
    }
    return texts;
}

// With plain set, the values are read without looking for references or other characters, so the
// caller may set it only for a plain point. A false result leaves point as it was.
bool pointValues(const PointTexts &texts, bool plain, QAChDataSet &point)
{
    if (texts.frequency.size == 0)
        return false;
    if (plain) {
        point.phase = numberOfPlain(texts.phase);
        point.amplitude = numberOfPlain(texts.amplitude);
        point.frequency = numberOfPlain(texts.frequency);
    } else {
        point.phase = numberOf(texts.phase);
        point.amplitude = numberOf(texts.amplitude);
        point.frequency = numberOf(texts.frequency);
    }
    return true;
}

// The debug line of a point just read: the file's own texts where they are what pointLine would
// write, which spares formatting three numbers for every point of a file we wrote. The line is
// made in one text kept from point to point, which spares allocating one for each (a message
// handler that keeps a line makes the next one be made in a text of its own).
// A point's debug line made of the file's texts of its values, which are what pointLine would
// write. It is made in line, kept from point to point, which spares allocating one for each (a
// message handler that keeps a line makes the next one be made in a text of its own).
const QString &plainLineOf(const PointTexts &texts, QString &line)
{
    const FastXmlReader::RawValue *const values[] = {&texts.frequency, &texts.amplitude,
                                                     &texts.phase};
    // The 6 is for the two separators " - ". The texts "50", "-3.5" and "12" need 2 + 4 + 2 + 6 =
    // 14 characters, and the loop below fills exactly that many.
    line.resize(texts.frequency.size + texts.amplitude.size + texts.phase.size + 6);
    char16_t *out = reinterpret_cast<char16_t *>(line.data());
    for (const FastXmlReader::RawValue *value : values) {
        if (value != values[0]) {
            *out++ = u' ';
            *out++ = u'-';
            *out++ = u' ';
        }
        // Each byte becomes one UTF-16 unit, which is right because the texts passed in are ASCII
        // numbers.
        for (qsizetype i = 0; i < value->size; ++i)
            *out++ = char16_t(static_cast<unsigned char>(value->begin[i]));
    }
    return line;
}

// The debug line of a point just read: the file's own texts where they are what pointLine would
// write, which spares formatting three numbers for every point of a file we wrote.
const QString &pointLineOf(const PointTexts &texts, const QAChDataSet &point, QString &line)
{
    // One value with a reference or in another form is enough to format the whole line from the
    // parsed numbers.
    for (const FastXmlReader::RawValue *value :
         {&texts.frequency, &texts.amplitude, &texts.phase}) {
        if (value->references || !isFormattedNumber(value->begin, value->size)) {
            line = pointLine(point);
            return line;
        }
    }
    return plainLineOf(texts, line);
}

// Stores the field if the current token starts a known element and then has read on to that
// element's end. On false nothing was consumed, and the caller can still look at the same token.
template <class Xml> bool readFieldElementIn(Xml &xml, MeasurementBlock &block)
{
    if (xml.isStartElement("OLTC")) {
        // The attribute has to be fetched first, because reading the text moves the reader off the
        // start tag.
        block.setText(MeasurementField::PreviousPositionOLTC, xml.attributeText("from"));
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

// Reads up to the end tag of "MeasurementResult" or the end of input and appends to the points
// already in the block. The counter belongs to the caller, so it runs on when a document has
// several result sections.
template <class Xml>
void readPointsIn(Xml &xml, MeasurementBlock &block, int &counter, const ShownProgress &progress,
                  bool debug)
{
    QString line; // the debug line, made anew in the same room for every point
    while (!xml.atEnd()) {
        QXmlStreamReader::TokenType type;
        // The quick reading of a point is tried first, and readNext fetches the token whenever it
        // declines.
        if constexpr (std::is_same_v<Xml, FastXmlReader>)
            type = xml.readPlainPoint() ? QXmlStreamReader::StartElement : xml.readNext();
        else
            type = xml.readNext();
        if constexpr (std::is_same_v<Xml, FastXmlReader>) {
            if (xml.isPlainPoint()) {
                // live() holds back only what is shown. During a quiet repeat the counter and the
                // points still go on, so the display resumes at the right number.
                if (xml.live())
                    progress(counter);
                // The counter stays at its highest value, since overflowing a signed int is
                // undefined.
                if (counter < INT_MAX)
                    ++counter;
                const PointTexts texts = pointTextsOf(xml);
                QAChDataSet point;
                if (debug && xml.live()) {
                    // The values and whether their texts can stand in the line, in one look.
                    bool formatted[3];
                    point.phase = readNumber(texts.phase.begin, texts.phase.size, &formatted[0]);
                    point.amplitude =
                        readNumber(texts.amplitude.begin, texts.amplitude.size, &formatted[1]);
                    point.frequency =
                        readNumber(texts.frequency.begin, texts.frequency.size, &formatted[2]);
                    block.points.append(point);
                    // If any one of the three texts differs from the formatted form, the line is
                    // made from the numbers instead. It is assigned to line so that both branches
                    // yield the same lasting object.
                    debugLine(formatted[0] && formatted[1] && formatted[2]
                                  ? plainLineOf(texts, line)
                                  : (line = pointLine(point)));
                } else {
                    pointValues(texts, true, point);
                    block.points.append(point);
                }
                continue;
            }
            // Its end tag is counted as any other "Point" tag, and has no values.
            if (xml.isPlainPointEnd()) {
                if (xml.live())
                    progress(counter);
                if (counter < INT_MAX)
                    ++counter;
                continue;
            }
        }
        // Text between the elements is passed over before any name is compared.
        if (type == QXmlStreamReader::Characters)
            continue;
        if (xml.isEndElement("MeasurementResult"))
            return;
        if (!xml.isStartOrEndElement("Point"))
            continue;
        if (xml.live())
            progress(counter);
        if (counter < INT_MAX)
            ++counter;
        QAChDataSet point;
        if constexpr (std::is_same_v<Xml, FastXmlReader>) {
            const PointTexts texts = pointTextsOf(xml);
            // An end tag arrives here too and has no attributes, so it counts for the progress but
            // adds no point.
            if (!pointValues(texts, false, point))
                continue;
            block.points.append(point);
            if (debug && xml.live())
                debugLine(pointLineOf(texts, point, line));
        } else {
            if (!pointValues(xml, point))
                continue;
            block.points.append(point);
            if (debug && xml.live())
                debugLine(pointLine(point));
        }
    }
}

// Called once the start tag of "MeasurementSettings" is read, and returns at its end tag or at the
// end of input. Ranges are appended to those already there.
template <class Xml> void readRangesIn(Xml &xml, MeasurementBlock &block, bool debug)
{
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement("MeasurementSettings"))
            return;
        if (!xml.isStartOrEndElement("Range"))
            continue;
        const QString startFrequency = xml.attributeText("StartFrequency");
        // Drops the end tags of ranges, which have no attributes, together with ranges that lack a
        // start frequency.
        if (startFrequency.isEmpty())
            continue;
        MeasurementSettingsSet range;
        range.measurementTime = parseNumber(xml.attributeText("MeasurementTime"));
        range.startFrequency = parseNumber(startFrequency);
        range.stopFrequency = parseNumber(xml.attributeText("StopFrequency"));
        // toUShort gives 0 for text that is not a number or exceeds 65535.
        range.countPointsPerDecade = xml.attributeText("CountPointsPerDecade").toUShort();
        block.ranges.append(range);
        if (debug && xml.live())
            qDebug().noquote() << QStringLiteral("%1 - %2 - %3 - %4")
                                      .arg(range.startFrequency)
                                      .arg(range.stopFrequency)
                                      .arg(range.countPointsPerDecade)
                                      .arg(range.measurementTime);
    }
}

// Elements are recognised by name at any depth and in any order. "Transformer" gives just its
// attribute here, and its children come up as later tokens of the same loop.
template <class Xml>
FileReadResult readIn(Xml &xml, MeasurementIdentity &identity, MeasurementBlock &block,
                      const ShownProgress &progress, bool debug)
{
    int counter = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.isStartElement("Transformer")) {
            identity.objectName = xml.attributeText("identifier");
        } else if (xml.isStartElement("Manufacturer")) {
            identity.manufacturingPlantName = xml.readElementText();
        } else if (xml.isStartElement("ObjectLabel")) {
            identity.objectLabel = xml.readElementText();
        } else if (xml.isStartElement("SerialNumber")) {
            identity.transformerSerialNumber = xml.readElementText();
        } else if (xml.isStartElement("MeasuringEquipment")) {
            identity.deviceManufacturerName = xml.attributeText("manufacturer");
            identity.deviceName = xml.attributeText("instrument");
            identity.deviceSerialNumber = xml.attributeText("serial");
        } else if (xml.isStartElement("MeasurementResult")) {
            readPointsIn(xml, block, counter, progress, debug);
        } else if (xml.isStartElement("MeasurementSettings")) {
            readRangesIn(xml, block, debug);
        } else {
            // The result is not needed: an unknown element is passed over, while the elements
            // inside it are still looked at.
            readFieldElementIn(xml, block);
        }
    }
    if (debug && xml.live())
        qDebug() << "End of File";

    // After a parse error, identity and block keep what was read up to that place, and the result
    // tells the caller that it is not complete.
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

} // namespace

// This and the overloads below make the templates of the unnamed namespace callable from other
// sources, one for each reader type.
bool readFieldElement(StreamXmlReader &xml, MeasurementBlock &block)
{
    return readFieldElementIn(xml, block);
}

bool readFieldElement(FastXmlReader &xml, MeasurementBlock &block)
{
    return readFieldElementIn(xml, block);
}

void readPoints(StreamXmlReader &xml, MeasurementBlock &block, int &counter,
                const ShownProgress &progress, bool debug)
{
    readPointsIn(xml, block, counter, progress, debug);
}

void readPoints(FastXmlReader &xml, MeasurementBlock &block, int &counter,
                const ShownProgress &progress, bool debug)
{
    readPointsIn(xml, block, counter, progress, debug);
}

void readRanges(StreamXmlReader &xml, MeasurementBlock &block, bool debug)
{
    readRangesIn(xml, block, debug);
}

void readRanges(FastXmlReader &xml, MeasurementBlock &block, bool debug)
{
    readRangesIn(xml, block, debug);
}

// Starts at the device's current position and adds to the block it is given, so a caller wanting
// one measurement passes an empty one.
FileReadResult read(QIODevice *device, MeasurementIdentity &identity, MeasurementBlock &block,
                    const ProgressFunction &progress, bool debug, std::optional<int> knownMaximum,
                    XmlReaders readers)
{
    // Counting has to go through the device's data, so it is done only when progress is wanted and
    // the caller has no number yet.
    const ShownProgress shown =
        progress ? ShownProgress(progress, knownMaximum ? *knownMaximum : progressMaximum(device))
                 : ShownProgress();
    // One pass of the fast reader, and where it leaves the document StreamXmlReader from the
    // start, quiet for what was shown already (see ObjectFile::read).
    if (readers == XmlReaders::Fast && FastXmlReader::takesStart(device)) {
        // Position, identity and block are saved before the first pass. Without putting them back,
        // the second pass would append the same points and ranges again.
        const qint64 start = device->pos();
        const MeasurementIdentity identityBefore = identity;
        const MeasurementBlock blockBefore = block;
        FastXmlReader fast(device);
        const FileReadResult result = readIn(fast, identity, block, shown, debug);
        if (!fast.leftDocument())
            return result;
        identity = identityBefore;
        block = blockBefore;
        device->seek(start);
        StreamXmlReader stream(device);
        // The second pass shows nothing for as many tokens as the first one read, so progress and
        // debug lines do not appear twice.
        stream.stayQuietFor(fast.tokensRead());
        return readIn(stream, identity, block, shown, debug);
    }
    StreamXmlReader xml(device);
    return readIn(xml, identity, block, shown, debug);
}

// Counts the word in the raw bytes, so "CountPointsPerDecade" is included and the number is an
// estimate of the work, not of the points.
int progressMaximum(QIODevice *device)
{
    const qint64 count = countOccurrences(device, QByteArrayLiteral("Point"));
    return count > INT_MAX ? INT_MAX : int(count);
}

// The step is a thousandth of the maximum, rounded up: 1000 gives 1, 1001 gives 2 and 2500 gives
// 3. A maximum of zero or less gives 1, so the step is at least 1.
ShownProgress::ShownProgress(ProgressFunction progress, int maximum)
    : progress(std::move(progress)), maximum(maximum),
      step(maximum > 0 ? (maximum - 1) / 1000 + 1 : 1)
{}

} // namespace MeasurementFile
