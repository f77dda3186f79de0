/*
 * Splits an XML document into tokens directly on its UTF-8 bytes and stops at the first form
 * outside the strict part of XML it knows. readNext() has scan() try the token at the cursor:
 * Token means it was read, NeedMore that refill() must add bytes before the same token is tried
 * from its start again, Refused that refuse() ends the reading. Names, attributes and texts are
 * pointers into the buffer, turned into strings by decode() on request, so they hold only until
 * the next readNext(). accepts() and takesStart() run a reader of their own and then put the
 * device back.
 */
#include "fastxmlreader.h"

#include <QCoreApplication>
#include <QIODevice>
#include <cstring>

namespace {

constexpr qsizetype chunkSize = 256 * 1024;
// Beyond these the document is left to StreamXmlReader: our files have short tokens, a few
// attributes per element and four levels.
constexpr qsizetype longestToken = 4 * 1024 * 1024;

constexpr size_t deepest = 64;

// What each byte means where text or an attribute value is read.
enum Class : unsigned char {
    Plain,
    Refused, // a control character XML does not allow, or a carriage return (see below)
    High,    // the first byte of a UTF-8 sequence, or a stray one
    Less,    // '<'
    Amp,     // '&'
    Bracket, // ']'
    Quote,   // '"'
    Apos,    // '\''
    Space,   // tab and line feed
};

// Carriage returns are refused everywhere: a reader turns line ends into line feeds and white
// space in attribute values into blanks, and our files have neither.
constexpr unsigned char classOf(unsigned c)
{
    // The blank is Plain, not Space: it stays as it is in an attribute value, where a reader would
    // turn a tab or line feed into a blank.
    if (c == '\t' || c == '\n')
        return Space;
    if (c < 0x20 || c == 0x7F)
        return Refused;
    if (c >= 0x80)
        return High;
    switch (c) {
    case '<':
        return Less;
    case '&':
        return Amp;
    case ']':
        return Bracket;
    case '"':
        return Quote;
    case '\'':
        return Apos;
    default:
        return Plain;
    }
}

constexpr bool isNameStartByte(unsigned c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The colon is left out, so the scan of a prefixed name such as "a:b" stops at it and the tag is
// refused.
constexpr bool isNameByte(unsigned c)
{
    return isNameStartByte(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

struct ClassTable
{
    unsigned char of[256];
    bool name[256];
    // Bytes that need no look where text runs (everything but '<', '&', ']' and what is
    // refused or starts a sequence) and where an attribute value runs (neither quote either).
    bool plainText[256];
    bool plainValue[256];
    // The characters of a number as the files write it.
    bool number[256];
    constexpr ClassTable() : of(), name(), plainText(), plainValue(), number()
    {
        for (unsigned c = 0; c < 256; ++c) {
            of[c] = classOf(c);
            name[c] = isNameByte(c);
            plainText[c] = of[c] == Plain || of[c] == Quote || of[c] == Apos || of[c] == Space;
            // A bracket needs no look in a value, since "]]>" is forbidden in text only.
            plainValue[c] = of[c] == Plain || of[c] == Bracket;
            number[c] =
                (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        }
    }
};
constexpr ClassTable classes;

// Plain char may be signed: without the cast a byte such as 0xC3 could become a negative index.
inline unsigned char classAt(const char *p)
{
    return classes.of[static_cast<unsigned char>(*p)];
}

inline bool isNameStart(char c)
{
    return isNameStartByte(static_cast<unsigned char>(c));
}

inline bool isNameChar(char c)
{
    return classes.name[static_cast<unsigned char>(c)];
}

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

inline bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence of an XML character at p, 0 when there is none, -1
// when it runs past end. C1 controls and U+FFFE, U+FFFF are left to the other reader.
int sequenceLength(const char *p, const char *end)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    const qsizetype left = end - p;
    const unsigned char c = u[0];
    // 0xC0 and 0xC1 could only start overlong forms, so two-byte sequences begin at 0xC2. C2 85 is
    // a C1 control and gives 0, C2 A0 gives 2.
    if (c >= 0xC2 && c <= 0xDF) {
        if (left < 2)
            return -1;
        return isContinuation(u[1]) && !(c == 0xC2 && u[1] < 0xA0) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3)
            return -1;
        if (!isContinuation(u[1]) || !isContinuation(u[2]))
            return 0;
        // E0 before a byte below A0 is an overlong form, and ED before A0 or more is a UTF-16
        // surrogate: ED A0 80 would be U+D800.
        if ((c == 0xE0 && u[1] < 0xA0) || (c == 0xED && u[1] >= 0xA0))
            return 0;
        if (c == 0xEF && u[1] == 0xBF && u[2] >= 0xBE)
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4)
            return -1;
        if (!isContinuation(u[1]) || !isContinuation(u[2]) || !isContinuation(u[3]))
            return 0;
        // F0 before a byte below 90 is overlong; F4 90 80 80 would be U+110000, one past the last
        // code point.
        if ((c == 0xF0 && u[1] < 0x90) || (c == 0xF4 && u[1] >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// A reference at p ("&amp;", "&#10;", "&#x41;"): its length and character, 0 when it is not one
// a document may hold without declarations, -1 when it runs past end.
int referenceAt(const char *p, const char *end, char32_t *character)
{
    static const struct
    {
        const char *text;
        int length;
        char32_t character;
    } named[] = {{"&lt;", 4, '<'},
                 {"&gt;", 4, '>'},
                 {"&amp;", 5, '&'},
                 {"&quot;", 6, '"'},
                 {"&apos;", 6, '\''}};
    // Twelve bytes hold the longest reference without leading zeros, "&#x10FFFF;" with 10, and two
    // zeros more. When fewer than 12 bytes are there and none is a semicolon, the rest may not
    // have been read yet, hence -1; among a full 12 a missing semicolon means 0.
    const char *semicolon =
        static_cast<const char *>(std::memchr(p, ';', std::min<qsizetype>(end - p, 12)));
    if (!semicolon)
        return end - p < 12 ? -1 : 0;
    const int length = int(semicolon - p) + 1;
    if (p[1] != '#') {
        for (const auto &entity : named) {
            if (entity.length == length && std::memcmp(p, entity.text, size_t(length)) == 0) {
                *character = entity.character;
                return length;
            }
        }
        return 0;
    }
    // Only a small x marks a hexadecimal number, as in XML itself, so "&#X41;" is read as decimal
    // and fails at its X.
    const bool hex = p[2] == 'x';
    const char *digit = p + (hex ? 3 : 2);
    if (digit == semicolon)
        return 0;
    char32_t value = 0;
    for (; digit < semicolon; ++digit) {
        const char c = *digit;
        unsigned d;
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            d = unsigned(c - 'A' + 10);
        else
            return 0;
        // The limit is tested after every digit, so value is at most 0x10FFFF before the next
        // multiplication and cannot overflow, however many digits come. "&#x41;" gives 4, then 4 *
        // 16 + 1 = 65, an 'A'.
        value = value * (hex ? 16 : 10) + d;
        if (value > 0x10FFFF)
            return 0;
    }
    // Turns down numbers that are no XML character, such as "&#0;" or "&#xD800;". "&#13;" passes
    // although a raw carriage return is refused, because line end handling does not touch
    // references.
    if (!isXmlCharacter(value))
        return 0;
    *character = value;
    return length;
}

// Expects a character that passed referenceAt(). U+20AC takes the third branch and becomes E2 82
// AC.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

FastXmlReader::FastXmlReader(QIODevice *device) : device(device) {}

void FastXmlReader::Names::add(const char *name)
{
    // Names are sorted by length, which serves as the index, so a name must have fewer than 64
    // bytes. Within one list contains() can compare exactly size bytes without looking for an end.
    const qsizetype size = qsizetype(std::strlen(name));
    Q_ASSERT(size < longest);
    bySize[size].emplace_back(name);
}

bool FastXmlReader::Names::contains(const char *name, qsizetype size) const
{
    if (size >= longest)
        return false;
    for (const std::string &known : bySize[size]) {
        if (std::memcmp(known.data(), name, size_t(size)) == 0)
            return true;
    }
    return false;
}

bool FastXmlReader::accepts(QIODevice *device, const Names &textElements)
{
    // A sequential device cannot be set back to where it was, and the caller has to read the
    // document again from there.
    if (device->isSequential())
        return false;
    const qint64 start = device->pos();
    bool accepted = true;
    {
        FastXmlReader reader(device);
        bool inText = false;
        while (accepted && !reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                // inText is set by a start tag named in textElements and cleared by the next end
                // tag. A start tag met while it is set is therefore a child of a text element:
                // with "Name" listed, <Name>a<b/></Name> is turned down at b.
                accepted = !inText;
                inText = textElements.contains(reader.nameBegin, reader.nameSize);
                break;
            case QXmlStreamReader::EndElement:
                inText = false;
                break;
            default:
                break;
            }
        }
        // The reader ends both after a complete document and after a refusal; only the error tells
        // the two apart.
        accepted = accepted && !reader.hasError();
    }
    // The reader takes whole chunks, so the device stands well past the last token here.
    device->seek(start);
    return accepted;
}

bool FastXmlReader::takesStart(QIODevice *device)
{
    if (device->isSequential())
        return false;
    const qint64 start = device->pos();
    bool taken = false;
    {
        FastXmlReader reader(device);
        while (!reader.atEnd()) {
            // A start element is given once its whole tag has been scanned, so the root's
            // attributes are checked as well. A document type declaration is refused before this
            // point and gives false.
            if (reader.readNext() == QXmlStreamReader::StartElement) {
                taken = true;
                break;
            }
        }
    }
    device->seek(start);
    return taken;
}

// The error text must not be empty, as hasError() goes by it. The token count is left alone, so
// the refused token is not counted, and with ended set further calls of readNext() return Invalid.
void FastXmlReader::refuse(const char *)
{
    // A form this reader leaves to StreamXmlReader, or damage: the reading goes on there.
    error = QCoreApplication::translate("QXmlStream", "Premature end of document.");
    ended = true;
    left = true;
    type = QXmlStreamReader::Invalid;
}

// The token's name has no terminating zero, so the comparison is bounded by nameSize and the last
// test rejects a longer name: the token "Po" matches two bytes of "Point" and then finds 'i'
// instead of the end.
bool FastXmlReader::nameIs(const char *name) const
{
    // Most names asked for differ from the token's in their first byte.
    return nameSize > 0 && *name == *nameBegin &&
           std::strncmp(nameBegin, name, size_t(nameSize)) == 0 && name[nameSize] == '\0';
}

// Keeps the bytes from cursor on and adds a chunk after them; false once the device has no more.
bool FastXmlReader::refill()
{
    if (exhausted)
        return false;
    const qsizetype kept = cursor ? end - cursor : 0;
    // A token still unfinished after more than 4 MiB makes the refill fail; the cursor is then not
    // at end, so readNext() refuses the document.
    if (kept > longestToken)
        return false;
    if (data.size() < kept + chunkSize)
        data.resize(kept + chunkSize);
    // The buffer may have moved when it grew, so the kept bytes are found by their offset.
    char *const base = data.data();
    if (kept > 0 && cursor != base)
        std::memmove(base, cursor, size_t(kept));
    const qint64 read = device->read(base + kept, chunkSize);
    // At the end the token is scanned once more, knowing that nothing follows.
    if (read <= 0)
        exhausted = true;
    cursor = base;
    end = base + kept + (read > 0 ? read : 0);
    return true;
}

QXmlStreamReader::TokenType FastXmlReader::readNext()
{
    if (ended)
        return type;
    // The end of a plain point is the pending end that follows its start directly, so the flag
    // passes from plainPoint to plainPointEnd for one token.
    plainPointEnd = plainPoint && pendingEnd;
    plainPoint = false;
    // An empty element such as <a/> gives two tokens. Its end is served here without a scan or a
    // refill, so nameBegin and nameSize of the start tag still hold for it.
    if (pendingEnd) {
        pendingEnd = false;
        type = QXmlStreamReader::EndElement;
        attributeTotal = 0;
        // An empty element is not put on the open list, so an empty list here means that this
        // element was the root itself.
        if (open.empty())
            rootSeen = true;
        ++tokens;
        return type;
    }
    for (;;) {
        const Step step = scan();
        if (step == Step::Token) {
            ++tokens;
            return type;
        }
        // The order matters: a refused token must not lead to another read, while after NeedMore a
        // successful refill sends the loop back to scan the same token from its first byte.
        if (step == Step::Refused || !refill()) {
            // At the end of the input: the document is complete when its root is closed.
            if (step == Step::NeedMore && rootSeen && open.empty() && cursor == end) {
                type = QXmlStreamReader::EndDocument;
                nameSize = 0;
                ended = true;
                ++tokens;
                return type;
            }
            refuse("malformed");
            return type;
        }
    }
}

// Reads the token at the cursor; NeedMore leaves the cursor where it was.
FastXmlReader::Step FastXmlReader::scan()
{
    const char *p = cursor;
    if (!started) {
        // Before the first refill cursor and end are both null, so the length is 0 and bytes are
        // asked for. An empty device still gives StartDocument, and the next call refuses because
        // no root was seen.
        if (end - p < 6 && !exhausted)
            return Step::NeedMore;
        // The declaration may be missing. A document that begins with a byte order mark also gets
        // its StartDocument here, but is refused at the next token, whose first byte is not '<'.
        if (end - p >= 2 && p[0] == '<' && p[1] == '?') {
            const Step step = scanDeclaration(p);
            if (step != Step::Token)
                return step;
        }
        started = true;
        type = QXmlStreamReader::StartDocument;
        return Step::Token;
    }
    // Outside the root element white space is passed over without a token.
    if (open.empty()) {
        while (p < end && isSpace(*p))
            ++p;
        // The cursor moves on even when no token follows: readNext() recognizes the end of the
        // document by cursor == end, also after trailing blanks.
        cursor = p;
        if (p == end)
            return Step::NeedMore;
        if (*p != '<')
            return Step::Refused;
    }
    // Inside the root p may equal end. The byte read is then still within the storage of the
    // QByteArray, which keeps a zero past its size, and whatever it is, both branches return
    // NeedMore.
    if (*p == '<')
        return scanMarkup(p);
    return scanText(p);
}

FastXmlReader::Step FastXmlReader::scanDeclaration(const char *p)
{
    static const char *const forms[] = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                                        "<?xml version=\"1.0\"?>"};
    // Forms are compared byte for byte, so single quotes or a standalone attribute are refused.
    // The first form has 38 bytes and the last 21; until the device is exhausted, nothing is
    // decided on fewer than 38.
    for (const char *form : forms) {
        const qsizetype length = qsizetype(std::strlen(form));
        if (end - p < length && !exhausted)
            return Step::NeedMore;
        if (end - p >= length && std::memcmp(p, form, size_t(length)) == 0) {
            cursor = p + length;
            return Step::Token;
        }
    }
    return Step::Refused;
}

FastXmlReader::Step FastXmlReader::scanMarkup(const char *p)
{
    // Four bytes are the least that tells the kinds apart ("<!--") and the length of the shortest
    // complete tags "<a/>" and "</a>". The methods called from here may read p[1] to p[3] without
    // a check of their own.
    if (end - p < 4)
        return Step::NeedMore;
    if (p[1] == '/')
        return scanEndTag(p);
    if (p[1] == '!')
        return p[2] == '-' && p[3] == '-' ? scanComment(p) : Step::Refused;
    // Also catches a declaration that comes after leading blanks, since scan() looks for it at the
    // very first byte only.
    if (p[1] == '?')
        return Step::Refused;
    if (rootSeen && open.empty())
        return Step::Refused; // a second root
    return scanStartTag(p);
}

namespace {

// The parts of a plain point's tag around its values, and the longest value read in one go.
constexpr char pointStart[] = "<Point phase=\"";
constexpr char afterPhase[] = "\" amplitude=\"";
constexpr char afterAmplitude[] = "\" frequency=\"";
constexpr char pointEnd[] = "\"/>";
constexpr qsizetype longestPlainValue = 32;
// Comes to 15 + 14 + 14 + 4 + 96 = 143 bytes, with the terminating zeros counted in. One
// comparison with this bound replaces the end checks in startsWith() and numberEnd().
constexpr qsizetype longestPlainPoint = sizeof pointStart + sizeof afterPhase +
                                        sizeof afterAmplitude + sizeof pointEnd +
                                        3 * longestPlainValue;

template <size_t N> inline bool startsWith(const char *p, const char (&text)[N])
{
    return std::memcmp(p, text, N - 1) == 0;
}

// The end of the number characters from p on, or nullptr when there are none or too many.
inline const char *numberEnd(const char *p)
{
    const char *const last = p + longestPlainValue;
    const char *q = p;
    while (q < last && classes.number[static_cast<unsigned char>(*q)])
        ++q;
    // A value may have at most 31 characters; with 32 the scan reaches last and the tag goes to
    // the general reading. Only the characters are looked at, so "1-e" passes as well.
    return q == p || q == last ? nullptr : q;
}

} // namespace

// The tag of a plain point at p, read in one go when all of it is in the buffer; false leaves
// it to the general reading, which gives the same token.
bool FastXmlReader::scanPlainPoint(const char *p)
{
    // A point closer than 143 bytes to the end of the buffer is read the general way and
    // isPlainPoint() is then false for it. Callers must therefore handle the same point in both
    // forms.
    if (end - p < longestPlainPoint || !startsWith(p, pointStart))
        return false;
    const char *q = p + sizeof pointStart - 1;
    const char *const phaseEnd = numberEnd(q);
    if (!phaseEnd || !startsWith(phaseEnd, afterPhase))
        return false;
    const char *const amplitude = phaseEnd + sizeof afterPhase - 1;
    const char *const amplitudeEnd = numberEnd(amplitude);
    if (!amplitudeEnd || !startsWith(amplitudeEnd, afterAmplitude))
        return false;
    const char *const frequency = amplitudeEnd + sizeof afterAmplitude - 1;
    const char *const frequencyEnd = numberEnd(frequency);
    if (!frequencyEnd || !startsWith(frequencyEnd, pointEnd))
        return false;
    // Nothing is set before the whole tag has matched, so after false both callers can go on from
    // an unchanged state.
    nameBegin = p + 1;
    nameSize = 5;
    // Names are found by fixed distances: "<Point " has 7 bytes before phase, and the closing
    // quote and a blank come before the other two. No value can hold a reference, as '&' is not a
    // number character.
    tagAttributes[0] = {p + 7, 5, q, phaseEnd - q, false};
    tagAttributes[1] = {phaseEnd + 2, 9, amplitude, amplitudeEnd - amplitude, false};
    tagAttributes[2] = {amplitudeEnd + 2, 9, frequency, frequencyEnd - frequency, false};
    attributeTotal = 3;
    plainPoint = true;
    // The tag closes itself, so it is not put on the open list and its end comes with the next
    // readNext().
    pendingEnd = true;
    cursor = frequencyEnd + sizeof pointEnd - 1;
    type = QXmlStreamReader::StartElement;
    return true;
}

bool FastXmlReader::readPlainPoint()
{
    // A pending end must be given first, and outside the root blanks give no text token, which
    // would make the count below wrong.
    if (ended || pendingEnd || open.empty() || !cursor)
        return false;
    const char *p = cursor;
    while (p < end && isSpace(*p))
        ++p;
    if (p == end || *p != '<')
        return false;
    const char *const text = cursor;
    // Never refills, so false may also mean that the tag runs too close to the end of the buffer.
    // The cursor is then still before the blanks, and readNext() gives the text and the tag one by
    // one.
    if (!scanPlainPoint(p))
        return false;
    // Blanks that were passed over count as the text token readNext() would have given, so
    // tokensRead() is the same on either way.
    tokens += p == text ? 1 : 2;
    plainPointEnd = false;
    return true;
}

FastXmlReader::Step FastXmlReader::scanStartTag(const char *p)
{
    if (scanPlainPoint(p))
        return Step::Token;
    const char *q = p + 1;
    if (!isNameStart(*q))
        return Step::Refused;
    nameBegin = q;
    while (q < end && isNameChar(*q))
        ++q;
    if (q == end)
        return Step::NeedMore;
    nameSize = q - nameBegin;
    attributeTotal = 0;
    for (;;) {
        const char *const beforeSpace = q;
        while (q < end && isSpace(*q))
            ++q;
        if (q == end)
            return Step::NeedMore;
        if (*q == '>' || *q == '/') {
            const bool empty = *q == '/';
            if (empty) {
                if (q + 1 == end)
                    return Step::NeedMore;
                if (q[1] != '>')
                    return Step::Refused;
                ++q;
            }
            if (!empty) {
                // An empty element is not pushed and so is still taken inside 64 open ones.
                if (open.size() >= deepest)
                    return Step::Refused;
                // Pushed only when the tag is complete: after NeedMore the tag is scanned again
                // from its start and would otherwise be entered twice. The name is copied because
                // the buffer's contents change before the end tag comes.
                open.emplace_back(nameBegin, size_t(nameSize));
            }
            pendingEnd = empty;
            cursor = q + 1;
            type = QXmlStreamReader::StartElement;
            return Step::Token;
        }
        // At least one blank must stand before an attribute, so a="1"b="2" is refused. The count
        // is tested before the 33rd attribute would be written past the array.
        if (q == beforeSpace || !isNameStart(*q) || attributeTotal == mostAttributes)
            return Step::Refused;
        // Filled where it is kept: a copy of it would be read back before its bytes are stored.
        Attribute &attribute = tagAttributes[attributeTotal];
        attribute.name = q;
        while (q < end && isNameChar(*q))
            ++q;
        if (q == end)
            return Step::NeedMore;
        attribute.nameSize = q - attribute.name;
        // Namespace declarations would change what the names mean.
        if (attribute.nameSize >= 5 && std::memcmp(attribute.name, "xmlns", 5) == 0)
            return Step::Refused;
        while (q < end && isSpace(*q))
            ++q;
        if (q == end)
            return Step::NeedMore;
        if (*q != '=')
            return Step::Refused;
        ++q;
        while (q < end && isSpace(*q))
            ++q;
        if (q == end)
            return Step::NeedMore;
        if (*q != '"' && *q != '\'')
            return Step::Refused;
        const unsigned char quote = *q == '"' ? Quote : Apos;
        attribute.value = ++q;
        attribute.references = false;
        for (;;) {
            // Stops at both kinds of quote; the one that did not open the value is then passed
            // over as an ordinary character, as in a='say "x"'.
            while (q < end && classes.plainValue[static_cast<unsigned char>(*q)])
                ++q;
            if (q == end)
                return Step::NeedMore;
            const unsigned char c = classAt(q);
            if (c == quote)
                break;
            switch (c) {
            case Plain:
            case Bracket:
            case Quote:
            case Apos:
                ++q;
                break;
            case Amp: {
                char32_t character;
                const int length = referenceAt(q, end, &character);
                if (length < 0)
                    return Step::NeedMore;
                if (length == 0)
                    return Step::Refused;
                attribute.references = true;
                q += length;
                break;
            }
            case High: {
                const int length = sequenceLength(q, end);
                if (length < 0)
                    return Step::NeedMore;
                if (length == 0)
                    return Step::Refused;
                q += length;
                break;
            }
            default: // '<', and white space a reader would turn into blanks
                return Step::Refused;
            }
        }
        attribute.valueSize = q - attribute.value;
        ++q;
        // A name given twice is not well-formed XML. With at most 32 attributes, comparing with
        // each earlier one is enough.
        for (size_t i = 0; i < attributeTotal; ++i) {
            const Attribute &other = tagAttributes[i];
            if (other.nameSize == attribute.nameSize && *other.name == *attribute.name &&
                std::memcmp(other.name, attribute.name, size_t(attribute.nameSize)) == 0)
                return Step::Refused;
        }
        ++attributeTotal;
    }
}

FastXmlReader::Step FastXmlReader::scanEndTag(const char *p)
{
    const char *q = p + 2;
    if (!isNameStart(*q))
        return Step::Refused;
    nameBegin = q;
    while (q < end && isNameChar(*q))
        ++q;
    nameSize = q - nameBegin;
    while (q < end && isSpace(*q))
        ++q;
    if (q == end)
        return Step::NeedMore;
    // The end tag must name the innermost open element, so <a><b></a> is refused at </a>. An end
    // tag after the root finds the list empty.
    if (*q != '>' || open.empty() || open.back().size() != size_t(nameSize) ||
        std::memcmp(open.back().data(), nameBegin, size_t(nameSize)) != 0)
        return Step::Refused;
    // As with the push, the list changes only once the tag is complete. nameBegin points at the
    // end tag's own bytes, not into the string removed here.
    open.pop_back();
    if (open.empty())
        rootSeen = true;
    attributeTotal = 0;
    cursor = q + 1;
    type = QXmlStreamReader::EndElement;
    return Step::Token;
}

FastXmlReader::Step FastXmlReader::scanComment(const char *p)
{
    const char *q = p + 4;
    for (;;) {
        if (q == end)
            return Step::NeedMore;
        const unsigned char c = classAt(q);
        if (c == High) {
            const int length = sequenceLength(q, end);
            if (length < 0)
                return Step::NeedMore;
            if (length == 0)
                return Step::Refused;
            q += length;
            continue;
        }
        if (c == Refused)
            return Step::Refused;
        // "--" may stand in a comment only as part of its end, so <!--a---> is refused at the
        // first hyphen after the a. Three bytes are needed to decide; a comment that stops short
        // of them is unfinished anyway.
        if (*q == '-') {
            if (end - q < 3)
                return Step::NeedMore;
            if (q[1] == '-') {
                if (q[2] != '>')
                    return Step::Refused;
                textBegin = p + 4;
                textSize = q - textBegin;
                textReferences = false;
                cursor = q + 3;
                nameSize = 0;
                attributeTotal = 0;
                type = QXmlStreamReader::Comment;
                return Step::Token;
            }
        }
        ++q;
    }
}

FastXmlReader::Step FastXmlReader::scanText(const char *p)
{
    const char *q = p;
    textReferences = false;
    for (;;) {
        while (q < end && classes.plainText[static_cast<unsigned char>(*q)])
            ++q;
        if (q == end)
            return Step::NeedMore; // inside the root, text always ends at a tag
        switch (classAt(q)) {
        case Plain:
        case Quote:
        case Apos:
        case Space:
            ++q;
            break;
        case Less:
            // The whole run up to the tag is one token, with references still unresolved. It is
            // never empty, since scan() comes here only when the first byte is not '<'.
            textBegin = p;
            textSize = q - p;
            cursor = q;
            nameSize = 0;
            attributeTotal = 0;
            type = QXmlStreamReader::Characters;
            return Step::Token;
        case Bracket:
            // Waits for two more bytes, as "]]>" may be split between chunks; a lone bracket or
            // "]]" is ordinary text.
            if (end - q < 3)
                return Step::NeedMore;
            if (q[1] == ']' && q[2] == '>')
                return Step::Refused;
            ++q;
            break;
        case Amp: {
            char32_t character;
            const int length = referenceAt(q, end, &character);
            if (length < 0)
                return Step::NeedMore;
            if (length == 0)
                return Step::Refused;
            textReferences = true;
            q += length;
            break;
        }
        case High: {
            const int length = sequenceLength(q, end);
            if (length < 0)
                return Step::NeedMore;
            if (length == 0)
                return Step::Refused;
            q += length;
            break;
        }
        default:
            return Step::Refused;
        }
    }
}

QString FastXmlReader::decode(const RawValue &value)
{
    if (!value.references)
        return QString::fromUtf8(value.begin, value.size);
    std::string resolved;
    // Resolving never makes a value longer: the shortest references, such as "&lt;", take 4 bytes
    // and give 1.
    resolved.reserve(size_t(value.size));
    const char *const end = value.begin + value.size;
    for (const char *p = value.begin; p < end;) {
        if (*p != '&') {
            resolved += *p++;
            continue;
        }
        char32_t character = 0;
        // The value must come from a scan that has already checked its references, so the length
        // is above 0 and the loop moves on. Each is resolved once: "&amp;lt;" becomes "&lt;" and
        // not '<'.
        const int length = referenceAt(p, end, &character);
        appendUtf8(resolved, character);
        p += length;
    }
    return QString::fromUtf8(resolved.data(), qsizetype(resolved.size()));
}

FastXmlReader::RawValue FastXmlReader::rawAttribute(const char *name) const
{
    const size_t length = std::strlen(name);
    for (size_t i = 0; i < attributeTotal; ++i) {
        const Attribute &attribute = tagAttributes[i];
        if (size_t(attribute.nameSize) == length && std::memcmp(attribute.name, name, length) == 0)
            return {attribute.value, attribute.valueSize, attribute.references, true};
    }
    // found stays false here, which tells a missing attribute from one with an empty value;
    // attributeText() gives an empty string for both.
    return {};
}

QString FastXmlReader::text() const
{
    // After any other token textBegin is left over from an earlier one and may point at bytes that
    // have since been replaced.
    if (type != QXmlStreamReader::Characters && type != QXmlStreamReader::Comment)
        return QString();
    return decode({textBegin, textSize, textReferences, true});
}

QXmlStreamAttributes FastXmlReader::attributes() const
{
    QXmlStreamAttributes list;
    if (type != QXmlStreamReader::StartElement)
        return list;
    for (size_t i = 0; i < attributeTotal; ++i) {
        const Attribute &attribute = tagAttributes[i];
        // Latin-1 is enough for the name, since the scan lets only ASCII name bytes through.
        list.append(QString::fromLatin1(attribute.name, attribute.nameSize),
                    decode({attribute.value, attribute.valueSize, attribute.references, true}));
    }
    return list;
}

QString FastXmlReader::attributeText(const char *name) const
{
    const RawValue value = rawAttribute(name);
    return value.found ? decode(value) : QString();
}

QString FastXmlReader::readElementText()
{
    QString text;
    for (;;) {
        switch (readNext()) {
        case QXmlStreamReader::Characters:
            text += decode({textBegin, textSize, textReferences, true});
            break;
        // As no child can be open, the first end tag is that of the element itself. For an empty
        // element it comes at once and the text is empty.
        case QXmlStreamReader::EndElement:
            return text;
        case QXmlStreamReader::StartElement:
            // As QXmlStreamReader::readElementText: a child element is an error, which
            // StreamXmlReader tells with its place. The child's token is not counted as read.
            error = QCoreApplication::translate("QXmlStream", "Expected character data.");
            ended = true;
            left = true;
            --tokens;
            return text;
        // A comment is skipped and the text goes on after it, so a<!--x-->b gives "ab". If the
        // document was left instead, the text so far is returned, and the caller must look at
        // leftDocument().
        default:
            if (atEnd())
                return text;
            break;
        }
    }
}
