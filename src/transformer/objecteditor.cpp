#include "measurement/qmeasurement.h"
#include "qtransformer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A grid of caption and editing widget rows behind a fixed spacer column.
class CaptionGrid
{
public:
    explicit CaptionGrid(QGridLayout *grid) : grid(grid)
    {
        grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
        // Sections with long captions would otherwise squeeze their fields to a few letters.
        grid->setColumnMinimumWidth(2, 250);
    }

    template <typename Widget> Widget *add(const QString &caption, Widget *widget)
    {
        auto *label = new QLabel(caption);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 1, Qt::AlignRight);
        grid->addWidget(widget, row, 2);
        ++row;
        return widget;
    }

private:
    QGridLayout *grid;
    int row = 0;
};

template <typename Widget> Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QVBoxLayout *addSection(QVBoxLayout *page, const QString &title, QGridLayout **grid)
{
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(title));
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    titleRow->addWidget(line, 0, Qt::AlignBottom);
    page->addLayout(titleRow);
    *grid = new QGridLayout;
    page->addLayout(*grid);
    return page;
}

// Selects the item whose text is exactly text; no item at all when there is none.
void selectExactly(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

int comboNumber(const QComboBox *box)
{
    bool ok = false;
    const int value = box->currentText().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

void QTransformer::buildObjectDialog()
{
    objectDialog = new QDialog;
    objectDialog->setObjectName(QStringLiteral("objectDialog"));
    auto *tabWidget = new QTabWidget(objectDialog);
    tabWidget->addTab(buildObjectPage(), QStringLiteral("Данные объекта измерений"));
    tabWidget->addTab(buildConditionsPage(), QStringLiteral("Условия проведения измерений"));

    auto *okButton = named(new QPushButton(tr("OK")), "okButton");
    auto *applyButton = named(new QPushButton(tr("Apply")), "applyButton");
    auto *cancelButton = named(new QPushButton(tr("Cancel")), "cancelButton");
    connect(okButton, &QPushButton::clicked, objectDialog, &QDialog::accept);
    connect(okButton, &QPushButton::clicked, this, &QTransformer::applied);
    connect(okButton, &QPushButton::clicked, this, &QTransformer::canceled);
    connect(applyButton, &QPushButton::clicked, this, &QTransformer::applied);
    connect(cancelButton, &QPushButton::clicked, objectDialog, &QDialog::reject);
    connect(cancelButton, &QPushButton::clicked, this, &QTransformer::canceled);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(okButton, 0, Qt::AlignTop);
    buttons->addWidget(applyButton, 1, Qt::AlignTop);
    buttons->addWidget(cancelButton, 0, Qt::AlignTop);

    auto *layout = new QGridLayout(objectDialog);
    layout->addWidget(tabWidget, 0, 0, Qt::AlignHCenter);
    layout->addLayout(buttons, 0, 1, Qt::AlignRight);
    objectDialog->setWindowTitle(tr("Edit Object Data"));
}

QWidget *QTransformer::buildObjectPage()
{
    auto *page = new QWidget;
    CaptionGrid grid(new QGridLayout(page));

    objectNameEdit =
        grid.add(tr("Идентификатор объекта измерения : "), named(new QLineEdit, "objectName"));
    manufacturingPlantNameEdit = grid.add(tr("Завод изготовитель объекта измерения : "),
                                          named(new QLineEdit, "manufacturingPlantName"));
    objectLabelEdit =
        grid.add(tr("Марка объекта измерения : "), named(new QLineEdit, "objectLabel"));

    manufacturingYearBox = named(new QComboBox, "manufacturingYear");
    for (int year = QDate::currentDate().year(); year >= 1851; --year)
        manufacturingYearBox->addItem(QString::number(year));
    grid.add(tr("Год изготовления объекта : "), manufacturingYearBox);

    transformerSerialNumberEdit =
        grid.add(tr("Серийный номер объекта : "), named(new QLineEdit, "transformerSerialNumber"));
    maxRatedPowerEdit = grid.add(tr("Наибольшая номинальная мощность для каждой обмотки : "),
                                 named(new QPlainTextEdit, "maxRatedPower"));
    ratedVoltageEdit = grid.add(tr("Номинальное напряжение для каждой обмотки : "),
                                named(new QPlainTextEdit, "ratedVoltage"));
    shortcutVoltageEdit = grid.add(tr("Напряжения короткого замыкания каждой пары обмоток : "),
                                   named(new QPlainTextEdit, "shortcutVoltage"));

    ratedFrequencyBox = named(new QSpinBox, "ratedFrequency");
    ratedFrequencyBox->setRange(0, 100);
    grid.add(tr("Номинальная частота : "), ratedFrequencyBox);

    windingConfigurationEdit =
        grid.add(tr("Схема и группа соединения обмоток, конфигурация и расположение обмоток : "),
                 named(new QLineEdit, "windingConfiguration"));

    phaseCountBox = named(new QComboBox, "phaseCount");
    phaseCountBox->setEditable(true);
    phaseCountBox->addItems({QStringLiteral("3"), QStringLiteral("1")});
    phaseCountBox->setValidator(new QIntValidator(1, 9, phaseCountBox));
    grid.add(tr("Количество фаз : "), phaseCountBox);

    typeTransformerNameBox = named(new QComboBox, "typeTransformerName");
    typeTransformerNameBox->setEditable(true);
    typeTransformerNameBox->addItems(
        {QStringLiteral("Генераторный"), QStringLiteral("Реактор"),
         QStringLiteral("Фазоповоротный"), QStringLiteral("Сетевой"),
         QStringLiteral("Распределительный"), QStringLiteral("Печной"),
         QStringLiteral("Промышленный"), QStringLiteral("Железнодорожный"),
         QStringLiteral("Шунтирующий"), QStringLiteral("Последовательный")});
    grid.add(tr("Тип трансформатора или реактора : "), typeTransformerNameBox);

    configurationTransformerNameEdit = grid.add(
        tr("Конфигурация трансформатора : "), named(new QLineEdit, "configurationTransformerName"));
    structureTransformerNameEdit = grid.add(tr("Конструкция трансформатора : "),
                                            named(new QLineEdit, "structureTransformerName"));
    configurationOLTCNameEdit = grid.add(tr("Конфигурация устройства РПН : "),
                                         named(new QLineEdit, "configurationOLTCName"));
    configurationDETCNameEdit = grid.add(tr("Конфигурация устройства ПБВ : "),
                                         named(new QLineEdit, "configurationDETCName"));
    organizationNameEdit = grid.add(tr("Организация – собственник объекта измерений : "),
                                    named(new QLineEdit, "organizationName"));
    operationOrganizationNameEdit =
        grid.add(tr("Оперативное наименование объекта (при наличии) : "),
                 named(new QLineEdit, "operationOrganizationName"));
    transformerCommentsEdit =
        grid.add(tr("Любая другая информация, которая может повлиять на результат измерения : "),
                 named(new QPlainTextEdit, "transformerComments"));
    return page;
}

QWidget *QTransformer::buildConditionsPage()
{
    auto *page = new QWidget;
    auto *sections = new QVBoxLayout(page);
    QGridLayout *grid = nullptr;

    addSection(sections, tr("Данные о месте проведения измерений"), &grid);
    CaptionGrid place(grid);
    objectPlaceNameEdit = place.add(
        tr("Расположение (например, наименование места, испытательного поля, порта и пр.) : "),
        named(new QLineEdit, "objectPlaceName"));
    locationNameEdit = place.add(tr("Наименование площадки (при наличии) : "),
                                 named(new QLineEdit, "locationName"));
    surroundingConditionsNameEdit =
        place.add(tr("Значимые окружающие условия (например, рядом расположенные воздушные линии "
                     "или ошиновки под напряжением) : "),
                  named(new QLineEdit, "surroundingConditionsName"));
    objectCommentsEdit =
        place.add(tr("Любые другие особенности : "), named(new QPlainTextEdit, "objectComments"));
    objectCommentsEdit->setMaximumHeight(100);

    addSection(sections, tr("Параметры измерительного оборудования"), &grid);
    CaptionGrid device(grid);
    // The device rows describe this system's own instrument: shown as a new object has them,
    // never edited.
    const ObjectRecord built;
    device.add(tr("Принцип действия прибора : "),
               named(new QLabel(built.deviceType), "deviceType"));
    device.add(tr("Наименование прибора и обозначение модели : "),
               named(new QLabel(built.deviceName), "deviceName"));
    device.add(tr("Предприятие-изготовитель : "),
               named(new QLabel(built.deviceManufacturerName), "deviceManufacturerName"));
    deviceSerialNumberEdit =
        device.add(tr("Серийный номер прибора : "), named(new QLineEdit, "deviceSerialNumber"));
    deviceCalibrationDateEdit =
        device.add(tr("Дата калибровки : "), named(new QDateEdit, "deviceCalibrationDate"));
    deviceCommentsEdit = device.add(tr("Любые другие особенности прибора : "),
                                    named(new QPlainTextEdit, "deviceComments"));

    addSection(sections, tr("Сведения об организации, проводившей измерения"), &grid);
    CaptionGrid organisation(grid);
    measuringOrganisationNameEdit = organisation.add(
        tr("Наименование организации : "), named(new QLineEdit, "measuringOrganisationName"));
    customerMeasuringOrganisationNameEdit =
        organisation.add(tr("Специалист, проводивший измерения : "),
                         named(new QLineEdit, "customerMeasuringOrganisationName"));
    measuringOrganisationCommentsEdit =
        organisation.add(tr("Любая дополнительная информация : "),
                         named(new QPlainTextEdit, "measuringOrganisationComments"));

    addSection(sections, tr("Настройки измерений"), &grid);
    CaptionGrid setup(grid);
    remanentMagnetizationEdit = setup.add(tr("Остаточная намагниченность магнитопровода : "),
                                          named(new QLineEdit, "remanentMagnetization"));
    tankGroundingBox = setup.add(tr("Заземлен ли бак объекта измерений : "),
                                 named(new QCheckBox, "tankGrounding"));
    typeMeasureEdit = setup.add(tr("Тип измерения (например, с разомкнутой вторичной обмоткой, с "
                                   "короткозамкнутой вторичной обмоткой и пр.) : "),
                                named(new QLineEdit, "typeMeasure"));
    cableGroundingLengthEdit =
        setup.add(tr("Длина и место подключения к баку соединительных проводов, используемых для "
                     "заземления экранов измерительных кабелей : "),
                  named(new QLineEdit, "cableGroundingLength"));
    cableLengthBox = named(new QDoubleSpinBox, "cableLength");
    cableLengthBox->setRange(0, 20);
    cableLengthBox->setDecimals(2);
    cableLengthBox->setSingleStep(1);
    cableLengthBox->setValue(10);
    setup.add(tr("Длина измерительных коаксиальных кабелей : "), cableLengthBox);
    reasonMeasureEdit =
        setup.add(tr("Причина проведения измерений : "), named(new QLineEdit, "reasonMeasure"));
    commonCommentsEdit = setup.add(tr("Любая дополнительная информация : "),
                                   named(new QPlainTextEdit, "commonComments"));

    sections->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return page;
}

void QTransformer::buildSummaryBox()
{
    summaryBox = new QGroupBox;
    summaryBox->setObjectName(QStringLiteral("summaryBox"));
    summaryBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *layout = new QVBoxLayout(summaryBox);

    summaryTitle = named(new QLabel(tr("Fill in the transformer information")), "summaryTitle");
    QFont font = summaryTitle->font();
    font.setPixelSize(18);
    font.setWeight(QFont::Bold);
    summaryTitle->setFont(font);
    layout->addWidget(summaryTitle);

    auto *forms = new QHBoxLayout;
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    summaryPlantName = named(new QLabel, "summaryPlantName");
    summaryYear = named(new QLabel(QString::number(record.manufacturingYear)), "summaryYear");
    summarySerialNumber = named(new QLabel, "summarySerialNumber");
    summaryType = named(new QLabel, "summaryType");
    summaryConfiguration = named(new QLabel, "summaryConfiguration");
    summaryOrganisation = named(new QLabel, "summaryOrganisation");
    left->addRow(QStringLiteral("Завод изготовитель объекта измерения : "), summaryPlantName);
    left->addRow(QStringLiteral("Год изготовления : "), summaryYear);
    left->addRow(QStringLiteral("Серийный номер : "), summarySerialNumber);
    right->addRow(QStringLiteral("Тип трансформатора или реактора : "), summaryType);
    right->addRow(QStringLiteral("Конфигурация трансформатора : "), summaryConfiguration);
    right->addRow(QStringLiteral("Наименование организации : "), summaryOrganisation);
    forms->addLayout(left);
    forms->addLayout(right);
    layout->addLayout(forms);
}

void QTransformer::editObjectData()
{
    if (!objectDialog)
        buildObjectDialog();
    objectNameEdit->setText(record.objectName);
    manufacturingPlantNameEdit->setText(record.manufacturingPlantName);
    objectLabelEdit->setText(record.objectLabel);
    selectExactly(manufacturingYearBox, QString::number(record.manufacturingYear));
    transformerSerialNumberEdit->setText(record.transformerSerialNumber);
    maxRatedPowerEdit->setPlainText(record.maxRatedPower);
    ratedVoltageEdit->setPlainText(record.ratedVoltage);
    shortcutVoltageEdit->setPlainText(record.shortcutVoltage);
    ratedFrequencyBox->setValue(record.ratedFrequency);
    windingConfigurationEdit->setText(record.windingConfiguration);
    selectExactly(phaseCountBox, QString::number(record.phaseCount));
    selectExactly(typeTransformerNameBox, record.typeTransformerName);
    configurationTransformerNameEdit->setText(record.configurationTransformerName);
    structureTransformerNameEdit->setText(record.structureTransformerName);
    configurationOLTCNameEdit->setText(record.configurationOLTCName);
    configurationDETCNameEdit->setText(record.configurationDETCName);
    organizationNameEdit->setText(record.organizationName);
    operationOrganizationNameEdit->setText(record.operationOrganizationName);
    transformerCommentsEdit->setPlainText(record.transformerComments);

    objectPlaceNameEdit->setText(record.objectPlaceName);
    locationNameEdit->setText(record.locationName);
    surroundingConditionsNameEdit->setText(record.surroundingConditionsName);
    objectCommentsEdit->setPlainText(record.objectComments);
    deviceSerialNumberEdit->setText(record.deviceSerialNumber);
    if (record.deviceCalibrationDate.isValid())
        deviceCalibrationDateEdit->setDate(record.deviceCalibrationDate);
    deviceCommentsEdit->setPlainText(record.deviceComments);
    measuringOrganisationNameEdit->setText(record.measuringOrganisationName);
    customerMeasuringOrganisationNameEdit->setText(record.customerMeasuringOrganisationName);
    measuringOrganisationCommentsEdit->setPlainText(record.measuringOrganisationComments);
    remanentMagnetizationEdit->setText(record.remanentMagnetization);
    tankGroundingBox->setChecked(record.tankGrounding);
    typeMeasureEdit->setText(record.typeMeasure);
    cableGroundingLengthEdit->setText(record.cableGroundingLength);
    cableLengthBox->setValue(record.cableLength);
    reasonMeasureEdit->setText(record.reasonMeasure);
    commonCommentsEdit->setPlainText(record.commonComments);

    objectDialog->exec();
}

void QTransformer::applied()
{
    record.objectName = objectNameEdit->text();
    record.manufacturingPlantName = manufacturingPlantNameEdit->text();
    record.objectLabel = objectLabelEdit->text();
    record.manufacturingYear = comboNumber(manufacturingYearBox);
    record.transformerSerialNumber = transformerSerialNumberEdit->text();
    record.maxRatedPower = maxRatedPowerEdit->toPlainText();
    record.ratedVoltage = ratedVoltageEdit->toPlainText();
    record.shortcutVoltage = shortcutVoltageEdit->toPlainText();
    record.ratedFrequency = ratedFrequencyBox->value();
    record.windingConfiguration = windingConfigurationEdit->text();
    record.phaseCount = comboNumber(phaseCountBox);
    record.typeTransformerName = typeTransformerNameBox->currentText();
    record.configurationTransformerName = configurationTransformerNameEdit->text();
    record.structureTransformerName = structureTransformerNameEdit->text();
    record.configurationOLTCName = configurationOLTCNameEdit->text();
    record.configurationDETCName = configurationDETCNameEdit->text();
    record.organizationName = organizationNameEdit->text();
    record.operationOrganizationName = operationOrganizationNameEdit->text();
    record.transformerComments = transformerCommentsEdit->toPlainText();

    record.objectPlaceName = objectPlaceNameEdit->text();
    record.locationName = locationNameEdit->text();
    record.surroundingConditionsName = surroundingConditionsNameEdit->text();
    record.objectComments = objectCommentsEdit->toPlainText();
    record.deviceSerialNumber = deviceSerialNumberEdit->text();
    record.deviceCalibrationDate = deviceCalibrationDateEdit->date();
    record.deviceComments = deviceCommentsEdit->toPlainText();
    record.measuringOrganisationName = measuringOrganisationNameEdit->text();
    record.customerMeasuringOrganisationName = customerMeasuringOrganisationNameEdit->text();
    record.measuringOrganisationComments = measuringOrganisationCommentsEdit->toPlainText();
    record.remanentMagnetization = remanentMagnetizationEdit->text();
    record.tankGrounding = tankGroundingBox->isChecked();
    record.typeMeasure = typeMeasureEdit->text();
    record.cableGroundingLength = cableGroundingLengthEdit->text();
    record.cableLength = cableLengthBox->value();
    record.reasonMeasure = reasonMeasureEdit->text();
    record.commonComments = commonCommentsEdit->toPlainText();

    mainTransformerDataUpdate();
    modified = true;
    emit transformerNameChanged(record.objectName);
}

void QTransformer::canceled() {}

void QTransformer::mainTransformerDataUpdate()
{
    if (!record.objectName.isEmpty())
        summaryTitle->setText(record.objectName);
    summaryPlantName->setText(record.manufacturingPlantName);
    summaryYear->setText(QString::number(record.manufacturingYear));
    summarySerialNumber->setText(record.transformerSerialNumber);
    summaryType->setText(record.typeTransformerName);
    summaryConfiguration->setText(record.configurationTransformerName);
    // The caption names the measuring organisation, so that is the field shown.
    summaryOrganisation->setText(record.measuringOrganisationName);
    setTableUpdatesHeld(true);
    for (QMeasurement *measure : std::as_const(measurements))
        measure->setMeasureID(record.objectName);
    setTableUpdatesHeld(false);
    refreshTable();
}
