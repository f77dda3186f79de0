#pragma once

#include "analysis/testtype.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// The sweeps that field practice asks for on one kind of unit: for each winding arrangement a
// table of test rows written in winding roles (the HV, MV and LV windings, a phase's line
// terminal, the far end of its winding), turned into terminal names for the connections and the
// vector group of the unit at hand, once per phase and per tap position.
class TestPlan
{
    Q_DECLARE_TR_FUNCTIONS(TestPlan)

public:
    enum class Arrangement {
        SinglePhaseTwoWinding,
        ThreePhaseTwoWinding,
        Autotransformer,             // series and common winding, tertiary buried or absent
        AutotransformerWithTertiary, // the tertiary's terminals brought out as a b c
        ThreeWinding
    };
    enum class Connection { StarWithNeutral, Star, Delta };

    struct Settings
    {
        Arrangement arrangement = Arrangement::ThreePhaseTwoWinding;
        // Ignored where the arrangement fixes them: a single-phase unit's windings end at N and n,
        // an autotransformer's HV and MV are a star with the common neutral N.
        Connection high = Connection::StarWithNeutral;
        Connection middle = Connection::StarWithNeutral;
        Connection low = Connection::Delta;
        // Clock numbers of the vector group: by how many 30-degree steps the MV and LV windings lag
        // the HV winding (YNd11: low 11). They decide which terminal closes a delta winding on the
        // limb of a phase.
        int middleClock = 0;
        int lowClock = 11;
        // Each sweep is planned at every tap position in turn; none plans one pass without a tap.
        QStringList taps;
        // The test types wanted; none means all of them.
        QList<TestType> types;
    };

    struct Sweep
    {
        TestType type = TestType::Other;
        QString input;
        QString output;
        QString linked;
        QString grounded;
        QString tap;
    };

    static QList<Sweep> sweeps(const Settings &settings);

    static QString arrangementName(Arrangement arrangement);
    static QString connectionName(Connection connection);
    static QList<Arrangement> arrangements();

    // The clock number a winding of this connection most often has against an HV star (or delta)
    // winding: 11 for a star/delta pair, 0 otherwise.
    static int usualClock(Connection high, Connection other);
};
