/*
 * Carries the object's record into the editor dialog and back, and keeps the summary, the
 * measurements' names and the table in step with it. The form is made on first use and its dialog
 * on the first edit; both are then reused, so each opening fills the fields from the record again.
 * The buttons lead to applied(), which reads the fields back and passes a change on through
 * mainTransformerDataUpdate(), the modified flag and a signal. applied() and showSummary() use the
 * form without a check, so it must exist before they run.
 */
#include "common/discardguard.h"
#include "measurement/qmeasurement.h"
#include "objecteditorform.h"
#include "qtransformer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Selects the item whose text is exactly text; no item at all when there is none.
void selectExactly(QComboBox *box, const QString &text)
{
    // findText gives -1 for a text not in the list, and setting that index clears the choice;
    // otherwise the reused dialog would go on showing the item of the last opening.
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// The box's text as a whole number, or 0 when it is empty or no number. A box that selectExactly
// left without an item therefore reads as 0.
int comboNumber(const QComboBox *box)
{
    bool ok = false;
    const int value = box->currentText().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// Creates the form at the first call and hands out the same one afterwards. If the record was
// announced earlier, while there was no form, the summary is filled in here; editorForm has to be
// set by then, as showSummary() writes through it.
ObjectEditorForm &QTransformer::form()
{
    if (!editorForm) {
        editorForm = std::make_unique<ObjectEditorForm>();
        if (summaryShown)
            showSummary();
    }
    return *editorForm;
}

// Runs once per form, since a second run would connect the buttons twice. Slots run in the order
// they are connected: OK first closes the dialog, then applied() reads the fields, which keep
// their contents while hidden. On Apply the record has already taken the values when the guard's
// keep runs.
void QTransformer::buildObjectDialog()
{
    ObjectEditorForm &f = form();
    f.buildDialog();
    connect(f.okButton, &QPushButton::clicked, f.objectDialog, &QDialog::accept);
    connect(f.okButton, &QPushButton::clicked, this, &QTransformer::applied);
    connect(f.okButton, &QPushButton::clicked, this, &QTransformer::canceled);
    connect(f.applyButton, &QPushButton::clicked, this, &QTransformer::applied);
    auto *guard = new DiscardGuard(f.objectDialog, f.okButton, f.cancelButton);
    connect(f.applyButton, &QPushButton::clicked, guard, &DiscardGuard::keep);
    connect(f.cancelButton, &QPushButton::clicked, this, [this, guard] {
        // A refused discard leaves the dialog open with its entries. After a confirmed one there
        // is nothing to restore, because the record is written by applied() alone; what an earlier
        // Apply stored stays.
        if (!guard->confirmDiscard())
            return;
        form().objectDialog->reject();
        canceled();
    });
}

void QTransformer::editObjectData()
{
    // The form may already exist for the summary alone, so the dialog is checked separately.
    if (!form().objectDialog)
        buildObjectDialog();
    ObjectEditorForm &f = *editorForm;
    // Each field filled here is read back in applied(). One missing here would put the widget's
    // old content into the record at the next OK, and one missing there would lose the user's
    // entry.
    f.objectNameEdit->setText(record.objectName);
    f.manufacturingPlantNameEdit->setText(record.manufacturingPlantName);
    f.objectLabelEdit->setText(record.objectLabel);
    selectExactly(f.manufacturingYearBox, QString::number(record.manufacturingYear));
    f.transformerSerialNumberEdit->setText(record.transformerSerialNumber);
    f.maxRatedPowerEdit->setPlainText(record.maxRatedPower);
    f.ratedVoltageEdit->setPlainText(record.ratedVoltage);
    f.shortcutVoltageEdit->setPlainText(record.shortcutVoltage);
    f.ratedFrequencyBox->setValue(record.ratedFrequency);
    f.windingConfigurationEdit->setText(record.windingConfiguration);
    selectExactly(f.phaseCountBox, QString::number(record.phaseCount));
    selectExactly(f.typeTransformerNameBox, record.typeTransformerName);
    f.configurationTransformerNameEdit->setText(record.configurationTransformerName);
    f.structureTransformerNameEdit->setText(record.structureTransformerName);
    f.configurationOLTCNameEdit->setText(record.configurationOLTCName);
    f.configurationDETCNameEdit->setText(record.configurationDETCName);
    f.organizationNameEdit->setText(record.organizationName);
    f.operationOrganizationNameEdit->setText(record.operationOrganizationName);
    f.transformerCommentsEdit->setPlainText(record.transformerComments);

    f.objectPlaceNameEdit->setText(record.objectPlaceName);
    f.locationNameEdit->setText(record.locationName);
    f.surroundingConditionsNameEdit->setText(record.surroundingConditionsName);
    f.objectCommentsEdit->setPlainText(record.objectComments);
    f.deviceSerialNumberEdit->setText(record.deviceSerialNumber);
    // A date edit cannot show "no date", so an invalid date is shown as unknownCalibrationDate,
    // and applied() turns that day back into an invalid QDate. An untouched field thus does not
    // count as a change.
    f.deviceCalibrationDateEdit->setDate(record.deviceCalibrationDate.isValid()
                                             ? record.deviceCalibrationDate
                                             : ObjectEditorForm::unknownCalibrationDate);
    f.deviceCommentsEdit->setPlainText(record.deviceComments);
    f.measuringOrganisationNameEdit->setText(record.measuringOrganisationName);
    f.customerMeasuringOrganisationNameEdit->setText(record.customerMeasuringOrganisationName);
    f.measuringOrganisationCommentsEdit->setPlainText(record.measuringOrganisationComments);
    f.remanentMagnetizationEdit->setText(record.remanentMagnetization);
    f.tankGroundingBox->setChecked(record.tankGrounding);
    f.typeMeasureEdit->setText(record.typeMeasure);
    f.cableGroundingLengthEdit->setText(record.cableGroundingLength);
    f.cableLengthBox->setValue(record.cableLength);
    f.reasonMeasureEdit->setText(record.reasonMeasure);
    f.commonCommentsEdit->setPlainText(record.commonComments);

    // Called once all fields are filled. exec() then blocks until the dialog closes, and applied()
    // may run several times meanwhile.
    DiscardGuard::of(f.objectDialog)->opened(f.objectNameEdit);
    f.objectDialog->exec();
}

// The record takes what the editor shows; the object is modified only when that changed it, not
// by Apply or OK alone.
void QTransformer::applied()
{
    const ObjectEditorForm &f = *editorForm;
    const ObjectRecord before = record;
    record.objectName = f.objectNameEdit->text();
    record.manufacturingPlantName = f.manufacturingPlantNameEdit->text();
    record.objectLabel = f.objectLabelEdit->text();
    record.manufacturingYear = comboNumber(f.manufacturingYearBox);
    record.transformerSerialNumber = f.transformerSerialNumberEdit->text();
    record.maxRatedPower = f.maxRatedPowerEdit->toPlainText();
    record.ratedVoltage = f.ratedVoltageEdit->toPlainText();
    record.shortcutVoltage = f.shortcutVoltageEdit->toPlainText();
    record.ratedFrequency = f.ratedFrequencyBox->value();
    record.windingConfiguration = f.windingConfigurationEdit->text();
    record.phaseCount = comboNumber(f.phaseCountBox);
    record.typeTransformerName = f.typeTransformerNameBox->currentText();
    record.configurationTransformerName = f.configurationTransformerNameEdit->text();
    record.structureTransformerName = f.structureTransformerNameEdit->text();
    record.configurationOLTCName = f.configurationOLTCNameEdit->text();
    record.configurationDETCName = f.configurationDETCNameEdit->text();
    record.organizationName = f.organizationNameEdit->text();
    record.operationOrganizationName = f.operationOrganizationNameEdit->text();
    record.transformerComments = f.transformerCommentsEdit->toPlainText();

    record.objectPlaceName = f.objectPlaceNameEdit->text();
    record.locationName = f.locationNameEdit->text();
    record.surroundingConditionsName = f.surroundingConditionsNameEdit->text();
    record.objectComments = f.objectCommentsEdit->toPlainText();
    record.deviceSerialNumber = f.deviceSerialNumberEdit->text();
    const QDate calibrated = f.deviceCalibrationDateEdit->date();
    record.deviceCalibrationDate =
        calibrated == ObjectEditorForm::unknownCalibrationDate ? QDate() : calibrated;
    record.deviceComments = f.deviceCommentsEdit->toPlainText();
    record.measuringOrganisationName = f.measuringOrganisationNameEdit->text();
    record.customerMeasuringOrganisationName = f.customerMeasuringOrganisationNameEdit->text();
    record.measuringOrganisationComments = f.measuringOrganisationCommentsEdit->toPlainText();
    record.remanentMagnetization = f.remanentMagnetizationEdit->text();
    record.tankGrounding = f.tankGroundingBox->isChecked();
    record.typeMeasure = f.typeMeasureEdit->text();
    record.cableGroundingLength = f.cableGroundingLengthEdit->text();
    record.cableLength = f.cableLengthBox->value();
    record.reasonMeasure = f.reasonMeasureEdit->text();
    record.commonComments = f.commonCommentsEdit->toPlainText();

    // OK right after Apply ends here: the second run reads the same values, finds the record equal
    // and sends no second signal.
    if (record == before)
        return;
    // The measurements are renamed and the flag is set before the signal goes out, so its
    // receivers find the object up to date. A change to any compared field sends it, even when the
    // name is the same.
    mainTransformerDataUpdate();
    modified = true;
    emit transformerNameChanged(record.objectName);
}

void QTransformer::canceled() {}

// Needs an existing form. An empty object name leaves the title as it stands, while the other
// labels are overwritten even with empty text.
void QTransformer::showSummary()
{
    ObjectEditorForm &f = *editorForm;
    if (!record.objectName.isEmpty())
        f.summaryTitle->setText(record.objectName);
    f.summaryPlantName->setText(record.manufacturingPlantName);
    f.summaryYear->setText(QString::number(record.manufacturingYear));
    f.summarySerialNumber->setText(record.transformerSerialNumber);
    f.summaryType->setText(record.typeTransformerName);
    f.summaryConfiguration->setText(record.configurationTransformerName);
    // The caption names the measuring organisation, so that is the field shown.
    f.summaryOrganisation->setText(record.measuringOrganisationName);
}

void QTransformer::mainTransformerDataUpdate()
{
    // Without a form nobody has seen the summary yet; it shows the record once it is built.
    summaryShown = true;
    if (editorForm)
        showSummary();
    // A measurement that has the name already is left alone; every one renamed tells of its
    // change, and the table is refreshed once when the hold ends. Rows just made from a file show
    // their measurements as read.
    setTableUpdatesHeld(true);
    for (QMeasurement *measure : std::as_const(measurements))
        if (measure->getMeasureID() != record.objectName)
            measure->setMeasureID(record.objectName);
    // Read before the hold ends, as releasing it does the refresh that is due. With a measurement
    // renamed, that one refresh is enough; with none renamed, the table is refreshed below, unless
    // its rows still show the measurements as read.
    const bool refreshDue = tableRefreshDue;
    setTableUpdatesHeld(false);
    if (!refreshDue && !rowsAsRead)
        refreshTable();
}
