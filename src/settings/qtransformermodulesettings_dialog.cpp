#include "common/userprompts.h"
#include "measurement/rangestable.h"
#include "qtransformermodulesettings.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int tableMinimumWidth = 648;

// Paths are shown the way Windows users write them and stored with forward slashes.
QString shown(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}
QString stored(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

void QTransformerModuleSettings::buildDialog()
{
    if (tabWidget)
        return;
    tabWidget = new QTabWidget(this);

    parametersPage = new QWidget;
    rangesTable = RangesTable::create(parametersPage);
    rangesTable->setObjectName(QStringLiteral("rangesTable"));
    auto *parametersLayout = new QVBoxLayout(parametersPage);
    parametersLayout->addWidget(rangesTable, 0, Qt::AlignHCenter);
    tabWidget->addTab(parametersPage, tr("Measurement parameters"));

    pathsPage = new QWidget;
    auto *pathsLayout = new QGridLayout(pathsPage);
    const QStringList captions = {tr("Work directory : "), tr("Title template : "),
                                  tr("Page template : ")};
    for (int row = 0; row < captions.size(); ++row) {
        auto *lineEdit = new QLineEdit(pathsPage);
        lineEdit->setObjectName(QStringLiteral("pathLineEdit%1").arg(row));
        pathLineEdits.append(lineEdit);
        auto *browse = new QPushButton(tr("Browse..."), pathsPage);
        browse->setObjectName(QStringLiteral("pushButtonBrowse%1").arg(row));
        // 60 px, unless the translated text needs more.
        browse->setMaximumWidth(qMax(60, browse->sizeHint().width()));
        connect(browse, &QPushButton::clicked, this,
                &QTransformerModuleSettings::on_PushButtonBrowse_clicked);
        pathsLayout->addWidget(new QLabel(captions.at(row), pathsPage), row, 0);
        pathsLayout->addWidget(lineEdit, row, 1);
        pathsLayout->addWidget(browse, row, 2);
    }
    pathsLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding),
                         captions.size(), 0);
    tabWidget->addTab(pathsPage, tr("Paths"));

    devicePage = new QWidget;
    auto *deviceLayout = new QGridLayout(devicePage);
    devicePortComboBox = new QComboBox(devicePage);
    devicePortComboBox->setObjectName(QStringLiteral("devicePortComboBox"));
    devicePortComboBox->setEditable(true);
    devicePortComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An empty port leaves finding the device to its USB identifiers.
    devicePortComboBox->lineEdit()->setPlaceholderText(tr("automatic"));
    deviceLayout->addWidget(new QLabel(tr("Device port : "), devicePage), 0, 0);
    deviceLayout->addWidget(devicePortComboBox, 0, 1);
    deviceLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 1,
                          0);
    tabWidget->addTab(devicePage, tr("Device"));

    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    auto *applyButton = new QPushButton(QStringLiteral("Apply"), this);
    auto *defaultButton = new QPushButton(QStringLiteral("Load\nDefault"), this);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {okButton, applyButton, defaultButton, cancelButton})
        buttons->addWidget(button);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(tabWidget);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(okButton, &QPushButton::clicked, this, &QTransformerModuleSettings::applied);
    connect(okButton, &QPushButton::clicked, this, &QTransformerModuleSettings::canceled);
    connect(applyButton, &QPushButton::clicked, this, &QTransformerModuleSettings::applied);
    connect(defaultButton, &QPushButton::clicked, this, &QTransformerModuleSettings::loadDefault);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancelButton, &QPushButton::clicked, this, &QTransformerModuleSettings::canceled);

    parametersPage->setMinimumWidth(RangesTable::pageMinimumWidth);
    for (int row = 0; row < pathLineEdits.size() && row < shownPaths.size(); ++row)
        pathLineEdits.at(row)->setText(shown(shownPaths.at(row)));
    devicePortComboBox->setCurrentText(shownDevicePort);
}

int QTransformerModuleSettings::exec()
{
    buildDialog();
    editedSettingsSets = getMeasurementSettingsSets();
    drawTable();
    listPorts();
    return QDialog::exec();
}

void QTransformerModuleSettings::drawTable()
{
    RangesTable::draw(rangesTable, editedSettingsSets, this, tableMinimumWidth);
    parametersPage->setMinimumWidth(RangesTable::pageMinimumWidth);
}

void QTransformerModuleSettings::showStoredPaths()
{
    pathLineEdits.at(0)->setText(shown(getCurrentDirName()));
    pathLineEdits.at(1)->setText(shown(getTransformerPrintTemplateFileName()));
    pathLineEdits.at(2)->setText(shown(getMeasurePrintTemplateFileName()));
}

void QTransformerModuleSettings::showStoredDevicePort()
{
    devicePortComboBox->setCurrentText(getDevicePortName());
}

// Listed when the dialog opens, not at construction: every measurement owns an instance, and
// the ports present change while the program runs.
void QTransformerModuleSettings::listPorts()
{
    const QString current = devicePortComboBox->currentText();
    devicePortComboBox->clear();
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        devicePortComboBox->addItem(port.portName());
    devicePortComboBox->setCurrentText(current);
}

void QTransformerModuleSettings::applied()
{
    buildDialog();
    writeMeasurementSettingsSets(editedSettingsSets);
    setCurrentDirName(stored(pathLineEdits.at(0)->text()));
    setTransformerPrintTemplateFileName(stored(pathLineEdits.at(1)->text()));
    setMeasurePrintTemplateFileName(stored(pathLineEdits.at(2)->text()));
    setDevicePortName(devicePortComboBox->currentText().trimmed());
}

void QTransformerModuleSettings::canceled()
{
    editedSettingsSets.clear();
    editedSettingsSets.squeeze();
}

// The store is reset at once; the open dialog follows it so that OK cannot write the old values
// back over the defaults.
void QTransformerModuleSettings::loadDefault()
{
    buildDialog();
    loadDefaultSettings();
    editedSettingsSets = getMeasurementSettingsSets();
    drawTable();
    showStoredPaths();
    showStoredDevicePort();
}

void QTransformerModuleSettings::on_PushButtonBrowse_clicked(bool)
{
    auto *button = qobject_cast<QWidget *>(sender());
    if (!button)
        return;
    // The row is the digit that ends the button's object name.
    bool ok = false;
    const int row = button->objectName().right(1).toInt(&ok);
    if (!ok || row < 0 || row >= pathLineEdits.size())
        return;

    const QString start = stored(pathLineEdits.at(row)->text());
    UserPrompts &prompts = UserPrompts::current();
    QString chosen;
    if (row == 0)
        chosen = prompts.existingDirectory(this, tr("Select work directory"), start,
                                           QFileDialog::ShowDirsOnly);
    else if (row == 1)
        chosen = prompts.openFileName(this, tr("Select title page .html template file"), start,
                                      tr("HTML files (*.html)"));
    else
        chosen = prompts.openFileName(this, tr("Select measure page .html template file"), start,
                                      tr("HTML files (*.html)"));
    if (!chosen.isEmpty())
        pathLineEdits.at(row)->setText(shown(chosen));
}

void QTransformerModuleSettings::on_SpinBox_Value_Changed(int value)
{
    int row = -1;
    int column = -1;
    if (RangesTable::cellOf(rangesTable, sender(), &row, &column))
        RangesTable::setCell(editedSettingsSets, row, RangesTable::PointsPerDecadeColumn, value);
}

void QTransformerModuleSettings::on_DoubleSpinBox_Editing_Finished()
{
    int row = -1;
    int column = -1;
    auto *box = qobject_cast<QDoubleSpinBox *>(sender());
    if (box && RangesTable::cellOf(rangesTable, box, &row, &column) &&
        column != RangesTable::PointsPerDecadeColumn)
        RangesTable::setCell(editedSettingsSets, row, column, box->value());
    drawTable();
}

void QTransformerModuleSettings::on_PushButtonInsert_clicked(bool)
{
    int row = -1;
    int column = -1;
    if (rangesTable->rowCount() > RangesTable::maximumRanges - 1)
        return;
    if (!RangesTable::cellOf(rangesTable, sender(), &row, &column))
        return;
    if (RangesTable::split(editedSettingsSets, row))
        drawTable();
}

void QTransformerModuleSettings::on_PushButtonDelete_clicked(bool)
{
    int row = -1;
    int column = -1;
    if (rangesTable->rowCount() <= RangesTable::minimumRanges)
        return;
    if (!RangesTable::cellOf(rangesTable, sender(), &row, &column))
        return;
    if (RangesTable::removeKeepingPrevious(editedSettingsSets, row))
        drawTable();
}
