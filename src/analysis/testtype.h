#pragma once

#include "analysis/terminals.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What kind of SFRA sweep a measurement is, read from where the instrument was connected: the
// generator's terminal (input), the response channel's terminal (output), and the terminals linked
// together or grounded. Nothing is stored; the type follows the terminal fields.
//
// The terminals are read in any of the markings terminals.h describes, each into one model, so
// that "A → 0", "A → N", "1U → 1N" and "H1 → H0" are one sweep.
enum class TestType {
    Other,
    EndToEndOpen,
    EndToEndShort,
    CapacitiveInterWinding,
    InductiveInterWinding
};

// An autotransformer's series and common windings share the neutral N and have no insulation
// between them, so there A -> Am is the series winding end to end and Am -> N the common winding,
// not an inter-winding sweep. The four-field form reads every winding as separate.
TestType testTypeOf(const QString &input, const QString &output, const QString &linked,
                    const QString &grounded);
TestType testTypeOf(const QString &input, const QString &output, const QString &linked,
                    const QString &grounded, bool autotransformer);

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

// What looks wrong in a connection, in the user's words, one text per fault; none for a
// plausible one or one whose input and output are not terminals (its type says Other then). A
// sweep from a terminal to itself; linked terminals that are not one winding's line terminals
// (a b c; a single-phase winding's two ends); a shorted winding linked with its neutral; linked
// terminals on the winding measured. These warn, they do not forbid.
QStringList connectionWarnings(const TerminalSet &set);

// Stable short keys for storage: "EEOC", "EESC", "CIW", "IIW", "OTHER".
QString testTypeKey(TestType type);
// The type of a stored key; Other for a key this program does not know.
TestType testTypeFromKey(const QString &key);
// The user's name of the type, translated in the "TestType" context.
QString testTypeName(TestType type);
// Its abbreviation for narrow table columns (Russian: ХХ, КЗ, Ёмк., Инд.).
QString testTypeShortName(TestType type);
