/*
 * Runs the editing dialog of a measurement and moves values between its fields and the stored
 * members. edit() builds the dialog on first use, fills it from the members and blocks until it
 * closes; applied() carries the fields back, leaving the description to applyDescription(), and
 * canceled() frees the table's working copy. The ranges exist twice: the table works on its own
 * copy, and applied() or loadDefault() writes the stored list. The table's cell widgets reach the
 * on_... slots here, which pass their sender on to that copy.
 */
#include "analysis/testtype.h"
#include "common/discardguard.h"
#include "common/shownforms.h"
#include "measurement/measurementeditorform.h"
#include "measurement/sweeppresets.h"
#include "qmeasurement.h"
#include "settings/qtransformermodulesettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>

void QMeasurement::buildEditor()
{
    editor = std::make_unique<MeasurementEditorForm>(this, labelWidth);
    QDialog *dialog = editor->dialog;
    // Slots run in the order they were connected, so applied() reads the ranges before canceled()
    // releases them. Swapped, OK would take over a working copy that is already freed.
    connect(editor->okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(editor->okButton, &QPushButton::clicked, this, &QMeasurement::applied);
    connect(editor->okButton, &QPushButton::clicked, this, &QMeasurement::canceled);
    connect(editor->applyButton, &QPushButton::clicked, this, &QMeasurement::applied);
    connect(editor->defaultButton, &QPushButton::clicked, this, &QMeasurement::loadDefault);
    // A preset fills the editor's table; like an edit of the table, it counts once applied.
    connect(editor->presetComboBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) {
                // An entry without data gives an invalid QVariant, whose toInt() is 0. The
                // isValid() test in the loop keeps such an entry from matching a preset numbered
                // 0.
                const QVariant chosen = editor->presetComboBox->itemData(index);
                for (const SweepPresets::Entry &entry : SweepPresets::all())
                    if (chosen.isValid() && int(entry.preset) == chosen.toInt())
                        editor->ranges->setRanges(entry.ranges);
            });
    auto *guard = new DiscardGuard(dialog, editor->okButton, editor->cancelButton);
    // Applied ranges and loaded defaults are kept by then; Cancel no longer drops them.
    connect(editor->applyButton, &QPushButton::clicked, guard, &DiscardGuard::keep);
    connect(editor->defaultButton, &QPushButton::clicked, guard, &DiscardGuard::keep);
    // Cancel is not wired straight to reject(): when the guard's question is answered with no, the
    // dialog must stay open with its working copy intact.
    connect(editor->cancelButton, &QPushButton::clicked, this, [this, dialog, guard] {
        if (!guard->confirmDiscard())
            return;
        dialog->reject();
        canceled();
    });

    // Typing in these fields does not change the stored name before Apply, but recomposing it
    // tells the object that the user has started editing.
    // The values edit() puts into the fields are no edit.
    const auto userEdit = [this] {
        // The signals fire for changes made in code too, so without this flag merely opening the
        // editor would count as the start of editing.
        if (!fillingEditor)
            setMeasureName();
    };
    for (QComboBox *box : {editor->generatorComboBox, editor->input2ComboBox}) {
        connect(box, &QComboBox::currentTextChanged, this, userEdit);
        connect(box, &QComboBox::currentTextChanged, this, userEdit);
    }
    connect(editor->linkedTerminalsLineEdit, &QLineEdit::textChanged, this, userEdit);
    connect(editor->positionOLTCLineEdit, &QLineEdit::textChanged, this, userEdit);

    // The test type follows a different set of fields than the name: the grounded terminals count
    // here, the OLTC position does not. This connection ignores fillingEditor, since the type
    // shown must match the fields however they were set.
    for (QComboBox *box : {editor->generatorComboBox, editor->input2ComboBox})
        connect(box, &QComboBox::currentTextChanged, this, &QMeasurement::showEditedTestType);
    for (QLineEdit *edit : {editor->linkedTerminalsLineEdit, editor->groundedTerminalsLineEdit})
        connect(edit, &QLineEdit::textChanged, this, &QMeasurement::showEditedTestType);
}

// The type the terminals in the editor give, before they are applied.
void QMeasurement::showEditedTestType()
{
    // Works from the field texts rather than the stored names, so the type and the warnings follow
    // each keystroke while the measurement stays as it was.
    const MeasurementEditorForm &f = *editor;
    f.testTypeLineEdit->setText(
        testTypeName(testTypeOf(f.generatorComboBox->currentText(), f.input2ComboBox->currentText(),
                                f.linkedTerminalsLineEdit->text(),
                                f.groundedTerminalsLineEdit->text(), autotransformerContext)));
    // A connection that looks wrong is pointed out; it can still be applied as it is.
    const QStringList warnings = connectionWarnings(
        {f.generatorComboBox->currentText(), f.input2ComboBox->currentText(),
         f.linkedTerminalsLineEdit->text(), f.groundedTerminalsLineEdit->text()});
    f.connectionWarningLabel->setText(warnings.join(QLatin1Char('\n')));
    f.connectionWarningLabel->setVisible(!warnings.isEmpty());
}

// Returns the dialog's result code. A rejected dialog does not mean an unchanged measurement,
// because Apply and the defaults write to the members while it is still open.
int QMeasurement::edit(const QString &title)
{
    if (!editor)
        buildEditor();
    MeasurementEditorForm &f = *editor;
    // Must be set before the first field is filled and cleared after the last, as userEdit in
    // buildEditor() relies on it.
    fillingEditor = true;
    f.dialog->setWindowTitle(title);
    // Needed at every opening, because canceled() freed the working copy when the dialog was last
    // closed.
    f.ranges->setRanges(measurementSettingsSets);
    // Setting the index in code does not emit activated, so this resets the box without loading a
    // preset over the ranges just shown.
    f.presetComboBox->setCurrentIndex(0);

    f.nameLabel->setText(measureName);
    f.dateLabel->setText(ShownForms::date(dateMeasure));
    f.timeLabel->setText(getTimeMeasureString());
    f.generatorAmplitudeSpinBox->setValue(generatorAmplitude);
    f.generatorComboBox->setCurrentText(inputTerminalName);
    f.input2ComboBox->setCurrentText(outputTerminalName);
    f.linkedTerminalsLineEdit->setText(linkedTerminalNames);
    f.groundedTerminalsLineEdit->setText(groundedTerminalNames);
    f.positionOLTCLineEdit->setText(positionOLTC);
    f.previousPositionOLTCLineEdit->setText(previousPositionOLTC);
    f.positionDETCLineEdit->setText(positionDETC);
    // A spin box cannot hold NaN, so an unknown temperature is shown as a reserved value;
    // applyDescription() turns it back into NaN.
    f.temperatureSpinBox->setValue(std::isnan(transformerTemperature)
                                       ? MeasurementEditorForm::unknownTemperature
                                       : transformerTemperature);
    f.cableLengthSpinBox->setValue(unshieldedCableLength);
    f.fillingCheckBox->setChecked(filling);
    f.commentsTextEdit->clear();
    f.commentsTextEdit->setPlainText(measureComments);
    // A field given the text it already has emits no signal, so on reopening the type could
    // otherwise be left from an earlier autotransformerContext.
    showEditedTestType();

    // Once points exist they describe a real connection; only the sweep setup stays editable.
    const bool describable = isEmpty();
    const QList<QWidget *> descriptive = {
        f.generatorComboBox,         f.input2ComboBox,       f.linkedTerminalsLineEdit,
        f.groundedTerminalsLineEdit, f.positionOLTCLineEdit, f.previousPositionOLTCLineEdit,
        f.positionDETCLineEdit,      f.temperatureSpinBox,   f.cableLengthSpinBox,
        f.fillingCheckBox,           f.commentsTextEdit};
    for (QWidget *w : descriptive)
        w->setEnabled(describable);
    fillingEditor = false;

    DiscardGuard::of(f.dialog)->opened(f.generatorComboBox);
    return f.dialog->exec();
}

void QMeasurement::drawTable()
{
    if (editor)
        editor->ranges->draw();
}

void QMeasurement::setMeasureNameLabel(QString name, int)
{
    if (editor)
        editor->nameLabel->setText(name);
    emit isChanged();
}

void QMeasurement::on_SpinBox_Value_Changed(int value)
{
    // sender() is valid only inside a slot called by a signal, so it is read here and passed on.
    // The table is not redrawn, which leaves the spin box in use alive; the stored ranges wait for
    // applied().
    if (editor && editor->ranges->setPointsPerDecade(sender(), value))
        emit isChanged();
}

void QMeasurement::on_DoubleSpinBox_Editing_Finished()
{
    if (!editor)
        return;
    // Redraws the table whatever the sender, so the cell widgets are rebuilt and pointers to them
    // must not be kept across this call.
    editor->ranges->finishEditing(sender());
    emit isChanged();
}

void QMeasurement::on_PushButtonInsert_clicked(bool)
{
    // Refused, and so not reported as a change, when the table already holds its maximum of 15
    // ranges or the sender is not in a row.
    if (editor && editor->ranges->split(sender()))
        emit isChanged();
}

void QMeasurement::on_PushButtonDelete_clicked(bool)
{
    // Refused for the last remaining range, so a table never loses its final row this way.
    if (editor && editor->ranges->remove(sender()))
        emit isChanged();
}

namespace {

bool sameRanges(const QList<MeasurementSettingsSet> &a, const QList<MeasurementSettingsSet> &b)
{
    // Given both ends, std::equal also compares the lengths, so lists of 2 and 3 ranges differ
    // even if the first two match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const MeasurementSettingsSet &x, const MeasurementSettingsSet &y) {
                          return x.countPointsPerDecade == y.countPointsPerDecade &&
                                 x.startFrequency == y.startFrequency &&
                                 x.stopFrequency == y.stopFrequency &&
                                 x.measurementTime == y.measurementTime;
                      });
}

} // namespace

// The measurement takes what the editor shows and tells of a change only when that changed it,
// so that Apply or OK alone leaves the object unmodified.
void QMeasurement::applied()
{
    const MeasurementEditorForm &f = *editor;
    const QList<MeasurementSettingsSet> rangesBefore = measurementSettingsSets;
    // Compared place by place with textsAfter, so a new text field has to go into both lists at
    // the same position.
    const QStringList textsBefore = {
        inputTerminalName, outputTerminalName,   linkedTerminalNames, groundedTerminalNames,
        positionOLTC,      previousPositionOLTC, positionDETC,        measureComments};
    const QList<double> numbersBefore = {generatorAmplitude, transformerTemperature,
                                         unshieldedCableLength, filling ? 1.0 : 0.0};
    measurementSettingsSets = f.ranges->ranges();
    generatorAmplitude = f.generatorAmplitudeSpinBox->value();
    // A measured measurement's description is shown, not edited: its fields are disabled, and a
    // value beyond a spin box's range would come back clamped.
    if (isEmpty())
        applyDescription();
    const QStringList textsAfter = {inputTerminalName,     outputTerminalName, linkedTerminalNames,
                                    groundedTerminalNames, positionOLTC,       previousPositionOLTC,
                                    positionDETC,          measureComments};
    const QList<double> numbersAfter = {generatorAmplitude, transformerTemperature,
                                        unshieldedCableLength, filling ? 1.0 : 0.0};
    if (sameRanges(rangesBefore, measurementSettingsSets) && textsBefore == textsAfter &&
        numbersBefore == numbersAfter)
        return;
    emit isChanged();
}

void QMeasurement::applyDescription()
{
    // Called while the measurement has no points. The setters are used just for values that
    // differ; the plain assignments below emit nothing and rely on the comparison in applied().
    const MeasurementEditorForm &f = *editor;
    // Their setters tell of a change whatever the value.
    if (f.generatorComboBox->currentText() != inputTerminalName)
        setInputTerminalName(f.generatorComboBox->currentText());
    if (f.input2ComboBox->currentText() != outputTerminalName)
        setOutputTerminalName(f.input2ComboBox->currentText());
    linkedTerminalNames = f.linkedTerminalsLineEdit->text();
    groundedTerminalNames = f.groundedTerminalsLineEdit->text();
    if (f.positionOLTCLineEdit->text() != positionOLTC)
        setPositionOLTC(f.positionOLTCLineEdit->text());
    previousPositionOLTC = f.previousPositionOLTCLineEdit->text();
    positionDETC = f.positionDETCLineEdit->text();
    // The reverse of the mapping in edit(): the reserved value becomes NaN again, so it is never
    // stored as a real temperature.
    transformerTemperature =
        f.temperatureSpinBox->value() == MeasurementEditorForm::unknownTemperature
            ? std::numeric_limits<double>::quiet_NaN()
            : f.temperatureSpinBox->value();
    filling = f.fillingCheckBox->isChecked();
    measureComments = f.commentsTextEdit->toPlainText();
    unshieldedCableLength = f.cableLengthSpinBox->value();
}

// What was applied has told of its change already; closing the editor changes nothing more.
void QMeasurement::canceled()
{
    // Also runs after OK, by which time applied() has copied the ranges out.
    editor->ranges->release();
}

void QMeasurement::loadDefault()
{
    // Created on first use and then reused, while the settings themselves are loaded afresh on
    // each click.
    if (!moduleSettings)
        moduleSettings = new QTransformerModuleSettings;
    moduleSettings->loadDefaultSettings();
    // Defaults go straight into the stored ranges without waiting for Apply; the table is then
    // given the same list so the two agree.
    measurementSettingsSets = moduleSettings->getMeasurementSettingsSets();
    editor->ranges->setRanges(measurementSettingsSets);
    emit isChanged();
}
