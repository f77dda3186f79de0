/*
 * Builds the Qt widgets in which an object's record is shown and edited, and leaves filling and
 * connecting them to the owner of the form. The constructor makes the summary box at once; the
 * editor pointers stay null until buildDialog() has run, so they may be used only after it. Both
 * tab pages go through CaptionGrid, which places one row per call and gathers the captions in a
 * list shared by the pages. buildDialog() then gives all those captions one width, and the height
 * of the first page limits that of the second, so the pages must be built and measured in that
 * order.
 */
#include "objecteditorform.h"

#include "archive/archivecodec.h"
#include "objectrecord.h"
#include "qtransformer.h"

#include <QCalendarWidget>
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
#include <QScrollArea>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A multi-line field that asks for two lines of room rather than the text edit's usual
// 256 x 192 pixels, so that a page of them fits the window; it grows with the dialog.
class TextBox : public QPlainTextEdit
{
public:
    // The width stays that of the plain text edit; only the height is replaced. It follows the
    // widget's font, so a larger font gives a taller box that still holds two lines.
    QSize sizeHint() const override
    {
        // The document margin and the frame each occur at the top and at the bottom, hence the
        // factor 2. With a margin of 4, a frame of 1 and a line spacing of 16, the height is 2 *
        // 16 + 2 * (4 + 1) = 42 pixels.
        const int margins = 2 * (qRound(document()->documentMargin()) + frameWidth());
        return {QPlainTextEdit::sizeHint().width(), 2 * fontMetrics().lineSpacing() + margins};
    }
    // The preferred size is also the least one, so a layout short of room cannot squeeze the box
    // below its two lines.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// A date that may be unknown: its lowest value stands for "not given". Stepping or opening the
// calendar from there starts at today, not in the year the range begins.
class OptionalDateEdit : public QDateEdit
{
public:
    // From the lowest date the number and direction of the steps are ignored: one step up from
    // 1.1.1900 gives today, and the next one moves the current section by one as usual.
    void stepBy(int steps) override
    {
        if (date() == minimumDate())
            setDate(QDate::currentDate());
        else
            QDateEdit::stepBy(steps);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Taken before the base class handles the press, so that the test is made on the date the
        // user saw. The page is turned after it, because opening the popup shows the month of the
        // current date and would undo an earlier change. Turning the page selects nothing, so
        // closing the calendar without a choice leaves the date unknown. The calendar is null
        // while the popup is switched off.
        const bool unknown = date() == minimumDate();
        QDateEdit::mousePressEvent(event);
        if (unknown && calendarWidget())
            calendarWidget()->setCurrentPage(QDate::currentDate().year(),
                                             QDate::currentDate().month());
    }
};

// The scroll area of a page taller than the others: as wide as its page and, in height, no more
// than the given limit, so that the dialog keeps the size of its other pages.
class PageScrollArea : public QScrollArea
{
public:
    // Takes over the page: setWidget() makes the scroll area its owner. The page must already have
    // its layout, since both size hints below are derived from it.
    PageScrollArea(QWidget *page, int heightLimit) : heightLimit(heightLimit)
    {
        setWidget(page);
        // The page is stretched to the width of the viewport, so its fields widen with the dialog.
        // Without this it would keep its own size, whatever room there is.
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        // With no horizontal bar, a part of the page outside the viewport could not be reached;
        // minimumSizeHint() keeps the area wide enough for that not to happen.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    QSize sizeHint() const override
    {
        // Room for the vertical bar is added even when the page fits without one, so that the bar
        // does not take it from the fields. With a limit of 600, a page of 900 pixels asks for 600
        // and scrolls, while one of 400 asks for just 400.
        const QSize page = widget()->sizeHint();
        return {page.width() + barWidth(), std::min(page.height(), heightLimit)};
    }
    // Never narrower than the page, whose fields would be cut at the right.
    QSize minimumSizeHint() const override
    {
        return {widget()->minimumSizeHint().width() + barWidth(),
                QScrollArea::minimumSizeHint().height()};
    }

private:
    // Asked of the style each time, since the thickness of a scroll bar differs between styles and
    // may change with them.
    int barWidth() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }

    // In pixels, fixed when the area is made; a later change in the height of the page it was
    // taken from does not reach it.
    int heightLimit;
};

// The caption and field rows of one page in one grid: every caption stands in the same column,
// with its text at the right, and every field starts at the same place and takes the rest of the
// row. The captions are collected so that the pages can be given one caption width.
class CaptionGrid
{
public:
    // The layout is installed on the page and belongs to it, so this object may be a local
    // variable that ends when the page is built. The caption list is held by reference and must
    // outlive it.
    CaptionGrid(QWidget *page, QList<QLabel *> &captions)
        : grid(new QGridLayout(page)), captions(captions)
    {
        grid->setVerticalSpacing(4);
        // Fields get at least 420 pixels, and since only column 1 has a stretch, extra width goes
        // to them and not to the captions.
        grid->setColumnMinimumWidth(1, 420);
        grid->setColumnStretch(1, 1);
    }

    // Puts the caption and the widget in the next free row; the order of the calls is thus the
    // order on the page. The widget comes back with its own type, so that a caller can create,
    // name, place and store it in one expression. The layout gives both widgets to the page as
    // parent.
    template <typename Widget> Widget *add(const QString &caption, Widget *widget)
    {
        auto *label = new QLabel(caption);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        captions.append(label);
        grid->addWidget(label, row, 0);
        grid->addWidget(widget, row, 1);
        ++row;
        return widget;
    }

    // A section title across both columns, with a line beside it to the right edge.
    void addSection(const QString &title)
    {
        // The title label is not added to the collected captions: it spans both columns and must
        // not be held to the caption width or wrapped by buildDialog().
        auto *titleRow = new QHBoxLayout;
        titleRow->addWidget(new QLabel(title));
        auto *line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        titleRow->addWidget(line, 0, Qt::AlignBottom);
        grid->addLayout(titleRow, row++, 0, 1, 2);
    }

    // Extra height below the last row rather than between the rows.
    void addStretch()
    {
        // The other rows keep a stretch of 0, so this one takes the spare height. The row is
        // counted like any other, and whatever is added afterwards would stand below the gap.
        grid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);
        grid->setRowStretch(row++, 1);
    }

private:
    QGridLayout *grid;
    QList<QLabel *> &captions;
    int row = 0;
};

// Returns the widget with its own type, so that the call can be wrapped around a new expression.
// The object name is how a widget can be found with findChild() or addressed in a style sheet; it
// does not appear on the screen.
template <typename Widget> Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

ObjectEditorForm::ObjectEditorForm()
{
    // Only the summary box is made here; opening many objects then does not cost a whole editor
    // for each.
    buildSummaryBox();
}

ObjectEditorForm::~ObjectEditorForm()
{
    // The guard is null if the box has already been deleted along with a parent, and deleting null
    // does nothing. Otherwise the box is deleted here and takes itself out of its parent.
    delete summaryBox.data();
    // Null if the editor was never opened. The pages, fields and buttons are children of the
    // dialog and go with it, so their pointers need no delete of their own.
    delete objectDialog;
}

void ObjectEditorForm::buildDialog()
{
    // Made without a parent, so the destructor has to delete it. Each call would make another
    // dialog and overwrite all editor pointers, so the function is to be called once for a form.
    objectDialog = new QDialog;
    objectDialog->setObjectName(QStringLiteral("objectDialog"));
    QList<QLabel *> captions;
    QWidget *objectPage = buildObjectPage(captions);
    // The boundary in the shared list: entries before it belong to the first page, those after it
    // to the second. It has to be taken between the two build calls.
    const qsizetype objectCaptions = captions.size();
    QWidget *conditionsPage = buildConditionsPage(captions);
    // One caption width for both pages, that of the widest caption of the first: its fields
    // then line up with those of the second, whose longer captions wrap.
    int captionWidth = 0;
    // Measured before word wrap is switched on, as the size hint of a wrapping label is no longer
    // the width of its text in one line. If the widest caption of the first page takes 380 pixels
    // and one of the second would take 600, both get 380 and the latter wraps.
    for (qsizetype i = 0; i < objectCaptions; ++i)
        captionWidth = std::max(captionWidth, captions.at(i)->sizeHint().width());
    // The const view keeps the loop from detaching the list. Section titles are not in it and keep
    // their natural width.
    for (QLabel *caption : std::as_const(captions)) {
        caption->setWordWrap(true);
        caption->setFixedWidth(captionWidth);
    }

    // The tabs are filled only after the caption widths are set, because the size hint of the
    // first page, which limits the second, depends on them. Adding a page also makes the tab
    // widget its owner.
    auto *tabWidget = new QTabWidget(objectDialog);
    tabWidget->addTab(objectPage, QStringLiteral("Данные объекта измерений"));
    // The conditions have more rows than the window has room for: they scroll in the height
    // of the first page.
    tabWidget->addTab(new PageScrollArea(conditionsPage, objectPage->sizeHint().height()),
                      QStringLiteral("Условия проведения измерений"));

    okButton = named(new QPushButton(QTransformer::tr("OK")), "okButton");
    applyButton = named(new QPushButton(QTransformer::tr("Apply")), "applyButton");
    cancelButton = named(new QPushButton(QTransformer::tr("Cancel")), "cancelButton");

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(okButton, 0, Qt::AlignTop);
    // The stretch of 1 gives the spare height to this cell, and the alignment keeps the button at
    // its top. OK and Apply therefore stand together above, and Cancel at the bottom.
    buttons->addWidget(applyButton, 1, Qt::AlignTop);
    buttons->addWidget(cancelButton, 0, Qt::AlignTop);

    // The grid is the dialog's layout, so the buttons, created without a parent, become children
    // of the dialog here.
    auto *layout = new QGridLayout(objectDialog);
    layout->addWidget(tabWidget, 0, 0, Qt::AlignHCenter);
    layout->addLayout(buttons, 0, 1, Qt::AlignRight);
    objectDialog->setWindowTitle(QTransformer::tr("Edit Object Data"));
}

QWidget *ObjectEditorForm::buildObjectPage(QList<QLabel *> &captions)
{
    // Has no parent yet; it belongs to the caller until buildDialog() adds it to the tabs.
    auto *page = new QWidget;
    CaptionGrid grid(page, captions);

    objectNameEdit = grid.add(QTransformer::tr("Идентификатор объекта измерения : "),
                              named(new QLineEdit, "objectName"));
    manufacturingPlantNameEdit =
        grid.add(QTransformer::tr("Завод изготовитель объекта измерения : "),
                 named(new QLineEdit, "manufacturingPlantName"));
    objectLabelEdit = grid.add(QTransformer::tr("Марка объекта измерения : "),
                               named(new QLineEdit, "objectLabel"));

    manufacturingYearBox = named(new QComboBox, "manufacturingYear");
    // The newest year comes first and is the one selected at the start. In 2024 the list would run
    // from index 0 for 2024 to index 173 for 1851. The box is not editable, so a year outside this
    // range, such as the 0 that ObjectFile reads from a text that is no number, has no entry to
    // select.
    for (int year = QDate::currentDate().year(); year >= 1851; --year)
        manufacturingYearBox->addItem(QString::number(year));
    grid.add(QTransformer::tr("Год изготовления объекта : "), manufacturingYearBox);

    transformerSerialNumberEdit = grid.add(QTransformer::tr("Серийный номер объекта : "),
                                           named(new QLineEdit, "transformerSerialNumber"));
    // The unit's identity: longer than a plate could hold is a paste gone wrong, and the archive
    // keys units by these two.
    for (QLineEdit *identity : {manufacturingPlantNameEdit, transformerSerialNumberEdit})
        identity->setMaxLength(ArchiveCodec::keyLimit);
    // The nameplate values are text, not numbers, since one field holds the values of several
    // windings or winding pairs. Two visible lines suit one line each for two windings; more lines
    // scroll inside the box.
    maxRatedPowerEdit =
        grid.add(QTransformer::tr("Наибольшая номинальная мощность для каждой обмотки : "),
                 named(new TextBox, "maxRatedPower"));
    ratedVoltageEdit = grid.add(QTransformer::tr("Номинальное напряжение для каждой обмотки : "),
                                named(new TextBox, "ratedVoltage"));
    shortcutVoltageEdit =
        grid.add(QTransformer::tr("Напряжения короткого замыкания каждой пары обмоток : "),
                 named(new TextBox, "shortcutVoltage"));
    // Free text, one line per winding; the hints show the units the values are given in.
    maxRatedPowerEdit->setPlaceholderText(QStringLiteral("например: ВН 250 МВА\nНН 250 МВА"));
    ratedVoltageEdit->setPlaceholderText(QStringLiteral("например: ВН 500 кВ\nНН 15,75 кВ"));
    // A placeholder shows only while the field is empty and is not part of its text, so reading
    // the editor back never yields the hint.
    shortcutVoltageEdit->setPlaceholderText(QStringLiteral("например: ВН–НН 13 %"));

    ratedFrequencyBox = named(new QSpinBox, "ratedFrequency");
    // A value set from outside the range is moved to the nearer end, for instance 150 to 100. The
    // suffix is only display: value() gives the bare number.
    ratedFrequencyBox->setRange(0, 100);
    ratedFrequencyBox->setSuffix(QStringLiteral(" Гц"));
    grid.add(QTransformer::tr("Номинальная частота : "), ratedFrequencyBox);

    windingConfigurationEdit =
        grid.add(QTransformer::tr(
                     "Схема и группа соединения обмоток, конфигурация и расположение обмоток : "),
                 named(new QLineEdit, "windingConfiguration"));

    phaseCountBox = named(new QComboBox, "phaseCount");
    // Editable, so the two items are shortcuts and another number can be typed. The first item
    // added becomes the current one, which makes 3 the initial choice.
    phaseCountBox->setEditable(true);
    phaseCountBox->addItems({QStringLiteral("3"), QStringLiteral("1")});
    // Limits what is typed to whole numbers from 1 to 9. It does not check a text set by the
    // program, and an empty field can still occur, so whoever reads the box has to allow for that.
    // The box owns the validator.
    phaseCountBox->setValidator(new QIntValidator(1, 9, phaseCountBox));
    grid.add(QTransformer::tr("Количество фаз : "), phaseCountBox);

    typeTransformerNameBox = named(new QComboBox, "typeTransformerName");
    // The items are suggestions: a type that is not in the list can be typed, and one from a file
    // can be shown as it is.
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
                 named(new TextBox, "transformerComments"));
    return page;
}

QWidget *ObjectEditorForm::buildConditionsPage(QList<QLabel *> &captions)
{
    // Built after the object page and appending to the same caption list; buildDialog() relies on
    // that order to tell the captions of the pages apart.
    auto *page = new QWidget;
    CaptionGrid grid(page, captions);

    grid.addSection(QTransformer::tr("Данные о месте проведения измерений"));
    objectPlaceNameEdit = grid.add(
        QTransformer::tr(
            "Расположение (например, наименование места, испытательного поля, порта и пр.) : "),
        named(new QLineEdit, "objectPlaceName"));
    locationNameEdit = grid.add(QTransformer::tr("Наименование площадки (при наличии) : "),
                                named(new QLineEdit, "locationName"));
    surroundingConditionsNameEdit =
        grid.add(QTransformer::tr(
                     "Значимые окружающие условия (например, рядом расположенные воздушные линии "
                     "или ошиновки под напряжением) : "),
                 named(new QLineEdit, "surroundingConditionsName"));
    objectCommentsEdit = grid.add(QTransformer::tr("Любые другие особенности : "),
                                  named(new TextBox, "objectComments"));
    // Stops this box from taking more than 100 pixels when the page gets taller.
    objectCommentsEdit->setMaximumHeight(100);

    grid.addSection(QTransformer::tr("Параметры измерительного оборудования"));
    // The device rows describe this system's own instrument: shown as a new object has them,
    // never edited.
    const ObjectRecord built;
    // The label keeps its own copy of the text, so the record may end with this function. No
    // pointer is stored for the three device labels, in contrast to the editable fields.
    grid.add(QTransformer::tr("Принцип действия прибора : "),
             named(new QLabel(built.deviceType), "deviceType"));
    grid.add(QTransformer::tr("Наименование прибора и обозначение модели : "),
             named(new QLabel(built.deviceName), "deviceName"));
    grid.add(QTransformer::tr("Предприятие-изготовитель : "),
             named(new QLabel(built.deviceManufacturerName), "deviceManufacturerName"));
    deviceSerialNumberEdit = grid.add(QTransformer::tr("Серийный номер прибора : "),
                                      named(new QLineEdit, "deviceSerialNumber"));
    deviceCalibrationDateEdit = grid.add(QTransformer::tr("Дата калибровки : "),
                                         named(new OptionalDateEdit, "deviceCalibrationDate"));
    // An unknown date is shown as such at the bottom of the range, never as a made-up today.
    deviceCalibrationDateEdit->setMinimumDate(unknownCalibrationDate);
    // This text replaces the date whenever the value equals the minimum: 1.1.1900 reads as not
    // given, 2.1.1900 as a date. OptionalDateEdit tests against the same minimum, so the three
    // have to stay together. Setting the minimum does not select it; an unknown date must be set
    // explicitly when a record is shown.
    deviceCalibrationDateEdit->setSpecialValueText(QTransformer::tr("not given"));
    // Also a condition for OptionalDateEdit: without the popup there is no calendar widget whose
    // page it could turn.
    deviceCalibrationDateEdit->setCalendarPopup(true);
    deviceCommentsEdit = grid.add(QTransformer::tr("Любые другие особенности прибора : "),
                                  named(new TextBox, "deviceComments"));

    grid.addSection(QTransformer::tr("Сведения об организации, проводившей измерения"));
    measuringOrganisationNameEdit = grid.add(QTransformer::tr("Наименование организации : "),
                                             named(new QLineEdit, "measuringOrganisationName"));
    customerMeasuringOrganisationNameEdit =
        grid.add(QTransformer::tr("Специалист, проводивший измерения : "),
                 named(new QLineEdit, "customerMeasuringOrganisationName"));
    measuringOrganisationCommentsEdit =
        grid.add(QTransformer::tr("Любая дополнительная информация : "),
                 named(new TextBox, "measuringOrganisationComments"));

    grid.addSection(QTransformer::tr("Настройки измерений"));
    remanentMagnetizationEdit =
        grid.add(QTransformer::tr("Остаточная намагниченность магнитопровода : "),
                 named(new QLineEdit, "remanentMagnetization"));
    // The check box has no text of its own, as the caption asks the question.
    tankGroundingBox = grid.add(QTransformer::tr("Заземлен ли бак объекта измерений : "),
                                named(new QCheckBox, "tankGrounding"));
    typeMeasureEdit =
        grid.add(QTransformer::tr("Тип измерения (например, с разомкнутой вторичной обмоткой, с "
                                  "короткозамкнутой вторичной обмоткой и пр.) : "),
                 named(new QLineEdit, "typeMeasure"));
    cableGroundingLengthEdit =
        grid.add(QTransformer::tr(
                     "Длина и место подключения к баку соединительных проводов, используемых для "
                     "заземления экранов измерительных кабелей : "),
                 named(new QLineEdit, "cableGroundingLength"));
    cableLengthBox = named(new QDoubleSpinBox, "cableLength");
    // Lengths outside 0 to 20 are moved to the nearer end, and two decimals are kept: 25 becomes
    // 20, and 7.126 becomes 7.13. The arrows change the length by a whole unit, from 10 to 11.
    cableLengthBox->setRange(0, 20);
    cableLengthBox->setDecimals(2);
    cableLengthBox->setSingleStep(1);
    cableLengthBox->setValue(10);
    cableLengthBox->setSuffix(QStringLiteral(" м"));
    grid.add(QTransformer::tr("Длина измерительных коаксиальных кабелей : "), cableLengthBox);
    reasonMeasureEdit = grid.add(QTransformer::tr("Причина проведения измерений : "),
                                 named(new QLineEdit, "reasonMeasure"));
    commonCommentsEdit = grid.add(QTransformer::tr("Любая дополнительная информация : "),
                                  named(new TextBox, "commonComments"));

    // Has to be the last row, or the spare height would open up in the middle of the page.
    grid.addStretch();
    return page;
}

void ObjectEditorForm::buildSummaryBox()
{
    // Created without a parent and held through the guard, so that it can be placed in a dock
    // later and the form still notices if it is deleted there.
    summaryBox = new QGroupBox;
    summaryBox->setObjectName(QStringLiteral("summaryBox"));
    // The box takes all the width it can get but no more height than its content needs.
    summaryBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *layout = new QVBoxLayout(summaryBox);

    summaryTitle =
        named(new QLabel(QTransformer::tr("Fill in the transformer information")), "summaryTitle");
    // Starts from the label's own font, so that only size and weight differ from the surrounding
    // text.
    QFont font = summaryTitle->font();
    font.setPixelSize(18);
    font.setWeight(QFont::Bold);
    summaryTitle->setFont(font);
    layout->addWidget(summaryTitle);

    // Two forms side by side, three rows each, so that the box stays low. Each form aligns its own
    // captions.
    auto *forms = new QHBoxLayout;
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    summaryPlantName = named(new QLabel, "summaryPlantName");
    // The year of a default record, so that the box agrees with a new object from the start; the
    // other values are empty until they are filled.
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
