#pragma once

#include "analysis/terminals.h"
#include "archive/archivelocation.h"
#include "measurement/measurementsettingsset.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;
class SettingsDialogForm;

// The per-user settings: default frequency ranges, work directory, report template files and the
// device port. Every instance works on the same INI file in the data directory and synchronises
// before every read and after every write, so instances see each other's changes. exec() runs
// the settings dialog, whose widgets (SettingsDialogForm) are built when it first opens.
class QTransformerModuleSettings : public QObject
{
    Q_OBJECT

public:
    explicit QTransformerModuleSettings(QObject *parent = nullptr);
    ~QTransformerModuleSettings() override;

    QList<MeasurementSettingsSet> getMeasurementSettingsSets();
    int countMeasurementSettingsSets();
    void writeMeasurementSettingsSets(const QList<MeasurementSettingsSet> &sets);

    QString getCurrentDirName();
    void setCurrentDirName(const QString &name);
    QString getTransformerPrintTemplateFileName();
    void setTransformerPrintTemplateFileName(const QString &name);
    QString getMeasurePrintTemplateFileName();
    void setMeasurePrintTemplateFileName(const QString &name);

    // Port named by the user (or the demo); empty means discovery by USB identifiers.
    QString getDevicePortName();
    void setDevicePortName(const QString &name);

    // The main window's geometry and the layout of its docks and tool bars as it was closed;
    // empty before the first close.
    QByteArray getWindowGeometry();
    void setWindowGeometry(const QByteArray &geometry);
    QByteArray getWindowState();
    void setWindowState(const QByteArray &state);

    // How many amplitude and how many phase curves the chart shows at a time.
    static constexpr int defaultChartCurvesPerKind = 3;
    static constexpr int minChartCurvesPerKind = 3;
    static constexpr int maxChartCurvesPerKind = 12;
    int getChartCurvesPerKind();
    void setChartCurvesPerKind(int count);

    // The calibration date last saved for an instrument, told by its name and serial number;
    // invalid when none was.
    QDate getCalibrationDate(const QString &instrument, const QString &serial);
    void setCalibrationDate(const QString &instrument, const QString &serial, const QDate &date);

    // The object files last opened or saved, newest first.
    static constexpr int maxRecentObjectFiles = 8;
    QStringList getRecentObjectFiles();
    void setRecentObjectFiles(const QStringList &files);

    // The instrument's measuring resistance, ohm: the impedance view reads the object from the
    // response across it. A value that is not a positive number reads as the default.
    static constexpr double defaultMeasuringResistance = 50.0;
    double getMeasuringResistance();
    void setMeasuringResistance(double ohm);

    // The frequency regions shaded on the chart: "" none, "iec" or "dlt911".
    QString getChartFrequencyRegions();
    void setChartFrequencyRegions(const QString &scheme);

    // The terminal marking of new test plans; GOST until the user picks another.
    TerminalNotation getPlanNotation();
    void setPlanNotation(TerminalNotation notation);

    // The report form last chosen: "test" or "full"; by default none, and the object decides
    // (the test report for an object whose sweeps have test types).
    static constexpr const char *defaultReportForm = "";
    QString getReportForm();
    void setReportForm(const QString &form);

    // Where the archive is; the password is never stored and comes back empty.
    ArchiveLocation getArchiveLocation();
    void setArchiveLocation(const ArchiveLocation &location);

    QString getDataDirName() const { return dataDirName; }

    // Directory of the built-in defaults inside the resources.
    static QString builtInDir();

public slots:
    void loadDefaultSettings();
    // Opens the dialog on the stored ranges; returns the dialog result.
    int exec();

signals:
    void defaultSettingsLoaded();
    // The dialog stored an archive location that names another archive than before.
    void archiveLocationChanged();
    // The check of the device page has told its result.
    void deviceChecked();

private slots:
    void applied();
    void canceled();
    void loadDefault();
    void on_DoubleSpinBox_Editing_Finished();
    void on_SpinBox_Value_Changed(int value);
    void on_PushButtonBrowse_clicked(bool);
    void on_PushButtonInsert_clicked(bool);
    void on_PushButtonDelete_clicked(bool);

private:
    // Builds the dialog on first use; defined with the dialog.
    void buildDialog();
    void drawTable();
    void showStoredPaths();
    void showStoredDevicePort();
    void showStoredChartSettings();
    void listPorts();
    QString shownDevicePortName() const;
    void checkConnection();
    void showStoredArchiveLocation();
    void enableArchiveFields();
    void browseArchiveFile();
    ArchiveLocation shownArchiveLocation() const;
    void storeArchiveLocation(const ArchiveLocation &location);

    QSettings *settings = nullptr;
    QString dataDirName;
    // The stored paths and port as they were at creation, for the fields of the dialog.
    QStringList shownPaths;
    QString shownDevicePort;
    std::unique_ptr<SettingsDialogForm> form;
};
