/*
 * Carries a measurement's setup on to further sweeps: it duplicates one measurement, works out
 * which sweep of the standard set comes next, and appends a whole plan at once. The setup travels
 * as a MeasurementBlock taken with blockOf and put back with applyBlock, with whatever must not be
 * carried over removed in between. Terminals and taps from a plan are laid over that block
 * afterwards by applySweep.
 */
#include "analysis/objectcomparison.h"
#include "measurement/qmeasurement.h"
#include "qtransformer.h"
#include "settings/qtransformermodulesettings.h"
#include "transformer/measurementfile.h"
#include "transformer/objectsweeps.h"

#include <QCheckBox>
#include <QTableWidget>

// What a next measurement of the same test keeps: the ranges and the conditions, not the
// connection, the comments or anything measured.
MeasurementBlock QTransformer::conditionsOf(const QMeasurement *measure)
{
    using F = MeasurementField;
    static const QList<F> kept = {F::GeneratorAmplitude,     F::PreviousPositionOLTC,
                                  F::PositionOLTC,           F::PositionDETC,
                                  F::TransformerTemperature, F::Filling,
                                  F::UnshieldedCableLength};
    const MeasurementBlock all = blockOf(measure);
    MeasurementBlock block;
    for (const auto &[field, text] : all.fields)
        if (kept.contains(field))
            block.setText(field, text);
    block.ranges = all.ranges;
    return block;
}

// The copy keeps terminals, comments, conditions and ranges but starts without points, date or
// time, which belong to the sweep already made. It lands at index + 1, right after its source.
bool QTransformer::duplicateMeasure(int index)
{
    if (!checkMeasureIndex(index, "duplicateMeasure index ERROR: "))
        return false;
    MeasurementBlock block = blockOf(measurements[index]);
    block.points.clear();
    block.fields.removeIf([](const auto &field) {
        return field.first == MeasurementField::Date || field.first == MeasurementField::Time;
    });
    insertMeasure(index + 1, true);
    applyBlock(measurements[index + 1], block);
    refreshTable();
    return true;
}

void QTransformer::removeMeasure(int index)
{
    if (!checkMeasureIndex(index, "deleteMeasure index ERROR: ") || !isRowValid(index))
        return;
    // Both boxes are cleared before the deletion, while index still names this measurement's row.
    amplitudeCheckBoxes[index]->setChecked(false);
    phaseCheckBoxes[index]->setChecked(false);
    deleteMeasure(index);
}

void QTransformer::applySweep(QMeasurement *measure, const TestPlan::Sweep &sweep)
{
    measure->setInputTerminalName(sweep.input);
    measure->setOutputTerminalName(sweep.output);
    measure->setLinkedTerminalNames(sweep.linked);
    measure->setGroundedTerminalNames(sweep.grounded);
    // An empty tap in the plan leaves the measurement's own tap as it is, whereas the four
    // terminal fields above are overwritten even when empty.
    if (!sweep.positionOLTC.isEmpty())
        measure->setPositionOLTC(sweep.positionOLTC);
    if (!sweep.positionDETC.isEmpty())
        measure->setPositionDETC(sweep.positionDETC);
}

std::optional<TestPlan::Sweep> QTransformer::nextStandardSweep() const
{
    TestPlan::Settings settings;
    settings.notation = QTransformerModuleSettings().getPlanNotation();
    // A winding configuration that cannot be read leaves the settings at their defaults, apart
    // from the notation.
    if (const auto group = readVectorGroup(record.windingConfiguration))
        settings = TestPlan::settingsFor(*group, settings);
    const QList<TestPlan::Sweep> rows = TestPlan::sweeps(settings);
    if (rows.isEmpty())
        return std::nullopt;
    const VectorGroup group = TestPlan::vectorGroupOf(settings);
    // Taps aside: the set's rows are at no particular tap.
    const auto sweepOf = [](const TerminalSet &terminals) {
        SweepRecord sweep;
        sweep.terminals = terminals;
        return sweep;
    };
    const auto rowOf = [&](const QMeasurement *measure) {
        const auto made =
            sweepOf({measure->getInputTerminalName(), measure->getOutputTerminalName(),
                     measure->getLinkedTerminalNames(), measure->getGroundedTerminalNames()});
        for (int r = 0; r < rows.size(); ++r) {
            const TestPlan::Sweep &row = rows[r];
            if (ObjectComparison::matchSweep(
                    made, sweepOf({row.input, row.output, row.linked, row.grounded}), group) !=
                ObjectComparison::Match::None)
                return r;
        }
        return -1;
    };
    QList<bool> made(rows.size(), false);
    for (const QMeasurement *measure : measurements)
        if (const int r = rowOf(measure); r >= 0)
            made[r] = true;
    if (const qsizetype first = made.indexOf(false); first >= 0)
        return rows[first];
    // Every row is made by now, so there is a last measurement, and the set goes round again from
    // its row. With 6 rows, a last match at row 5 gives (5 + 1) % 6 = 0; a last measurement that
    // matches no row gives (-1 + 1) % 6 = 0 as well.
    return rows[(rowOf(measurements.last()) + 1) % rows.size()];
}

int QTransformer::appendPlannedMeasures(const QList<TestPlan::Sweep> &plan)
{
    if (plan.isEmpty())
        return -1;
    const int first = count();
    MeasurementBlock conditions;
    if (!measurements.isEmpty()) {
        conditions = conditionsOf(measurements.last());
        conditions.ranges.clear();
    }
    setTableUpdatesHeld(true);
    for (const TestPlan::Sweep &sweep : plan) {
        auto *measure = new QMeasurement(debug, record.objectName, count(), false);
        // The conditions go in first so that the plan's taps win: with "9" copied from the last
        // measurement, a sweep asking for "1" ends at "1", and one with an empty tap stays at "9".
        applyBlock(measure, conditions);
        applySweep(measure, sweep);
        appendMeasure(measure);
    }
    setTableUpdatesHeld(false);
    refreshTable();
    return first;
}

TestType QTransformer::getTestType(int index) const
{
    if (!isMeasureIndexValid(index))
        return TestType::Other;
    return ObjectSweeps::testTypes(measurements).at(index);
}
