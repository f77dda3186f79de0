#include "xmlfilewriter.h"

#include "measurementfile.h"

#include <QIODevice>
#include <charconv>
#include <cstring>

namespace {

// What is collected before it goes to the device: a few large writes for the largest objects.
constexpr qsizetype pieceSize = 4 * 1024 * 1024;
// Room for a tag, an attribute name or a number; text is sized by its length.
constexpr qsizetype slack = 256;

} // namespace

XmlFileWriter::XmlFileWriter(QIODevice *device) : device(device)
{
    buffer.reserve(pieceSize + slack);
}

void XmlFileWriter::append(const char *text)
{
    buffer.append(text, qsizetype(std::strlen(text)));
}

void XmlFileWriter::flush()
{
    // What a write leaves over is written again: a disk that fills up part way takes what fits,
    // and only the next write fails, leaving the system's reason with the device.
    for (qsizetype done = 0; !error && done < buffer.size();) {
        const qint64 written = device->write(buffer.constData() + done, buffer.size() - done);
        if (written <= 0)
            error = true;
        else
            done += written;
    }
    buffer.resize(0);
}

void XmlFileWriter::flushIfFull()
{
    if (buffer.size() >= pieceSize)
        flush();
}

void XmlFileWriter::indent(int depth)
{
    buffer.append('\n');
    buffer.append(qsizetype(4) * depth, ' ');
}

// The start tag in hand is closed by the first thing written after its attributes: an empty
// element ends there, any other gets its '>'. hadSomethingWritten tells whether text was the
// last thing written, after which no line break comes.
void XmlFileWriter::finishStartElement(bool contents, bool &hadSomethingWritten)
{
    hadSomethingWritten = wroteSomething;
    wroteSomething = contents;
    if (!inStartElement)
        return;
    if (inEmptyElement) {
        buffer.append("/>", 2);
        open.pop_back();
    } else {
        buffer.append('>');
    }
    inStartElement = inEmptyElement = false;
}

void XmlFileWriter::writeStartDocument()
{
    bool hadSomethingWritten = false;
    finishStartElement(false, hadSomethingWritten);
    append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

void XmlFileWriter::writeComment(const char *utf8)
{
    bool hadSomethingWritten = false;
    finishStartElement(false, hadSomethingWritten);
    if (!hadSomethingWritten)
        indent(int(open.size()));
    buffer.append("<!--", 4);
    append(utf8);
    buffer.append("-->", 3);
    flushIfFull();
}

void XmlFileWriter::writeStartElement(const char *name)
{
    bool hadSomethingWritten = false;
    finishStartElement(false, hadSomethingWritten);
    if (!hadSomethingWritten)
        indent(int(open.size()));
    buffer.append('<');
    append(name);
    open.push_back(name);
    inStartElement = true;
    flushIfFull();
}

void XmlFileWriter::writeEmptyElement(const char *name)
{
    writeStartElement(name);
    inEmptyElement = true;
}

void XmlFileWriter::writeEndElement()
{
    if (open.empty())
        return;
    // Nothing written since the start tag: it becomes an empty element.
    if (inStartElement && !inEmptyElement) {
        buffer.append("/>", 2);
        inStartElement = false;
        open.pop_back();
        return;
    }
    bool hadSomethingWritten = false;
    finishStartElement(false, hadSomethingWritten);
    if (!hadSomethingWritten)
        indent(int(open.size()) - 1);
    if (open.empty())
        return;
    buffer.append("</", 2);
    append(open.back());
    buffer.append('>');
    open.pop_back();
    flushIfFull();
}

void XmlFileWriter::writeEndDocument()
{
    while (!open.empty())
        writeEndElement();
    buffer.append('\n');
    flush();
}

void XmlFileWriter::writeAttribute(const char *name, QStringView value)
{
    buffer.append(' ');
    append(name);
    buffer.append("=\"", 2);
    appendEscaped(value, true);
    buffer.append('"');
}

void XmlFileWriter::writeAsciiAttribute(const char *name, const char *value)
{
    buffer.append(' ');
    append(name);
    buffer.append("=\"", 2);
    append(value);
    buffer.append('"');
}

void XmlFileWriter::writeNumberAttribute(const char *name, double value)
{
    char text[slack];
    char *out = text;
    *out++ = ' ';
    const size_t nameLength = std::strlen(name);
    std::memcpy(out, name, nameLength);
    out += nameLength;
    *out++ = '=';
    *out++ = '"';
    out = MeasurementFile::appendNumber(out, text + sizeof text - 1, value);
    *out++ = '"';
    buffer.append(text, out - text);
}

void XmlFileWriter::writeIntegerAttribute(const char *name, int value)
{
    char text[16];
    *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
    writeAsciiAttribute(name, text);
}

void XmlFileWriter::writeCharacters(QStringView text)
{
    bool hadSomethingWritten = false;
    finishStartElement(true, hadSomethingWritten);
    appendEscaped(text, false);
    flushIfFull();
}

void XmlFileWriter::writeTextElement(const char *name, QStringView text)
{
    writeStartElement(name);
    writeCharacters(text);
    writeEndElement();
}

// UTF-8 of the text with the markup characters as references; in attribute values also the tab,
// line feed and carriage return, which a reader would otherwise turn into spaces.
void XmlFileWriter::appendEscaped(QStringView text, bool inAttribute)
{
    const qsizetype start = buffer.size();
    // At most three bytes of UTF-8 or six of a reference for each UTF-16 unit.
    buffer.resize(start + text.size() * 6);
    char *const first = buffer.data() + start;
    char *out = first;
    const auto put = [&out](const char *reference, size_t length) {
        std::memcpy(out, reference, length);
        out += length;
    };
    const qsizetype size = text.size();
    const char16_t *const units = text.utf16();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i];
        if (c < 0x80) {
            switch (c) {
            case u'<':
                put("&lt;", 4);
                break;
            case u'>':
                put("&gt;", 4);
                break;
            case u'&':
                put("&amp;", 5);
                break;
            case u'"':
                put("&quot;", 6);
                break;
            case u'\t':
                inAttribute ? put("&#9;", 4) : void(*out++ = '\t');
                break;
            case u'\n':
                inAttribute ? put("&#10;", 5) : void(*out++ = '\n');
                break;
            case u'\r':
                inAttribute ? put("&#13;", 5) : void(*out++ = '\r');
                break;
            default:
                *out++ = char(c);
                break;
            }
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < size &&
                   QChar::isLowSurrogate(units[i + 1])) {
            const char32_t u = QChar::surrogateToUcs4(c, units[++i]);
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            // Not storable, so never handed in; written as the encoder writes a lone one.
            *out++ = '?';
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    buffer.resize(start + (out - first));
}
