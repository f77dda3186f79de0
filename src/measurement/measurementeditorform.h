#pragma once

#include "measurement/rangestableeditor.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDialog;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// The widgets of a measurement's editor dialog, laid out; the measurement fills them, reads them
// back and connects the buttons. The range cells call the measurement's on_... slots.
class MeasurementEditorForm
{
public:
    MeasurementEditorForm(QObject *measurement, int labelWidth);
    ~MeasurementEditorForm();
    MeasurementEditorForm(const MeasurementEditorForm &) = delete;
    MeasurementEditorForm &operator=(const MeasurementEditorForm &) = delete;

    // How long a sweep of the ranges as the table shows them takes.
    void showEstimate();
    void fillPresets();

    // What the temperature spin box holds for a temperature that is not known.
    static constexpr double unknownTemperature = -61.0;

    QDialog *dialog;
    QTabWidget *tabWidget;
    QWidget *dataPage;
    QWidget *parametersPage;
    std::unique_ptr<RangesTableEditor> ranges;
    QLabel *nameLabel;
    QLabel *dateLabel;
    QLabel *timeLabel;
    QDoubleSpinBox *generatorAmplitudeSpinBox;
    QLabel *estimateLabel;
    QComboBox *presetComboBox;
    QComboBox *generatorComboBox;
    QComboBox *input2ComboBox;
    QLineEdit *linkedTerminalsLineEdit;
    QLineEdit *groundedTerminalsLineEdit;
    QLineEdit *testTypeLineEdit;
    QLabel *connectionWarningLabel;
    QLineEdit *positionOLTCLineEdit;
    QLineEdit *previousPositionOLTCLineEdit;
    QLineEdit *positionDETCLineEdit;
    QDoubleSpinBox *temperatureSpinBox;
    QCheckBox *fillingCheckBox;
    QPlainTextEdit *commentsTextEdit;
    QDoubleSpinBox *cableLengthSpinBox;
    QPushButton *okButton;
    QPushButton *applyButton;
    QPushButton *defaultButton;
    QPushButton *cancelButton;
};
