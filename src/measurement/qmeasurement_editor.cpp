#include "measurement/rangestable.h"
#include "qmeasurement.h"
#include "settings/qtransformermodulesettings.h"

#include <QCheckBox>
#include <QComboBox>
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

QComboBox *terminalComboBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                   QStringLiteral("N"), QStringLiteral("a"), QStringLiteral("b"),
                   QStringLiteral("c")});
    return box;
}

} // namespace

void QMeasurement::buildEditor()
{
    dialog = new QDialog;
    tabWidget = new QTabWidget(dialog);
    dataPage = new QWidget;
    parametersPage = new QWidget;
    rangesTable = RangesTable::create(parametersPage);
    rangesTable->setObjectName(QStringLiteral("rangesTable"));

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
    positionOLTCLineEdit = new QLineEdit(dataPage);
    positionOLTCLineEdit->setObjectName(QStringLiteral("positionOLTCLineEdit"));
    previousPositionOLTCLineEdit = new QLineEdit(dataPage);
    previousPositionOLTCLineEdit->setObjectName(QStringLiteral("previousPositionOLTCLineEdit"));
    positionDETCLineEdit = new QLineEdit(dataPage);
    positionDETCLineEdit->setObjectName(QStringLiteral("positionDETCLineEdit"));
    temperatureSpinBox = new QDoubleSpinBox(dataPage);
    temperatureSpinBox->setObjectName(QStringLiteral("temperatureSpinBox"));
    fillingCheckBox = new QCheckBox(dataPage);
    fillingCheckBox->setObjectName(QStringLiteral("fillingCheckBox"));
    commentsTextEdit = new QPlainTextEdit(dataPage);
    commentsTextEdit->setObjectName(QStringLiteral("commentsTextEdit"));
    cableLengthSpinBox = new QDoubleSpinBox(dataPage);
    cableLengthSpinBox->setObjectName(QStringLiteral("cableLengthSpinBox"));

    auto *dataLayout = new QGridLayout(dataPage);
    dataLayout->setSizeConstraint(QLayout::SetFixedSize);
    const QList<QPair<QString, QWidget *>> rows = {
        {QStringLiteral("Measurement ID: "), nameLabel},
        {tr("Measurement date: "), dateLabel},
        {tr("Measurement time: "), timeLabel},
        {tr("Generator connected to: "), generatorComboBox},
        {tr("Input 2 connected to: "), input2ComboBox},
        {tr("Linked object terminals: "), linkedTerminalsLineEdit},
        {tr("Grounded object terminals: "), groundedTerminalsLineEdit},
        {tr("OLTC position: "), positionOLTCLineEdit},
        {tr("Previous OLTC position: "), previousPositionOLTCLineEdit},
        {tr("DETC position: "), positionDETCLineEdit},
        {tr("Object tempereture: "), temperatureSpinBox},
        {tr("Object filling: "), fillingCheckBox},
        {tr("Comments: "), commentsTextEdit},
        {tr("Unshielded cable length: "), cableLengthSpinBox}};
    for (int r = 0; r < rows.size(); ++r) {
        auto *caption = new QLabel(rows[r].first, dataPage);
        caption->setFixedWidth(labelWidth);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dataLayout->addWidget(caption, r, 0);
        dataLayout->addWidget(rows[r].second, r, 1);
    }

    auto *parametersLayout = new QVBoxLayout(parametersPage);
    parametersLayout->setSizeConstraint(QLayout::SetFixedSize);
    parametersLayout->addWidget(rangesTable, 0, Qt::AlignHCenter);
    auto *amplitudeRow = new QHBoxLayout;
    amplitudeRow->addWidget(new QLabel(tr("Generator amplitude: "), parametersPage));
    amplitudeRow->addWidget(generatorAmplitudeSpinBox);
    amplitudeRow->addStretch();
    parametersLayout->addLayout(amplitudeRow);

    tabWidget->addTab(dataPage, QStringLiteral("Данные измерения"));
    tabWidget->addTab(parametersPage, QStringLiteral("Параметры измерения"));

    auto *okButton = new QPushButton(tr("OK"), dialog);
    auto *applyButton = new QPushButton(tr("Apply"), dialog);
    auto *defaultButton = new QPushButton(tr("Load\nDefault"), dialog);
    auto *cancelButton = new QPushButton(tr("Cancel"), dialog);
    auto *buttons = new QVBoxLayout;
    buttons->setSizeConstraint(QLayout::SetFixedSize);
    for (QPushButton *button : {okButton, applyButton, defaultButton, cancelButton})
        buttons->addWidget(button);
    buttons->addStretch();

    auto *grid = new QGridLayout(dialog);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(tabWidget, 0, 0, Qt::AlignHCenter);
    grid->addLayout(buttons, 0, 1, Qt::AlignRight);

    connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(okButton, &QPushButton::clicked, this, &QMeasurement::applied);
    connect(okButton, &QPushButton::clicked, this, &QMeasurement::canceled);
    connect(applyButton, &QPushButton::clicked, this, &QMeasurement::applied);
    connect(defaultButton, &QPushButton::clicked, this, &QMeasurement::loadDefault);
    connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(cancelButton, &QPushButton::clicked, this, &QMeasurement::canceled);

    // Typing in these fields does not change the stored name before Apply, but recomposing it
    // tells the object that the user has started editing.
    for (QComboBox *box : {generatorComboBox, input2ComboBox}) {
        connect(box, &QComboBox::currentTextChanged, this, &QMeasurement::setMeasureName);
        connect(box, &QComboBox::currentTextChanged, this, &QMeasurement::setMeasureName);
    }
    connect(linkedTerminalsLineEdit, &QLineEdit::textChanged, this, &QMeasurement::setMeasureName);
    connect(positionOLTCLineEdit, &QLineEdit::textChanged, this, &QMeasurement::setMeasureName);
}

int QMeasurement::edit(const QString &title)
{
    if (!dialog)
        buildEditor();
    dialog->setWindowTitle(title);
    editedSettingsSets = measurementSettingsSets;
    drawTable();

    nameLabel->setText(measureName);
    dateLabel->setText(getDateMeasureString());
    timeLabel->setText(getTimeMeasureString());
    generatorAmplitudeSpinBox->setValue(generatorAmplitude);
    generatorComboBox->setCurrentText(inputTerminalName);
    input2ComboBox->setCurrentText(outputTerminalName);
    linkedTerminalsLineEdit->setText(linkedTerminalNames);
    groundedTerminalsLineEdit->setText(groundedTerminalNames);
    positionOLTCLineEdit->setText(positionOLTC);
    previousPositionOLTCLineEdit->setText(previousPositionOLTC);
    positionDETCLineEdit->setText(positionDETC);
    temperatureSpinBox->setValue(transformerTemperature);
    cableLengthSpinBox->setValue(unshieldedCableLength);
    fillingCheckBox->setChecked(filling);
    commentsTextEdit->clear();
    commentsTextEdit->setPlainText(measureComments);

    // Once points exist they describe a real connection; only the sweep setup stays editable.
    const bool describable = isEmpty();
    const QList<QWidget *> descriptive = {
        generatorComboBox,         input2ComboBox,       linkedTerminalsLineEdit,
        groundedTerminalsLineEdit, positionOLTCLineEdit, previousPositionOLTCLineEdit,
        positionDETCLineEdit,      temperatureSpinBox,   cableLengthSpinBox,
        fillingCheckBox,           commentsTextEdit};
    for (QWidget *w : descriptive)
        w->setEnabled(describable);

    return dialog->exec();
}

void QMeasurement::drawTable()
{
    RangesTable::draw(rangesTable, editedSettingsSets, this);
    parametersPage->setMinimumWidth(RangesTable::pageMinimumWidth);
}

void QMeasurement::setMeasureNameLabel(QString name, int)
{
    if (nameLabel)
        nameLabel->setText(name);
    emit isChanged();
}

void QMeasurement::on_SpinBox_Value_Changed(int value)
{
    int row = -1;
    int column = -1;
    if (!RangesTable::cellOf(rangesTable, sender(), &row, &column))
        return;
    if (RangesTable::setCell(editedSettingsSets, row, RangesTable::PointsPerDecadeColumn, value))
        emit isChanged();
}

void QMeasurement::on_DoubleSpinBox_Editing_Finished()
{
    int row = -1;
    int column = -1;
    auto *box = qobject_cast<QDoubleSpinBox *>(sender());
    if (box && RangesTable::cellOf(rangesTable, box, &row, &column) &&
        column != RangesTable::PointsPerDecadeColumn)
        RangesTable::setCell(editedSettingsSets, row, column, box->value());
    drawTable();
    emit isChanged();
}

void QMeasurement::on_PushButtonInsert_clicked(bool)
{
    int row = -1;
    int column = -1;
    if (rangesTable->rowCount() > RangesTable::maximumRanges - 1)
        return;
    if (!RangesTable::cellOf(rangesTable, sender(), &row, &column))
        return;
    if (!RangesTable::split(editedSettingsSets, row))
        return;
    drawTable();
    emit isChanged();
}

void QMeasurement::on_PushButtonDelete_clicked(bool)
{
    int row = -1;
    int column = -1;
    if (rangesTable->rowCount() <= RangesTable::minimumRanges)
        return;
    if (!RangesTable::cellOf(rangesTable, sender(), &row, &column))
        return;
    if (!RangesTable::removeJoiningNeighbour(editedSettingsSets, row))
        return;
    drawTable();
    emit isChanged();
}

void QMeasurement::applied()
{
    measurementSettingsSets = editedSettingsSets;
    generatorAmplitude = generatorAmplitudeSpinBox->value();
    setInputTerminalName(generatorComboBox->currentText());
    setOutputTerminalName(input2ComboBox->currentText());
    linkedTerminalNames = linkedTerminalsLineEdit->text();
    groundedTerminalNames = groundedTerminalsLineEdit->text();
    setPositionOLTC(positionOLTCLineEdit->text());
    previousPositionOLTC = previousPositionOLTCLineEdit->text();
    positionDETC = positionDETCLineEdit->text();
    transformerTemperature = temperatureSpinBox->value();
    filling = fillingCheckBox->isChecked();
    measureComments = commentsTextEdit->toPlainText();
    unshieldedCableLength = cableLengthSpinBox->value();
    emit isChanged();
}

void QMeasurement::canceled()
{
    editedSettingsSets.clear();
    editedSettingsSets.squeeze();
    emit isChanged();
}

void QMeasurement::loadDefault()
{
    moduleSettings->loadDefaultSettings();
    measurementSettingsSets = moduleSettings->getMeasurementSettingsSets();
    editedSettingsSets = measurementSettingsSets;
    drawTable();
    emit isChanged();
}
