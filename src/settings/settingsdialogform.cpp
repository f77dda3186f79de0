/*
 * Builds the settings window in one pass from the constructor: a tab widget with the pages for
 * measurement parameters, paths, device, chart and archive, and a row of buttons below it. Each
 * page starts without a parent and goes to the tab widget through addTab, so in the end the dialog
 * owns the widgets and the member pointers only refer to them. The code here sets texts, object
 * names, limits and layout; it fills in no stored values and connects no button. The archive page
 * has its own builder, which relies on the tab widget being there already.
 */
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
#include <QRadioButton>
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
    // The dialog has no parent, so nothing in Qt deletes it; the destructor of this class has to.
    dialog = new QDialog;
    dialog->setWindowTitle(QTransformerModuleSettings::tr("Settings"));
    tabWidget = new QTabWidget(dialog);

    parametersPage = new QWidget;
    // The page has to exist before the editor, which takes it as an argument. The settings object
    // is only passed on to the editor; the rest of the form makes no use of it.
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
    // The row number ties each caption to its line edit, its button and their object names. Row 1,
    // for example, holds "Title template : ", pathLineEdit1 and pushButtonBrowse1, at index 1 in
    // both lists. Putting a new caption anywhere but last renumbers the rows after it.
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
    // The spacer goes in the first row after the captions, row 3 for three of them, and takes the
    // spare height so that the path rows stay together at the top. The other pages end in the same
    // way.
    pathsLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding),
                         captions.size(), 0);
    tabWidget->addTab(pathsPage, QTransformerModuleSettings::tr("Paths"));

    devicePage = new QWidget;
    auto *deviceLayout = new QGridLayout(devicePage);
    devicePortComboBox = new QComboBox(devicePage);
    devicePortComboBox->setObjectName(QStringLiteral("devicePortComboBox"));
    // This has to come before lineEdit() is used below: a combo box that is not editable has no
    // line edit and returns null.
    devicePortComboBox->setEditable(true);
    devicePortComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An empty port leaves finding the device to its USB identifiers.
    devicePortComboBox->lineEdit()->setPlaceholderText(QTransformerModuleSettings::tr("automatic"));
    deviceLayout->addWidget(
        new QLabel(QTransformerModuleSettings::tr("Device port : "), devicePage), 0, 0);
    deviceLayout->addWidget(devicePortComboBox, 0, 1);
    checkConnectionButton =
        new QPushButton(QTransformerModuleSettings::tr("Check connection"), devicePage);
    checkConnectionButton->setObjectName(QStringLiteral("checkConnectionButton"));
    deviceLayout->addWidget(checkConnectionButton, 1, 1, Qt::AlignLeft);
    connectionResultLabel = new QLabel(devicePage);
    connectionResultLabel->setObjectName(QStringLiteral("connectionResultLabel"));
    connectionResultLabel->setWordWrap(true);
    // Lets the user select the result with the mouse and copy it, which a plain label does not
    // allow.
    connectionResultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    deviceLayout->addWidget(connectionResultLabel, 2, 0, 1, 2);
    deviceLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 3,
                          0);
    tabWidget->addTab(devicePage, QTransformerModuleSettings::tr("Device"));

    chartPage = new QWidget;
    auto *chartLayout = new QGridLayout(chartPage);
    curvesPerKindSpinBox = new QSpinBox(chartPage);
    curvesPerKindSpinBox->setObjectName(QStringLiteral("curvesPerKindSpinBox"));
    // The spin box holds whatever is set later to these limits, so a stored number outside them
    // would be shown as the nearest limit.
    curvesPerKindSpinBox->setRange(QTransformerModuleSettings::minChartCurvesPerKind,
                                   QTransformerModuleSettings::maxChartCurvesPerKind);
    chartLayout->addWidget(
        new QLabel(QTransformerModuleSettings::tr("Curves per kind on the chart"), chartPage), 0,
        0);
    chartLayout->addWidget(curvesPerKindSpinBox, 0, 1);
    // Column 2 is empty and takes the spare width, which keeps the spin box beside its label
    // instead of stretching it across the page.
    chartLayout->setColumnStretch(2, 1);
    chartLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 1,
                         0);
    tabWidget->addTab(chartPage, QTransformerModuleSettings::tr("Chart"));

    // Called after the other addTab calls, so Archive becomes the last tab, at index 4.
    buildArchivePage();

    okButton = new QPushButton(QStringLiteral("OK"), dialog);
    applyButton = new QPushButton(QStringLiteral("Apply"), dialog);
    defaultButton = new QPushButton(QStringLiteral("Load\nDefault"), dialog);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), dialog);
    // One row under the pages, Load Default apart on the left, as dialog buttons usually stand.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(defaultButton);
    // The stretch takes the free width between Load Default and the other three, pushing those to
    // the right edge.
    buttons->addStretch(1);
    for (QPushButton *button : {okButton, applyButton, cancelButton})
        buttons->addWidget(button);

    auto *layout = new QVBoxLayout(dialog);
    // The dialog always takes the size its layout asks for, and the user cannot resize it. Its
    // size is therefore changed through the contents, such as the minimum width of the page below,
    // and not by calling resize().
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(tabWidget);
    layout->addLayout(buttons);
    parametersPage->setMinimumWidth(RangesTable::pageMinimumWidth);
}

// Creates the widgets first and places them afterwards, then groups them by the kind of archive
// they belong to. Neither radio button is checked and no field is disabled here; the two lists
// filled at the end are what such code can work on.
void SettingsDialogForm::buildArchivePage()
{
    archivePage = new QWidget;
    auto *layout = new QGridLayout(archivePage);
    // Returns the label instead of placing it, because each caption is needed twice: in the grid
    // and in the list of its fields.
    const auto caption = [this](const char *text) {
        return new QLabel(QTransformerModuleSettings::tr(text), archivePage);
    };
    const auto named = [](QWidget *widget, const char *name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };

    archiveLocalButton = new QRadioButton(
        QTransformerModuleSettings::tr("On this computer, in a file"), archivePage);
    named(archiveLocalButton, "archiveLocalButton");
    archiveFileEdit = new QLineEdit(archivePage);
    named(archiveFileEdit, "archiveFileEdit");
    // Not one of the numbered path rows: its chooser is of its own.
    archiveBrowseButton = new QPushButton(QTransformerModuleSettings::tr("Browse..."), archivePage);
    named(archiveBrowseButton, "archiveBrowseButton");
    archiveBrowseButton->setMaximumWidth(qMax(60, archiveBrowseButton->sizeHint().width()));

    // Both radio buttons have the archive page as parent, and Qt makes radio buttons with the same
    // parent exclusive, so checking one unchecks the other without a button group. Another radio
    // button placed directly on this page would join the same choice.
    archiveServerButton = new QRadioButton(
        QTransformerModuleSettings::tr("On a PostgreSQL server, shared with others"), archivePage);
    named(archiveServerButton, "archiveServerButton");
    archiveHostEdit = new QLineEdit(archivePage);
    named(archiveHostEdit, "archiveHostEdit");
    archivePortSpinBox = new QSpinBox(archivePage);
    named(archivePortSpinBox, "archivePortSpinBox");
    // The range of usable TCP ports; 0 is left out, so the box can never hold "no port".
    archivePortSpinBox->setRange(1, 65535);
    archiveDatabaseEdit = new QLineEdit(archivePage);
    named(archiveDatabaseEdit, "archiveDatabaseEdit");
    archiveUserEdit = new QLineEdit(archivePage);
    named(archiveUserEdit, "archiveUserEdit");

    auto *passwordNote = new QLabel(
        QTransformerModuleSettings::tr(
            "The password is never kept in the settings: it is taken from PostgreSQL's password "
            "file (~/.pgpass, or the file PGPASSFILE names), or asked for once per session when "
            "the server wants one."),
        archivePage);
    passwordNote->setWordWrap(true);

    // The counter goes up at the last widget of each grid row, so a line can be added without
    // renumbering the rest. The local choice takes row 0, the file row 1, the server choice row 2,
    // its four fields rows 3 to 6, the note row 7 and the spacer row 8.
    int row = 0;
    layout->addWidget(archiveLocalButton, row++, 0, 1, 3);
    QLabel *fileCaption = caption("Archive file : ");
    layout->addWidget(fileCaption, row, 0);
    layout->addWidget(archiveFileEdit, row, 1);
    layout->addWidget(archiveBrowseButton, row++, 2);
    layout->addWidget(archiveServerButton, row++, 0, 1, 3);
    QLabel *hostCaption = caption("Server : ");
    layout->addWidget(hostCaption, row, 0);
    layout->addWidget(archiveHostEdit, row++, 1, 1, 2);
    QLabel *portCaption = caption("Port : ");
    layout->addWidget(portCaption, row, 0);
    layout->addWidget(archivePortSpinBox, row++, 1, Qt::AlignLeft);
    QLabel *databaseCaption = caption("Database : ");
    layout->addWidget(databaseCaption, row, 0);
    layout->addWidget(archiveDatabaseEdit, row++, 1, 1, 2);
    QLabel *userCaption = caption("User : ");
    layout->addWidget(userCaption, row, 0);
    layout->addWidget(archiveUserEdit, row++, 1, 1, 2);
    layout->addWidget(passwordNote, row++, 0, 1, 3);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);
    tabWidget->addTab(archivePage, QTransformerModuleSettings::tr("Archive"));
    // The radio buttons are in neither list: disabling a group must not disable the button that
    // switches back to it. The password note counts as a server field, so it is greyed out along
    // with the others.
    archiveLocalFields = {fileCaption, archiveFileEdit, archiveBrowseButton};
    archiveServerFields = {hostCaption,        archiveHostEdit, portCaption,
                           archivePortSpinBox, databaseCaption, archiveDatabaseEdit,
                           userCaption,        archiveUserEdit, passwordNote};
}

SettingsDialogForm::~SettingsDialogForm()
{
    // Takes the pages, layouts and buttons with it. The body runs before the members are
    // destroyed, so the range editor goes after its page and table, and its destructor must not
    // use them.
    delete dialog;
}
