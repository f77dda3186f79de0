/*
 * Turns terminal markings in several notations into pairs of winding and phase, and builds from
 * them the wiring of one sweep. Text goes from readFile, which picks four fields out of key=value
 * lines, through fromFields to parse and parseList, where look-alike letters are replaced before
 * two marking readers are tried in turn. Failure comes back as an empty optional, and fromFields
 * and readFile also describe it in the caller's error string when one is given.
 */
#include "unitconnection.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

using Winding = UnitTerminal::Winding;

// Cyrillic letters that look like the Latin ones of the markings, and the letter O for zero.
QString latinised(const QString &text)
{
    // The two strings are paired by position, so a letter added to one needs its partner at the
    // same index in the other.
    static const QString cyrillic = QStringLiteral("АВСаеосМмХхУуОо");
    static const QString latin = QStringLiteral("ABCaeocMmXxYy00");
    QString result = text;
    for (QChar &c : result) {
        const qsizetype at = cyrillic.indexOf(c);
        if (at >= 0)
            c = latin.at(at);
    }
    // GOST writes the B phase of the LV winding with the Cyrillic letter that looks like b.
    result.replace(QChar(0x0432), QLatin1Char('b'));
    return result;
}

// IEC 1U ... 3N (the winding's number, then the phase letter) and IEEE H1 ... Y0 (the winding's
// letter, then the phase number with 0 for the neutral).
std::optional<UnitTerminal> standardMarking(const QString &t)
{
    if (t.size() != 2)
        return std::nullopt;
    static const QString iecWindings = QStringLiteral("123");
    static const QString iecPhases = QStringLiteral("UVWN");
    static const QString ieeeWindings = QStringLiteral("HYX");
    static const QString ieeePhases = QStringLiteral("1230");
    // Follows the order of iecWindings: "3V" finds indexes 2 and 1, which give Middle and 'B'.
    const Winding windings[] = {Winding::High, Winding::Low, Winding::Middle};
    // Follows HYX, where the middle winding comes second, so it can't share the table above: "X0"
    // finds indexes 2 and 3, which give Low and 'N'.
    const Winding ieeeOrder[] = {Winding::High, Winding::Middle, Winding::Low};
    const qsizetype iecWinding = iecWindings.indexOf(t.at(0));
    const qsizetype iecPhase = iecPhases.indexOf(t.at(1).toUpper());
    // Both lookups must succeed, since the -1 of a failed one would index outside the tables.
    if (iecWinding >= 0 && iecPhase >= 0)
        return UnitTerminal{windings[iecWinding], "ABCN"[iecPhase]};
    const qsizetype ieeeWinding = ieeeWindings.indexOf(t.at(0).toUpper());
    const qsizetype ieeePhase = ieeePhases.indexOf(t.at(1));
    if (ieeeWinding >= 0 && ieeePhase >= 0)
        return UnitTerminal{ieeeOrder[ieeeWinding], "ABCN"[ieeePhase]};
    return std::nullopt;
}

std::optional<UnitTerminal> letterMarking(const QString &t)
{
    const bool middle =
        t.size() == 2 && (t.at(1) == QLatin1Char('m') || t.at(1) == QLatin1Char('M'));
    if (t.size() != 1 && !middle)
        return std::nullopt;
    const QChar c = t.at(0);
    if (c == QLatin1Char('0'))
        return UnitTerminal{middle ? Winding::Middle : Winding::High, 'N'};
    // The three strings run in step: X is at index 4 of upper, and phases[4] is 'N', so a winding
    // end reads as the neutral.
    static const QString upper = QStringLiteral("ABCNXYZ");
    static const QString lower = QStringLiteral("abcnxyz");
    const char phases[] = "ABCNNNN";
    qsizetype at = upper.indexOf(c);
    if (at >= 0)
        return UnitTerminal{middle ? Winding::Middle : Winding::High, phases[at]};
    at = lower.indexOf(c);
    // The m suffix goes with capitals and 0: "Am" is phase A of the middle winding, while "am" is
    // refused.
    if (at >= 0 && !middle)
        return UnitTerminal{Winding::Low, phases[at]};
    return std::nullopt;
}

} // namespace

// The result can be given back to parse and yields the same terminal, because the case and the m
// suffix carry the winding.
QString UnitTerminal::name() const
{
    QString text{QLatin1Char(phase)};
    if (winding == Winding::Middle)
        text += QLatin1Char('m');
    else if (winding == Winding::Low)
        text = text.toLower();
    return text;
}

std::optional<UnitTerminal> UnitTerminal::parse(const QString &text)
{
    const QString t = latinised(text.trimmed());
    // The two readers can't both accept a text: the standard markings end in U, V, W, N or a
    // digit, the two-character letter markings in m.
    if (const auto standard = standardMarking(t))
        return standard;
    return letterMarking(t);
}

// One part that can't be read rejects the whole list, so a caller never gets a shortened one.
// Duplicates stay: "X Y Z" gives the HV neutral three times.
std::optional<QList<UnitTerminal>> UnitTerminal::parseList(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;+]+"));
    QList<UnitTerminal> terminals;
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
        const auto terminal = parse(part);
        if (!terminal)
            return std::nullopt;
        terminals.append(*terminal);
    }
    return terminals;
}

std::optional<UnitConnection> UnitConnection::fromFields(const QString &input,
                                                         const QString &output,
                                                         const QString &linked,
                                                         const QString &grounded, QString *error)
{
    // An empty input or output fails to parse, so these two are required, while an empty linked or
    // grounded text gives an empty list.
    const auto in = UnitTerminal::parse(input);
    const auto out = UnitTerminal::parse(output);
    const auto linkedTerminals = UnitTerminal::parseList(linked);
    const auto groundedTerminals = UnitTerminal::parseList(grounded);
    QString reason;
    if (!in)
        reason = QStringLiteral("input terminal \"%1\" not understood").arg(input);
    else if (!out)
        reason = QStringLiteral("output terminal \"%1\" not understood").arg(output);
    else if (!linkedTerminals)
        reason = QStringLiteral("linked terminals \"%1\" not understood").arg(linked);
    else if (!groundedTerminals)
        reason = QStringLiteral("grounded terminals \"%1\" not understood").arg(grounded);
    // Each reason above has fixed words in it, so an empty one means that all four fields were
    // read. If several are bad, the first in the order of the checks is reported.
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    return UnitConnection{*in, *out, *linkedTerminals, *groundedTerminals};
}

std::optional<UnitConnection> UnitConnection::readFile(const QString &path, QString *error)
{
    QFile file(path);
    // The program writes a few short lines; anything much longer is not its file.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // Text past the first 4096 bytes is not looked at.
    const QString text = QString::fromUtf8(file.read(4096));
    // The indexes follow keys, and the call at the end passes them in that order. A key absent
    // from the file leaves its field empty, which fromFields then judges.
    QString fields[4];
    static const char *const keys[4] = {"input", "output", "linked", "grounded"};
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // Trimming also takes off the carriage return that a CRLF file leaves at the end of each
        // value. The line is cut at its first equals sign, and a key that comes twice keeps its
        // last value.
        const QString key = line.left(equals).trimmed();
        for (int k = 0; k < 4; ++k) {
            if (key == QLatin1String(keys[k]))
                fields[k] = line.mid(equals + 1).trimmed();
        }
    }
    return fromFields(fields[0], fields[1], fields[2], fields[3], error);
}
