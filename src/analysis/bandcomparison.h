#pragma once

#include "analysis/curvecomparison.h"
#include "analysis/resonances.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The indicators that the guides read band by band beside the relative factors: the comparative
// standard deviation, the min-max ratio and the strongest resonance shift, over one of the band
// partitions in use. A band the two curves do not both cover has no values, as in CurveComparison.
class BandComparison
{
    Q_DECLARE_TR_FUNCTIONS(BandComparison)

public:
    enum class Partition {
        DeformationGuide, // 1-100 kHz, 100-600 kHz, 600-1000 kHz
        IecRegions,       // below 2 kHz, 2-20 kHz, 20 kHz-1 MHz, above 1 MHz
        ThreeRegions      // 1-10 kHz, 10-500 kHz, 500 kHz-1 MHz
    };

    struct Band
    {
        double from = 0.0; // hertz, 0 for an open lower end
        double to = 0.0;   // hertz, infinity for an open upper end
        QString name;
    };

    struct Result
    {
        Band band;
        int points = 0; // grid samples used; 0 when the band is not available
        std::optional<double> comparativeStandardDeviation; // dB
        std::optional<double> minMaxRatio;
        int matchedResonances = 0;
        std::optional<Resonances::Shift> strongestShift;

        bool isAvailable() const { return points > 0; }
    };

    static QList<Partition> partitions();
    static QString partitionName(Partition partition);
    static QList<Band> bands(Partition partition);

    static QList<Result> compute(const CurveComparison &comparison, Partition partition);

    // The matched dips and peaks of the two curves inside their common range.
    static QList<Resonances::Shift> shifts(const CurveComparison &comparison);

    // The results as the user reads them: the band, then one cell per header, "n/a" where a value
    // is missing.
    static QStringList headers();
    static QList<QStringList> rows(const QList<Result> &results);
};
