/*
 * Measures how a unit's curves drifted from its baseline test. history() reads the baseline and
 * the later tests from the store into one History, and trend() works from that alone, so one read
 * serves several connections. In each object it looks up the block with the wanted connection key
 * and compares it with the baseline's block of the same key. The key from Connection::key() is
 * what makes two sweeps comparable, both here and in connectionsOf().
 */
#include "archivetrend.h"

#include "analysis/curvecomparison.h"

#include <QCoreApplication>

namespace {

// The first block with points wins, which is also the one connectionsOf() lists for that key. The
// pointer leads into object.blocks, so the object must outlive it unchanged.
const MeasurementBlock *blockOn(const ArchivedObject &object, const QString &key)
{
    for (const MeasurementBlock &block : object.blocks) {
        if (!block.points.isEmpty() && ArchiveTrend::Connection::of(block).key() == key)
            return &block;
    }
    return nullptr;
}

} // namespace

namespace ArchiveTrend {

Connection Connection::of(const MeasurementBlock &block)
{
    using F = MeasurementField;
    return {block.text(F::InputTerminalName),   block.text(F::OutputTerminalName),
            block.text(F::LinkedTerminalNames), block.text(F::GroundedTerminalNames),
            block.text(F::PositionOLTC),        block.text(F::PositionDETC)};
}

QString Connection::key() const
{
    // The separator keeps neighbouring fields apart: "a" and "bc" give another key than "ab" and
    // "c". Empty fields keep their place, so OLTC "3" and DETC "3" differ too.
    return QStringList{input, output, linked, grounded, positionOLTC, positionDETC}
        .replaceInStrings(QStringLiteral(" "), QString())
        .join(QChar(0x1f))
        .toLower();
}

QString Connection::label() const
{
    QStringList parts{input + QStringLiteral(" → ") + output};
    if (!linked.trimmed().isEmpty())
        parts << QCoreApplication::translate("ArchiveTrend", "linked %1").arg(linked.trimmed());
    if (!grounded.trimmed().isEmpty())
        parts << QCoreApplication::translate("ArchiveTrend", "grounded %1").arg(grounded.trimmed());
    if (!positionOLTC.trimmed().isEmpty())
        parts << QCoreApplication::translate("ArchiveTrend", "OLTC %1").arg(positionOLTC.trimmed());
    if (!positionDETC.trimmed().isEmpty())
        parts << QCoreApplication::translate("ArchiveTrend", "DETC %1").arg(positionDETC.trimmed());
    return parts.join(QStringLiteral("; "));
}

QList<double> lowLimits()
{
    return {CurveComparison::lowSlightBelow, CurveComparison::lowObviousBelow,
            CurveComparison::lowSevereBelow};
}

QList<double> midLimits()
{
    return {CurveComparison::midSlightBelow, CurveComparison::midObviousBelow};
}

QList<double> highLimits()
{
    return {CurveComparison::highSlightBelow};
}

QList<Connection> connectionsOf(const ArchivedObject &object)
{
    QList<Connection> connections;
    QStringList keys;
    for (const MeasurementBlock &block : object.blocks) {
        const Connection connection = Connection::of(block);
        const QString key = connection.key();
        // A block without points is passed over before its key is noted, so a later sweep on the
        // same connection is still listed.
        if (block.points.isEmpty() || keys.contains(key))
            continue;
        keys << key;
        connections << connection;
    }
    return connections;
}

History history(ArchiveStore &store, const QString &unitKey)
{
    History history;
    history.baseline = store.baselineOf(unitKey);
    if (!history.baseline) {
        history.error = store.lastError();
        return history;
    }
    history.reference = store.load(history.baseline->id);
    if (!history.reference) {
        history.error = store.lastError();
        return history;
    }
    for (const ArchivedTest &test : store.unitTests(unitKey)) {
        // The baseline is left out by its id, not its date: another test with exactly the same
        // time stays in.
        if (test.id == history.baseline->id || test.testedAt < history.baseline->testedAt)
            continue;
        std::optional<ArchivedObject> object = store.load(test.id);
        if (object)
            history.later.append({test, std::move(*object)});
        else
            history.laterError = store.lastError();
    }
    return history;
}

Series trend(const History &history, const Connection &connection)
{
    Series series;
    series.baseline = history.baseline;
    series.error = history.error;
    if (!history.reference)
        return series;
    const QString key = connection.key();
    const MeasurementBlock *referenceBlock = blockOn(*history.reference, key);
    if (!referenceBlock)
        return series;
    // Nothing is lost by overwriting here: history() leaves its error empty once the reference is
    // loaded.
    series.error = history.laterError;
    for (const auto &[test, object] : history.later) {
        const MeasurementBlock *block = blockOn(object, key);
        if (!block)
            continue;
        const CurveComparison comparison(referenceBlock->points, block->points);
        series.points.append({test.id, test.testedAt,
                              comparison.relativeFactor(CurveComparison::LowFactorBand).value,
                              comparison.relativeFactor(CurveComparison::MidFactorBand).value,
                              comparison.relativeFactor(CurveComparison::HighFactorBand).value});
    }
    return series;
}

// Reads the unit's objects anew on each call; for several connections, call history() once and use
// the other overload.
Series trend(ArchiveStore &store, const QString &unitKey, const Connection &connection)
{
    return trend(history(store, unitKey), connection);
}

} // namespace ArchiveTrend
