#pragma once

#include <QList>
#include <QString>
#include <optional>

// One terminal of a simulated unit: the winding it belongs to and its phase, or the neutral.
struct UnitTerminal
{
    enum class Winding { High, Middle, Low };

    Winding winding = Winding::High;
    char phase = 'A'; // 'A', 'B', 'C', or 'N' for the neutral

    bool operator==(const UnitTerminal &other) const
    {
        return winding == other.winding && phase == other.phase;
    }
    bool isNeutral() const { return phase == 'N'; }
    // "A", "Am", "a", "N", "Nm", "n".
    QString name() const;

    // A terminal in the markings in use: A B C N / a b c n / Am Bm Cm Nm (letters Latin or
    // Cyrillic, GOST's 0 and 0м for the neutrals, X Y Z and x y z for the winding ends, which a
    // star joins at its neutral), IEC 1U 1V 1W 1N (2 the LV winding, 3 the MV), IEEE H1 H2 H3 H0
    // (X the LV winding, Y the MV).
    static std::optional<UnitTerminal> parse(const QString &text);
    // Terminals separated by spaces, commas, semicolons or plus signs; an empty text is none.
    static std::optional<QList<UnitTerminal>> parseList(const QString &text);
};

// The leads of one sweep on a unit: the generator and reference channel on the input, the
// response channel on the output, some terminals linked together, some grounded to the tank.
// Every terminal not named floats.
struct UnitConnection
{
    UnitTerminal input;
    UnitTerminal output;
    QList<UnitTerminal> linked;
    QList<UnitTerminal> grounded;

    static std::optional<UnitConnection> fromFields(const QString &input, const QString &output,
                                                    const QString &linked, const QString &grounded,
                                                    QString *error);

    // The file the program writes before each run when ORVIX_DEMO_CONNECTION_FILE names one:
    // UTF-8 lines "input=...", "output=...", "linked=...", "grounded=..." with the fields as
    // the measurement has them. Unknown keys are skipped.
    static std::optional<UnitConnection> readFile(const QString &path, QString *error);
};
