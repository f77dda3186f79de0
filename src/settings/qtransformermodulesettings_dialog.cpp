/*
 * Runs the settings dialog over the stored settings: builds and connects its widgets, fills the
 * fields and writes them back on OK or Apply. exec() refreshes the ranges, port list, chart and
 * archive fields at each opening, while the path fields are filled in buildDialog() and again by
 * loadDefault(). Edits stay in the widgets until applied() stores them. The showStored helpers use
 * the form without testing it, so buildDialog() must have run before them.
 */
#include "common/discardguard.h"
#include "common/userprompts.h"
#include "device/portsource.h"
#include "deviceprobe.h"
#include "qtransformermodulesettings.h"
#include "settingsdialogform.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>

namespace {

// Paths are shown with the system's separators; the store keeps Qt's forward slashes.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}
QString stored(QString path)
{
    // Takes a copy because replace() changes the string in place; C:\Data becomes C:/Data.
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

void QTransformerModuleSettings::buildDialog()
{
    // Building happens once per instance. A second pass would replace the form and its widgets.
    if (form)
        return;
    form = std::make_unique<SettingsDialogForm>(this);
    const SettingsDialogForm &f = *form;
    for (QPushButton *browse : f.browseButtons)
        connect(browse, &QPushButton::clicked, this,
                &QTransformerModuleSettings::on_PushButtonBrowse_clicked);
    // Qt calls the slots in the order they were connected. applied() has to come before
    // canceled(), which releases the ranges that applied() reads. accept() may come first, because
    // exec() returns only after all three have run, so its caller finds the settings stored.
    connect(f.okButton, &QPushButton::clicked, f.dialog, &QDialog::accept);
    connect(f.okButton, &QPushButton::clicked, this, &QTransformerModuleSettings::applied);
    connect(f.okButton, &QPushButton::clicked, this, &QTransformerModuleSettings::canceled);
    connect(f.applyButton, &QPushButton::clicked, this, &QTransformerModuleSettings::applied);
    connect(f.defaultButton, &QPushButton::clicked, this, &QTransformerModuleSettings::loadDefault);
    connect(f.checkConnectionButton, &QPushButton::clicked, this,
            &QTransformerModuleSettings::checkConnection);
    // A port chosen from the list is stored by its name, not by the description shown with it.
    connect(f.devicePortComboBox, &QComboBox::activated, this, [this](int index) {
        const QString name = form->devicePortComboBox->itemData(index).toString();
        if (!name.isEmpty())
            form->devicePortComboBox->setEditText(name);
    });
    // Watching one of the two buttons is enough, as enableArchiveFields() looks only at the server
    // button.
    connect(f.archiveServerButton, &QRadioButton::toggled, this,
            &QTransformerModuleSettings::enableArchiveFields);
    connect(f.archiveBrowseButton, &QPushButton::clicked, this,
            &QTransformerModuleSettings::browseArchiveFile);
    auto *guard = new DiscardGuard(f.dialog, f.okButton, f.cancelButton);
    // Connected after applied(), so the guard hears of Apply when the values are already stored.
    connect(f.applyButton, &QPushButton::clicked, guard, &DiscardGuard::keep);
    // Cancel is not tied straight to reject(): if the user declines to discard, the dialog stays
    // open and the ranges are not released.
    connect(f.cancelButton, &QPushButton::clicked, this, [this, guard] {
        if (!guard->confirmDiscard())
            return;
        form->dialog->reject();
        canceled();
    });

    // Rows go by position: 0 is the work directory, 1 the title page, 2 the measure page. The
    // constructor, showStoredPaths(), applied() and the browse slot all use this order, so it can
    // only be changed in all of them together.
    for (int row = 0; row < f.pathLineEdits.size() && row < shownPaths.size(); ++row)
        f.pathLineEdits.at(row)->setText(shown(shownPaths.at(row)));
    f.devicePortComboBox->setCurrentText(shownDevicePort);
    showStoredArchiveLocation();
}

int QTransformerModuleSettings::exec()
{
    buildDialog();
    // Read afresh at each opening, since another instance may have changed the file in the
    // meantime.
    form->ranges->setRanges(getMeasurementSettingsSets());
    listPorts();
    showStoredChartSettings();
    showStoredArchiveLocation();
    DiscardGuard::of(form->dialog)->opened(form->ranges->table());
    return form->dialog->exec();
}

void QTransformerModuleSettings::drawTable()
{
    if (form)
        form->ranges->draw();
}

void QTransformerModuleSettings::showStoredPaths()
{
    form->pathLineEdits.at(0)->setText(shown(getCurrentDirName()));
    form->pathLineEdits.at(1)->setText(shown(getTransformerPrintTemplateFileName()));
    form->pathLineEdits.at(2)->setText(shown(getMeasurePrintTemplateFileName()));
}

void QTransformerModuleSettings::showStoredDevicePort()
{
    form->devicePortComboBox->setCurrentText(getDevicePortName());
}

void QTransformerModuleSettings::showStoredChartSettings()
{
    form->curvesPerKindSpinBox->setValue(getChartCurvesPerKind());
}

void QTransformerModuleSettings::showStoredArchiveLocation()
{
    const SettingsDialogForm &f = *form;
    const ArchiveLocation location = getArchiveLocation();
    const bool server = location.kind == ArchiveLocation::Kind::Server;
    f.archiveLocalButton->setChecked(!server);
    f.archiveServerButton->setChecked(server);
    f.archiveFileEdit->setText(shown(location.filePath));
    f.archiveHostEdit->setText(location.host);
    f.archivePortSpinBox->setValue(location.port);
    f.archiveDatabaseEdit->setText(location.databaseName);
    f.archiveUserEdit->setText(location.userName);
    // Called explicitly because toggled() is sent only when a button changes state. If the server
    // button already had the right state, the fields would keep whatever enabling they had.
    enableArchiveFields();
}

void QTransformerModuleSettings::enableArchiveFields()
{
    const bool server = form->archiveServerButton->isChecked();
    for (QWidget *field : form->archiveLocalFields)
        field->setEnabled(!server);
    for (QWidget *field : form->archiveServerFields)
        field->setEnabled(server);
}

ArchiveLocation QTransformerModuleSettings::shownArchiveLocation() const
{
    // Disabled fields are read too, so the details of the kind not chosen are stored along with
    // the others.
    const SettingsDialogForm &f = *form;
    ArchiveLocation location;
    location.kind = f.archiveServerButton->isChecked() ? ArchiveLocation::Kind::Server
                                                       : ArchiveLocation::Kind::Local;
    location.filePath = stored(f.archiveFileEdit->text().trimmed());
    location.host = f.archiveHostEdit->text().trimmed();
    location.port = f.archivePortSpinBox->value();
    location.databaseName = f.archiveDatabaseEdit->text().trimmed();
    location.userName = f.archiveUserEdit->text().trimmed();
    return location;
}

// Told only when another archive is named, so that the window opens it once.
void QTransformerModuleSettings::storeArchiveLocation(const ArchiveLocation &location)
{
    // Must be read before the new location overwrites it.
    const ArchiveLocation before = getArchiveLocation();
    setArchiveLocation(location);
    // Compares the location as read back, not as passed in. A cleared file field reads back as the
    // default path, so clearing it while the default was in use is no change and sends no signal.
    if (!getArchiveLocation().sameArchive(before))
        emit archiveLocationChanged();
}

void QTransformerModuleSettings::browseArchiveFile()
{
    QLineEdit *edit = form->archiveFileEdit;
    // An archive file that does not exist yet is created when it is first opened.
    const QString chosen = UserPrompts::current().saveFileName(
        form->dialog, tr("Select archive file"), stored(edit->text()),
        tr("Archive files (*.sqlite);;All files (*)"), QFileDialog::DontConfirmOverwrite);
    if (!chosen.isEmpty())
        edit->setText(shown(chosen));
}

// Listed when the dialog opens, not at construction: every measurement owns an instance, and
// the ports present change while the program runs.
void QTransformerModuleSettings::listPorts()
{
    QComboBox *box = form->devicePortComboBox;
    // Kept aside because clear() empties the field and adding items can select the first port.
    // Putting it back at the end preserves a typed name that is not in the list.
    const QString current = box->currentText();
    box->clear();
    const QList<PortDescription> ports = PortSource::instance().availablePorts();
    for (const PortDescription &port : ports) {
        const QString text = DeviceProbe::portText(port);
        // The port's name travels as item data behind the label; shownDevicePortName() and the
        // handler for a chosen entry take it from there.
        box->addItem(text, port.portName);
        box->setItemData(box->count() - 1, text, Qt::ToolTipRole);
    }
    box->setCurrentText(current);
    form->connectionResultLabel->clear();
}

// The port the field names: the name of a listed port whose description is shown, or what was
// typed.
QString QTransformerModuleSettings::shownDevicePortName() const
{
    const QComboBox *box = form->devicePortComboBox;
    const QString text = box->currentText().trimmed();
    // A label such as "/dev/ttyUSB0 — USB Serial" is found and gives its data, say ttyUSB0. A
    // typed ttyUSB0 equals no such label and is returned as typed.
    const int listed = box->findText(text, Qt::MatchExactly);
    return listed >= 0 ? box->itemData(listed).toString() : text;
}

// The instrument is asked on a thread of its own, as opening a port and waiting for the answer
// takes up to a second; the page says what came of it. A dialog closed meanwhile is not told.
void QTransformerModuleSettings::checkConnection()
{
    const QString port = shownDevicePortName();
    // These pointers turn null when the widgets are deleted, which can happen while the probe is
    // still waiting.
    QPointer<QPushButton> button = form->checkConnectionButton;
    QPointer<QLabel> label = form->connectionResultLabel;
    // Stays disabled until the probe ends, so the button cannot start a second check on the same
    // port.
    button->setEnabled(false);
    label->setText(tr("Asking the instrument on %1...").arg(port));
    // Shared by the thread and the handler below, so it outlives whichever ends first. It needs no
    // lock: the thread writes it before finishing and the handler reads it afterwards.
    auto result = std::make_shared<DeviceProbe::Result>();
    QThread *probe = QThread::create([port, result] { *result = DeviceProbe::identify(port); });
    connect(probe, &QThread::finished, probe, &QObject::deleteLater);
    // With this object as the context, the handler runs on the object's own thread, where widgets
    // may be touched, and is dropped if the object is destroyed first.
    connect(probe, &QThread::finished, this, [this, button, label, result] {
        if (label)
            label->setText(DeviceProbe::describe(*result));
        if (button)
            button->setEnabled(true);
        emit deviceChecked();
    });
    probe->start();
}

void QTransformerModuleSettings::applied()
{
    buildDialog();
    const SettingsDialogForm &f = *form;
    writeMeasurementSettingsSets(f.ranges->ranges());
    setCurrentDirName(stored(f.pathLineEdits.at(0)->text()));
    setTransformerPrintTemplateFileName(stored(f.pathLineEdits.at(1)->text()));
    setMeasurePrintTemplateFileName(stored(f.pathLineEdits.at(2)->text()));
    setDevicePortName(shownDevicePortName());
    setChartCurvesPerKind(f.curvesPerKindSpinBox->value());
    // Stored last, because it may send archiveLocationChanged(), and receivers should then find
    // the other settings already written.
    storeArchiveLocation(shownArchiveLocation());
}

void QTransformerModuleSettings::canceled()
{
    // Runs after OK as well as after a confirmed Cancel; it stores nothing and restores nothing in
    // the file.
    if (form)
        form->ranges->release();
}

// The store is reset at once; the open dialog follows it so that OK cannot write the old values
// back over the defaults.
void QTransformerModuleSettings::loadDefault()
{
    buildDialog();
    // Taken before the reset, which clears the archive keys; afterwards there would be nothing
    // left to compare with.
    const ArchiveLocation before = getArchiveLocation();
    loadDefaultSettings();
    form->ranges->setRanges(getMeasurementSettingsSets());
    showStoredPaths();
    showStoredDevicePort();
    showStoredChartSettings();
    showStoredArchiveLocation();
    if (!getArchiveLocation().sameArchive(before))
        emit archiveLocationChanged();
}

void QTransformerModuleSettings::on_PushButtonBrowse_clicked(bool)
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot ends
    // here.
    auto *button = qobject_cast<QWidget *>(sender());
    if (!button || !form)
        return;
    // The row is the digit that ends the button's object name.
    bool ok = false;
    const int row = button->objectName().right(1).toInt(&ok);
    const QList<QLineEdit *> &pathLineEdits = form->pathLineEdits;
    if (!ok || row < 0 || row >= pathLineEdits.size())
        return;

    const QString start = stored(pathLineEdits.at(row)->text());
    UserPrompts &prompts = UserPrompts::current();
    QWidget *parent = form->dialog;
    QString chosen;
    // Rows above 1 all get the measure page prompt, so a further path row would need a branch of
    // its own.
    if (row == 0)
        chosen = prompts.existingDirectory(parent, tr("Select work directory"), start,
                                           QFileDialog::ShowDirsOnly);
    else if (row == 1)
        chosen = prompts.openFileName(parent, tr("Select title page .html template file"), start,
                                      tr("HTML files (*.html)"));
    else
        chosen = prompts.openFileName(parent, tr("Select measure page .html template file"), start,
                                      tr("HTML files (*.html)"));
    // A cancelled prompt returns an empty name and leaves the field as it was. A chosen path goes
    // only into the field and is stored by applied().
    if (!chosen.isEmpty())
        pathLineEdits.at(row)->setText(shown(chosen));
}

void QTransformerModuleSettings::on_SpinBox_Value_Changed(int value)
{
    // The four slots from here on pass sender() straight on. It is valid only during the signal,
    // so these calls must not be deferred.
    if (form)
        form->ranges->setPointsPerDecade(sender(), value);
}

void QTransformerModuleSettings::on_DoubleSpinBox_Editing_Finished()
{
    if (form)
        form->ranges->finishEditing(sender());
}

void QTransformerModuleSettings::on_PushButtonInsert_clicked(bool)
{
    if (form)
        form->ranges->split(sender());
}

void QTransformerModuleSettings::on_PushButtonDelete_clicked(bool)
{
    // Nothing is stored at this point; applied() later writes the ranges the form then holds.
    if (form)
        form->ranges->remove(sender());
}
