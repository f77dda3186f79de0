#pragma once

#include "analysis/terminals.h"
#include "analysis/testtype.h"
#include "analysis/vectorgroup.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The sweeps that field practice asks for on one kind of unit: for each winding arrangement a
// table of test rows written in winding roles (the HV, MV and LV windings, a phase's line
// terminal, the far end of its winding on that limb), turned into terminals for the connections
// and the vector group of the unit at hand, once per limb, and written in the chosen marking.
//
// Taps as common practice has them: every sweep at the extreme tap of each tap changer (the most
// effective turns in circuit), and the further positions of a tap changer only for the
// end-to-end sweeps of the winding that carries it.
class TestPlan
{
    Q_DECLARE_TR_FUNCTIONS(TestPlan)

public:
    enum class Arrangement {
        SinglePhaseTwoWinding,
        ThreePhaseTwoWinding,
        Autotransformer,             // series and common winding, tertiary buried or absent
        AutotransformerWithTertiary, // the tertiary's terminals brought out as a b c
        ThreeWinding,
        ThreePhaseReactor,
        SinglePhaseReactor
    };
    using Connection = WindingConnection;

    struct TapChanger
    {
        bool present = false;
        Winding winding = Winding::High;
        QString extreme;    // the position every sweep is made at
        QStringList others; // positions for the tapped winding's end-to-end sweeps only
    };

    struct Settings
    {
        Arrangement arrangement = Arrangement::ThreePhaseTwoWinding;
        // Ignored where the arrangement fixes them: a single-phase unit's windings end at N and n,
        // an autotransformer's HV and MV are a star with the common neutral N.
        Connection high = Connection::StarWithNeutral;
        Connection middle = Connection::StarWithNeutral;
        Connection low = Connection::Delta;
        // Clock numbers of the vector group: by how many 30-degree steps the MV and LV windings lag
        // the HV winding (YNd11: low 11). They decide which terminals each limb's winding lies
        // between.
        int middleClock = 0;
        int lowClock = 11;
        TapChanger onLoad;      // РПН
        TapChanger deEnergised; // ПБВ
        // The test types wanted; none means all of them.
        QList<TestType> types;
        TerminalNotation notation = TerminalNotation::Latin;
    };

    struct Sweep
    {
        TestType type = TestType::Other;
        // The connection in the plan's marking.
        QString input;
        QString output;
        QString linked;
        QString grounded;
        // The limb whose winding the sweep measures ('A', 'B', 'C'); for a winding that is not
        // on one limb (a star without neutral, a zigzag) the limb of its line terminal's phase.
        char limb = 'A';
        // The winding the end-to-end sweep runs through, the input's for an inter-winding one.
        Winding winding = Winding::High;
        QString positionOLTC; // empty: no on-load tap changer
        QString positionDETC; // empty: no de-energised tap changer
    };

    static QList<Sweep> sweeps(const Settings &settings);

    // The unit the vector group describes; its tap changers, types and marking are left as they
    // are in base.
    static Settings settingsFor(const VectorGroup &group, Settings base);
    static VectorGroup vectorGroupOf(const Settings &settings);

    static QString arrangementName(Arrangement arrangement);
    static QString connectionName(Connection connection);
    static QList<Arrangement> arrangements();
    static QList<Connection> connections();
    // "РПН 1", "ПБВ 3", both comma-separated; empty without a tap changer.
    static QString tapText(const Sweep &sweep);

    // The clock number a winding of this connection most often has against an HV star (or delta)
    // winding: 11 for a star/delta pair, 0 otherwise.
    static int usualClock(Connection high, Connection other);
};
