#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QXmlStreamReader>
#include <string>
#include <vector>

class QIODevice;

// A token reader for the documents this program writes, at the speed of the bytes: it works on the
// UTF-8 bytes as they come from the device, in chunks, and decodes only the texts asked for.
//
// It takes a strict part of XML: the declaration as we write it, elements and attributes with
// ASCII names and no namespaces, text and attribute values in valid UTF-8 with the five
// predefined entities and character references, comments; nothing else (no DTD, CDATA section,
// processing instruction, carriage return or other encoding). Within that part the tokens, their
// names, attributes and texts are those QXmlStreamReader gives over StreamXmlReader, so callers
// read either with the same code. Where a document leaves that part (leftDocument()), damaged
// ones included, StreamXmlReader reads it again, and its errors and their positions are then
// what the user is told. accepts() tells of a whole document whether it stays within the part.
class FastXmlReader
{
public:
    // Names of elements the caller reads as text (readElementText).
    class Names
    {
    public:
        void add(const char *name);
        bool contains(const char *name, qsizetype size) const;

    private:
        static constexpr qsizetype longest = 64;
        std::vector<std::string> bySize[longest];
    };

    // Whether the document from the device's current position to its end is one this reader
    // takes; the device is put back where it was. A sequential device is never taken, nor a
    // document in which an element named in textElements holds an element: reading its text
    // fails there, and StreamXmlReader tells where.
    static bool accepts(QIODevice *device, const Names &textElements);
    // Whether the document from the device's current position on starts as one this reader takes,
    // up to its root element's start tag; the device is put back where it was. Past that point
    // every token it gives is a token StreamXmlReader gives in the same place, so a reading may
    // start with this reader and, where it leaves the document (leftDocument()), go on with
    // StreamXmlReader from the start, quiet for the tokens already read.
    static bool takesStart(QIODevice *device);

    explicit FastXmlReader(QIODevice *device);

    QXmlStreamReader::TokenType readNext();
    // True after the end of the document, and once the reader left it (leftDocument()).
    bool atEnd() const { return ended; }
    // True once the document turned out not to be one this reader takes: a form it leaves to
    // StreamXmlReader, damage, or an element inside a text read by readElementText. Nothing read
    // from then on counts.
    bool leftDocument() const { return left; }
    // Whether what is read now may be shown (logged, reported, handed over): until the document
    // is left.
    bool live() const { return !left; }
    // The tokens given so far, not counting the one at which the document was left.
    qint64 tokensRead() const { return tokens; }

    // Text of the current start element up to its end tag; a child element is an error.
    QString readElementText();

    QXmlStreamReader::TokenType tokenType() const { return type; }
    QLatin1String name() const { return QLatin1String(nameBegin, nameSize); }
    bool isStartElement(const char *name) const
    {
        return type == QXmlStreamReader::StartElement && nameIs(name);
    }
    bool isEndElement(const char *name) const
    {
        return type == QXmlStreamReader::EndElement && nameIs(name);
    }
    bool isStartOrEndElement(const char *name) const
    {
        return (type == QXmlStreamReader::StartElement || type == QXmlStreamReader::EndElement) &&
               nameIs(name);
    }

    // The text of the current characters or comment token.
    QString text() const;
    // Every attribute of the current start element, in file order.
    QXmlStreamAttributes attributes() const;
    // The value of the current start element's attribute; empty when it has none of that name.
    QString attributeText(const char *name) const;
    // The raw bytes of the value (references not resolved) and whether it holds any reference.
    struct RawValue
    {
        const char *begin = nullptr;
        qsizetype size = 0;
        bool references = false;
        bool found = false;
    };
    RawValue rawAttribute(const char *name) const;
    static QString decode(const RawValue &value);

    // Whether the current token is the start of a point in the form our files hold it: an empty
    // "Point" element with exactly "phase", "amplitude" and "frequency" in that order, each
    // value of number characters only (digits, sign, point, exponent) and no reference. Such a
    // tag is read in one go; its token is the one any other form of it would give.
    bool isPlainPoint() const { return plainPoint; }
    // Reads on to the next plain point when nothing but blanks (a text token of its own) comes
    // before it, and stands on its start then, as readNext() would after the text; false, with
    // nothing read, when something else comes first. For the loops that pass over the text
    // between points: the point tags of a file are read without a call for every token.
    bool readPlainPoint();
    // Whether the current token is the end of such a point.
    bool isPlainPointEnd() const { return plainPointEnd; }
    // The value of the current start element's attribute at index (file order); for a plain
    // point 0 is the phase, 1 the amplitude, 2 the frequency.
    RawValue attributeAt(size_t index) const
    {
        const Attribute &attribute = tagAttributes[index];
        return {attribute.value, attribute.valueSize, attribute.references, true};
    }
    // The name of the attribute at index, as a value of its bytes.
    RawValue attributeNameAt(size_t index) const
    {
        const Attribute &attribute = tagAttributes[index];
        return {attribute.name, attribute.nameSize, false, true};
    }
    size_t attributeCount() const { return attributeTotal; }

    bool hasError() const { return !error.isEmpty(); }
    QString errorString() const { return error; }
    qint64 lineNumber() const { return 0; }
    qint64 columnNumber() const { return 0; }

private:
    enum class Step { Token, NeedMore, Refused };
    struct Attribute
    {
        const char *name;
        qsizetype nameSize;
        const char *value;
        qsizetype valueSize;
        bool references;
    };

    bool nameIs(const char *name) const;
    bool refill();
    Step scan();
    Step scanMarkup(const char *p);
    Step scanText(const char *p);
    Step scanStartTag(const char *p);
    bool scanPlainPoint(const char *p);
    Step scanEndTag(const char *p);
    Step scanComment(const char *p);
    Step scanDeclaration(const char *p);
    void refuse(const char *reason);

    QIODevice *device;
    QByteArray data;
    const char *cursor = nullptr; // start of the next token
    const char *end = nullptr;
    bool exhausted = false;
    bool started = false;
    bool ended = false;
    bool rootSeen = false;
    bool pendingEnd = false; // an empty element's end tag comes next
    bool left = false;
    qint64 tokens = 0;
    QString error;

    QXmlStreamReader::TokenType type = QXmlStreamReader::NoToken;
    const char *nameBegin = nullptr;
    qsizetype nameSize = 0;
    const char *textBegin = nullptr;
    qsizetype textSize = 0;
    bool textReferences = false;
    static constexpr size_t mostAttributes = 32;
    Attribute tagAttributes[mostAttributes];
    size_t attributeTotal = 0;
    bool plainPoint = false;
    bool plainPointEnd = false;
    std::vector<std::string> open; // names of the open elements
    std::string endName;           // name of the element an end tag closed
};
