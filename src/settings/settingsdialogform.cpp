#include "settingsdialogform.h"

#include "measurement/rangestable.h"
#include "settings/qtransformermodulesettings.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int tableMinimumWidth = 648;

} // namespace

SettingsDialogForm::SettingsDialogForm(QObject *settings)
{
    dialog = new QDialog;
    tabWidget = new QTabWidget(dialog);

    parametersPage = new QWidget;
    ranges = std::make_unique<RangesTableEditor>(
        parametersPage, settings, RangesTableEditor::DeleteRule::KeepPrevious, tableMinimumWidth);
    auto *parametersLayout = new QVBoxLayout(parametersPage);
    parametersLayout->addWidget(ranges->table(), 0, Qt::AlignHCenter);
    tabWidget->addTab(parametersPage, QTransformerModuleSettings::tr("Measurement parameters"));

    pathsPage = new QWidget;
    auto *pathsLayout = new QGridLayout(pathsPage);
    const QStringList captions = {QTransformerModuleSettings::tr("Work directory : "),
                                  QTransformerModuleSettings::tr("Title template : "),
                                  QTransformerModuleSettings::tr("Page template : ")};
    for (int row = 0; row < captions.size(); ++row) {
        auto *lineEdit = new QLineEdit(pathsPage);
        lineEdit->setObjectName(QStringLiteral("pathLineEdit%1").arg(row));
        pathLineEdits.append(lineEdit);
        auto *browse = new QPushButton(QTransformerModuleSettings::tr("Browse..."), pathsPage);
        browse->setObjectName(QStringLiteral("pushButtonBrowse%1").arg(row));
        // 60 px, unless the translated text needs more.
        browse->setMaximumWidth(qMax(60, browse->sizeHint().width()));
        browseButtons.append(browse);
        pathsLayout->addWidget(new QLabel(captions.at(row), pathsPage), row, 0);
        pathsLayout->addWidget(lineEdit, row, 1);
        pathsLayout->addWidget(browse, row, 2);
    }
    pathsLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding),
                         captions.size(), 0);
    tabWidget->addTab(pathsPage, QTransformerModuleSettings::tr("Paths"));

    devicePage = new QWidget;
    auto *deviceLayout = new QGridLayout(devicePage);
    devicePortComboBox = new QComboBox(devicePage);
    devicePortComboBox->setObjectName(QStringLiteral("devicePortComboBox"));
    devicePortComboBox->setEditable(true);
    devicePortComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An empty port leaves finding the device to its USB identifiers.
    devicePortComboBox->lineEdit()->setPlaceholderText(QTransformerModuleSettings::tr("automatic"));
    deviceLayout->addWidget(
        new QLabel(QTransformerModuleSettings::tr("Device port : "), devicePage), 0, 0);
    deviceLayout->addWidget(devicePortComboBox, 0, 1);
    deviceLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 1,
                          0);
    tabWidget->addTab(devicePage, QTransformerModuleSettings::tr("Device"));

    chartPage = new QWidget;
    auto *chartLayout = new QGridLayout(chartPage);
    curvesPerKindSpinBox = new QSpinBox(chartPage);
    curvesPerKindSpinBox->setObjectName(QStringLiteral("curvesPerKindSpinBox"));
    curvesPerKindSpinBox->setRange(QTransformerModuleSettings::minChartCurvesPerKind,
                                   QTransformerModuleSettings::maxChartCurvesPerKind);
    chartLayout->addWidget(
        new QLabel(QTransformerModuleSettings::tr("Curves per kind on the chart"), chartPage), 0,
        0);
    chartLayout->addWidget(curvesPerKindSpinBox, 0, 1);
    chartLayout->setColumnStretch(2, 1);
    chartLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 1,
                         0);
    tabWidget->addTab(chartPage, QTransformerModuleSettings::tr("Chart"));

    okButton = new QPushButton(QStringLiteral("OK"), dialog);
    applyButton = new QPushButton(QStringLiteral("Apply"), dialog);
    defaultButton = new QPushButton(QStringLiteral("Load\nDefault"), dialog);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), dialog);
    // One row under the pages, Load Default apart on the left, as dialog buttons usually stand.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(defaultButton);
    buttons->addStretch(1);
    for (QPushButton *button : {okButton, applyButton, cancelButton})
        buttons->addWidget(button);

    auto *layout = new QVBoxLayout(dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(tabWidget);
    layout->addLayout(buttons);
    parametersPage->setMinimumWidth(RangesTable::pageMinimumWidth);
}

SettingsDialogForm::~SettingsDialogForm()
{
    delete dialog;
}
