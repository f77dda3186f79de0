/*
 * Times solving a full sweep of a simulated transformer unit and sets it against a computed wire
 * time, not a measured floor. Each row prepares its unit, fault and connection first, so the
 * median covers only the transfer calculations.
 */
#include "bench_rows.h"
#include "devicesimulator.h"
#include "transformermodel.h"
#include "unitfault.h"

#include <cmath>

namespace Bench {

namespace {

// The program's default sweep: 877 points from 20 Hz to 2 MHz.
constexpr int sweepPoints = 877;
// 16 x 877 + 1 is 14 033 bytes, about 735 ms at the 19 090 B/s the row's text names.
constexpr double wireMs = (16.0 * sweepPoints + 1.0) / DeviceSimulator::realLineRate * 1000.0;

Row sweepRow(int runs, const QString &group, const QString &fault, const char *input,
             const char *output, const QString &what)
{
    TransformerUnit unit = *TransformerUnit::build(group, nullptr);
    // The fault must change the unit before the model is built from it.
    UnitFault::parse(fault)->applyTo(&unit);
    const TransformerModel model(unit, *UnitConnection::fromFields(QString::fromLatin1(input),
                                                                   QString::fromLatin1(output),
                                                                   QString(), QString(), nullptr));
    // The volatile store keeps the compiler from dropping the sums as unused.
    volatile double sink = 0.0;
    const double ms = medianMs(runs, [&] {
        double sum = 0.0;
        // Dividing by 876 puts both ends on the grid: i = 0 gives 20 Hz, i = 876 gives 2 MHz, with
        // logarithmic steps between.
        for (int i = 0; i < sweepPoints; ++i)
            sum += std::abs(model.transfer(20.0 * std::pow(1e5, double(i) / (sweepPoints - 1))));
        sink = sum;
    });
    return Row{what,
               QStringLiteral("wire time, 16 x 877 + 1 bytes at 19 090 B/s"),
               wireMs,
               ms,
               QStringLiteral("ms"),
               1.0,
               QStringLiteral("the simulator measures each point as it sends it, so a sweep "
                              "solved slower than the wire would slow every run")};
}

} // namespace

QList<Row> simulatorRows(int runs)
{
    return {sweepRow(runs, QStringLiteral("YNd11"), QStringLiteral("shorted-turn:B"), "B", "N",
                     QStringLiteral("simulated YNd11 unit, 877-point sweep solved")),
            sweepRow(runs, QStringLiteral("YNa0d11"), QStringLiteral("healthy"), "A", "Am",
                     QStringLiteral("simulated autotransformer, 877-point sweep solved"))};
}

} // namespace Bench
