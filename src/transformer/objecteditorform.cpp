#include "objecteditorform.h"

#include "objectrecord.h"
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

} // namespace

ObjectEditorForm::ObjectEditorForm()
{
    buildSummaryBox();
}

ObjectEditorForm::~ObjectEditorForm()
{
    delete summaryBox.data();
    delete objectDialog;
}

void ObjectEditorForm::buildDialog()
{
    objectDialog = new QDialog;
    objectDialog->setObjectName(QStringLiteral("objectDialog"));
    auto *tabWidget = new QTabWidget(objectDialog);
    tabWidget->addTab(buildObjectPage(), QStringLiteral("Данные объекта измерений"));
    tabWidget->addTab(buildConditionsPage(), QStringLiteral("Условия проведения измерений"));

    okButton = named(new QPushButton(QTransformer::tr("OK")), "okButton");
    applyButton = named(new QPushButton(QTransformer::tr("Apply")), "applyButton");
    cancelButton = named(new QPushButton(QTransformer::tr("Cancel")), "cancelButton");

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(okButton, 0, Qt::AlignTop);
    buttons->addWidget(applyButton, 1, Qt::AlignTop);
    buttons->addWidget(cancelButton, 0, Qt::AlignTop);

    auto *layout = new QGridLayout(objectDialog);
    layout->addWidget(tabWidget, 0, 0, Qt::AlignHCenter);
    layout->addLayout(buttons, 0, 1, Qt::AlignRight);
    objectDialog->setWindowTitle(QTransformer::tr("Edit Object Data"));
}

QWidget *ObjectEditorForm::buildObjectPage()
{
    auto *page = new QWidget;
    CaptionGrid grid(new QGridLayout(page));

    objectNameEdit = grid.add(QTransformer::tr("Идентификатор объекта измерения : "),
                              named(new QLineEdit, "objectName"));
    manufacturingPlantNameEdit =
        grid.add(QTransformer::tr("Завод изготовитель объекта измерения : "),
                 named(new QLineEdit, "manufacturingPlantName"));
    objectLabelEdit = grid.add(QTransformer::tr("Марка объекта измерения : "),
                               named(new QLineEdit, "objectLabel"));

    manufacturingYearBox = named(new QComboBox, "manufacturingYear");
    for (int year = QDate::currentDate().year(); year >= 1851; --year)
        manufacturingYearBox->addItem(QString::number(year));
    grid.add(QTransformer::tr("Год изготовления объекта : "), manufacturingYearBox);

    transformerSerialNumberEdit = grid.add(QTransformer::tr("Серийный номер объекта : "),
                                           named(new QLineEdit, "transformerSerialNumber"));
    maxRatedPowerEdit =
        grid.add(QTransformer::tr("Наибольшая номинальная мощность для каждой обмотки : "),
                 named(new QPlainTextEdit, "maxRatedPower"));
    ratedVoltageEdit = grid.add(QTransformer::tr("Номинальное напряжение для каждой обмотки : "),
                                named(new QPlainTextEdit, "ratedVoltage"));
    shortcutVoltageEdit =
        grid.add(QTransformer::tr("Напряжения короткого замыкания каждой пары обмоток : "),
                 named(new QPlainTextEdit, "shortcutVoltage"));
    // Free text, one line per winding; the hints show the units the values are given in.
    maxRatedPowerEdit->setPlaceholderText(QStringLiteral("например: ВН 250 МВА\nНН 250 МВА"));
    ratedVoltageEdit->setPlaceholderText(QStringLiteral("например: ВН 500 кВ\nНН 15,75 кВ"));
    shortcutVoltageEdit->setPlaceholderText(QStringLiteral("например: ВН–НН 13 %"));

    ratedFrequencyBox = named(new QSpinBox, "ratedFrequency");
    ratedFrequencyBox->setRange(0, 100);
    ratedFrequencyBox->setSuffix(QStringLiteral(" Гц"));
    grid.add(QTransformer::tr("Номинальная частота : "), ratedFrequencyBox);

    windingConfigurationEdit =
        grid.add(QTransformer::tr(
                     "Схема и группа соединения обмоток, конфигурация и расположение обмоток : "),
                 named(new QLineEdit, "windingConfiguration"));

    phaseCountBox = named(new QComboBox, "phaseCount");
    phaseCountBox->setEditable(true);
    phaseCountBox->addItems({QStringLiteral("3"), QStringLiteral("1")});
    phaseCountBox->setValidator(new QIntValidator(1, 9, phaseCountBox));
    grid.add(QTransformer::tr("Количество фаз : "), phaseCountBox);

    typeTransformerNameBox = named(new QComboBox, "typeTransformerName");
    typeTransformerNameBox->setEditable(true);
    typeTransformerNameBox->addItems(
        {QStringLiteral("Генераторный"), QStringLiteral("Реактор"),
         QStringLiteral("Фазоповоротный"), QStringLiteral("Сетевой"),
         QStringLiteral("Распределительный"), QStringLiteral("Печной"),
         QStringLiteral("Промышленный"), QStringLiteral("Железнодорожный"),
         QStringLiteral("Шунтирующий"), QStringLiteral("Последовательный")});
    grid.add(QTransformer::tr("Тип трансформатора или реактора : "), typeTransformerNameBox);

    configurationTransformerNameEdit =
        grid.add(QTransformer::tr("Конфигурация трансформатора : "),
                 named(new QLineEdit, "configurationTransformerName"));
    structureTransformerNameEdit = grid.add(QTransformer::tr("Конструкция трансформатора : "),
                                            named(new QLineEdit, "structureTransformerName"));
    configurationOLTCNameEdit = grid.add(QTransformer::tr("Конфигурация устройства РПН : "),
                                         named(new QLineEdit, "configurationOLTCName"));
    configurationDETCNameEdit = grid.add(QTransformer::tr("Конфигурация устройства ПБВ : "),
                                         named(new QLineEdit, "configurationDETCName"));
    organizationNameEdit =
        grid.add(QTransformer::tr("Организация – собственник объекта измерений : "),
                 named(new QLineEdit, "organizationName"));
    operationOrganizationNameEdit =
        grid.add(QTransformer::tr("Оперативное наименование объекта (при наличии) : "),
                 named(new QLineEdit, "operationOrganizationName"));
    transformerCommentsEdit =
        grid.add(QTransformer::tr(
                     "Любая другая информация, которая может повлиять на результат измерения : "),
                 named(new QPlainTextEdit, "transformerComments"));
    return page;
}

QWidget *ObjectEditorForm::buildConditionsPage()
{
    auto *page = new QWidget;
    auto *sections = new QVBoxLayout(page);
    QGridLayout *grid = nullptr;

    addSection(sections, QTransformer::tr("Данные о месте проведения измерений"), &grid);
    CaptionGrid place(grid);
    objectPlaceNameEdit = place.add(
        QTransformer::tr(
            "Расположение (например, наименование места, испытательного поля, порта и пр.) : "),
        named(new QLineEdit, "objectPlaceName"));
    locationNameEdit = place.add(QTransformer::tr("Наименование площадки (при наличии) : "),
                                 named(new QLineEdit, "locationName"));
    surroundingConditionsNameEdit =
        place.add(QTransformer::tr(
                      "Значимые окружающие условия (например, рядом расположенные воздушные линии "
                      "или ошиновки под напряжением) : "),
                  named(new QLineEdit, "surroundingConditionsName"));
    objectCommentsEdit = place.add(QTransformer::tr("Любые другие особенности : "),
                                   named(new QPlainTextEdit, "objectComments"));
    objectCommentsEdit->setMaximumHeight(100);

    addSection(sections, QTransformer::tr("Параметры измерительного оборудования"), &grid);
    CaptionGrid device(grid);
    // The device rows describe this system's own instrument: shown as a new object has them,
    // never edited.
    const ObjectRecord built;
    device.add(QTransformer::tr("Принцип действия прибора : "),
               named(new QLabel(built.deviceType), "deviceType"));
    device.add(QTransformer::tr("Наименование прибора и обозначение модели : "),
               named(new QLabel(built.deviceName), "deviceName"));
    device.add(QTransformer::tr("Предприятие-изготовитель : "),
               named(new QLabel(built.deviceManufacturerName), "deviceManufacturerName"));
    deviceSerialNumberEdit = device.add(QTransformer::tr("Серийный номер прибора : "),
                                        named(new QLineEdit, "deviceSerialNumber"));
    deviceCalibrationDateEdit = device.add(QTransformer::tr("Дата калибровки : "),
                                           named(new QDateEdit, "deviceCalibrationDate"));
    deviceCommentsEdit = device.add(QTransformer::tr("Любые другие особенности прибора : "),
                                    named(new QPlainTextEdit, "deviceComments"));

    addSection(sections, QTransformer::tr("Сведения об организации, проводившей измерения"), &grid);
    CaptionGrid organisation(grid);
    measuringOrganisationNameEdit =
        organisation.add(QTransformer::tr("Наименование организации : "),
                         named(new QLineEdit, "measuringOrganisationName"));
    customerMeasuringOrganisationNameEdit =
        organisation.add(QTransformer::tr("Специалист, проводивший измерения : "),
                         named(new QLineEdit, "customerMeasuringOrganisationName"));
    measuringOrganisationCommentsEdit =
        organisation.add(QTransformer::tr("Любая дополнительная информация : "),
                         named(new QPlainTextEdit, "measuringOrganisationComments"));

    addSection(sections, QTransformer::tr("Настройки измерений"), &grid);
    CaptionGrid setup(grid);
    remanentMagnetizationEdit =
        setup.add(QTransformer::tr("Остаточная намагниченность магнитопровода : "),
                  named(new QLineEdit, "remanentMagnetization"));
    tankGroundingBox = setup.add(QTransformer::tr("Заземлен ли бак объекта измерений : "),
                                 named(new QCheckBox, "tankGrounding"));
    typeMeasureEdit =
        setup.add(QTransformer::tr("Тип измерения (например, с разомкнутой вторичной обмоткой, с "
                                   "короткозамкнутой вторичной обмоткой и пр.) : "),
                  named(new QLineEdit, "typeMeasure"));
    cableGroundingLengthEdit =
        setup.add(QTransformer::tr(
                      "Длина и место подключения к баку соединительных проводов, используемых для "
                      "заземления экранов измерительных кабелей : "),
                  named(new QLineEdit, "cableGroundingLength"));
    cableLengthBox = named(new QDoubleSpinBox, "cableLength");
    cableLengthBox->setRange(0, 20);
    cableLengthBox->setDecimals(2);
    cableLengthBox->setSingleStep(1);
    cableLengthBox->setValue(10);
    cableLengthBox->setSuffix(QStringLiteral(" м"));
    setup.add(QTransformer::tr("Длина измерительных коаксиальных кабелей : "), cableLengthBox);
    reasonMeasureEdit = setup.add(QTransformer::tr("Причина проведения измерений : "),
                                  named(new QLineEdit, "reasonMeasure"));
    commonCommentsEdit = setup.add(QTransformer::tr("Любая дополнительная информация : "),
                                   named(new QPlainTextEdit, "commonComments"));

    sections->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return page;
}

void ObjectEditorForm::buildSummaryBox()
{
    summaryBox = new QGroupBox;
    summaryBox->setObjectName(QStringLiteral("summaryBox"));
    summaryBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *layout = new QVBoxLayout(summaryBox);

    summaryTitle =
        named(new QLabel(QTransformer::tr("Fill in the transformer information")), "summaryTitle");
    QFont font = summaryTitle->font();
    font.setPixelSize(18);
    font.setWeight(QFont::Bold);
    summaryTitle->setFont(font);
    layout->addWidget(summaryTitle);

    auto *forms = new QHBoxLayout;
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    summaryPlantName = named(new QLabel, "summaryPlantName");
    summaryYear =
        named(new QLabel(QString::number(ObjectRecord().manufacturingYear)), "summaryYear");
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
