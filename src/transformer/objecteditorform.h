#pragma once

#include <QDate>
#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QWidget;

// The widgets of an object's two views of its record, laid out: the summary box, built with the
// form, and the object data editor, built by buildDialog() when it is first opened (an object
// opened from a file, or the one of a comparison, seldom has its data edited). The object fills
// them, reads the editor back and connects its buttons.
class ObjectEditorForm
{
public:
    ObjectEditorForm();
    ~ObjectEditorForm();
    ObjectEditorForm(const ObjectEditorForm &) = delete;
    ObjectEditorForm &operator=(const ObjectEditorForm &) = delete;

    // What the calibration date editor shows for a date that is not known.
    static inline const QDate unknownCalibrationDate{1900, 1, 1};

    void buildDialog();

    QDialog *objectDialog = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *applyButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QLineEdit *objectNameEdit = nullptr;
    QLineEdit *manufacturingPlantNameEdit = nullptr;
    QLineEdit *objectLabelEdit = nullptr;
    QComboBox *manufacturingYearBox = nullptr;
    QLineEdit *transformerSerialNumberEdit = nullptr;
    QPlainTextEdit *maxRatedPowerEdit = nullptr;
    QPlainTextEdit *ratedVoltageEdit = nullptr;
    QPlainTextEdit *shortcutVoltageEdit = nullptr;
    QSpinBox *ratedFrequencyBox = nullptr;
    QLineEdit *windingConfigurationEdit = nullptr;
    QComboBox *phaseCountBox = nullptr;
    QComboBox *typeTransformerNameBox = nullptr;
    QLineEdit *configurationTransformerNameEdit = nullptr;
    QLineEdit *structureTransformerNameEdit = nullptr;
    QLineEdit *configurationOLTCNameEdit = nullptr;
    QLineEdit *configurationDETCNameEdit = nullptr;
    QLineEdit *organizationNameEdit = nullptr;
    QLineEdit *operationOrganizationNameEdit = nullptr;
    QPlainTextEdit *transformerCommentsEdit = nullptr;
    QLineEdit *objectPlaceNameEdit = nullptr;
    QLineEdit *locationNameEdit = nullptr;
    QLineEdit *surroundingConditionsNameEdit = nullptr;
    QPlainTextEdit *objectCommentsEdit = nullptr;
    QLineEdit *deviceSerialNumberEdit = nullptr;
    QDateEdit *deviceCalibrationDateEdit = nullptr;
    QPlainTextEdit *deviceCommentsEdit = nullptr;
    QLineEdit *measuringOrganisationNameEdit = nullptr;
    QLineEdit *customerMeasuringOrganisationNameEdit = nullptr;
    QPlainTextEdit *measuringOrganisationCommentsEdit = nullptr;
    QLineEdit *remanentMagnetizationEdit = nullptr;
    QCheckBox *tankGroundingBox = nullptr;
    QLineEdit *typeMeasureEdit = nullptr;
    QLineEdit *cableGroundingLengthEdit = nullptr;
    QDoubleSpinBox *cableLengthBox = nullptr;
    QLineEdit *reasonMeasureEdit = nullptr;
    QPlainTextEdit *commonCommentsEdit = nullptr;

    // Owned; a dock may hold it meanwhile, so a guard tells whether it still exists.
    QPointer<QGroupBox> summaryBox;
    QLabel *summaryTitle = nullptr;
    QLabel *summaryPlantName = nullptr;
    QLabel *summaryYear = nullptr;
    QLabel *summarySerialNumber = nullptr;
    QLabel *summaryType = nullptr;
    QLabel *summaryConfiguration = nullptr;
    QLabel *summaryOrganisation = nullptr;

private:
    void buildSummaryBox();
    QWidget *buildObjectPage(QList<QLabel *> &captions);
    QWidget *buildConditionsPage(QList<QLabel *> &captions);
};
