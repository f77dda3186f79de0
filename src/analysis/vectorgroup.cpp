/*
 * Reads a written vector group into winding connections and clock numbers, writes it back as text,
 * and works out which terminals are joined inside the unit. Reading cleans the text, cuts it into
 * words and tries two notations on each, the slashed one first; the first word that fits wins. The
 * clock numbers then become voltage angles: the winding of a limb runs between terminals whose
 * voltage is parallel to that of a reference winding on the same limb. joined() uses this to
 * replace a winding's far end by the terminal it is connected to, so that differently written
 * sweeps can be compared.
 */
#include "vectorgroup.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {

ObjectTerminal neutralOf(Winding w)
{
    return ObjectTerminal{w, 'N', false, false};
}

ObjectTerminal lineOf(Winding w, char phase)
{
    return ObjectTerminal{w, phase, false, false};
}

// Steps round the cycle A, B, C, A. A delta winding runs from its line terminal to the next or the
// previous one, so both directions are needed. Only A, B and C are valid here.
char next(char phase)
{
    return phase == 'C' ? 'A' : char(phase + 1);
}

char previous(char phase)
{
    return phase == 'A' ? 'C' : char(phase - 1);
}

bool parallel(double a, double b)
{
    // Opposite directions count as parallel, since a winding may be wound or connected the other
    // way round: clock 6 lies 180 degrees from clock 0 and still shares its limb. Both ends of the
    // range are tested because rounding can leave a difference just below 180.
    const double apart = std::fmod(std::abs(a - b), 180.0);
    return apart < 1e-6 || apart > 180.0 - 1e-6;
}

bool isStar(WindingConnection c)
{
    return c == WindingConnection::StarWithNeutral || c == WindingConnection::Star;
}

bool isZigzag(WindingConnection c)
{
    return c == WindingConnection::ZigzagWithNeutral || c == WindingConnection::Zigzag;
}

// The angle of the star voltage of a phase of a winding that lags HV phase A by clock steps.
double starAngle(int clock, char phase)
{
    // Lagging is negative: clock 11 puts phase A at -330 degrees, the same direction as +30.
    // Angles are not reduced to one turn, which parallel() allows for.
    const double offset = phase == 'B' ? -120.0 : phase == 'C' ? 120.0 : 0.0;
    return -30.0 * clock + offset;
}

// Accepts either case. A delta has no neutral, so the flag is ignored for it; the single-phase
// letter is not known here and the callers deal with it first.
std::optional<WindingConnection> connectionOf(QChar letter, bool neutral)
{
    switch (letter.toUpper().unicode()) {
    case 'Y':
        return neutral ? WindingConnection::StarWithNeutral : WindingConnection::Star;
    case 'Z':
        return neutral ? WindingConnection::ZigzagWithNeutral : WindingConnection::Zigzag;
    case 'D':
        return WindingConnection::Delta;
    default:
        return std::nullopt;
    }
}

QString letters(WindingConnection c, bool upper)
{
    QString text;
    switch (c) {
    case WindingConnection::StarWithNeutral:
        text = QStringLiteral("yn");
        break;
    case WindingConnection::Star:
        text = QStringLiteral("y");
        break;
    case WindingConnection::Delta:
        text = QStringLiteral("d");
        break;
    case WindingConnection::ZigzagWithNeutral:
        text = QStringLiteral("zn");
        break;
    case WindingConnection::Zigzag:
        text = QStringLiteral("z");
        break;
    }
    return upper ? text.toUpper() : text;
}

// Cyrillic letters as the Latin ones they stand for, "авто" taken out (it marks the unit as an
// autotransformer), blanks around the separators dropped.
QString normalised(QString text, bool *autotransformer)
{
    static const QRegularExpression autoWord(QStringLiteral("[-\\s]*(авто|auto)"),
                                             QRegularExpression::CaseInsensitiveOption);
    *autotransformer = text.contains(autoWord);
    // Has to happen before the letters are replaced: the table turns the Cyrillic "а" into a Latin
    // one, after which the word would no longer match.
    text.remove(autoWord);
    static const QList<QPair<QChar, QChar>> letters = {
        {QChar(0x0423), QLatin1Char('Y')}, {QChar(0x0443), QLatin1Char('y')},
        {QChar(0x0414), QLatin1Char('D')}, {QChar(0x0434), QLatin1Char('d')},
        {QChar(0x0394), QLatin1Char('D')}, {QChar(0x03B4), QLatin1Char('d')},
        {QChar(0x041D), QLatin1Char('N')}, {QChar(0x043D), QLatin1Char('n')},
        {QChar(0x0430), QLatin1Char('a')}, {QChar(0x2013), QLatin1Char('-')},
        {QChar(0x2014), QLatin1Char('-')}, {QChar(0x2212), QLatin1Char('-')}};
    for (const auto &pair : letters)
        text.replace(pair.first, pair.second);
    // readVectorGroup() splits at blanks, so "Y / D - 11" must first become "Y/D-11" to stay one
    // word.
    static const QRegularExpression separator(QStringLiteral("\\s*([/-])\\s*"));
    text.replace(separator, QStringLiteral("\\1"));
    return text;
}

bool validClock(int clock)
{
    // The patterns admit two digits, so 12 to 99 can be written; they are refused, 12 included,
    // and not reduced to 0 to 11.
    return clock >= 0 && clock <= 11;
}

// "Yn/D-11", "Y0/D-11", "Yn/Yn/D-0-11", "1/1-0".
std::optional<VectorGroup> slashed(const QString &word, bool autotransformer)
{
    static const QRegularExpression form(
        QStringLiteral("^([YDZI1])([N0]?)(?:/([YDZI1])([N0]?))?(?:/([YDZI1])([N0]?))?"
                       "(?:-(\\d{1,2})(?:-(\\d{1,2}))?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // The slashed parts of the pattern are optional, so a bare "YN" would match it too. Requiring
    // a slash leaves such words to compact().
    if (!word.contains(QLatin1Char('/')))
        return std::nullopt;
    const QRegularExpressionMatch m = form.match(word);
    if (!m.hasMatch())
        return std::nullopt;
    QList<std::optional<WindingConnection>> windings;
    bool singlePhase = false;
    for (int i = 0; i < 3; ++i) {
        const QString letter = m.captured(1 + 2 * i);
        if (letter.isEmpty())
            continue;
        // A single-phase winding is stored as a star with neutral, because its second end is
        // treated as the neutral throughout. One such winding marks the whole unit as
        // single-phase.
        if (letter == QLatin1String("1") ||
            letter.compare(QLatin1String("I"), Qt::CaseInsensitive) == 0) {
            singlePhase = true;
            windings.append(WindingConnection::StarWithNeutral);
            continue;
        }
        windings.append(connectionOf(letter.at(0), !m.captured(2 + 2 * i).isEmpty()));
    }
    QList<int> clocks;
    // Captures 7 and 8 are the clocks, after three pairs of letter and neutral mark. Absent clocks
    // are left out, and value() below supplies 0 for them.
    for (int i = 7; i <= 8; ++i)
        if (!m.captured(i).isEmpty())
            clocks.append(m.captured(i).toInt());
    for (int clock : clocks)
        if (!validClock(clock))
            return std::nullopt;
    VectorGroup group;
    group.singlePhase = singlePhase;
    group.high = *windings[0];
    // Two windings but two clocks: the first clock is that of the MV winding, which the notation
    // does not spell out. "Yn/D-0-11" marked as an autotransformer gives an MV star and an LV
    // delta at 11.
    if (windings.size() == 2 && autotransformer && clocks.size() == 2) {
        group.autotransformer = true;
        group.middle = WindingConnection::StarWithNeutral;
        group.low = windings[1];
        group.lowClock = clocks[1];
    } else if (windings.size() == 2) {
        group.autotransformer = autotransformer;
        if (autotransformer)
            group.middle = WindingConnection::StarWithNeutral;
        group.low = windings[1];
        group.lowClock = clocks.value(0, 0);
    } else if (windings.size() == 3) {
        group.middle = windings[1];
        group.middleClock = clocks.value(0, 0);
        group.low = windings[2];
        group.lowClock = clocks.value(1, 0);
    } else if (autotransformer) {
        group.autotransformer = true;
        group.middle = WindingConnection::StarWithNeutral;
    }
    if (singlePhase)
        group.lowClock = 0;
    return group;
}

// "YNd11", "Dyn1", "YNyn0d11", "YNa0d11", "Ii0", "YN" (a reactor).
std::optional<VectorGroup> compact(const QString &word, bool autotransformer)
{
    if (word.isEmpty())
        return std::nullopt;
    int i = 0;
    const QChar first = word.at(i++);
    VectorGroup group;
    group.autotransformer = autotransformer;
    bool neutral = false;
    if (i < word.size() && (word.at(i) == QLatin1Char('N') || word.at(i) == QLatin1Char('n'))) {
        neutral = true;
        ++i;
    }
    if (first == QLatin1Char('I')) {
        group.singlePhase = true;
        // As in the slashed form, the far end of a single-phase winding is its neutral.
        group.high = WindingConnection::StarWithNeutral;
    } else if (first.isUpper() && connectionOf(first, neutral)) {
        group.high = *connectionOf(first, neutral);
    } else {
        return std::nullopt;
    }
    struct Other
    {
        std::optional<WindingConnection> connection; // none: an autotransformer's common winding
        int clock;
    };
    QList<Other> others;
    // Each turn reads one winding: a letter, perhaps n, then at most two digits. In "YNa0d11" the
    // first turn takes a with 0, the second d with 11. A character that fits nowhere rejects the
    // whole word.
    while (i < word.size()) {
        const QChar letter = word.at(i++);
        Other other{std::nullopt, 0};
        if (letter == QLatin1Char('a')) {
            group.autotransformer = true;
        } else if (letter == QLatin1Char('i') && group.singlePhase) {
            other.connection = WindingConnection::StarWithNeutral;
        } else if (letter.isLower() && connectionOf(letter, false)) {
            // An n after d is not consumed; the next turn meets it as a winding letter and rejects
            // the word.
            const bool n =
                i < word.size() && word.at(i) == QLatin1Char('n') && letter != QLatin1Char('d');
            if (n)
                ++i;
            other.connection = connectionOf(letter, n);
        } else {
            return std::nullopt;
        }
        const int digits = i;
        while (i < word.size() && word.at(i).isDigit() && i - digits < 2)
            ++i;
        // Without digits the text is empty and toInt() gives 0, so "Dyn" reads as clock 0.
        other.clock = word.mid(digits, i - digits).toInt();
        if (!validClock(other.clock))
            return std::nullopt;
        others.append(other);
    }
    // Only a leading a stands for the common winding. It becomes the MV star and is removed, so
    // what remains is the LV winding. A unit marked by the word alone gets the same MV star below.
    if (!others.isEmpty() && !others.first().connection) {
        group.middle = WindingConnection::StarWithNeutral;
        others.removeFirst();
    } else if (group.autotransformer) {
        group.middle = WindingConnection::StarWithNeutral;
    }
    // An entry still without a connection is an a in a later place, as in "YNd11a0", which is
    // refused.
    for (const Other &other : others)
        if (!other.connection)
            return std::nullopt;
    if (others.size() == 1) {
        group.low = others[0].connection;
        group.lowClock = group.singlePhase ? 0 : others[0].clock;
    } else if (others.size() == 2 && !group.autotransformer) {
        // The order is HV, MV, LV: "YNyn0d11" gives an MV star at 0 and an LV delta at 11. A lone
        // second winding is LV, not MV, as the branch above has it.
        group.middle = others[0].connection;
        group.middleClock = others[0].clock;
        group.low = others[1].connection;
        group.lowClock = others[1].clock;
    } else if (!others.isEmpty()) {
        return std::nullopt;
    }
    return group;
}

} // namespace

// The HV winding is always there; MV and LV are empty when the unit lacks them, and callers must
// check.
std::optional<WindingConnection> VectorGroup::connection(Winding w) const
{
    switch (w) {
    case Winding::High:
        return high;
    case Winding::Middle:
        return middle;
    case Winding::Low:
        break;
    }
    return low;
}

int VectorGroup::clock(Winding w) const
{
    // The stored clocks are bypassed for a single-phase unit and for an autotransformer's MV
    // winding, since these are in phase with HV by construction.
    if (singlePhase)
        return 0;
    switch (w) {
    case Winding::High:
        return 0;
    case Winding::Middle:
        return autotransformer ? 0 : middleClock;
    case Winding::Low:
        break;
    }
    return lowClock;
}

// Finds the terminal at the other end of the winding that sits on a limb, starting from that
// limb's line terminal. Nothing is returned when the winding is absent, its far end is not a
// terminal, or the clock number does not fit a winding on one limb. For YNd11 and limb A the
// reference is 0 and the LV star angle -330; minus 30 that is -360, parallel to 0, so the winding
// runs from a to c.
std::optional<ObjectTerminal> VectorGroup::limbFarEnd(Winding w, char limb) const
{
    const auto c = connection(w);
    if (!c)
        return std::nullopt;
    if (singlePhase)
        return limb == 'A' ? std::optional<ObjectTerminal>(neutralOf(w)) : std::nullopt;
    if (autotransformer && w == Winding::Middle)
        return neutralOf(Winding::High);
    // Limb A is the limb of the first star winding's phase A; with none, the convention that
    // an HV delta's phase A winding runs from A to B.
    std::optional<double> reference;
    // The first star found is the reference, HV before LV before MV. For Dyn1 that is the LV star
    // at -30 degrees; the HV delta, at 0 minus 30, matches it, so its limb A winding runs from A
    // to C.
    for (const Winding s : {Winding::High, Winding::Low, Winding::Middle}) {
        const auto sc = connection(s);
        if (!reference && sc && isStar(*sc))
            reference = starAngle(clock(s), limb);
    }
    // The added 30 degrees are those of the voltage from A to B against the star voltage of A, so
    // an HV delta matches the "next" test below and gives B.
    if (!reference)
        reference = starAngle(0, limb) + 30.0;
    const double own = starAngle(clock(w), limb);
    switch (*c) {
    case WindingConnection::StarWithNeutral:
        // A star at clock 6 passes, being opposite to an HV star; one at clock 1 is 30 degrees off
        // and does not lie on that limb.
        if (!parallel(own, *reference))
            return std::nullopt;
        return neutralOf(w);
    case WindingConnection::Star:
    // A star without neutral has no terminal at its star point, and a zigzag phase is divided
    // between two limbs, so neither has a far end to name.
    case WindingConnection::ZigzagWithNeutral:
    case WindingConnection::Zigzag:
        return std::nullopt;
    case WindingConnection::Delta:
        break;
    }
    // The voltage to the next phase leads the star voltage by 30 degrees; the one to the previous
    // phase lags it by 30. An even clock against a star, such as YNd0, matches neither.
    if (parallel(own + 30.0, *reference))
        return lineOf(w, next(limb));
    if (parallel(own - 30.0, *reference))
        return lineOf(w, previous(limb));
    return std::nullopt;
}

ObjectTerminal VectorGroup::joined(const ObjectTerminal &t) const
{
    if (autotransformer && t.isNeutral() && t.winding == Winding::Middle)
        return neutralOf(Winding::High);
    const auto c = connection(t.winding);
    // The second end of a single-phase winding may be written as an end or as line B; both become
    // the neutral.
    if (singlePhase && c && (t.end || (t.isLine() && t.phase == 'B')))
        return neutralOf(t.winding);
    if (!t.end || !c)
        return t;
    // The ends of a star or zigzag meet at the neutral, even if it is not brought out. The second
    // call turns an autotransformer's MV neutral into N and goes no deeper, since a neutral is not
    // an end.
    if (isStar(*c) || isZigzag(*c))
        return joined(neutralOf(t.winding));
    // In a delta each end is tied to another phase's line terminal: in YNd11 x becomes c. If the
    // clock does not determine it, the terminal is returned as it was.
    if (const auto far = limbFarEnd(t.winding, t.phase))
        return *far;
    return t;
}

SweepTerminals VectorGroup::joined(const SweepTerminals &sweep) const
{
    SweepTerminals result{joined(sweep.input), joined(sweep.output), {}, {}};
    // Order is kept and duplicates are not removed: x y z linked on a star become the same neutral
    // three times.
    for (const ObjectTerminal &t : sweep.linked)
        result.linked.append(joined(t));
    for (const ObjectTerminal &t : sweep.grounded)
        result.grounded.append(joined(t));
    return result;
}

QString VectorGroup::text() const
{
    // Clocks and an MV winding are not written for a single-phase unit.
    if (singlePhase)
        return low ? QStringLiteral("Ii0") : QStringLiteral("I");
    QString text = letters(high, true);
    // The MV star is implied by a0, so middle and middleClock are not consulted. An HV star with
    // neutral and an LV delta at 11 give "YNa0d11", which compact() reads back.
    if (autotransformer)
        text += QStringLiteral("a0");
    else if (middle)
        text += letters(*middle, false) + QString::number(middleClock);
    if (low)
        text += letters(*low, false) + QString::number(lowClock);
    return text;
}

std::optional<VectorGroup> readVectorGroup(const QString &text)
{
    bool autotransformer = false;
    // The autotransformer mark is taken from the whole text, so it applies even when it stands
    // apart from the group, as in "YNd11 авто".
    const QString clean = normalised(text, &autotransformer);
    static const QRegularExpression words(QStringLiteral("[\\s,;()]+"));
    for (const QString &word : clean.split(words, Qt::SkipEmptyParts)) {
        if (auto group = slashed(word, autotransformer))
            return group;
        if (auto group = compact(word, autotransformer))
            return group;
    }
    return std::nullopt;
}
