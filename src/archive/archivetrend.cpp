#include "archivetrend.h"

#include "analysis/curvecomparison.h"

#include <QCoreApplication>

namespace {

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
        if (block.points.isEmpty() || keys.contains(key))
            continue;
        keys << key;
        connections << connection;
    }
    return connections;
}

Series trend(ArchiveStore &store, const QString &unitKey, const Connection &connection)
{
    Series series;
    series.baseline = store.baselineOf(unitKey);
    if (!series.baseline) {
        series.error = store.lastError();
        return series;
    }
    const std::optional<ArchivedObject> reference = store.load(series.baseline->id);
    if (!reference) {
        series.error = store.lastError();
        return series;
    }
    const QString key = connection.key();
    const MeasurementBlock *referenceBlock = blockOn(*reference, key);
    if (!referenceBlock)
        return series;
    for (const ArchivedTest &test : store.unitTests(unitKey)) {
        if (test.id == series.baseline->id || test.testedAt < series.baseline->testedAt)
            continue;
        const std::optional<ArchivedObject> object = store.load(test.id);
        if (!object) {
            series.error = store.lastError();
            continue;
        }
        const MeasurementBlock *block = blockOn(*object, key);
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

} // namespace ArchiveTrend
