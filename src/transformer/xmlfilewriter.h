#pragma once

#include <QByteArray>
#include <QStringView>
#include <vector>

class QIODevice;

// Writes our measurement and object files byte for byte as QXmlStreamWriter does with automatic
// formatting and an indent of 4: the declaration, one element or comment per line, text on the
// line of its element, an element with nothing in it closed as "<Name/>", a line feed at the end.
// Values are escaped as QXmlStreamWriter escapes them. Everything goes into one buffer, numbers
// formatted straight into it, and the buffer goes to the device in large pieces; the writer
// spent most of a save converting and escaping each attribute on its own.
//
// Element and attribute names are plain ASCII literals that outlive the writer; values must hold
// only characters an XML file can hold (see XmlText::storable).
class XmlFileWriter
{
public:
    explicit XmlFileWriter(QIODevice *device);

    void writeStartDocument();
    void writeComment(const char *utf8);
    void writeStartElement(const char *name);
    void writeEmptyElement(const char *name);
    void writeEndElement();
    // Closes what is still open and writes everything left to the device.
    void writeEndDocument();

    void writeAttribute(const char *name, QStringView value);
    // A plain ASCII value that needs no escaping.
    void writeAsciiAttribute(const char *name, const char *value);
    // A number in the files' form, printf's %g (see MeasurementFile::formatNumber).
    void writeNumberAttribute(const char *name, double value);
    void writeIntegerAttribute(const char *name, int value);
    void writeCharacters(QStringView text);
    // A start tag, the text (even an empty one, which keeps the pair of tags) and the end tag.
    void writeTextElement(const char *name, QStringView text);

    // True once the device refused part of what was written.
    bool hasError() const { return error; }

private:
    void finishStartElement(bool contents, bool &hadSomethingWritten);
    void indent(int depth);
    void append(const char *text);
    void appendEscaped(QStringView text, bool inAttribute);
    void flushIfFull();
    void flush();

    QIODevice *device;
    QByteArray buffer;
    std::vector<const char *> open; // names of the elements not yet ended
    bool inStartElement = false;
    bool inEmptyElement = false;
    bool wroteSomething = false;
    bool error = false;
};
