#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <optional>

// The terminals of a unit as the connection fields of a sweep name them. Every marking in use is
// read into one model: the winding (HV, MV, LV), the phase, and whether the terminal is the start
// (line terminal) of the phase winding, its end, or the winding's neutral.
//
//   GOST    A B C / X Y Z / 0, a b c / x y z / 0, Aм Bм Cм / Xм Yм Zм / 0м
//   IEC     1U 1V 1W / 1N (HV), 2U 2V 2W / 2N (LV), 3U 3V 3W / 3N (MV or tertiary);
//           1U1 and 1U2 for the two ends of a phase winding
//   IEEE    H1 H2 H3 / H0 (HV), X1 X2 X3 / X0 (LV), Y1 Y2 Y3 / Y0 (MV or tertiary)
//   Latin   A B C N, a b c n, Am Bm Cm Nm
//
// The letters may be Latin or the Cyrillic ones that look the same (А В С Х У, в for b, О for
// the neutral 0), the MV mark m or м. Case tells HV from LV in the letter markings; IEC and IEEE
// markings are read in any case. In a field of several terminals the names may be run together or
// separated by anything else ("a b c", "a,b,c", "abc", "AmBmCm", "2U 2V 2W").
enum class Winding { High, Middle, Low };

enum class TerminalNotation { Gost, Iec, Ieee, Latin };

struct ObjectTerminal
{
    Winding winding = Winding::High;
    char phase = 'A'; // 'A', 'B', 'C', or 'N' for the neutral
    // The end of the phase's winding (X Y Z) rather than its start (A B C).
    bool end = false;
    // A neutral written without its winding (GOST's "0" serves HV and LV alike): the sweep it is
    // named in decides whose it is, see readSweep().
    bool windingOpen = false;

    bool isNeutral() const { return phase == 'N'; }
    bool isLine() const { return !isNeutral() && !end; }
    // The name in the Latin marking (ends as X Y Z, x y z, Xm Ym Zm).
    QString name() const;
    bool operator==(const ObjectTerminal &other) const
    {
        return winding == other.winding && phase == other.phase && end == other.end;
    }
    bool operator!=(const ObjectTerminal &other) const { return !(*this == other); }
};

// The terminals named in a field, in order, each once (a neutral of open winding as often as it
// is named); none when something in it is not a terminal.
std::optional<QList<ObjectTerminal>> parseTerminals(const QString &text);

// The terminal's name in a marking. On a single-phase unit the far end of a winding is written as
// its end (A–X, a–x; H1–H2; 1U–1N; A–N in the Latin marking), and the model holds it as the
// winding's neutral.
QString terminalName(const ObjectTerminal &terminal, TerminalNotation notation,
                     bool singlePhase = false);
// The names blank-separated.
QString terminalNames(const QList<ObjectTerminal> &terminals, TerminalNotation notation,
                      bool singlePhase = false);

struct TerminalSet
{
    QString input;
    QString output;
    QString linked;
    QString grounded;
};

// One sweep's connection read into the model, every neutral given its winding.
struct SweepTerminals
{
    ObjectTerminal input;
    ObjectTerminal output;
    QList<ObjectTerminal> linked;
    QList<ObjectTerminal> grounded;
};

// A bare neutral takes its winding from the sweep: in the input or output that of the other end
// (the HV one when the other end is on the MV winding, an autotransformer's common neutral, as
// the MV neutral is written 0м); among the grounded terminals that of the input's or the output's
// winding that has no other terminal grounded (A → a, grounded 0 c: the HV neutral); among the
// linked ones that of the winding they short. None when the input or the output is not exactly
// one terminal or a field holds something that is not a terminal.
std::optional<SweepTerminals> readSweep(const TerminalSet &set);

// Stable keys for the settings ("GOST", "IEC", "IEEE", "LATIN") and the user's names.
class TerminalNotations
{
    Q_DECLARE_TR_FUNCTIONS(TerminalNotations)

public:
    static QList<TerminalNotation> all();
    static QString key(TerminalNotation notation);
    static std::optional<TerminalNotation> fromKey(const QString &key);
    static QString name(TerminalNotation notation);
};
