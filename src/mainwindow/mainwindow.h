#pragma once

#include "device/commands.h"
#include "devicestatus.h"
#include "measurement/qachdataset.h"
#include "measurement/sweepestimate.h"
#include "measurementrun.h"

#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

namespace CsvImport {
struct Result;
}
class ArchiveController;
class ComparisonDock;
class ObjectComparisonDock;
class QMeasurement;
class QAFRChart;
class QCloseEvent;
class QDockWidget;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QToolBar;
class QTransformer;
class QTransformerModuleSettings;
class RecentFilesMenu;
class QTranslator;

// The program's only window. It owns the device link, the chart, the main object and the object
// opened for comparison, and it runs a measurement: the device's answers arrive in the
// parserResponse... slots, each of which moves the run one command further.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(const QStringList &arguments, QWidget *parent = nullptr);
    ~MainWindow() override;

    bool isDebug() const { return debug; }

    // Shown with the geometry it was last closed with, maximised the first time.
    void showAsLastClosed();

    // What the device-change notification of the system does: when the link is neither connected
    // nor idle, it looks for the device again.
    void deviceChanged();

    // Reached by the tests and the demo: the link, the chart and the current objects.
    Commands *deviceLink() const { return commands; }
    QAFRChart *frequencyChart() const { return chart; }
    QTransformer *currentObject() const { return mainObject; }
    QTransformer *comparedObject() const { return comparingObject; }
    QString currentStatusText() const { return status.text(); }
    // The status text as the status line shows it, with its verification item named as the
    // device's calibration.
    QString currentStatusLine() const { return status.line(); }
    const DeviceStatus &deviceStatus() const { return status; }
    QLabel *statusLabelWidget() const { return statusLabel; }
    QProgressBar *progressBarWidget() const { return progressBar; }
    ComparisonDock *curveComparisonDock() const { return comparisonDock; }
    ObjectComparisonDock *wholeObjectComparisonDock() const { return objectComparisonDock; }
    QAction *restoreLayoutAction() const { return restoreLayoutAct; }
    ArchiveController *archiveController() const { return archive; }

    // Open Object and Compare Objects without their file choosers. keepName false leaves the
    // object without a file name, so that Save asks where to write it.
    bool openObjectFile(const QString &fileName, bool keepName = true);
    bool compareObjectFile(const QString &fileName);

    // Opens the file named among the program's arguments (the program path first): an object
    // file, or a measurement file as a new object holding that measurement. The program calls
    // it once the window is shown, so that a file opened from the desktop opens here.
    void openCommandLineFile(const QStringList &arguments);

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

public slots:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void newObject();
    void openObject();
    bool saveObject();
    bool saveObjectAs();
    void editObject();
    void printObject();
    void pdfObject();
    void compareObject();
    void closeCompareObject();
    void settings();
    void newMeasure();
    void openMeasure();
    void editMeasure();
    bool saveMeasure();
    void upMeasure();
    void downMeasure();
    void compareCurves();
    void exportMeasureCsv();
    void newTestPlan();
    void duplicateMeasure();
    void deleteMeasure();
    void compareAll();
    void showComparedPair(QMeasurement *reference, QMeasurement *test);
    void importMeasureCsv();

    void startMeasure();
    void stopMeasure();
    void timerStartMeasureProcessor();

    void parserResponseIdentify(bool rollback, int s);
    void parserResponseStartStopGen(bool rollback, char sendingStartStopGen,
                                    bool genStartStopState);
    void parserResponseGetAllParams(bool rollback, Commands::QAllParameters s);
    void parserResponseGenOutState(bool rollback, char sendingGenOutState, bool genOutState);
    void parserResponseSetGenAmp(bool rollback, ushort sendingUShortSetGenAmp);
    void parserResponseSetGenFreq(bool rollback, double sendingSetGenFreq);
    void parserResponseAutoSignalCorrect(bool rollback, bool correctionState);
    void parserResponseMGetPeriod(bool rollback, QList<QList<ushort>> tUShortADC, ulong tC1,
                                  ulong tC2);
    void parserResponseMGetLPointInArea(bool rollback, QList<QAChDataSet> vAchData);
    void processError(QString s);
    void processLinkFailure(Commands::Failure kind, int commandIndex, QString text);
    void parserMidwayResponseMGetLPointInArea(QList<QAChDataSet> vMidwayAchData);
    void setStartRanges(QAChDataSet startAchData);
    void processPoints(int s);

    void about();
    void showGuide();
    void showStatusBarMessage(QString text);
    void prepareProgressBar(QString text, int min, int max);
    void clearProgressBar();
    void showOpenProgress(int value);

private:
    // The archive's menu, dock and status bar offer reach the window's commands and bar.
    friend class ArchiveController;
    friend class ExchangeCommands;

    void setupForm();
    void createActions();
    void createMainObjectDock(QTransformer *replacement = nullptr);
    void createObjectDataDock();
    void addChartViewEntries();
    void applyChartSettings();
    void connectDeviceLink();
    void watchDevices();
    QAction *createExportCsvAction();
    QAction *createImportCsvAction();
    static QString badRowsText(const CsvImport::Result &result);
    QAction *createCompareCurvesAction();
    QAction *createTestPlanAction();
    void addMeasureListActions();
    QAction *createCompareAllAction();
    QString reportAppendixPages(const QString &workDir, QWidget *host) const;
    void createComparisonDock();
    void updateComparisonObjects();

    bool maybeSave();
    // The window's geometry and the layout of its docks and tool bars, kept in the settings
    // from one run to the next.
    void saveWindowLayout();
    void restoreWindowLayout();
    void arrangeDocks();
    void raiseWhenShown(QDockWidget *dock);
    void updateTitle();
    bool saveToObjectFile();
    QString chooseSaveFile(const QString &caption, const QString &suggested, const QString &filter,
                           const QString &suffix, QString *selectedFilter = nullptr);
    // The report's conclusion, asked before it is built; false when the user cancelled.
    bool askReportConclusion();
    void replaceMainObject(QTransformer *replacement = nullptr);
    void releaseCompareObject();
    QString objectDirectory() const;

    // Why a run ended before its end, as the user is told in one message box.
    struct RunFailure
    {
        QString message; // what happened and what to check
        QString title;
        bool information = false;
        bool deviceGone = false; // no switch-off can reach the device until it is found again
    };

    void setControlsEnabled(bool enabled);
    void startRangeMeasurement();
    void nextRangeOrFinish();
    QDialog::DialogCode additionalRangeDialog(int row);
    void sendSetGenAmp();
    void sendMGetPeriod();
    void failRun(const RunFailure &failure);
    RunFailure failureOf(Commands::Failure kind, int commandIndex, const QString &text) const;
    RunFailure runFailure(const QString &message) const;
    void closingFailed();
    void restorePoints(int row, const QList<QAChDataSet> &before);
    qsizetype measuredSoFar(int row, const QList<QAChDataSet> &before,
                            const QList<QAChDataSet> &streamed) const;
    void keepMeasuredPoints(int row, const QList<QAChDataSet> &streamed);
    void discardMeasuredPoints(int row, const QList<QAChDataSet> &before, bool unmodified);
    void resetProgressBar();
    void showTimeLeft(int pointsDone);
    void storeMeasuredPoints(int row);
    void settleLink();
    void releaseLink();
    void showDrainNote();
    void updateStopAction();

    void updateConnectionStatus(int s);
    void updateGeneratorStatus(Commands::Generator state);
    void updateVerifiedStatus(bool ok);
    void showStatusText();
    void showFailure(const QString &text);
    void updateStatusNote();

    // Closing with the generator output perhaps on: the window stays until the device has
    // confirmed it off, or the wait has run out and the user has been told what to do.
    void beginShutdown();
    void checkShutdown();
    void finishShutdown(bool switchedOff);

    bool debug = false;
    bool layoutRestored = false;
    QTranslator *translator = nullptr;

    QTransformer *mainObject = nullptr;
    // The object opened for comparison, transformer index 1; the slot of the same command has
    // its name.
    QTransformer *comparingObject = nullptr;
    QTransformerModuleSettings *settingsDialog = nullptr;
    QAction *restoreLayoutAct = nullptr;
    QDockWidget *objectDataDock = nullptr;
    QDockWidget *mainObjectDock = nullptr;
    QDockWidget *compareObjectDock = nullptr;
    ComparisonDock *comparisonDock = nullptr;
    ObjectComparisonDock *objectComparisonDock = nullptr;
    ArchiveController *archive = nullptr;
    QAFRChart *chart = nullptr;

    QMenu *fileMenu = nullptr;
    QToolBar *fileToolBar = nullptr;
    QMenu *measureMenu = nullptr;
    QToolBar *measureToolBar = nullptr;
    QToolBar *emergencyToolBar = nullptr;
    QAction *stopMeasureAct = nullptr;
    QMenu *viewMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QPointer<QWidget> guideWindow;
    RecentFilesMenu *recentFiles = nullptr;

    Commands *commands = nullptr;
    QFileSystemWatcher *deviceWatcher = nullptr;

    DeviceStatus status;
    QLabel *statusLabel = nullptr;
    QProgressBar *progressBar = nullptr;
    QTimer *startTimer = nullptr;
    // When the progress bar last repainted itself while an object file was read.
    QElapsedTimer progressRepaintClock;
    // When the status bar was last repainted during a sweep, and the repaint still owed.
    QElapsedTimer statusRepaintClock;
    QTimer *statusRepaintTimer = nullptr;

    MeasurementRun run;
    // The pace of the run's sweep, timed from the request of the range under way.
    SweepEstimate::Pace sweepPace;
    QElapsedTimer rangeClock;
    // While the device finishes a stopped sweep: when it should be done, and the note saying so.
    QElapsedTimer drainClock;
    qint64 drainMs = 0;
    QTimer *drainTimer = nullptr;
    QString drainNote;

    enum class Shutdown { Open, SwitchingOff, Done };
    Shutdown shutdown = Shutdown::Open;
    QElapsedTimer shutdownClock;
    // When the stopped sweep's drain ended during the shutdown; the switch-off is waited for
    // from then on.
    qint64 shutdownDrainedAt = -1;
    QTimer *shutdownTimer = nullptr;
};
