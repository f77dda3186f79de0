/*
 * Turns the connection text of a sweep into terminals, and writes terminals back as text in a
 * chosen marking. parseTerminals() walks a field with a Reader, which tries the markings in a
 * fixed order and moves the index past what it recognised. A bare GOST neutral leaves that step
 * with windingOpen set, and readSweep() settles it: input and output first, then the grounded and
 * linked fields, whose rules look at the windings of those two. Writing goes through
 * terminalName(), which picks a formatter by notation. Text that is no marking makes its field,
 * and with it the sweep, come back as none.
 */
#include "terminals.h"

#include <QStringList>
#include <algorithm>

namespace {

// Asked of the character after a letter or a zero. The null QChar that Reader::at() gives past the
// end matches none of the four, so a marking that closes the text simply has no MV mark.
bool isMiddleMark(QChar c)
{
    return c == QLatin1Char('m') || c == QLatin1Char('M') || c.unicode() == 0x043C ||
           c.unicode() == 0x041C; // м М
}

// The letter markings: A B C / X Y Z / N for the HV winding, lower case for the LV winding.
std::optional<ObjectTerminal> letterTerminal(QChar c)
{
    // The braces fill winding, phase, end and windingOpen in that order. A letter tells its
    // winding by case, so windingOpen stays false; the MV winding is not known yet, and next()
    // changes High to Middle when a mark follows.
    const auto line = [](Winding w, char phase) { return ObjectTerminal{w, phase, false, false}; };
    const auto end = [](Winding w, char phase) { return ObjectTerminal{w, phase, true, false}; };
    switch (c.unicode()) {
    case 'A':
    case 0x0410: // А
        return line(Winding::High, 'A');
    case 'B':
    case 0x0412: // В
        return line(Winding::High, 'B');
    case 'C':
    case 0x0421: // С
        return line(Winding::High, 'C');
    case 'N':
        return line(Winding::High, 'N');
    // X, Y and Z are the ends of phases A, B and C, so X is stored as phase A with end set. An X
    // or Y before a digit 0 to 3 does not get here, because Reader::next() tries the IEEE marking
    // first.
    case 'X':
    case 0x0425: // Х
        return end(Winding::High, 'A');
    case 'Y':
    case 0x0423: // У
        return end(Winding::High, 'B');
    case 'Z':
        return end(Winding::High, 'C');
    case 'a':
    case 0x0430: // а
        return line(Winding::Low, 'A');
    case 'b':
    case 0x0432: // в
        return line(Winding::Low, 'B');
    case 'c':
    case 0x0441: // с
        return line(Winding::Low, 'C');
    case 'n':
        return line(Winding::Low, 'N');
    case 'x':
    case 0x0445: // х
        return end(Winding::Low, 'A');
    case 'y':
    case 0x0443: // у
        return end(Winding::Low, 'B');
    case 'z':
        return end(Winding::Low, 'C');
    default:
        return std::nullopt;
    }
}

// The case of the letter O is ignored and says nothing about the winding: a small o is not an LV
// neutral but an open one, like 0.
bool isGostNeutral(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('O') || c == QLatin1Char('o') ||
           c.unicode() == 0x041E || c.unicode() == 0x043E; // О о
}

// IEC: the winding's number, then U V W or N.
std::optional<char> iecPhase(QChar c)
{
    // Upper-casing lets 1u pass as 1U. Case carries no meaning here, since the number before the
    // letter already gives the winding.
    switch (c.toUpper().unicode()) {
    case 'U':
        return 'A';
    case 'V':
        return 'B';
    case 'W':
        return 'C';
    case 'N':
        return 'N';
    default:
        return std::nullopt;
    }
}

// The numbers do not follow the order of the Winding enum: 2 is LV and 3 the middle winding, so
// computing the value from the digit would swap them.
std::optional<Winding> iecWinding(QChar c)
{
    switch (c.unicode()) {
    case '1':
        return Winding::High;
    case '2':
        return Winding::Low;
    case '3':
        return Winding::Middle;
    default:
        return std::nullopt;
    }
}

// IEEE: H X Y (or the Cyrillic Н Х У) in any case, then the number.
std::optional<Winding> ieeeWinding(QChar c)
{
    // Y gives the middle winding here, while a lone Y in letterTerminal() is the end of HV phase
    // B. Only the digit after it tells them apart, which is why ieee() asks for both characters.
    switch (c.unicode()) {
    case 'H':
    case 'h':
    case 0x041D: // Н
    case 0x043D: // н
        return Winding::High;
    case 'X':
    case 'x':
    case 0x0425: // Х
    case 0x0445: // х
        return Winding::Low;
    case 'Y':
    case 'y':
    case 0x0423: // У
    case 0x0443: // у
        return Winding::Middle;
    default:
        return std::nullopt;
    }
}

// Only 0 to 3 count. X4 is therefore no IEEE marking: its X is read as a letter, and the 4 left
// over fails the field.
std::optional<char> ieeePhase(QChar c)
{
    switch (c.unicode()) {
    case '0':
        return 'N';
    case '1':
        return 'A';
    case '2':
        return 'B';
    case '3':
        return 'C';
    default:
        return std::nullopt;
    }
}

// Reads one marking at a time from a position the caller owns. It keeps a reference to the text,
// not a copy, so the string must outlive the reader.
class Reader
{
public:
    explicit Reader(const QString &text) : text(text) {}

    // The terminal at i, with i moved past it; none when no marking starts there.
    std::optional<ObjectTerminal> next(int &i) const
    {
        // The two-character markings come before the letters. Otherwise X1 would be read as the HV
        // end X, and the 1 left over would fail the field. iec() and ieee() leave i alone when
        // they do not match, so the next attempt starts at the same place.
        if (auto t = iec(i))
            return t;
        if (auto t = ieee(i))
            return t;
        // A 0 with the MV mark is complete. A 0 without it gets High only as a placeholder, with
        // windingOpen set so that readSweep() decides.
        if (isGostNeutral(at(i))) {
            ++i;
            if (isMiddleMark(at(i))) {
                ++i;
                return ObjectTerminal{Winding::Middle, 'N', false, false};
            }
            return ObjectTerminal{Winding::High, 'N', false, true};
        }
        auto t = letterTerminal(at(i));
        if (!t)
            return std::nullopt;
        ++i;
        if (isMiddleMark(at(i))) {
            // Only the upper-case letters take the MV mark: "am" is no terminal.
            if (t->winding != Winding::High)
                return std::nullopt;
            // Only the winding changes; phase and end are kept, so Xm becomes the MV end of phase
            // A and Nm the MV neutral.
            t->winding = Winding::Middle;
            ++i;
        }
        return t;
    }

private:
    // Lets the callers look ahead without checking the length: the null QChar returned past the
    // end matches no marking. Only the upper bound is tested, so i must not be negative.
    QChar at(int i) const { return i < text.size() ? text.at(i) : QChar(); }

    std::optional<ObjectTerminal> iec(int &i) const
    {
        const auto winding = iecWinding(at(i));
        const auto phase = iecPhase(at(i + 1));
        if (!winding || !phase)
            return std::nullopt;
        ObjectTerminal t{*winding, *phase, false, false};
        int after = i + 2;
        // 1U1 and 1U2, unless the digit starts the next terminal (1U2U: 1U and 2U).
        const QChar end = at(after);
        // In "1U2 2V" the first 2 is followed by a blank, so it is taken and marks the end of the
        // winding. A 1 is consumed too, but 1U1 is the same terminal as 1U. After a neutral no
        // digit is taken, so 1N2 leaves a 2 that fails the field.
        if (t.phase != 'N' && (end == QLatin1Char('1') || end == QLatin1Char('2')) &&
            !iecPhase(at(after + 1))) {
            t.end = end == QLatin1Char('2');
            ++after;
        }
        i = after;
        return t;
    }

    std::optional<ObjectTerminal> ieee(int &i) const
    {
        const auto winding = ieeeWinding(at(i));
        const auto phase = ieeePhase(at(i + 1));
        if (!winding || !phase)
            return std::nullopt;
        i += 2;
        return ObjectTerminal{*winding, *phase, false, false};
    }

    const QString &text;
};

// Shared by the GOST and Latin names, the caller supplying the MV mark and the neutral sign. On a
// single-phase unit the neutral is written as the far end X or x, so that test has to come before
// the plain neutral one.
QString letterName(const ObjectTerminal &t, QChar middleMark, QChar neutral, bool singlePhase)
{
    const bool low = t.winding == Winding::Low;
    const auto withMark = [&](QString s) {
        if (t.winding == Winding::Middle)
            s += middleMark;
        return s;
    };
    if (t.isNeutral() && singlePhase)
        return withMark(QString(QLatin1Char(low ? 'x' : 'X')));
    if (t.isNeutral())
        return withMark(QString(neutral));
    // The end of phase B is 'X' + 1 = 'Y', and on the LV winding 'Y' - 'A' + 'a' = 'y'. The
    // arithmetic holds for phases A to C only, which is why neutrals have returned by now.
    const char start = t.end ? char('X' + (t.phase - 'A')) : t.phase;
    return withMark(QString(QLatin1Char(low ? char(start - 'A' + 'a') : start)));
}

QString latinName(const ObjectTerminal &t)
{
    // The null QChar passed as the neutral sign is not written, because neutrals skip this call
    // and are named below.
    if (!t.isNeutral())
        return letterName(t, QLatin1Char('m'), QChar(), false);
    switch (t.winding) {
    case Winding::Low:
        return QStringLiteral("n");
    case Winding::Middle:
        return QStringLiteral("Nm");
    case Winding::High:
        break;
    }
    return QStringLiteral("N");
}

// HV and LV neutrals both come out as 0 on a three-phase unit, so such a name read back is a
// neutral of open winding again.
QString gostName(const ObjectTerminal &t, bool singlePhase)
{
    return letterName(t, QChar(0x043C), QLatin1Char('0'), singlePhase);
}

QString iecName(const ObjectTerminal &t, bool singlePhase)
{
    const char number = t.winding == Winding::High ? '1' : t.winding == Winding::Low ? '2' : '3';
    if (t.isNeutral())
        return QString(QLatin1Char(number)) + QLatin1Char('N');
    // Phase B gives index 1, the V. An N would give index 13, far beyond the string, so the
    // neutral has to return first.
    const char letter = "UVW"[t.phase - 'A'];
    QString name = QString(QLatin1Char(number)) + QLatin1Char(letter);
    if (t.end && !singlePhase)
        name += QLatin1Char('2');
    return name;
}

QString ieeeName(const ObjectTerminal &t, bool singlePhase)
{
    const char letter = t.winding == Winding::High ? 'H' : t.winding == Winding::Low ? 'X' : 'Y';
    // A single-phase winding runs from H1 to H2; a three-phase one's ends have no IEEE marking.
    if (t.isNeutral() && singlePhase)
        return QString(QLatin1Char(letter)) + QLatin1Char('2');
    if (t.end)
        return latinName(t);
    // Phase C gives '1' + 2 = '3', as in H3.
    const char number = t.isNeutral() ? '0' : char('1' + (t.phase - 'A'));
    return QString(QLatin1Char(letter)) + QLatin1Char(number);
}

// Compares with operator==, which leaves windingOpen out: a bare 0, still holding its placeholder
// High, equals the HV neutral.
bool holds(const QList<ObjectTerminal> &list, const ObjectTerminal &t)
{
    return std::find(list.begin(), list.end(), t) != list.end();
}

ObjectTerminal neutralOf(Winding w)
{
    return ObjectTerminal{w, 'N', false, false};
}

// The bare neutral's winding next to a terminal of another: an MV terminal's partner is the
// common neutral of an autotransformer.
Winding partnerWinding(const ObjectTerminal &other)
{
    // The result is High or Low, never Middle, which the fallback in resolveLinked() relies on.
    return other.winding == Winding::Middle ? Winding::High : other.winding;
}

// Open neutrals are skipped because their High is a placeholder; counting them would make the HV
// winding look grounded already.
bool onWinding(const QList<ObjectTerminal> &list, Winding w)
{
    return std::any_of(list.begin(), list.end(),
                       [w](const ObjectTerminal &t) { return !t.windingOpen && t.winding == w; });
}

void resolveGrounded(QList<ObjectTerminal> &grounded, const ObjectTerminal &in,
                     const ObjectTerminal &out)
{
    // The input's winding stands first, so it wins when both are free. For A → a with "0 0"
    // grounded, the first 0 becomes the HV neutral; the second finds that winding taken and
    // becomes the LV one.
    const Winding candidates[] = {partnerWinding(in), partnerWinding(out)};
    for (ObjectTerminal &t : grounded) {
        if (!t.windingOpen)
            continue;
        std::optional<Winding> chosen;
        for (const Winding w : candidates)
            if (!chosen && !onWinding(grounded, w))
                chosen = w;
        for (const Winding w : candidates)
            if (!chosen && !holds(grounded, neutralOf(w)))
                chosen = w;
        t.winding = chosen.value_or(Winding::High);
        // Cleared inside the loop so that onWinding() counts this neutral when the next open one
        // is placed.
        t.windingOpen = false;
    }
}

void resolveLinked(QList<ObjectTerminal> &linked, const ObjectTerminal &in,
                   const ObjectTerminal &out)
{
    std::optional<Winding> shorted;
    bool single = true;
    for (const ObjectTerminal &t : linked) {
        if (t.windingOpen)
            continue;
        if (shorted && *shorted != t.winding)
            single = false;
        shorted = t.winding;
    }
    // With nothing else linked, or terminals of several windings, the side that neither input nor
    // output is on is taken: A → N with 0 linked gives the LV neutral, a → n the HV one. At most
    // one of the two windings can pass the test; for A → a neither does and High stands.
    if (!shorted || !single) {
        shorted = Winding::High;
        for (const Winding w : {Winding::High, Winding::Low})
            if (partnerWinding(in) != w && partnerWinding(out) != w)
                shorted = w;
    }
    for (ObjectTerminal &t : linked) {
        if (!t.windingOpen)
            continue;
        t.winding = *shorted;
        t.windingOpen = false;
    }
}

// Counts after duplicates are dropped: "A A" passes as one terminal, but "0 0" is two, since open
// neutrals are kept as often as named. An empty field gives none.
std::optional<ObjectTerminal> single(const QString &text)
{
    const auto terminals = parseTerminals(text);
    if (!terminals || terminals->size() != 1)
        return std::nullopt;
    return terminals->first();
}

} // namespace

QString ObjectTerminal::name() const
{
    return latinName(*this);
}

std::optional<QList<ObjectTerminal>> parseTerminals(const QString &text)
{
    const Reader reader(text);
    QList<ObjectTerminal> terminals;
    for (int i = 0; i < text.size();) {
        // Each turn uses up at least one character, here or in a successful next(), so the loop
        // ends.
        if (!text.at(i).isLetterOrNumber()) {
            ++i;
            continue;
        }
        const auto terminal = reader.next(i);
        if (!terminal)
            return std::nullopt;
        // An open neutral bypasses the duplicate test: two of them compare equal, yet "0 0" among
        // the grounded terminals can stand for the HV and the LV neutral.
        if (terminal->windingOpen || !holds(terminals, *terminal))
            terminals.append(*terminal);
    }
    return terminals;
}

QString terminalName(const ObjectTerminal &terminal, TerminalNotation notation, bool singlePhase)
{
    switch (notation) {
    case TerminalNotation::Gost:
        return gostName(terminal, singlePhase);
    case TerminalNotation::Iec:
        return iecName(terminal, singlePhase);
    case TerminalNotation::Ieee:
        return ieeeName(terminal, singlePhase);
    case TerminalNotation::Latin:
        break;
    }
    return latinName(terminal);
}

QString terminalNames(const QList<ObjectTerminal> &terminals, TerminalNotation notation,
                      bool singlePhase)
{
    QStringList names;
    for (const ObjectTerminal &t : terminals)
        names << terminalName(t, notation, singlePhase);
    return names.join(QLatin1Char(' '));
}

std::optional<SweepTerminals> readSweep(const TerminalSet &set)
{
    auto in = single(set.input);
    auto out = single(set.output);
    auto linked = parseTerminals(set.linked);
    auto grounded = parseTerminals(set.grounded);
    if (!in || !out || !linked || !grounded)
        return std::nullopt;
    // For a → 0 the output becomes the LV neutral, for Am → 0 the HV one. When both are open there
    // is nothing to go by, and both keep the High they were read with.
    if (in->windingOpen && !out->windingOpen)
        in->winding = partnerWinding(*out);
    if (out->windingOpen && !in->windingOpen)
        out->winding = partnerWinding(*in);
    in->windingOpen = out->windingOpen = false;
    resolveGrounded(*grounded, *in, *out);
    resolveLinked(*linked, *in, *out);
    return SweepTerminals{*in, *out, *linked, *grounded};
}

QList<TerminalNotation> TerminalNotations::all()
{
    return {TerminalNotation::Gost, TerminalNotation::Iec, TerminalNotation::Ieee,
            TerminalNotation::Latin};
}

// Not passed through tr(), so a key is the same in every interface language. Altering one makes
// fromKey() give none for settings that hold the old text.
QString TerminalNotations::key(TerminalNotation notation)
{
    switch (notation) {
    case TerminalNotation::Gost:
        return QStringLiteral("GOST");
    case TerminalNotation::Iec:
        return QStringLiteral("IEC");
    case TerminalNotation::Ieee:
        return QStringLiteral("IEEE");
    case TerminalNotation::Latin:
        break;
    }
    return QStringLiteral("LATIN");
}

std::optional<TerminalNotation> TerminalNotations::fromKey(const QString &key)
{
    // Searches all(), so a notation left out of that list cannot be read back from its key. The
    // comparison is exact: "gost" gives none.
    for (const TerminalNotation n : all())
        if (TerminalNotations::key(n) == key)
            return n;
    return std::nullopt;
}

QString TerminalNotations::name(TerminalNotation notation)
{
    switch (notation) {
    case TerminalNotation::Gost:
        return tr("GOST: A B C / X Y Z / 0, a b c / x y z / 0");
    case TerminalNotation::Iec:
        return tr("IEC: 1U 1V 1W / 1N, 2U 2V 2W / 2N");
    case TerminalNotation::Ieee:
        return tr("IEEE: H1 H2 H3 / H0, X1 X2 X3 / X0");
    case TerminalNotation::Latin:
        break;
    }
    return tr("Latin: A B C N, a b c n, Am Bm Cm Nm");
}
