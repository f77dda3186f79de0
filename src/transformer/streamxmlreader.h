#pragma once

#include <QStringDecoder>
#include <QXmlStreamReader>

class QIODevice;

// An XML token reader that pulls its input from a device in small chunks and decodes them as UTF-8
// whatever the document declares. Our files are always UTF-8, and pulling chunks keeps memory
// bound to what has been parsed, so a huge or endless file cannot exhaust it before the first
// token is seen.
class StreamXmlReader
{
public:
    explicit StreamXmlReader(QIODevice *device);

    QXmlStreamReader::TokenType readNext();
    // True at the end of the document and after any parse error.
    bool atEnd() const { return reader.atEnd(); }
    // Keeps the first `count` tokens quiet: a reading that FastXmlReader began and left has
    // shown what they gave already. live() tells whether what is read now may be shown.
    void stayQuietFor(qint64 count) { quietTokens = count; }
    bool live() const { return quietTokens == 0 || tokens > quietTokens; }

    // Text of the current start element up to its end tag; a child element is a parse error, as
    // with QXmlStreamReader::readElementText.
    QString readElementText();

    QXmlStreamReader::TokenType tokenType() const { return reader.tokenType(); }
    QStringView name() const { return reader.name(); }
    QStringView attribute(const char *name) const;
    QString attributeText(const char *name) const { return attribute(name).toString(); }
    QXmlStreamAttributes attributes() const { return reader.attributes(); }
    QString text() const { return reader.text().toString(); }
    bool isStartElement(const char *name) const;
    bool isEndElement(const char *name) const;
    bool isStartOrEndElement(const char *name) const;

    bool hasError() const { return reader.hasError(); }
    QString errorString() const { return reader.errorString(); }
    qint64 lineNumber() const { return reader.lineNumber(); }
    qint64 columnNumber() const { return reader.columnNumber(); }

private:
    void feed();
    QXmlStreamReader::TokenType refuseEntities(QXmlStreamReader::TokenType type);

    QIODevice *device;
    QStringDecoder decoder{QStringDecoder::Utf8};
    QXmlStreamReader reader;
    bool exhausted = false;
    qint64 tokens = 0;
    qint64 quietTokens = 0;
};

// Number of occurrences of text in everything the device has from its current position, read in
// chunks; the device is put back to where it was.
qint64 countOccurrences(QIODevice *device, const QByteArray &text);
