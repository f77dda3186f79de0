#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What kind of SFRA sweep a measurement is, read from where the instrument was connected: the
// generator's terminal (input), the response channel's terminal (output), and the terminals linked
// together or grounded. Nothing is stored; the type follows the terminal fields.
//
// Terminal names: A B C N the HV winding, Am Bm Cm Nm the MV winding, a b c n the LV winding
// (N, Nm, n the neutrals). In the linked and grounded fields the names may be run together or
// separated by anything that is not a letter ("a b c", "a,b,c", "abc", "AmBmCm"). The Cyrillic
// letters that look like A B C a c (and в for b) are read as the Latin ones, since the fields are
// typed on a Russian keyboard as often as not.
enum class TestType {
    Other,
    EndToEndOpen,
    EndToEndShort,
    CapacitiveInterWinding,
    InductiveInterWinding
};

enum class Winding { High, Middle, Low };

struct ObjectTerminal
{
    Winding winding = Winding::High;
    char phase = 'A'; // 'A', 'B', 'C', or 'N' for the neutral

    bool isNeutral() const { return phase == 'N'; }
    QString name() const;
    bool operator==(const ObjectTerminal &other) const
    {
        return winding == other.winding && phase == other.phase;
    }
    bool operator!=(const ObjectTerminal &other) const { return !(*this == other); }
};

// The terminals named in a field, in order, each once; none when something in it is not a terminal.
std::optional<QList<ObjectTerminal>> parseTerminals(const QString &text);

// An autotransformer's series and common windings share the neutral N and have no insulation
// between them, so there A -> Am is the series winding end to end and Am -> N the common winding,
// not an inter-winding sweep. The four-field form reads every winding as separate.
TestType testTypeOf(const QString &input, const QString &output, const QString &linked,
                    const QString &grounded);
TestType testTypeOf(const QString &input, const QString &output, const QString &linked,
                    const QString &grounded, bool autotransformer);

struct TerminalSet
{
    QString input;
    QString output;
    QString linked;
    QString grounded;
};

// What one sweep says of its object being an autotransformer: it names a separate MV neutral Nm
// (then the object is not one), or it runs from an MV line terminal to the HV neutral N.
struct AutotransformerEvidence
{
    bool separateNeutral = false;
    bool commonWinding = false;
};
AutotransformerEvidence autotransformerEvidence(const TerminalSet &set);

// Whether an object's sweeps are those of an autotransformer: one of them runs from an MV line
// terminal to the HV neutral N, and none names a separate MV neutral Nm.
bool looksLikeAutotransformer(const QList<TerminalSet> &sets);

// The type of every sweep of one object, read with looksLikeAutotransformer() over all of them.
QList<TestType> testTypesOf(const QList<TerminalSet> &sets);

// Stable short keys for storage: "EEOC", "EESC", "CIW", "IIW", "OTHER".
QString testTypeKey(TestType type);
// The type of a stored key; Other for a key this program does not know.
TestType testTypeFromKey(const QString &key);
// The user's name of the type, translated in the "TestType" context.
QString testTypeName(TestType type);
// Its abbreviation for narrow table columns (Russian: ХХ, КЗ, Ёмк., Инд.).
QString testTypeShortName(TestType type);
