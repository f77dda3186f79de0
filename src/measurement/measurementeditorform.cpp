/*
 * Builds a measurement's editing dialog: a data page, a parameters page and a column of buttons.
 * The constructor creates and lays out the widgets but connects none of the buttons. Two derived
 * texts share the same point count and duration functions: fillPresets() labels each range preset
 * with them, and showEstimate() applies them to the ranges in the table whenever the table editor
 * calls back. The form owns the dialog and, through it, the widgets.
 */
#include "measurementeditorform.h"

#include "measurement/qmeasurement.h"
#include "measurement/sweepestimate.h"
#include "measurement/sweeppresets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The list only offers common names; since the box is editable, other terminals can be typed in.
QComboBox *terminalComboBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    // This must come before completer() is used: a combo box that is not editable has no line edit
    // and returns a null completer.
    box->setEditable(true);
    // Case tells HV from LV: leaving the field must not turn a typed "a" into the listed "A".
    box->completer()->setCaseSensitivity(Qt::CaseSensitive);
    box->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                   QStringLiteral("N"), QStringLiteral("a"), QStringLiteral("b"),
                   QStringLiteral("c"), QStringLiteral("n"), QStringLiteral("Am"),
                   QStringLiteral("Bm"), QStringLiteral("Cm"), QStringLiteral("Nm")});
    return box;
}

} // namespace

MeasurementEditorForm::MeasurementEditorForm(QObject *measurement, int labelWidth)
{
    // Created without a parent, so the destructor has to delete it.
    dialog = new QDialog;
    tabWidget = new QTabWidget(dialog);
    // Both pages start without a parent and come under the dialog only when addTab() takes them
    // over further down.
    dataPage = new QWidget;
    parametersPage = new QWidget;
    ranges = std::make_unique<RangesTableEditor>(parametersPage, measurement,
                                                 RangesTableEditor::DeleteRule::JoinNeighbour);

    nameLabel = new QLabel(dataPage);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    // At least the documented 50 px, but wide enough for the whole composed name.
    nameLabel->setMinimumWidth(50);
    dateLabel = new QLabel(dataPage);
    dateLabel->setObjectName(QStringLiteral("dateLabel"));
    timeLabel = new QLabel(dataPage);
    timeLabel->setObjectName(QStringLiteral("timeLabel"));

    generatorAmplitudeSpinBox = new QDoubleSpinBox(parametersPage);
    generatorAmplitudeSpinBox->setObjectName(QStringLiteral("generatorAmplitudeSpinBox"));
    // The lower bound is the smallest step a spin box shows with its default two decimals, so an
    // amplitude of zero cannot be entered.
    generatorAmplitudeSpinBox->setRange(0.01, 15);
    generatorAmplitudeSpinBox->setSuffix(QStringLiteral(" В"));
    generatorAmplitudeSpinBox->setMinimumWidth(50);
    generatorAmplitudeSpinBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    generatorComboBox = terminalComboBox(dataPage);
    generatorComboBox->setObjectName(QStringLiteral("generatorComboBox"));
    input2ComboBox = terminalComboBox(dataPage);
    input2ComboBox->setObjectName(QStringLiteral("input2ComboBox"));
    linkedTerminalsLineEdit = new QLineEdit(dataPage);
    linkedTerminalsLineEdit->setObjectName(QStringLiteral("linkedTerminalsLineEdit"));
    groundedTerminalsLineEdit = new QLineEdit(dataPage);
    groundedTerminalsLineEdit->setObjectName(QStringLiteral("groundedTerminalsLineEdit"));
    testTypeLineEdit = new QLineEdit(dataPage);
    testTypeLineEdit->setObjectName(QStringLiteral("testTypeLineEdit"));
    // The user can't type here; the text is only set from code.
    testTypeLineEdit->setReadOnly(true);
    connectionWarningLabel = new QLabel(dataPage);
    connectionWarningLabel->setObjectName(QStringLiteral("connectionWarningLabel"));
    connectionWarningLabel->setWordWrap(true);
    // The page keeps the size its layout asks for, so without this cap a long warning could widen
    // the whole dialog. With word wrap it grows downwards instead.
    connectionWarningLabel->setMaximumWidth(360);
    connectionWarningLabel->setStyleSheet(QStringLiteral("color: #b35900;"));
    connectionWarningLabel->hide();
    positionOLTCLineEdit = new QLineEdit(dataPage);
    positionOLTCLineEdit->setObjectName(QStringLiteral("positionOLTCLineEdit"));
    previousPositionOLTCLineEdit = new QLineEdit(dataPage);
    previousPositionOLTCLineEdit->setObjectName(QStringLiteral("previousPositionOLTCLineEdit"));
    positionDETCLineEdit = new QLineEdit(dataPage);
    positionDETCLineEdit->setObjectName(QStringLiteral("positionDETCLineEdit"));
    temperatureSpinBox = new QDoubleSpinBox(dataPage);
    temperatureSpinBox->setObjectName(QStringLiteral("temperatureSpinBox"));
    temperatureSpinBox->setSuffix(QStringLiteral(" °C"));
    // Below freezing is common in the field; the lowest value stands for "not measured".
    temperatureSpinBox->setRange(unknownTemperature, 150.0);
    // Changing the decimals also rounds the bounds set above, so unknownTemperature has to be a
    // value that one decimal can hold, or the minimum would no longer equal it.
    temperatureSpinBox->setDecimals(1);
    // Qt shows this text in place of the number whenever the value equals the minimum. The minimum
    // must therefore stay unknownTemperature, and value() still returns that number while the text
    // is shown.
    temperatureSpinBox->setSpecialValueText(QMeasurement::tr("not given"));
    fillingCheckBox = new QCheckBox(dataPage);
    fillingCheckBox->setObjectName(QStringLiteral("fillingCheckBox"));
    commentsTextEdit = new QPlainTextEdit(dataPage);
    commentsTextEdit->setObjectName(QStringLiteral("commentsTextEdit"));
    cableLengthSpinBox = new QDoubleSpinBox(dataPage);
    cableLengthSpinBox->setObjectName(QStringLiteral("cableLengthSpinBox"));
    cableLengthSpinBox->setSuffix(QStringLiteral(" мм"));

    auto *dataLayout = new QGridLayout(dataPage);
    // Holds the page at its layout's size hint: the user cannot stretch it, and it follows the
    // content, for example when the warning label is shown or hidden.
    dataLayout->setSizeConstraint(QLayout::SetFixedSize);
    // The position in this list is the grid row, so a field is moved or added by editing the list
    // alone. Captions are looked up in QMeasurement's translation context; with another context
    // they would lose their translations.
    const QList<QPair<QString, QWidget *>> rows = {
        {QMeasurement::tr("Measurement ID: "), nameLabel},
        {QMeasurement::tr("Measurement date: "), dateLabel},
        {QMeasurement::tr("Measurement time: "), timeLabel},
        {QMeasurement::tr("Generator connected to: "), generatorComboBox},
        {QMeasurement::tr("Input 2 connected to: "), input2ComboBox},
        {QMeasurement::tr("Linked object terminals: "), linkedTerminalsLineEdit},
        {QMeasurement::tr("Grounded object terminals: "), groundedTerminalsLineEdit},
        {QMeasurement::tr("Test type: "), testTypeLineEdit},
        {QString(), connectionWarningLabel},
        {QMeasurement::tr("OLTC position: "), positionOLTCLineEdit},
        {QMeasurement::tr("Previous OLTC position: "), previousPositionOLTCLineEdit},
        {QMeasurement::tr("DETC position: "), positionDETCLineEdit},
        {QMeasurement::tr("Object tempereture: "), temperatureSpinBox},
        {QMeasurement::tr("Object filling: "), fillingCheckBox},
        {QMeasurement::tr("Comments: "), commentsTextEdit},
        {QMeasurement::tr("Unshielded cable length: "), cableLengthSpinBox}};
    for (int r = 0; r < rows.size(); ++r) {
        // A row without a caption (the connection warning) takes no room while it is hidden.
        if (rows[r].first.isEmpty()) {
            dataLayout->addWidget(rows[r].second, r, 1);
            continue;
        }
        auto *caption = new QLabel(rows[r].first, dataPage);
        // One width for every caption lines up the fields in column 1.
        caption->setFixedWidth(labelWidth);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dataLayout->addWidget(caption, r, 0);
        dataLayout->addWidget(rows[r].second, r, 1);
    }

    auto *parametersLayout = new QVBoxLayout(parametersPage);
    parametersLayout->setSizeConstraint(QLayout::SetFixedSize);
    parametersLayout->addWidget(ranges->table(), 0, Qt::AlignHCenter);
    auto *presetRow = new QHBoxLayout;
    presetRow->addWidget(new QLabel(QMeasurement::tr("Range set: "), parametersPage));
    presetComboBox = new QComboBox(parametersPage);
    presetComboBox->setObjectName(QStringLiteral("presetComboBox"));
    // Runs before anything is connected to the box, so filling it triggers no reaction here. A
    // later call would emit index changes, because it clears the list and adds the entries again.
    fillPresets();
    presetRow->addWidget(presetComboBox);
    presetRow->addStretch();
    parametersLayout->addLayout(presetRow);
    auto *amplitudeRow = new QHBoxLayout;
    amplitudeRow->addWidget(new QLabel(QMeasurement::tr("Generator amplitude: "), parametersPage));
    amplitudeRow->addWidget(generatorAmplitudeSpinBox);
    amplitudeRow->addStretch();
    parametersLayout->addLayout(amplitudeRow);
    estimateLabel = new QLabel(parametersPage);
    estimateLabel->setObjectName(QStringLiteral("estimateLabel"));
    parametersLayout->addWidget(estimateLabel);
    // estimateLabel has to exist by now, because showEstimate() writes to it. Capturing this ties
    // the callback to the form's lifetime, and the form owns ranges.
    ranges->setShownChanged([this] { showEstimate(); });

    tabWidget->addTab(dataPage, QStringLiteral("Данные измерения"));
    tabWidget->addTab(parametersPage, QStringLiteral("Параметры измерения"));

    okButton = new QPushButton(QMeasurement::tr("OK"), dialog);
    applyButton = new QPushButton(QMeasurement::tr("Apply"), dialog);
    defaultButton = new QPushButton(QMeasurement::tr("Load\nDefault"), dialog);
    cancelButton = new QPushButton(QMeasurement::tr("Cancel"), dialog);
    auto *buttons = new QVBoxLayout;
    buttons->setSizeConstraint(QLayout::SetFixedSize);
    for (QPushButton *button : {okButton, applyButton, defaultButton, cancelButton})
        buttons->addWidget(button);
    // Takes up the spare height, keeping the buttons together at the top.
    buttons->addStretch();

    auto *grid = new QGridLayout(dialog);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(tabWidget, 0, 0, Qt::AlignHCenter);
    grid->addLayout(buttons, 0, 1, Qt::AlignRight);
}

// The first entry stands for the ranges as the table shows them; each preset names its duration,
// so that the choice is made knowing what it costs.
void MeasurementEditorForm::fillPresets()
{
    presetComboBox->clear();
    // This entry carries no data. Code reading the choice should test the index or whether the
    // data is valid, since toInt() on missing data gives 0, which could also be a preset's number.
    presetComboBox->addItem(QMeasurement::tr("as in the table"));
    for (const SweepPresets::Entry &entry : SweepPresets::all()) {
        // The same calculation as in showEstimate(), so a preset's label and the estimate agree
        // for the same ranges.
        const double seconds = SweepEstimate::runSeconds(entry.ranges);
        int points = 0;
        for (const MeasurementSettingsSet &range : entry.ranges)
            points += QMeasurement::pointCount(range);
        // Each arg() fills the lowest-numbered marker left, so the calls must keep the order name,
        // points, duration. The preset's number is stored as item data, which makes the choice
        // independent of its place in the list.
        presetComboBox->addItem(QMeasurement::tr("%1: %2 points, about %3")
                                    .arg(entry.name)
                                    .arg(points)
                                    .arg(SweepEstimate::durationText(seconds)),
                                int(entry.preset));
    }
}

// Rebuilds the whole label on each call, so a warning disappears once its range has points again.
// With no ranges the total is 0 and no warning is added.
void MeasurementEditorForm::showEstimate()
{
    const QList<MeasurementSettingsSet> shown = ranges->shownRanges();
    int points = 0;
    // Index of the first range without points, or -1 for none; later ones are not named. With
    // counts 100, 0, 50, 0 the total is 150, empty becomes 1 and the text names range 2, counted
    // from 1.
    int empty = -1;
    for (int i = 0; i < shown.size(); ++i) {
        const int count = QMeasurement::pointCount(shown.at(i));
        points += count;
        if (count == 0 && empty < 0)
            empty = i;
    }
    QString text = QMeasurement::tr("Estimated sweep duration: %1 (%2 points)")
                       .arg(SweepEstimate::durationText(SweepEstimate::runSeconds(shown)))
                       .arg(points);
    // The run stops with an error at such a range and keeps none of its points.
    if (empty >= 0)
        text += QLatin1Char('\n') +
                QMeasurement::tr("Range %1 has no points to measure: a run with it fails.")
                    .arg(empty + 1);
    estimateLabel->setText(text);
}

// Deleting the dialog also deletes the tabs, both pages and the widgets on them. Members are
// destroyed after this body, so ranges is released when the page it was built on is already gone.
MeasurementEditorForm::~MeasurementEditorForm()
{
    delete dialog;
}
