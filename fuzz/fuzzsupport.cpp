/*
 * Prepares the process for a fuzz target and supplies the checks that turn a wrong result into an
 * abort. A target calls initialise() first; from then on Qt's messages pass through one handler,
 * which drops them or appends them to the list set by startCollecting(). requireSameTokens() runs
 * both XML readers over the same bytes and aborts through require() if they differ, while
 * sameEnd() and samePoints() only return their verdict.
 */
#include "fuzzsupport.h"

#include "transformer/fastxmlreader.h"
#include "transformer/streamxmlreader.h"

#include <QApplication>
#include <QBuffer>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Borrowed from the caller, never owned; null means that messages are dropped.
QStringList *collected = nullptr;

void dropMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Fatal messages are handled before the list is looked at, so their text reaches stderr even
    // while collecting.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(message));
        std::abort();
    }
    if (collected)
        collected->append(message);
}

} // namespace

namespace FuzzSupport {

void initialise(int *argc, char ***argv, Application kind)
{
    // Installed first, so that messages logged while the application object is built go through it
    // as well.
    qInstallMessageHandler(dropMessage);
    // The application object must outlive every input; it is never deleted.
    if (kind == Widgets)
        new QApplication(*argc, *argv);
    else
        new QCoreApplication(*argc, *argv);
}

void require(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

void startCollecting(QStringList *lines)
{
    collected = lines;
}

void stopCollecting()
{
    collected = nullptr;
}

QByteArray bytes(const uint8_t *data, size_t size)
{
    // This constructor copies the data, so the result stays valid apart from libFuzzer's buffer.
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

namespace {

// Gives one line per token: the start tag <a b="1"> has type 4 and becomes "4 a| b=1". An error
// adds only a closing "error", so its wording and position are not compared here.
template <class Xml> QStringList tokensOf(Xml &xml)
{
    QStringList tokens;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType type = xml.readNext();
        QString line = QString::number(int(type)) + u' ';
        line.append(xml.name()).append(u'|').append(xml.text());
        for (const QXmlStreamAttribute &attribute : xml.attributes())
            line.append(u' ')
                .append(attribute.qualifiedName())
                .append(u'=')
                .append(attribute.value());
        tokens << line;
    }
    if (xml.hasError())
        tokens << QStringLiteral("error");
    return tokens;
}

} // namespace

void requireSameTokens(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer fastInput(&copy);
    fastInput.open(QIODevice::ReadOnly);
    // A document the fast reader declines has nothing to compare.
    if (!FastXmlReader::accepts(&fastInput, FastXmlReader::Names()))
        return;
    require(fastInput.pos() == 0, "accepts() moved the device");
    FastXmlReader fast(&fastInput);
    // A second buffer over the same bytes gives this reader its own position.
    QBuffer streamInput(&copy);
    streamInput.open(QIODevice::ReadOnly);
    StreamXmlReader stream(&streamInput);
    require(tokensOf(fast) == tokensOf(stream), "the fast reader's tokens differ");
}

bool sameEnd(const FileReadResult &a, const FileReadResult &b)
{
    return a.parseError == b.parseError && a.reason == b.reason && a.line == b.line &&
           a.column == b.column;
}

bool samePoints(const QList<QAChDataSet> &a, const QList<QAChDataSet> &b)
{
    // The sizes are compared first because std::equal reads as many elements of b as a has.
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(),
                                              [](const QAChDataSet &x, const QAChDataSet &y) {
                                                  return std::memcmp(&x, &y, sizeof x) == 0;
                                              });
}

} // namespace FuzzSupport
