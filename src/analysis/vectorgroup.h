#pragma once

#include "analysis/terminals.h"

#include <QString>
#include <optional>

enum class WindingConnection { StarWithNeutral, Star, Delta, ZigzagWithNeutral, Zigzag };

// How a unit's windings are connected and by how many 30-degree steps the MV and LV windings lag
// the HV winding, as the nameplate's vector group gives it. It settles which terminals the winding
// on each limb lies between: the winding on limb A carries a voltage in phase (or in opposition)
// with HV phase A, the one of a delta from its line terminal a to b or to c.
struct VectorGroup
{
    bool singlePhase = false;
    // The HV and MV windings are an autotransformer's series and common windings (neutral N).
    bool autotransformer = false;
    WindingConnection high = WindingConnection::StarWithNeutral;
    std::optional<WindingConnection> middle; // none: no MV winding
    int middleClock = 0;
    std::optional<WindingConnection> low; // none: no LV winding (a reactor, or no tertiary)
    int lowClock = 0;

    std::optional<WindingConnection> connection(Winding w) const;
    int clock(Winding w) const;

    // The end of limb's winding on w other than its line terminal: the neutral of a star (of a
    // single-phase winding, its far end), the other line terminal of a delta. None where the end
    // is not brought out (a star without neutral), the winding spans two limbs (a zigzag), or the
    // group puts no winding of w on that limb (YNd0).
    std::optional<ObjectTerminal> limbFarEnd(Winding w, char limb) const;

    // The sweep's terminals as the unit's windings join them: the ends X Y Z of a star are its
    // neutral, those of a delta the line terminal they are joined to; a single-phase winding's end
    // (H2) its neutral; an autotransformer's MV neutral the common neutral N.
    SweepTerminals joined(const SweepTerminals &sweep) const;
    ObjectTerminal joined(const ObjectTerminal &terminal) const;

    // In IEC form: "YNd11", "Dyn1", "YNa0d11", "Ii0".
    QString text() const;
};

// The vector group in the forms the nameplate and the object's description write it: "YNd11",
// "Dyn11", "YNyn0d11", "YNa0d11", "Ii0", "Yн/Д-11", "Ун/Д-11", "Y/Δ-11", "Y0/Δ-11",
// "Ун/Ун/Д-0-11", "Ун-авто/Д-0-11", "1/1-0". The first word that reads as one counts, so the
// field may say more ("YNd11, обмотка НН внутренняя").
std::optional<VectorGroup> readVectorGroup(const QString &text);
