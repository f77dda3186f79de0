#include "mainwindow.h"

#include "archivecontroller.h"
#include "archivedock.h"
#include "chart/qafrchart.h"
#include "common/resources.h"
#include "common/userprompts.h"
#include "comparisondock.h"
#include "exchangecommands.h"
#include "guidewindow.h"
#include "measurement/qmeasurement.h"
#include "objectcomparisondock.h"
#include "recentfilesmenu.h"
#include "runmessages.h"
#include "settings/qtransformermodulesettings.h"
#include "toolbarimages.h"
#include "transformer/qtransformer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDockWidget>
#include <QFileSystemWatcher>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>

#ifdef Q_OS_WIN
#include <dbt.h>
#include <windows.h>
#endif

namespace {

constexpr int dockWidth = 422;
// The object's data and the comparisons above the chart start as high as the data's lines.
constexpr int topDockHeight = 150;
// Repaints the eye cannot tell apart are skipped: at most one every 40 ms (25 a second).
constexpr qint64 statusRepaintMs = 40;

} // namespace

MainWindow::MainWindow(const QStringList &arguments, QWidget *parent) : QMainWindow(parent)
{
    // Decoded on a worker while the menus and tool bars that show them are being built.
    ToolBarImages::preload();
    setupForm();
    qInfo("Program started");
    for (const QString &argument : arguments)
        if (argument == QLatin1String("/d"))
            debug = true;
    // Every run keeps the debug lines on, with or without "/d".
    debug = true;
    if (debug)
        qDebug("Debug is enabled");

    commands = new Commands(debug, nullptr);

    registerQAChDataSetMetaTypes();
    orvixInitResources();

    translator = new QTranslator(this);
    // Without the catalog the English texts stay; that is not worth a message.
    (void)translator->load(QStringLiteral(":/Orvix_ru.qm"));
    QCoreApplication::installTranslator(translator);
    // Numbers and dates on screen follow the Russian interface, whatever the system's locale:
    // decimal comma, 21.12.2026. Files keep their C forms, which never ask the default locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    setWindowTitle(tr("Orvix 1.0.1"));

    chart = new QAFRChart(debug, nullptr);
    setCentralWidget(chart->getPlot());

    createActions();

    // Until the device has answered, the program cannot know what its output does.
    status.generator = commands->generatorState();
    statusLabel = new QLabel(status.shown());
    statusBar()->addWidget(statusLabel, 0);
    progressBar = new QProgressBar;
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    statusBar()->addWidget(progressBar, 1);
    statusBar()->repaint();
    statusRepaintTimer = new QTimer(this);
    statusRepaintTimer->setSingleShot(true);
    connect(statusRepaintTimer, &QTimer::timeout, this, [this] {
        statusRepaintClock.start();
        statusBar()->repaint();
    });

    drainTimer = new QTimer(this);
    drainTimer->setInterval(1000);
    connect(drainTimer, &QTimer::timeout, this, &MainWindow::showDrainNote);
    shutdownTimer = new QTimer(this);
    shutdownTimer->setInterval(50);
    connect(shutdownTimer, &QTimer::timeout, this, &MainWindow::checkShutdown);

    createMainObjectDock();
    createObjectDataDock();
    createComparisonDock();
    archive = new ArchiveController(this);
    arrangeDocks();
    for (QDockWidget *dock : std::initializer_list<QDockWidget *>{mainObjectDock, objectDataDock,
                                                                  comparisonDock, archive->dock()})
        raiseWhenShown(dock);
    restoreWindowLayout();

    startTimer = new QTimer;
    startTimer->start(500);

    connectDeviceLink();
    watchDevices();
}

MainWindow::~MainWindow()
{
    startTimer->stop();
    delete startTimer;
    if (comparingObject) {
        delete comparingObject;
        comparingObject = nullptr;
    }
    delete mainObject;
    mainObject = nullptr;
    delete settingsDialog;
    settingsDialog = nullptr;
    // The link's destructor ends its worker; leaving it to the end of the process would leave a
    // running thread behind at exit, in the middle of a sweep even with the port still open.
    delete commands;
    commands = nullptr;
    delete chart;
    chart = nullptr;
}

// What a Designer form would hold; its central widget is replaced by the chart's plot.
void MainWindow::setupForm()
{
    setObjectName(QStringLiteral("MainWindow"));
    resize(1098, 649);
    // The status bar first: its first font measurement loads the font database, and the menu bar,
    // made next, needs the image plugins the tool-bar images' worker is loading meanwhile.
    setStatusBar(new QStatusBar(this));
    setMenuBar(new QMenuBar(this));
    setCentralWidget(new QWidget(this));
    setWindowTitle(tr("MainWindow"));
}

void MainWindow::createActions()
{
    const auto makeAction = [this](const QString &text, const char *resource, const char *theme,
                                   const QString &tip) {
        QIcon icon;
        if (theme && resource) {
            icon = QIcon::fromTheme(QLatin1String(theme),
                                    ToolBarImages::icon(QLatin1String(resource)));
        } else if (theme)
            icon = QIcon::fromTheme(QLatin1String(theme));
        auto *action = new QAction(icon, text, this);
        action->setStatusTip(tip);
        return action;
    };

    fileMenu = menuBar()->addMenu(tr("&File"));
    fileToolBar = addToolBar(tr("File"));
    fileToolBar->setObjectName(QStringLiteral("fileToolBar"));

    QAction *newObjectAct = makeAction(tr("&New Object"), ":/images/new_object.png", "document-new",
                                       tr("Create a new object"));
    newObjectAct->setShortcuts(QKeySequence::New);
    connect(newObjectAct, &QAction::triggered, this, &MainWindow::newObject);
    fileMenu->addAction(newObjectAct);

    QAction *openObjectAct = makeAction(tr("&Open Object"), ":/images/open_object.png",
                                        "document-open", tr("Open an existing object"));
    openObjectAct->setShortcuts(QKeySequence::Open);
    connect(openObjectAct, &QAction::triggered, this, &MainWindow::openObject);
    fileMenu->addAction(openObjectAct);
    fileToolBar->addAction(openObjectAct);

    recentFiles = new RecentFilesMenu(fileMenu, this);
    connect(recentFiles, &RecentFilesMenu::openRequested, this, [this](const QString &path) {
        if (maybeSave())
            openObjectFile(path);
    });

    QAction *saveObjectAct = makeAction(tr("&Save Object"), ":/images/save_object.png",
                                        "document-save", tr("Save the object to disk"));
    saveObjectAct->setShortcuts(QKeySequence::Save);
    connect(saveObjectAct, &QAction::triggered, this, &MainWindow::saveObject);
    fileMenu->addAction(saveObjectAct);
    fileToolBar->addAction(saveObjectAct);

    QAction *saveAsAct = makeAction(tr("Save &As..."), nullptr, "document-save-as",
                                    tr("Save the object under a new name"));
    // The platform's Save As key is empty on some desktops; the guide promises Ctrl+Shift+S.
    QList<QKeySequence> saveAsKeys = QKeySequence::keyBindings(QKeySequence::SaveAs);
    const QKeySequence ctrlShiftS(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    if (!saveAsKeys.contains(ctrlShiftS))
        saveAsKeys.prepend(ctrlShiftS);
    saveAsAct->setShortcuts(saveAsKeys);
    connect(saveAsAct, &QAction::triggered, this, &MainWindow::saveObjectAs);
    fileMenu->addAction(saveAsAct);

    fileMenu->addSeparator();
    fileToolBar->addSeparator();

    QAction *editObjectAct = makeAction(tr("&Edit Object Data"), ":/images/edit_object.png",
                                        "document-edit", tr("Edit object data"));
    connect(editObjectAct, &QAction::triggered, this, &MainWindow::editObject);
    fileMenu->addAction(editObjectAct);
    fileToolBar->addAction(editObjectAct);

    fileMenu->addSeparator();
    fileToolBar->addSeparator();

    QAction *printObjectAct = makeAction(tr("&Print Object Report"), ":/images/print_object1.png",
                                         "document-print", tr("Print object report"));
    printObjectAct->setShortcuts(QKeySequence::Print);
    connect(printObjectAct, &QAction::triggered, this, &MainWindow::printObject);
    fileMenu->addAction(printObjectAct);
    fileToolBar->addAction(printObjectAct);

    QAction *pdfObjectAct = makeAction(tr("Save Object Report To P&df"), ":/images/pdf_object1.png",
                                       "document-print", tr("Save object report to PDF"));
    pdfObjectAct->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(pdfObjectAct, &QAction::triggered, this, &MainWindow::pdfObject);
    fileMenu->addAction(pdfObjectAct);
    fileToolBar->addAction(pdfObjectAct);

    fileMenu->addSeparator();
    fileToolBar->addSeparator();

    QAction *compareObjectAct = makeAction(tr("&Compare Objects"), ":/images/compare_object.png",
                                           "document-compare", tr("Compare objects"));
    connect(compareObjectAct, &QAction::triggered, this, &MainWindow::compareObject);
    fileMenu->addAction(compareObjectAct);
    fileToolBar->addAction(compareObjectAct);

    QAction *closeCompareAct = makeAction(tr("&Close Compared Object"), ":/images/close1.png",
                                          "document-closeCompare", tr("Compare objects"));
    connect(closeCompareAct, &QAction::triggered, this, &MainWindow::closeCompareObject);
    fileMenu->addAction(closeCompareAct);
    fileToolBar->addAction(closeCompareAct);
    (new ExchangeCommands(this))->addTo(fileMenu);

    fileMenu->addSeparator();

    QAction *settingsAct = makeAction(tr("&Settings..."), nullptr, "preferences-system",
                                      tr("Change the program settings"));
    connect(settingsAct, &QAction::triggered, this, &MainWindow::settings);
    fileMenu->addAction(settingsAct);

    fileMenu->addSeparator();

    QAction *exitAct =
        makeAction(tr("E&xit"), nullptr, "application-exit", tr("Exit the application"));
    exitAct->setShortcuts(QKeySequence::Quit);
    connect(exitAct, &QAction::triggered, this, &QWidget::close);
    fileMenu->addAction(exitAct);

    measureMenu = menuBar()->addMenu(tr("&Measure"));
    measureToolBar = addToolBar(tr("Measure"));
    measureToolBar->setObjectName(QStringLiteral("measureToolBar"));

    QAction *newMeasureAct = makeAction(tr("&New Measure"), ":/images/add_measure.png",
                                        "document-new", tr("Create a new measure"));
    connect(newMeasureAct, &QAction::triggered, this, &MainWindow::newMeasure);
    measureMenu->addAction(newMeasureAct);
    measureToolBar->addAction(newMeasureAct);
    measureMenu->addAction(createTestPlanAction());

    QAction *openMeasureAct = makeAction(tr("&Load Measure"), ":/images/open_measure.png",
                                         "document-open", tr("Load an existing measure"));
    connect(openMeasureAct, &QAction::triggered, this, &MainWindow::openMeasure);
    measureMenu->addAction(openMeasureAct);

    QAction *editMeasureAct = makeAction(tr("&Edit Measure"), ":/images/edit_measure.png",
                                         "document-edit", tr("Edit measure"));
    connect(editMeasureAct, &QAction::triggered, this, &MainWindow::editMeasure);
    measureMenu->addAction(editMeasureAct);
    measureToolBar->addAction(editMeasureAct);

    QAction *saveMeasureAct = makeAction(tr("&Save Measure"), ":/images/save_measure.png",
                                         "document-save", tr("Save the measure to disk"));
    connect(saveMeasureAct, &QAction::triggered, this, &MainWindow::saveMeasure);
    measureMenu->addAction(saveMeasureAct);
    measureMenu->addAction(createExportCsvAction());
    measureMenu->addAction(createImportCsvAction());
    addMeasureListActions();

    measureMenu->addSeparator();
    measureToolBar->addSeparator();

    QAction *upMeasureAct = makeAction(tr("&Up Measure"), ":/images/up_measure1.png", "document-up",
                                       tr("Move Measure Up"));
    connect(upMeasureAct, &QAction::triggered, this, &MainWindow::upMeasure);
    measureToolBar->addAction(upMeasureAct);

    QAction *downMeasureAct = makeAction(tr("&Down Measure"), ":/images/down_measure.png",
                                         "document-down", tr("Move Measure Down"));
    connect(downMeasureAct, &QAction::triggered, this, &MainWindow::downMeasure);
    measureToolBar->addAction(downMeasureAct);

    measureMenu->addSeparator();
    measureToolBar->addSeparator();

    QAction *startMeasureAct = makeAction(tr("&Start Measure"), ":/images/start_measure1.png",
                                          "document-start", tr("Start Measure"));
    startMeasureAct->setShortcut(QKeySequence(Qt::Key_F5));
    connect(startMeasureAct, &QAction::triggered, this, &MainWindow::startMeasure);
    measureMenu->addAction(startMeasureAct);
    measureToolBar->addAction(startMeasureAct);
    measureMenu->addSeparator();
    measureMenu->addAction(createCompareCurvesAction());
    measureMenu->addAction(createCompareAllAction());

    emergencyToolBar = addToolBar(tr("Emergency Stop"));
    emergencyToolBar->setObjectName(QStringLiteral("emergencyToolBar"));
    stopMeasureAct = makeAction(tr("&Stop Measure"), ":/images/stop_measure.png", "document-stop",
                                tr("Stop Measure"));
    stopMeasureAct->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(stopMeasureAct, &QAction::triggered, this, &MainWindow::stopMeasure);
    emergencyToolBar->addAction(stopMeasureAct);
    // In the Measure menu too, right after Start.
    const QList<QAction *> measureActions = measureMenu->actions();
    const qsizetype afterStart = measureActions.indexOf(startMeasureAct) + 1;
    measureMenu->insertAction(afterStart < measureActions.size() ? measureActions.at(afterStart)
                                                                 : nullptr,
                              stopMeasureAct);
    // The tool bar is outside the controls a run disables; its one action is offered only while
    // there is a run to stop.
    stopMeasureAct->setEnabled(false);

    viewMenu = menuBar()->addMenu(tr("&View"));
    QAction *showAllAct =
        makeAction(tr("&Show All"), nullptr, nullptr, tr("Show every curve on the chart whole"));
    showAllAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(showAllAct, &QAction::triggered, chart, &QAFRChart::showAll);
    viewMenu->addAction(showAllAct);
    addChartViewEntries();
    restoreLayoutAct = makeAction(tr("Restore &Layout"), nullptr, nullptr,
                                  tr("Put the docks back where they are by default"));
    connect(restoreLayoutAct, &QAction::triggered, this, &MainWindow::arrangeDocks);
    viewMenu->addAction(restoreLayoutAct);
    viewMenu->addSeparator();
    menuBar()->addSeparator();

    helpMenu = menuBar()->addMenu(tr("&Help"));
    QAction *guideAct =
        makeAction(tr("User &Guide"), nullptr, "help-contents", tr("Open the user guide"));
    guideAct->setShortcut(QKeySequence(Qt::Key_F1));
    connect(guideAct, &QAction::triggered, this, &MainWindow::showGuide);
    helpMenu->addAction(guideAct);
    helpMenu->addSeparator();

    QAction *aboutAct =
        makeAction(tr("&About"), nullptr, nullptr, tr("Show the application's About box"));
    connect(aboutAct, &QAction::triggered, this, &MainWindow::about);
    helpMenu->addAction(aboutAct);

    QAction *aboutQtAct =
        makeAction(tr("About &Qt"), nullptr, nullptr, tr("Show the Qt library's About box"));
    connect(aboutQtAct, &QAction::triggered, qApp, &QApplication::aboutQt);
    helpMenu->addAction(aboutQtAct);
}

// A replacement object, already read from its file, takes the place of a new empty one.
// The docks are the window's and live as long as it does; a replaced object only hands them
// its widgets. Qt's layout keeps a restored arrangement of a window shown maximised until the
// window has its final size, and that arrangement names the docks it was restored into: a dock
// deleted before then would be laid out after its deletion.
void MainWindow::createMainObjectDock(QTransformer *replacement)
{
    const bool firstObject = !mainObjectDock;
    if (firstObject) {
        mainObjectDock = new QDockWidget(tr("Main Object"), this);
        mainObjectDock->setObjectName(QStringLiteral("mainObjectDock"));
        mainObjectDock->setAllowedAreas(Qt::RightDockWidgetArea);
        mainObjectDock->setFeatures(QDockWidget::DockWidgetClosable);
    }

    mainObject = replacement ? replacement : new QTransformer(debug, nullptr, 0);
    comparingObject = nullptr;

    // The chart outlives every main object; one connection is enough for all of them.
    connect(chart, &QAFRChart::statusBarMessage, this, &MainWindow::showStatusBarMessage,
            Qt::UniqueConnection);
    connect(mainObject, &QTransformer::checkBoxSendData, chart, &QAFRChart::addChart);
    connect(mainObject, &QTransformer::uncheckBoxSendData, chart, &QAFRChart::removeChart);
    connect(chart, &QAFRChart::unselectCheckbox, mainObject, &QTransformer::setMeasureUnchecked);
    connect(chart, &QAFRChart::sendCurrentGraphColor, mainObject,
            &QTransformer::setCurrentCheckBoxColor);
    connect(mainObject, &QTransformer::startOpen, this, &MainWindow::prepareProgressBar);
    connect(mainObject, &QTransformer::openProgress, this, &MainWindow::showOpenProgress);
    connect(mainObject, &QTransformer::stopOpen, this, &MainWindow::clearProgressBar);
    connect(mainObject, &QTransformer::modifiedChanged, this, &MainWindow::updateTitle);
    connect(mainObject, &QTransformer::objectFileChanged, this, &MainWindow::updateTitle);

    settingsDialog = new QTransformerModuleSettings(nullptr);
    connect(settingsDialog, &QTransformerModuleSettings::archiveLocationChanged, this, [this] {
        if (archive)
            archive->reopen();
    });
    applyChartSettings();

    mainObjectDock->setWidget(mainObject->getMeasureTable());
    if (firstObject) {
        addDockWidget(Qt::RightDockWidgetArea, mainObjectDock);
        viewMenu->addAction(mainObjectDock->toggleViewAction());
        // The user widens the dock to read long names; it starts at its former fixed width.
        resizeDocks({mainObjectDock}, {dockWidth}, Qt::Horizontal);
    }
    updateTitle();
}

// The chart's views: what the curves show, the frequency regions, the cursors, the resonances.
void MainWindow::addChartViewEntries()
{
    QMenu *quantityMenu = viewMenu->addMenu(tr("Chart &Quantity"));
    quantityMenu->addActions(chart->quantityActions());
    QMenu *regionMenu = viewMenu->addMenu(tr("Frequency &Regions"));
    regionMenu->addActions(chart->regionActions());
    viewMenu->addAction(chart->cursorsAction());
    viewMenu->addAction(chart->resonancesAction());
    viewMenu->addAction(chart->resonanceShiftsAction());

    // Impedance needs both curves of a measurement, also when only one of them is ticked.
    chart->setPointSource([this](int transformerIndex, int measureIndex) {
        const QTransformer *object = transformerIndex == 0 ? mainObject : comparingObject;
        if (!object || measureIndex < 0 || measureIndex >= object->count())
            return QList<QAChDataSet>();
        const QMeasurement *measure = object->getMeasure(measureIndex);
        return measure ? measure->getAChData() : QList<QAChDataSet>();
    });
    connect(chart, &QAFRChart::regionSchemeChanged, this, [this](QAFRChart::RegionScheme scheme) {
        if (settingsDialog)
            settingsDialog->setChartFrequencyRegions(QAFRChart::regionSchemeKey(scheme));
    });
}

// Each object's settings store gives them again; the chart is drawn again only for a change.
void MainWindow::applyChartSettings()
{
    const int curvesPerKind =
        std::clamp(settingsDialog->getChartCurvesPerKind(), int(QAFRChart::minCurvesPerKind),
                   int(QAFRChart::maxCurvesPerKind));
    if (curvesPerKind != chart->getCurvesPerKind())
        chart->setCurvesPerKind(curvesPerKind);
    chart->setMeasuringResistance(settingsDialog->getMeasuringResistance());
    const QAFRChart::RegionScheme scheme =
        QAFRChart::regionSchemeFromKey(settingsDialog->getChartFrequencyRegions());
    if (scheme != chart->getRegionScheme())
        chart->setRegionScheme(scheme);
}

void MainWindow::createObjectDataDock()
{
    if (objectDataDock) {
        objectDataDock->setWidget(mainObject->getSummaryBox());
        return;
    }
    objectDataDock = new QDockWidget(tr("Object Data"), this);
    objectDataDock->setObjectName(QStringLiteral("objectDataDock"));
    objectDataDock->setAllowedAreas(Qt::TopDockWidgetArea);
    objectDataDock->setFeatures(QDockWidget::DockWidgetClosable);
    objectDataDock->setWidget(mainObject->getSummaryBox());
    addDockWidget(Qt::TopDockWidgetArea, objectDataDock);
    viewMenu->addAction(objectDataDock->toggleViewAction());
}

void MainWindow::connectDeviceLink()
{
    connect(commands, &Commands::responseIdentify, this, &MainWindow::parserResponseIdentify);
    connect(commands, &Commands::responseStartStopGen, this,
            &MainWindow::parserResponseStartStopGen);
    connect(commands, &Commands::responseGetAllParams, this,
            &MainWindow::parserResponseGetAllParams);
    connect(commands, &Commands::responseGenOutState, this, &MainWindow::parserResponseGenOutState);
    connect(commands, &Commands::responseSetGenAmp, this, &MainWindow::parserResponseSetGenAmp);
    connect(commands, &Commands::responseSetGenFreq, this, &MainWindow::parserResponseSetGenFreq);
    connect(commands, &Commands::responseAutoSignalCorrect, this,
            &MainWindow::parserResponseAutoSignalCorrect);
    connect(commands, &Commands::responseMGetPeriod, this, &MainWindow::parserResponseMGetPeriod);
    connect(commands, &Commands::responseMGetLPointInArea, this,
            &MainWindow::parserResponseMGetLPointInArea);
    connect(commands, &Commands::midwayResponse, this,
            &MainWindow::parserMidwayResponseMGetLPointInArea);
    connect(commands, &Commands::startRanges, this, &MainWindow::setStartRanges);
    connect(commands, &Commands::extError, this, &MainWindow::processError);
    connect(commands, &Commands::failed, this, &MainWindow::processLinkFailure);
    connect(commands, &Commands::sweepDrained, this, [this] {
        showDrainNote();
        settleLink();
    });
    connect(commands, &Commands::pointsRecieved, this, &MainWindow::processPoints);
    connect(commands, &Commands::generatorChanged, this, &MainWindow::updateGeneratorStatus);
    connect(startTimer, &QTimer::timeout, this, &MainWindow::timerStartMeasureProcessor);
}

// Linux has no device-change message; a serial adapter that comes or goes adds or removes its
// node under /dev, which is what the watcher reports.
void MainWindow::watchDevices()
{
#ifdef Q_OS_LINUX
    deviceWatcher = new QFileSystemWatcher(this);
    deviceWatcher->addPath(QStringLiteral("/dev"));
    connect(deviceWatcher, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString &) { deviceChanged(); });
#endif
}

// An idle link looks at once too, so that an unplugged device shows as such at once instead of
// at the next poll.
void MainWindow::deviceChanged()
{
    const int current = commands->getCurrentCommandIndex();
    if ((commands->getConnectionState() != 2 && current != -1) ||
        (current == -1 && !run.isActive()))
        commands->findDevice();
}

bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
#ifdef Q_OS_WIN
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg->message == WM_DEVICECHANGE) {
        if (msg->wParam == DBT_DEVICEARRIVAL) {
            if (debug)
                qDebug("Windows message param: DBT_DEVICEARRIVAL");
            deviceChanged();
        } else if (msg->wParam == DBT_DEVICEREMOVECOMPLETE) {
            if (debug)
                qDebug("Windows message param: DBT_DEVICEREMOVECOMPLETE");
            deviceChanged();
        }
    }
#endif
    // The message is only observed; normal processing goes on.
    return QMainWindow::nativeEvent(eventType, message, result);
}

void MainWindow::about()
{
    UserPrompts::current().about(
        this, tr("About Orvix"),
        tr("The program <b>Orvix</b> is designed to obtain frequency-amplitude <cr> "
           "characteristics of transformers, with the ability to store and display the "
           "information. Developed in the environment Qt Creator"));
}

// One guide window, kept while the main window lives; asking again brings it to the front.
void MainWindow::showGuide()
{
    if (!guideWindow) {
        guideWindow = new GuideWindow(this);
        guideWindow->setWindowTitle(tr("Orvix User Guide"));
    }
    guideWindow->show();
    guideWindow->raise();
    guideWindow->activateWindow();
}

// A run in progress is stopped first, as Stop Measure would, so that the question about saving
// sees what the user chose to keep of it. With the generator output perhaps on, the window then
// stays until the device has confirmed it off (or the wait is over and the user has been told
// what to do at the device).
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (shutdown == Shutdown::SwitchingOff) {
        event->ignore();
        return;
    }
    if (shutdown == Shutdown::Done) {
        saveWindowLayout();
        event->accept();
        return;
    }
    const bool mayBeOn = run.isActive() || commands->isSwitchOffOwed();
    if (mayBeOn) {
        shutdown = Shutdown::SwitchingOff;
        updateStatusNote();
    }
    stopMeasure();
    shutdown = Shutdown::Open;
    updateStatusNote();
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    if (!mayBeOn && !commands->isSwitchOffOwed()) {
        saveWindowLayout();
        event->accept();
        return;
    }
    event->ignore();
    beginShutdown();
}

void MainWindow::beginShutdown()
{
    shutdown = Shutdown::SwitchingOff;
    shutdownDrainedAt = commands->isDraining() ? -1 : 0;
    shutdownClock.start();
    setControlsEnabled(false);
    updateStatusNote();
    commands->switchOutputOff();
    // Checked from the event loop: the close that began it is still under way.
    shutdownTimer->start();
}

namespace {

// How long closing waits for a stopped sweep to finish, and then for the device's answer to the
// switch-off (an identification and a repeat or two fit in it).
constexpr qint64 closeDrainLimitMs = 5000;
constexpr qint64 closeSwitchOffLimitMs = 4000;

} // namespace

void MainWindow::checkShutdown()
{
    if (shutdown != Shutdown::SwitchingOff)
        return;
    const qint64 now = shutdownClock.elapsed();
    const bool linkBusy = commands->getCurrentCommandIndex() != -1;
    if (!commands->isSwitchOffOwed() && !commands->isSwitchingOff() && !linkBusy) {
        finishShutdown(true);
        return;
    }
    if (commands->isDraining()) {
        // A sweep the device will not finish within the wait is not waited for at all.
        const qint64 left = drainMs - drainClock.elapsed();
        if (now >= closeDrainLimitMs || left > closeDrainLimitMs - now)
            finishShutdown(false);
        return;
    }
    if (shutdownDrainedAt < 0)
        shutdownDrainedAt = now;
    if (now - shutdownDrainedAt >= closeSwitchOffLimitMs)
        finishShutdown(false);
}

void MainWindow::finishShutdown(bool switchedOff)
{
    shutdownTimer->stop();
    const bool sweeping = commands->isDraining();
    const double secondsLeft = qMax<qint64>(0, drainMs - drainClock.elapsed()) / 1000.0;
    shutdown = Shutdown::Done;
    updateStatusNote();
    if (!switchedOff && commands->isSwitchOffOwed()) {
        if (debug)
            qDebug("Closing without the device's word that its generator output is off");
        UserPrompts::current().warning(this, RunMessages::closingTitle(),
                                       sweeping ? RunMessages::stillSweepingAtClose(secondsLeft)
                                                : RunMessages::notSwitchedOffAtClose(),
                                       QMessageBox::Ok, QMessageBox::NoButton);
    }
    QTimer::singleShot(0, this, &QWidget::close);
}

void MainWindow::saveWindowLayout()
{
    settingsDialog->setWindowGeometry(saveGeometry());
    settingsDialog->setWindowState(saveState());
}

void MainWindow::restoreWindowLayout()
{
    const QByteArray geometry = settingsDialog->getWindowGeometry();
    layoutRestored = !geometry.isEmpty() && restoreGeometry(geometry);
    restoreState(settingsDialog->getWindowState());
}

// The default arrangement leaves the chart most of the window: the object tables on the right
// with the archive as a tab beside them, the comparisons as tabs beside the object's data above
// the chart, so that opening them takes no more height from the curves. A saved arrangement
// replaces it at start.
void MainWindow::arrangeDocks()
{
    for (QDockWidget *dock : findChildren<QDockWidget *>())
        dock->setFloating(false);
    addDockWidget(Qt::RightDockWidgetArea, mainObjectDock);
    if (compareObjectDock)
        addDockWidget(Qt::RightDockWidgetArea, compareObjectDock);
    if (QDockWidget *archiveDock = archive ? archive->dock() : nullptr) {
        addDockWidget(Qt::RightDockWidgetArea, archiveDock);
        tabifyDockWidget(mainObjectDock, archiveDock);
    }
    addDockWidget(Qt::TopDockWidgetArea, objectDataDock);
    addDockWidget(Qt::TopDockWidgetArea, comparisonDock);
    tabifyDockWidget(objectDataDock, comparisonDock);
    if (objectComparisonDock) {
        addDockWidget(Qt::TopDockWidgetArea, objectComparisonDock);
        tabifyDockWidget(comparisonDock, objectComparisonDock);
    }
    mainObjectDock->raise();
    resizeDocks({mainObjectDock}, {dockWidth}, Qt::Horizontal);
    resizeDocks({objectDataDock}, {topDockHeight}, Qt::Vertical);
}

// A dock shown from the View menu comes to the front of the tabs it shares, not behind them.
void MainWindow::raiseWhenShown(QDockWidget *dock)
{
    connect(dock->toggleViewAction(), &QAction::triggered, dock, [dock](bool shown) {
        if (shown)
            dock->raise();
    });
}

void MainWindow::showAsLastClosed()
{
    if (layoutRestored)
        show();
    else
        showMaximized();
}

void MainWindow::showStatusBarMessage(QString text)
{
    statusBar()->showMessage(text, 3000);
}

void MainWindow::prepareProgressBar(QString text, int min, int max)
{
    statusLabel->setText(text);
    progressBar->setTextVisible(false);
    progressBar->setValue(0);
    progressBar->setRange(min, max);
    // The bar's first repaint comes when the open has taken as long as a repaint is paced to:
    // a file read faster than that would only pay for a bar nobody sees.
    progressRepaintClock.start();
}

void MainWindow::clearProgressBar()
{
    progressRepaintClock.invalidate();
    progressBar->setValue(0);
    showStatusText();
}

// A file is read in one go on this thread, and a bar given a new value lays out its text and
// repaints itself at once: thousands of values in a large object file, each shown for less time
// than a screen takes to show it. The bar takes a value at most every 40 ms, the one read then.
void MainWindow::showOpenProgress(int value)
{
    if (progressRepaintClock.isValid() && progressRepaintClock.elapsed() < statusRepaintMs)
        return;
    progressRepaintClock.start();
    progressBar->setValue(value);
}

// The link reports every piece of a sweep as it arrives, up to a thousand times a second at the
// line rate, and a repaint of the status bar takes milliseconds: more than the GUI thread has
// for a piece. The bar takes every value; the status bar is repainted at once when the last
// repaint is 40 ms old, and otherwise as soon as it is.
void MainWindow::processPoints(int s)
{
    // Counts of a stopped sweep still queued when it was stopped move nothing.
    if (!run.isActive())
        return;
    progressBar->setValue(s);
    showTimeLeft(s);
    const qint64 since =
        statusRepaintClock.isValid() ? statusRepaintClock.elapsed() : statusRepaintMs;
    if (since >= statusRepaintMs) {
        statusRepaintTimer->stop();
        statusRepaintClock.start();
        statusBar()->repaint();
    } else if (!statusRepaintTimer->isActive()) {
        statusRepaintTimer->start(int(statusRepaintMs - since));
    }
}
