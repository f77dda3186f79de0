#include "streamxmlreader.h"

#include <QCoreApplication>
#include <QIODevice>

namespace {

constexpr qint64 chunkSize = 64 * 1024;

} // namespace

StreamXmlReader::StreamXmlReader(QIODevice *device) : device(device) {}

void StreamXmlReader::feed()
{
    const QByteArray chunk = device->read(chunkSize);
    if (chunk.isEmpty()) {
        exhausted = true;
        // An incomplete UTF-8 sequence at the very end becomes a replacement character.
        const QString rest = decoder.decode(QByteArrayView());
        if (!rest.isEmpty())
            reader.addData(rest);
        return;
    }
    reader.addData(QString(decoder.decode(chunk)));
}

QXmlStreamReader::TokenType StreamXmlReader::readNext()
{
    ++tokens;
    for (;;) {
        const QXmlStreamReader::TokenType type = reader.readNext();
        if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError || exhausted)
            return refuseEntities(type);
        feed();
    }
}

// Qt limits what one entity may expand to, but not how often it is referenced: a file of a few
// hundred kilobytes can declare a 4000-character entity and refer to it a hundred thousand times,
// and reading it would take a minute and gigabytes. Our files never declare entities, so a file
// that does is refused before any reference is expanded.
QXmlStreamReader::TokenType StreamXmlReader::refuseEntities(QXmlStreamReader::TokenType type)
{
    if (type != QXmlStreamReader::DTD || reader.entityDeclarations().isEmpty())
        return type;
    reader.raiseError(
        QCoreApplication::translate("QTransformer", "Entity declarations are not supported"));
    return QXmlStreamReader::Invalid;
}

QString StreamXmlReader::readElementText()
{
    QString text;
    for (;;) {
        switch (readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            return text;
        case QXmlStreamReader::StartElement:
            reader.raiseError(
                QCoreApplication::translate("QXmlStream", "Expected character data."));
            return text;
        default:
            if (reader.atEnd())
                return text;
            break;
        }
    }
}

QStringView StreamXmlReader::attribute(const char *name) const
{
    return reader.attributes().value(QLatin1String(name));
}

bool StreamXmlReader::isStartElement(const char *name) const
{
    return reader.tokenType() == QXmlStreamReader::StartElement &&
           reader.name() == QLatin1String(name);
}

bool StreamXmlReader::isEndElement(const char *name) const
{
    return reader.tokenType() == QXmlStreamReader::EndElement &&
           reader.name() == QLatin1String(name);
}

bool StreamXmlReader::isStartOrEndElement(const char *name) const
{
    return isStartElement(name) || isEndElement(name);
}

qint64 countOccurrences(QIODevice *device, const QByteArray &text)
{
    const qint64 start = device->pos();
    qint64 count = 0;
    // Only what the file holds is read: a device or a pipe has no end to read up to.
    qint64 remaining = device->isSequential() ? 0 : device->size() - start;
    // Keeping the last text.size() - 1 bytes of a chunk finds an occurrence that straddles two
    // chunks exactly once, since no whole occurrence fits in the kept bytes.
    QByteArray carry;
    while (remaining > 0) {
        const QByteArray chunk = device->read(qMin<qint64>(chunkSize, remaining));
        if (chunk.isEmpty())
            break;
        remaining -= chunk.size();
        const QByteArray window = carry + chunk;
        count += window.count(text);
        carry = window.right(text.size() - 1);
    }
    device->seek(start);
    return count;
}
