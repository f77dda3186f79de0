/*
 * Drives a MainWindow through its menus, tool bars and slots, and checks what it shows, asks and
 * writes. A test creates ScriptedPrompts before the window, queues answers in its buttons and
 * paths before triggering a command, and afterwards reads the recorded prompts; a file chooser
 * with no queued path counts as cancelled. Object files needed as input are written by
 * savedObject() through a window of its own. Where a device would speak, the test emits the link's
 * signals itself. The expected texts are Russian, so the catalogue has to be installed before the
 * first window is built.
 */
#include "mainwindowharness.h"
#include "testenv.h"

#include <QDate>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTime>
#include <QToolBar>

using namespace Harness;

// The window's frame and the object and measurement commands, with a scripted user answering
// every question and file chooser. No instrument is attached.
class TestMainWindowCommands : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before the other slots, so the windows they build find the Russian
    // catalogue in place.
    void initTestCase() { installCatalog(); }
    void frameIsBuiltInRussian();
    void maybeSaveAnswers_data();
    void maybeSaveAnswers();
    void saveAsSuggestsNameDateAndTime_data();
    void saveAsSuggestsNameDateAndTime();
    void pdfOfUnnamedObjectSuggestsNoname();
    void loadMeasureWithAndWithoutCurrentRow();
    void measureCommandsOnEmptyTableWarn_data();
    void measureCommandsOnEmptyTableWarn();
    void openingReleasesComparedObject();
    void closingComparedObjectTwice();
    void unreadableObjectKeepsCurrentObject();
    void partlyReadObjectKeepsNoFileName();
    void closeAsksBeforeDroppingChanges();
    void statusTextFollowsDeviceAnswers();
    void windowLayoutKeptFromRunToRun();
    void deviceChangeSearchesWhileLinkWaitsOrIdle();
    void appendDialogCouplesFrequencies_data();
    void appendDialogCouplesFrequencies();
    void exportsLeaveObjectUnmodified();
    void saveMeasureSuggestsItsName_data();
    void saveMeasureSuggestsItsName();

private:
    QString savedObject(const QString &name, int measures);
};

namespace {

// The View menu's entries for the docks, after the chart's own entries and their separator.
QStringList viewEntries(MainWindow &window)
{
    // Separators appear as "|" in the list, and the first one ends the chart's entries. From
    // {"...", "|", "Main Object", "Object Data"} the last two remain. Without a separator
    // indexOf() gives -1 and the whole list is returned.
    const QStringList texts = actionTexts(menu(window, "&View"));
    return texts.mid(texts.indexOf(QStringLiteral("|")) + 1);
}

// The curve comparison's dock is always there, hidden until used; its toggle is the last entry.
QString exchangeText(const char *source)
{
    // The context has to be the one the text was translated under; with another one translate()
    // hands back the English source.
    return QCoreApplication::translate("ExchangeCommands", source);
}

// Serves both as the toggle's menu text and as the dock's title, since a dock's toggle action
// takes its text from the window title.
QString comparisonEntry()
{
    return QCoreApplication::translate("ComparisonDock", "Comparison");
}

} // namespace

// An object file with the given number of measurements, written through the window itself.
QString TestMainWindowCommands::savedObject(const QString &name, int measures)
{
    // A prompt script of its own, gone again on return. The tests call this function before they
    // create theirs, so the two do not overlap.
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    for (int i = 0; i < measures; ++i) {
        addMeasure(window);
        // The row index is i, so the measurement has to be added first. The first point's second
        // value is -40 for row 0 and -41 for row 1, which makes the curves differ.
        window.currentObject()->appendAChDataSet(
            i, {QAChDataSet{20.0, -40.0 - i, -80.0}, QAChDataSet{2000.0, -60.0, 10.0}});
    }
    const QString fileName = TestEnv::home() + QLatin1Char('/') + name + QStringLiteral(".orx");
    // The new object has no file yet, so Save asks for a name; the path has to be queued before
    // the command runs.
    user.paths << fileName;
    trigger(window, "saveObject");
    return fileName;
}

// Checks a window as it stands right after construction. The menus and tool bars are compared as
// whole lists, so adding, removing or moving an entry means changing the list here too.
void TestMainWindowCommands::frameIsBuiltInRussian()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    // windowTitle() returns the "[*]" placeholder as it was set; Qt turns it into the modified
    // mark only on display. The program's version is part of the title.
    QCOMPARE(window.windowTitle(), QStringLiteral("Без имени[*] — Орвикс 1.0.1"));
    QCOMPARE(menuTitles(window), (QStringList{QStringLiteral("&Файл"), QStringLiteral("&Измерение"),
                                              QStringLiteral("&Архив"), QStringLiteral("&Вид"),
                                              QStringLiteral("|"), QStringLiteral("&Помощь")}));

    // The menu is looked up by its English source text, while its entries are compared as
    // translated.
    QCOMPARE(actionTexts(menu(window, "&File")),
             (QStringList{mainText("&New Object"),
                          mainText("&Open Object"),
                          QCoreApplication::translate("RecentFilesMenu", "Recent &Files"),
                          mainText("&Save Object"),
                          mainText("Save &As..."),
                          "|",
                          mainText("&Edit Object Data"),
                          "|",
                          mainText("&Print Object Report"),
                          mainText("Save Object Report To P&df"),
                          "|",
                          mainText("&Compare Objects"),
                          mainText("&Close Compared Object"),
                          "|",
                          exchangeText("Open Exchange File..."),
                          exchangeText("Import Sweeps from Text File..."),
                          exchangeText("Import Sweeps from Text Folder..."),
                          exchangeText("Export Object to Exchange File..."),
                          exchangeText("Export Sweeps to CSV Folder..."),
                          exchangeText("Export Indicators Table..."),
                          "|",
                          mainText("&Settings..."),
                          "|",
                          mainText("E&xit")}));
    // Two separators stand next to each other after Delete Measure, and both are listed.
    QCOMPARE(actionTexts(menu(window, "&Measure")),
             (QStringList{mainText("&New Measure"), mainText("New &Test Plan..."),
                          mainText("&Load Measure"), mainText("&Edit Measure"),
                          mainText("&Save Measure"), mainText("Export Measure to CSV..."),
                          mainText("Import Measure from CSV..."), mainText("D&uplicate Measure"),
                          mainText("&Delete Measure"), "|", "|", mainText("&Start Measure"),
                          mainText("&Stop Measure"), "|", mainText("&Compare Curves"),
                          mainText("Compare &All")}));
    // What follows the "|" is the part viewEntries() returns. The window has four docks, but only
    // three of them have an entry here: the archive's dock is not among them.
    QCOMPARE(actionTexts(menu(window, "&View")),
             (QStringList{QStringLiteral("&Показать всё"), mainText("Chart &Quantity"),
                          mainText("Frequency &Regions"), QStringLiteral("Курсоры"),
                          QStringLiteral("Отметить резонансы"),
                          QStringLiteral("Отметить сдвиги резонансов"),
                          QStringLiteral("Восстановить &расположение"), "|",
                          mainText("Main Object"), mainText("Object Data"), comparisonEntry()}));
    QCOMPARE(menu(window, "&View")->actions().at(0)->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+0")));

    // The bars come in the order of the window's children, and the indexes below rely on it: File,
    // Measure, Emergency Stop.
    const QList<QToolBar *> bars = window.findChildren<QToolBar *>();
    QCOMPARE(bars.size(), 3);
    QCOMPARE(bars.at(0)->windowTitle(), mainText("File"));
    QCOMPARE(actionTexts(bars.at(0)),
             (QStringList{mainText("&Open Object"), mainText("&Save Object"), "|",
                          mainText("&Edit Object Data"), "|", mainText("&Print Object Report"),
                          mainText("Save Object Report To P&df"), "|", mainText("&Compare Objects"),
                          mainText("&Close Compared Object")}));
    QCOMPARE(bars.at(1)->windowTitle(), mainText("Measure"));
    QCOMPARE(actionTexts(bars.at(1)),
             (QStringList{mainText("&New Measure"), mainText("&Edit Measure"), "|",
                          mainText("&Up Measure"), mainText("&Down Measure"), "|",
                          mainText("&Start Measure")}));
    // The Emergency Stop tool bar is shown; its Stop Measure waits for a run to stop.
    QCOMPARE(bars.at(2)->windowTitle(), mainText("Emergency Stop"));
    QCOMPARE(actionTexts(bars.at(2)), QStringList{mainText("&Stop Measure")});
    QVERIFY(!bars.at(2)->isHidden());
    QVERIFY(!bars.at(2)->actions().first()->isEnabled());

    // Every action of the tool bars shows an icon: the theme's or our own.
    for (int i = 0; i < 3; ++i)
        for (QAction *action : bars.at(i)->actions())
            QVERIFY2(action->isSeparator() || !action->icon().isNull(), qPrintable(action->text()));
    // Our own images are decoded ahead on a worker; each command still shows the one it names.
    const QList<QPair<QAction *, QString>> images = {
        {bars.at(0)->actions().at(0), QStringLiteral(":/images/open_object.png")},
        {bars.at(1)->actions().at(4), QStringLiteral(":/images/down_measure.png")},
        {bars.at(2)->actions().at(0), QStringLiteral(":/images/stop_measure.png")}};
    // Separators count in the indexes used above: on the Measure bar New, Edit, a separator and Up
    // come first, so Down Measure is action 4.
    for (const auto &[action, file] : images) {
        // With an icon theme set the commands may show the theme's images, so there is no file to
        // compare with.
        if (!QIcon::themeName().isEmpty())
            break;
        // Images with the same pixels but different formats do not compare equal, so both sides
        // are brought to one format. The pixmap is requested at the file's own size to keep
        // scaling out of it.
        const QImage expected = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(action->icon()
                     .pixmap(expected.size())
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 expected);
    }

    // The order was checked above, so index 0 is New Object.
    const QList<QAction *> fileActions = menu(window, "&File")->actions();
    QCOMPARE(fileActions.at(0)->shortcut(), QKeySequence(QKeySequence::New));
    QCOMPARE(fileActions.at(0)->statusTip(), mainText("Create a new object"));

    // Four docks exist from the start, the hidden ones included; opening an object to compare adds
    // a fifth, and other tests count back to four after it is closed.
    const QList<QDockWidget *> docks = window.findChildren<QDockWidget *>();
    QCOMPARE(docks.size(), 4);
    for (QDockWidget *dock : docks) {
        // An exact match: the docks can be closed, but neither moved to another area nor floated.
        QCOMPARE(dock->features(), QDockWidget::DockWidgetClosable);
        // The docks are told apart by title, the archive's by its object name. The last branch
        // takes whatever remains and has to find Object Data there.
        if (dock->windowTitle() == comparisonEntry()) {
            QCOMPARE(window.dockWidgetArea(dock), Qt::TopDockWidgetArea);
            QVERIFY(dock->isHidden());
        } else if (dock->windowTitle() == mainText("Main Object")) {
            QCOMPARE(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
            // Widened by the user to read long names, no longer fixed at 422 pixels.
            QVERIFY(dock->minimumWidth() < 422);
            QVERIFY(dock->maximumWidth() > 1000);
        } else if (dock->objectName() == QLatin1String("archiveDock")) {
            // On the right, as a tab beside the main object's table once shown.
            QCOMPARE(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
            QVERIFY(dock->isHidden());
        } else {
            QCOMPARE(dock->windowTitle(), mainText("Object Data"));
            QCOMPARE(window.dockWidgetArea(dock), Qt::TopDockWidgetArea);
        }
    }
    // Nothing is known of the generator output until the device has answered.
    QCOMPARE(window.statusLabelWidget()->text(),
             QStringLiteral("Прибор не подключен, Калибровка не проверена, Состояние генератора "
                            "неизвестно"));
    QVERIFY(!window.progressBarWidget()->isTextVisible());
    // The commands used most have keys, shown in the menus.
    const QList<QPair<QString, QKeySequence>> keys = {
        {mainText("&Start Measure"), QKeySequence(Qt::Key_F5)},
        {mainText("&Print Object Report"), QKeySequence(QKeySequence::Print)},
        {mainText("Save Object Report To P&df"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
        {mainText("&Compare Curves"), QKeySequence(Qt::CTRL | Qt::Key_K)}};
    for (const auto &key : keys) {
        // The whole window is searched because the keys belong to commands of two menus, File and
        // Measure. The first action with the text is the one checked.
        const QList<QAction *> actions = window.findChildren<QAction *>();
        const auto it = std::find_if(actions.begin(), actions.end(),
                                     [&](QAction *a) { return a->text() == key.first; });
        QVERIFY2(it != actions.end(), qPrintable(key.first));
        QCOMPARE((*it)->shortcut(), key.second);
    }
    // The plot itself is the central widget, with no container around it.
    QCOMPARE(window.centralWidget(), window.frequencyChart()->getPlot());
}

// "replaced" tells whether the old object goes, "saved" whether its file appears. Cancelling the
// chooser after answering Save counts like Cancel: nothing is written and the old object stays, so
// no changes are lost.
void TestMainWindowCommands::maybeSaveAnswers_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("chooseFile");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("saved");
    QTest::newRow("save, file chosen") << QMessageBox::Save << true << true << true;
    QTest::newRow("save, chooser cancelled") << QMessageBox::Save << false << false << false;
    QTest::newRow("discard") << QMessageBox::Discard << false << true << false;
    QTest::newRow("cancel") << QMessageBox::Cancel << false << false << false;
}

void TestMainWindowCommands::maybeSaveAnswers()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, chooseFile);
    QFETCH(bool, replaced);
    QFETCH(bool, saved);

    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    // The added measurement marks the object as modified, and that is what makes New Object ask.
    addMeasure(window);
    // Guarded: a new object may well be allocated where the old one was.
    const QPointer<QTransformer> before = window.currentObject();
    QVERIFY(before->isModified());

    // The row's name is part of the file name, so a file saved by an earlier row cannot be
    // mistaken for this one's.
    const QString fileName =
        TestEnv::home() + QStringLiteral("/maybe-%1.orx").arg(QTest::currentDataTag());
    // Both answers are queued ahead, in the order they are needed: the question first, then the
    // file chooser. With no path queued the chooser is cancelled.
    user.buttons << answer;
    if (chooseFile)
        user.paths << fileName;
    trigger(window, "newObject");

    // The question is the first prompt in each row; the Save rows get the file chooser after it.
    QCOMPARE(user.prompts.at(0).kind, QStringLiteral("warning"));
    QCOMPARE(user.prompts.at(0).title, QStringLiteral("Внимание!"));
    QCOMPARE(user.prompts.at(0).text,
             QStringLiteral("Данные объекта были изменены. \nВы хотите сохранить изменения?"));
    QCOMPARE(user.prompts.at(0).buttons,
             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(user.prompts.at(0).defaultButton, QMessageBox::NoButton);
    // The guarded pointer turns null once the object is deleted, so this also proves that the old
    // object is gone by the time the command returns.
    QCOMPARE(before.isNull(), replaced);
    QCOMPARE(QFile::exists(fileName), saved);
    if (replaced) {
        QCOMPARE(window.currentObject()->getMeasureTable()->rowCount(), 0);
        QVERIFY(!window.currentObject()->isModified());
        // The new object's docks take the places of the old one's: a leftover toggle would show as
        // a doubled entry.
        QCOMPARE(viewEntries(window), (QStringList{mainText("Main Object"), mainText("Object Data"),
                                                   comparisonEntry()}));
    }
}

void TestMainWindowCommands::saveAsSuggestsNameDateAndTime_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("named object") << QStringLiteral("T-1");
    QTest::newRow("unnamed object") << QString();
}

void TestMainWindowCommands::saveAsSuggestsNameDateAndTime()
{
    QFETCH(QString, name);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    setName(window.currentObject(), name);

    // Repeats the suggested name's layout: 5 March 2024 at 14:07 gives "5.3.2024_14_07", with no
    // leading zeros in the date but two digits each for hour and minute.
    const auto stamp = [] {
        return QDate::currentDate().toString(QStringLiteral("d.M.yyyy")) + QLatin1Char('_') +
               QTime::currentTime().toString(QStringLiteral("hh_mm"));
    };
    // Taken on both sides of the command, because the minute may change while it runs; either
    // stamp is accepted below.
    const QString before = stamp();
    trigger(window, "saveObjectAs");
    const QString after = stamp();

    QCOMPARE(user.prompts.size(), 1);
    const ScriptedPrompts::Prompt &prompt = user.prompts.at(0);
    QCOMPARE(prompt.kind, QStringLiteral("windowModalSaveFileName"));
    QCOMPARE(prompt.title, QStringLiteral("Сохранить объект в .orx файл"));
    QCOMPARE(prompt.filter, QStringLiteral("Orvix файлы (*.orx)"));
    const QString directory = window.currentObject()->getObjectDirectory();
    QVERIFY2(prompt.dir == directory + QLatin1Char('/') + name + QLatin1Char('_') + before ||
                 prompt.dir == directory + QLatin1Char('/') + name + QLatin1Char('_') + after,
             qPrintable(prompt.dir));
    // Checks the layout apart from the clock. The name is escaped because it goes into a pattern;
    // when it is empty the suggestion starts with the underscore, as in "/_5.3.2024_14_07".
    QVERIFY(QRegularExpression(QStringLiteral("/%1_\\d{1,2}\\.\\d{1,2}\\.\\d{4}_\\d\\d_\\d\\d$")
                                   .arg(QRegularExpression::escape(name)))
                .match(prompt.dir)
                .hasMatch());
    // Cancelled: nothing was saved and the object keeps no file.
    QVERIFY(window.currentObject()->getObjectFileName().isEmpty());
}

void TestMainWindowCommands::pdfOfUnnamedObjectSuggestsNoname()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    // No path is queued, so this first run is cancelled and shows only what the chooser suggests.
    trigger(window, "pdfObject");
    QCOMPARE(user.prompts.size(), 1);
    QCOMPARE(user.prompts.at(0).kind, QStringLiteral("windowModalSaveFileName"));
    QCOMPARE(user.prompts.at(0).title, QStringLiteral("Сохранить отчет по объекту в PDF файл"));
    QCOMPARE(user.prompts.at(0).filter, QStringLiteral("PDF файлы (*.pdf)"));
    QCOMPARE(user.prompts.at(0).dir,
             window.currentObject()->getObjectDirectory() + QStringLiteral("/Noname.pdf"));

    // With a file chosen the report is written there.
    const QString fileName = TestEnv::home() + QStringLiteral("/report.pdf");
    user.paths << fileName;
    trigger(window, "pdfObject");
    QVERIFY(QFileInfo(fileName).size() > 0);
}

void TestMainWindowCommands::loadMeasureWithAndWithoutCurrentRow()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    QTransformer *object = window.currentObject();
    addMeasure(window);
    // The measurement commands work on the table's current row, so one has to be chosen before
    // saving.
    object->getMeasureTable()->setCurrentCell(0, 0);
    const QString measureFile = TestEnv::home() + QStringLiteral("/one.orxd");
    user.paths << measureFile;
    // Called by name as a slot. The direct connection means it has finished on return, and false
    // would mean that no such slot exists.
    QVERIFY(QMetaObject::invokeMethod(&window, "saveMeasure", Qt::DirectConnection));
    QVERIFY(QFile::exists(measureFile));

    // A current row and the answer No: the table stays as it is.
    user.prompts.clear();
    user.paths << measureFile;
    user.buttons << QMessageBox::No;
    trigger(window, "openMeasure");
    // The chooser comes before the overwrite question, so a path is needed even when the answer is
    // No.
    QCOMPARE(user.kinds(),
             (QStringList{QStringLiteral("openFileName"), QStringLiteral("warning")}));
    QCOMPARE(user.prompts.at(0).title, QStringLiteral("Загрузить измерение из .orxd файла"));
    QCOMPARE(user.prompts.at(1).text,
             mainText("The measurement will be overwritten.\nDo you want to proceed?"));
    QCOMPARE(user.prompts.at(1).buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(object->getMeasureTable()->rowCount(), 1);

    // The answer Yes replaces the row in place.
    user.paths << measureFile;
    user.buttons << QMessageBox::Yes;
    trigger(window, "openMeasure");
    QCOMPARE(object->getMeasureTable()->rowCount(), 1);

    // No current row: the file's measurement is appended, without a question.
    object->getMeasureTable()->setCurrentCell(-1, -1);
    // Cleared so that the list below holds this load's prompts alone; a question asked here would
    // show as a second kind.
    user.prompts.clear();
    user.paths << measureFile;
    trigger(window, "openMeasure");
    QCOMPARE(user.kinds(), QStringList{QStringLiteral("openFileName")});
    QCOMPARE(object->getMeasureTable()->rowCount(), 2);

    // A cancelled chooser on a filled table changes nothing.
    trigger(window, "openMeasure");
    QCOMPARE(object->getMeasureTable()->rowCount(), 2);
}

void TestMainWindowCommands::measureCommandsOnEmptyTableWarn_data()
{
    // Holds bare slot names, the form in which invokeMethod() expects them, without parentheses or
    // arguments.
    QTest::addColumn<QByteArray>("slot");
    QTest::newRow("edit") << QByteArray("editMeasure");
    QTest::newRow("save") << QByteArray("saveMeasure");
    QTest::newRow("up") << QByteArray("upMeasure");
    QTest::newRow("down") << QByteArray("downMeasure");
    QTest::newRow("start") << QByteArray("startMeasure");
}

void TestMainWindowCommands::measureCommandsOnEmptyTableWarn()
{
    QFETCH(QByteArray, slot);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    // Calling the slot directly reaches the command whether or not its menu action is enabled, so
    // the slot's own check for an empty table is what gets tested.
    QVERIFY(QMetaObject::invokeMethod(&window, slot.constData(), Qt::DirectConnection));
    QCOMPARE(user.prompts.size(), 1);
    QCOMPARE(user.prompts.at(0).title, QStringLiteral("Таблица измерений"));
    // A refused command must not mark the object as changed, or closing the window would ask to
    // save it.
    QVERIFY(!window.currentObject()->isModified());
    // A start without a row leaves nothing pending for the start timer.
    QTest::qWait(700);
    QCOMPARE(user.prompts.size(), 1);
}

void TestMainWindowCommands::openingReleasesComparedObject()
{
    // Two files with different numbers of measurements, 2 and 1, so the row counts below tell
    // which object was loaded where.
    const QString first = savedObject(QStringLiteral("first"), 2);
    const QString second = savedObject(QStringLiteral("second"), 1);

    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    user.paths << second;
    trigger(window, "compareObject");
    // Null as long as nothing is compared, which the later checks use as the sign that the object
    // was released.
    QVERIFY(window.comparedObject());
    QCOMPARE(window.comparedObject()->getMeasureTable()->rowCount(), 1);
    QCOMPARE(user.prompts.last().title, QStringLiteral("Открыть .orx файл объекта для сравнения"));
    // The compared object's dock gets its entry before the Comparison entry, which stays the last
    // one.
    QCOMPARE(viewEntries(window), (QStringList{mainText("Main Object"), mainText("Object Data"),
                                               mainText("Comparing Object"), comparisonEntry()}));

    // A second comparison is refused.
    trigger(window, "compareObject");
    QCOMPARE(user.prompts.last().kind, QStringLiteral("about"));
    QCOMPARE(user.prompts.last().title, QStringLiteral("Предупреждение!"));
    QCOMPARE(user.prompts.last().text, QStringLiteral("Сравниваемый объект уже открыт."));

    // Ticking a compared curve draws it; opening an object takes it away with its dock.
    checkBox(window.comparedObject(), 0, 1)->setChecked(true);
    // One ticked box in the compared table gives one curve on the chart, so the count must fall
    // back to 0 when that object goes.
    QCOMPARE(window.frequencyChart()->getGraphRecords().size(), 1);
    user.paths << first;
    trigger(window, "openObject");
    QVERIFY(!window.comparedObject());
    // findChildren() finds hidden docks too, so four means that the compared object's dock was
    // deleted and not just hidden.
    QCOMPARE(window.findChildren<QDockWidget *>().size(), 4);
    QCOMPARE(viewEntries(window),
             (QStringList{mainText("Main Object"), mainText("Object Data"), comparisonEntry()}));
    QCOMPARE(window.frequencyChart()->getGraphRecords().size(), 0);
    QCOMPARE(window.currentObject()->getMeasureTable()->rowCount(), 2);
    // The object keeps an absolute path, so the expected name is made absolute before comparing.
    QCOMPARE(window.currentObject()->getObjectFilePath(), QFileInfo(first).absoluteFilePath());

    // Compare Objects can be used again.
    user.paths << second;
    trigger(window, "compareObject");
    QVERIFY(window.comparedObject());
}

void TestMainWindowCommands::closingComparedObjectTwice()
{
    const QString second = savedObject(QStringLiteral("compared"), 1);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    user.paths << second;
    trigger(window, "compareObject");
    checkBox(window.comparedObject(), 0, 2)->setChecked(true);
    QCOMPARE(window.frequencyChart()->getGraphRecords().size(), 1);

    trigger(window, "closeCompareObject");
    QVERIFY(!window.comparedObject());
    QCOMPARE(window.frequencyChart()->getGraphRecords().size(), 0);
    QCOMPARE(window.findChildren<QDockWidget *>().size(), 4);
    // Opening the compared object has already recorded a prompt, so the second close is measured
    // against this count: closing with nothing open must pass silently.
    const int prompts = user.prompts.size();
    trigger(window, "closeCompareObject");
    QVERIFY(!window.comparedObject());
    QCOMPARE(user.prompts.size(), prompts);
    QCOMPARE(viewEntries(window),
             (QStringList{mainText("Main Object"), mainText("Object Data"), comparisonEntry()}));
}

void TestMainWindowCommands::unreadableObjectKeepsCurrentObject()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    addMeasure(window);
    QTransformer *before = window.currentObject();
    // Answers the save question, which comes because the added measurement changed the object. The
    // missing file is discovered after that, so the old object must outlast even a Discard until
    // the new one has been read.
    user.buttons << QMessageBox::Discard;
    user.paths << TestEnv::home() + QStringLiteral("/missing.orx");
    trigger(window, "openObject");
    // The pointers are compared first: QCOMPARE leaves the test on a mismatch, so the next line
    // does not touch an object that was replaced.
    QCOMPARE(window.currentObject(), before);
    QCOMPARE(before->getMeasureTable()->rowCount(), 1);
    // The user is told why nothing was opened.
    QCOMPARE(user.prompts.last().kind, QStringLiteral("warning"));
    QVERIFY(user.prompts.last().text.contains(QStringLiteral("missing.orx")));
}

void TestMainWindowCommands::partlyReadObjectKeepsNoFileName()
{
    const QString whole = savedObject(QStringLiteral("whole"), 2);
    QFile file(whole);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const QString cut = TestEnv::home() + QStringLiteral("/cut.orx");
    QFile cutFile(cut);
    QVERIFY(cutFile.open(QIODevice::WriteOnly));
    // Everything before the last "<Measurement" is kept, so the XML breaks off without its closing
    // tags. At least one of the two measurements comes before the cut and can still be read.
    cutFile.write(bytes.left(bytes.lastIndexOf("<Measurement")));
    cutFile.close();

    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    user.paths << cut;
    trigger(window, "openObject");
    // What was read before the error stays in the window instead of being thrown away.
    QVERIFY(window.currentObject()->getMeasureTable()->rowCount() >= 1);
    // With the file's name kept, Save would write the shortened object over the file and lose the
    // part that was not read.
    QVERIFY(window.currentObject()->getObjectFileName().isEmpty());

    // Save therefore asks for a name instead of overwriting what was read.
    user.prompts.clear();
    trigger(window, "saveObject");
    QCOMPARE(user.kinds(), QStringList{QStringLiteral("windowModalSaveFileName")});
}

void TestMainWindowCommands::closeAsksBeforeDroppingChanges()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    addMeasure(window);
    user.buttons << QMessageBox::Cancel;
    // close() returns false when the window refuses the close event, which is how Cancel keeps the
    // window open.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());

    // Exit, by menu or the platform's Quit keys (none on the offscreen platform), goes the same
    // way.
    QAction *exit = menu(window, "&File")->actions().constLast();
    QCOMPARE(exit->text(), mainText("E&xit"));
    QCOMPARE(exit->shortcuts(), QKeySequence::keyBindings(QKeySequence::Quit));
    user.buttons << QMessageBox::Cancel;
    exit->trigger();
    // One question for close() and one for Exit. If Exit went round the window's closing, this
    // would still be 1.
    QCOMPARE(user.prompts.size(), 2);
    QVERIFY(window.isVisible());

    user.buttons << QMessageBox::Discard;
    QVERIFY(window.close());
    // The third question came with the Discard; the earlier Cancels did not settle the matter for
    // later attempts.
    QCOMPARE(user.prompts.size(), 3);
}

// The status follows what the link reports: the connection with every identification, the
// generator with what the device last said of its output (unknown again once the port is gone),
// the calibration with the device's calibration data. The status line names the verification
// item as the device's calibration.
void TestMainWindowCommands::statusTextFollowsDeviceAnswers()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    Commands *link = window.deviceLink();
    // The second argument decides the device part of the text: in this test 2 and 7 read as
    // connected, 0 as not connected and 1 as power switched off. The text is compared right after
    // the signal, so the window has to update within it.
    emit link->responseIdentify(false, 2);
    QCOMPARE(window.statusLabelWidget()->text(),
             QStringLiteral("Прибор подключен, Калибровка не проверена, Состояние генератора "
                            "неизвестно"));
    emit link->generatorChanged(Commands::Generator::On);
    // The label and currentStatusText() word the same state differently: the label speaks of the
    // calibration, this one of the connection being checked.
    QCOMPARE(window.currentStatusText(),
             QStringLiteral("Прибор подключен, Соединение не проверено, Генератор включен"));
    // Another identification while connected must not forget the generator state reported earlier.
    emit link->responseIdentify(false, 7);
    QCOMPARE(window.currentStatusText(),
             QStringLiteral("Прибор подключен, Соединение не проверено, Генератор включен"));
    Commands::QAllParameters parameters;
    // Filled coefficients count as a calibrated device. The default-made parameters sent further
    // down do not, and they bring up the message that the device needs calibration.
    parameters.coefficientsA = {1, 2, 3, 4};
    parameters.coefficientsB = {1, 2, 3, 4};
    emit link->responseGetAllParams(false, parameters);
    QCOMPARE(window.statusLabelWidget()->text(),
             QStringLiteral("Прибор подключен, Калибровка проверена, Генератор включен"));
    // The port is gone: what the output does is not known any more.
    emit link->responseIdentify(false, 0);
    QCOMPARE(window.statusLabelWidget()->text(),
             QStringLiteral("Прибор не подключен, Калибровка проверена, Состояние генератора "
                            "неизвестно"));
    emit link->responseGetAllParams(false, Commands::QAllParameters());
    QCOMPARE(window.currentStatusText(),
             QStringLiteral("Прибор не подключен, Соединение не проверено, Состояние генератора "
                            "неизвестно"));
    QCOMPARE(user.prompts.last().text, QStringLiteral("Прибор требует калибровки."));

    // An error stays beside the device status, over the status answers that follow.
    emit link->extError(QStringLiteral("x"));
    emit link->responseIdentify(false, 1);
    QCOMPARE(window.statusLabelWidget()->text(),
             QStringLiteral("Питание отключено, Калибровка не проверена, Состояние генератора "
                            "неизвестно — Ошибка: x."));
}

// The size the user gave the window and its docks, and which docks are closed, come back at the
// next start and stay when the object is replaced.
void TestMainWindowCommands::windowLayoutKeptFromRunToRun()
{
    ScriptedPrompts user;
    // The docks are found by object name, the same name by which QMainWindow recognises them when
    // it restores a saved state.
    const auto dock = [](MainWindow &window, const char *name) {
        return window.findChild<QDockWidget *>(QLatin1String(name));
    };
    {
        MainWindow window(QStringList(), nullptr);
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The starting width is awaited first, so that the 640 further down is known to come from
        // the resize and not from a layout still settling.
        QTRY_COMPARE(dock(window, "mainObjectDock")->width(), 422);
        window.resizeDocks({dock(window, "mainObjectDock")}, {640}, Qt::Horizontal);
        dock(window, "objectDataDock")->close();
        QTRY_COMPARE(dock(window, "mainObjectDock")->width(), 640);
        // The first window is closed and destroyed at the end of this block, before the second one
        // is built and reads what was kept.
        QVERIFY(window.close());
    }
    MainWindow window(QStringList(), nullptr);
    // Used in place of show(), as this is the call that brings the window back as it was left.
    window.showAsLastClosed();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(1400, 900));
    QTRY_COMPARE(dock(window, "mainObjectDock")->width(), 640);
    QVERIFY(dock(window, "objectDataDock")->isHidden());

    // The object is unchanged, so no question comes. Its docks are made for the new object, and
    // they have to take over the width and the closed state.
    trigger(window, "newObject");
    QTRY_COMPARE(dock(window, "mainObjectDock")->width(), 640);
    QVERIFY(dock(window, "objectDataDock")->isHidden());
    QVERIFY(window.close());
    // The windows of the later tests start as new.
    QTransformerModuleSettings store;
    store.setWindowGeometry(QByteArray());
    store.setWindowState(QByteArray());
}

// Without an instrument the first search leaves the link waiting for an identification; a device
// change searches again then. With the link idle it searches at once too, so that an unplugged
// device shows as such at once.
void TestMainWindowCommands::deviceChangeSearchesWhileLinkWaitsOrIdle()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    Commands *link = window.deviceLink();
    // Waits until the window's own first search has run and found nothing. The spy is created
    // after that, so it counts only the searches asked for here.
    QTRY_VERIFY_WITH_TIMEOUT(link->getCurrentCommandIndex() == Commands::indIdentify &&
                                 link->getConnectionState() == 0,
                             3000);
    QSignalSpy searches(link, &Commands::responseIdentify);
    window.deviceChanged();
    // Counted without waiting: the search has to be done when deviceChanged() returns.
    QCOMPARE(searches.size(), 1);
    QCOMPARE(searches.at(0).at(1).toInt(), 0);

    // -1 stands for a link with no command under way.
    link->setCurrentCommandIndex(-1);
    window.deviceChanged();
    QCOMPARE(searches.size(), 2);
    QCOMPARE(searches.at(1).at(1).toInt(), 0);
    // A missing device shows in the status only; it must not bring up a message for each change.
    QVERIFY(user.prompts.isEmpty());
}

void TestMainWindowCommands::appendDialogCouplesFrequencies_data()
{
    // Both rows go through the same typing; only the button that ends the dialog differs.
    QTest::addColumn<bool>("accept");
    QTest::newRow("ok appends the range") << true;
    QTest::newRow("cancel adds nothing") << false;
}

// Starting on a measured measurement asks whether to append and then for the extra range; the
// two frequencies keep their order while they are typed.
void TestMainWindowCommands::appendDialogCouplesFrequencies()
{
    QFETCH(bool, accept);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    QTransformer *object = window.currentObject();
    addMeasure(window);
    // One point is enough to make the measurement count as measured, which brings the question
    // about adding data.
    object->appendAChDataSet(0, {QAChDataSet{20.0, -40.0, -80.0}});
    object->getMeasureTable()->setCurrentCell(0, 0);
    // Ranges are numbered from 0, so the count before the start is also the index of the range
    // that gets added.
    const int ranges = object->countRanges(0);
    // An idle link: the start goes straight to the dialog.
    window.deviceLink()->setCurrentCommandIndex(-1);

    QString title;
    QList<double> coupled;
    // Has to be set up before the command: the modal dialog holds up the trigger below until this
    // function closes it.
    whenModalOpens([&](QDialog *dialog) {
        title = dialog->windowTitle();
        // The boxes are told apart by their order alone: the start frequency is the first, the
        // stop frequency the second.
        const QList<QDoubleSpinBox *> boxes = dialog->findChildren<QDoubleSpinBox *>();
        QDoubleSpinBox *start = boxes.at(0);
        QDoubleSpinBox *stop = boxes.at(1);
        coupled << start->value() << stop->value();
        stop->setValue(3000);
        start->setValue(5000); // above the stop: the stop follows
        coupled << stop->value();
        stop->setValue(1000); // below the start: the start follows
        coupled << start->value();
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    user.buttons << QMessageBox::Yes;
    trigger(window, "startMeasure");

    QCOMPARE(user.prompts.at(0).kind, QStringLiteral("question"));
    QCOMPARE(user.prompts.at(0).text,
             QStringLiteral("Измерение 1 не пустое! Хотите добавить данные?"));
    QCOMPARE(title, QStringLiteral("Добавление диапазона"));
    // The first two numbers are the range first offered. The box that follows keeps a distance of
    // 10: a start of 5000 moves the stop from 3000 to 5010, then a stop of 1000 moves the start
    // from 5000 to 990.
    QCOMPARE(coupled, (QList<double>{20, 2000000, 5010, 990}));
    QCOMPARE(object->countRanges(0), ranges + (accept ? 1 : 0));
    if (accept) {
        // The added range takes the last coupled pair, 990 to 1000. The points per decade and the
        // time were not touched in the dialog, so 200 and 1.0 are what it offers by itself.
        QCOMPARE(object->getStartFrequency(0, ranges), 990.0);
        QCOMPARE(object->getStopFrequency(0, ranges), 1000.0);
        QCOMPARE(object->getCountPointsPerDecade(0, ranges), quint16(200));
        QCOMPARE(object->getMeasurementTime(0, ranges), 1.0);
    }
    // Without an instrument nothing is measured, so even an accepted range leaves the one point
    // there was.
    QCOMPARE(points(object, 0).size(), 1);
}

// Writing the object's points or its report (with the comparison page) elsewhere changes nothing
// in the object, so quitting afterwards must not ask to save it.
void TestMainWindowCommands::exportsLeaveObjectUnmodified()
{
    const QString fileName = savedObject(QStringLiteral("exports"), 1);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    user.paths << fileName;
    trigger(window, "openObject");
    QTransformer *object = window.currentObject();
    // The starting state for the checks below: loading the file must not itself count as a change.
    QVERIFY(!object->isModified());
    object->getMeasureTable()->setCurrentCell(0, 0);
    // Both curves of the row are ticked before Compare Curves runs, so that it has something to
    // compare.
    checkBox(object, 0, 1)->setChecked(true);
    checkBox(object, 0, 2)->setChecked(true);
    // The same file serves as the compared object, which gives both sides matching curves.
    user.paths << fileName;
    trigger(window, "compareObject");
    trigger(window, "compareCurves");

    user.paths << TestEnv::home() + QStringLiteral("/exports.csv");
    trigger(window, "exportMeasureCsv");
    QVERIFY(QFile::exists(TestEnv::home() + QStringLiteral("/exports.csv")));
    // Checked after each export separately, so a failure tells which of the two marked the object.
    QVERIFY(!object->isModified());

    user.paths << TestEnv::home() + QStringLiteral("/exports.pdf");
    // Comes after the comparison was made, because the report is to include its page.
    trigger(window, "pdfObject");
    QVERIFY(QFileInfo(TestEnv::home() + QStringLiteral("/exports.pdf")).size() > 0);
    QVERIFY(!object->isModified());
}

void TestMainWindowCommands::saveMeasureSuggestsItsName_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("file");
    // The slash of "A/N" becomes an underscore, and 9:07 is written as 09_07. The parts are joined
    // with dashes, with a double one before the date.
    QTest::newRow("name with a time and a slash")
        << QStringLiteral("A/N") << QStringLiteral("T-1")
        << QStringLiteral("A_N-a-T-1--21.12.2026-09_07.orxd");
    // With each part empty only the dashes would be left, and the fixed name takes their place.
    QTest::newRow("nothing but separators")
        << QString() << QString() << QStringLiteral("Noname.orxd");
}

void TestMainWindowCommands::saveMeasureSuggestsItsName()
{
    QFETCH(QString, input);
    QFETCH(QString, objectName);
    QFETCH(QString, file);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    QTransformer *object = window.currentObject();
    setName(object, objectName);
    addMeasure(window);
    QMeasurement *measure = object->getMeasure(0);
    // The parts of the name are set by hand, so nothing a new measurement starts with, such as its
    // date, gets into the result.
    measure->setMeasureID(objectName);
    measure->setInputTerminalName(input);
    measure->setOutputTerminalName(input.isEmpty() ? QString() : QStringLiteral("a"));
    if (!input.isEmpty()) {
        measure->setDateMeasure(QDate(2026, 12, 21));
        measure->setTimeMeasure(QTime(9, 7));
    } else {
        // An invalid date and time give empty text, which leaves nothing in the name but its
        // separators.
        measure->setDateMeasure(QDate());
        measure->setTimeMeasure(QTime());
    }
    object->getMeasureTable()->setCurrentCell(0, 0);

    // No path is queued, so the chooser is cancelled and only its suggestion is looked at.
    trigger(window, "saveMeasure");
    QCOMPARE(user.prompts.size(), 1);
    QCOMPARE(user.prompts.at(0).title, QStringLiteral("Сохранить .orxd файл измерения"));
    QCOMPARE(user.prompts.at(0).dir, object->getObjectDirectory() + QLatin1Char('/') + file);
}

ORVIX_TEST_MAIN(TestMainWindowCommands)
#include "tst_mainwindow_commands.moc"
