/*
 * Checks small user-visible behaviours of the main window by driving real windows, menus and
 * dialogs and then comparing texts, settings and stored measurements. Helpers save through the
 * window's own slot, read the recent files menu and spell a measurement's terminals as text, so
 * the tests can compare plain strings. Where a dialog is involved, the test registers a handler
 * first and triggers the action afterwards, because the handler must act while the modal dialog is
 * open. State passes between windows through the module settings and through files in one shared
 * temporary folder.
 */
#include "archive/archiveindexer.h"
#include "archive/archivestore.h"
#include "mainwindow/archivetrenddialog.h"
#include "mainwindow/recentfilesmenu.h"
#include "mainwindowharness.h"
#include "measurement/sweepestimate.h"
#include "testenv.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QToolBar>
#include <cmath>
#include <qcustomplot.h>

using namespace Harness;

// The small things a first day with the program runs into: menus and keys, texts left in
// English, the list of recent files.
class TestMainWindowDetails : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and before each data row of a data-driven one.
    void init();
    void saveAsAnswersCtrlShiftS();
    void stopIsInTheMeasureMenu();
    void recentFilesNewestFirstWithMissingGreyed();
    // Qt Test runs a slot ending in _data first, then the test of the same name once per row it
    // added. The two names must match apart from that suffix, or the test runs without its data.
    void recentListKeepsEachFileOnceAndAtMostEight_data();
    void recentListKeepsEachFileOnceAndAtMostEight();
    void noEnglishLeftInEditorAndSettings();
    void presetFillsTheRangesWithItsDuration_data();
    void presetFillsTheRangesWithItsDuration();
    void trendLabelsEachTestOnce();
    void newObjectTakesTheInstrumentsLastCalibration();
    void unknownTemperatureStaysUnknown_data();
    void unknownTemperatureStaysUnknown();
    void newMeasurementStartsFromTheStandardSet_data();
    void newMeasurementStartsFromTheStandardSet();
    void newMeasurementsGoRoundTheStandardSet();

private:
    // One folder serves the whole run and is deleted with the test object. Tests therefore use
    // different file names; the temperature rows share one name and write it anew each time.
    QTemporaryDir dir;
};

namespace {

// Finds the menu by object name and emits aboutToShow by hand, as a menu that isn't popped up
// doesn't emit it and whatever is connected to it wouldn't run. Returns null if there is no such
// menu, so callers check before use.
QMenu *recentMenu(MainWindow &window)
{
    auto *recent = window.findChild<QMenu *>(QStringLiteral("recentFilesMenu"));
    if (recent)
        emit recent->aboutToShow();
    return recent;
}

// Queues the path for the file prompt before calling the slot, since the slot asks for it while it
// runs. The slot is invoked by name; if no such slot is found, saved keeps its false and the
// caller's QVERIFY fails.
bool saveAs(MainWindow &window, ScriptedPrompts &user, const QString &path)
{
    user.paths << path;
    bool saved = false;
    // A direct connection runs the slot within this call, so its return value is already in saved
    // on the next line.
    QMetaObject::invokeMethod(&window, "saveObjectAs", Qt::DirectConnection,
                              Q_RETURN_ARG(bool, saved));
    return saved;
}

// Reads the record, changes one field and writes it back, so the object's other details stay as
// they were.
void setVectorGroup(QTransformer *object, const QString &group)
{
    ObjectRecord record = object->getRecord();
    record.windingConfiguration = group;
    object->setRecord(record);
}

// "A → 0", with the linked and grounded terminals where there are any.
QString connectionOf(const QMeasurement *measure)
{
    // Linked and grounded parts are added only when not empty: a plain sweep gives "A → 0", one
    // with grounded terminals "C → c, grounded 0 b". The expected strings in the tests rely on
    // this exact spelling.
    QString text =
        measure->getInputTerminalName() + QStringLiteral(" → ") + measure->getOutputTerminalName();
    if (!measure->getLinkedTerminalNames().isEmpty())
        text += QStringLiteral(", linked ") + measure->getLinkedTerminalNames();
    if (!measure->getGroundedTerminalNames().isEmpty())
        text += QStringLiteral(", grounded ") + measure->getGroundedTerminalNames();
    return text;
}

} // namespace

void TestMainWindowDetails::init()
{
    // The list is kept in the settings and outlives a window, so entries from an earlier test
    // would otherwise shift the positions checked here.
    QTransformerModuleSettings().setRecentObjectFiles({});
}

void TestMainWindowDetails::saveAsAnswersCtrlShiftS()
{
    MainWindow window(QStringList(), nullptr);
    QAction *saveAsAction = nullptr;
    for (QAction *action : menu(window, "&File")->actions())
        if (action->text() == mainText("Save &As..."))
            saveAsAction = action;
    QVERIFY(saveAsAction);
    // Looks through all of the action's shortcuts, so the platform's own Save As key may be there
    // as well.
    QVERIFY(saveAsAction->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Shift+S"))));
}

// The tool bar's Stop is also the Measure menu's, right after Start: the same action, so it is
// offered exactly when there is a run to stop.
void TestMainWindowDetails::stopIsInTheMeasureMenu()
{
    MainWindow window(QStringList(), nullptr);
    const QList<QAction *> actions = menu(window, "&Measure")->actions();
    // Stays at -1 when Start isn't found. The check after the loop also makes sure that an entry
    // follows Start before it is indexed.
    qsizetype start = -1;
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (actions[i]->text() == mainText("&Start Measure"))
            start = i;
    QVERIFY(start >= 0 && start + 1 < actions.size());
    QAction *stop = actions[start + 1];
    QCOMPARE(stop->text(), mainText("&Stop Measure"));
    auto *emergency = window.findChild<QToolBar *>(QStringLiteral("emergencyToolBar"));
    // Compares the action's pointer, not its text: a second action with the same words would fail
    // here.
    QVERIFY(emergency && emergency->actions().contains(stop));
    // No run has been started in this window, so there is nothing to stop.
    QVERIFY(!stop->isEnabled());
}

void TestMainWindowDetails::recentFilesNewestFirstWithMissingGreyed()
{
    ScriptedPrompts user;
    const QString first = dir.filePath(QStringLiteral("first.orx"));
    // The ampersand is deliberate: in a menu text a single one marks the shortcut key, so it has
    // to be doubled to be seen as a character.
    const QString second = dir.filePath(QStringLiteral("R&D second.orx"));
    {
        // This window is destroyed at the end of the block, before the next is made, so the second
        // one can know the files only from what was stored.
        MainWindow window(QStringList(), nullptr);
        QVERIFY(saveAs(window, user, first));
        QVERIFY(saveAs(window, user, second));
    }
    // Gone from the disk but still in the list, which is the case that must be greyed.
    QVERIFY(QFile::remove(first));

    // A new start of the program still lists them.
    MainWindow window(QStringList(), nullptr);
    QMenu *recent = recentMenu(window);
    QVERIFY(recent);
    const QList<QAction *> entries = recent->actions();
    QCOMPARE(entries.size(), 2);
    // The second file was saved last, so it comes first. "&1" makes the digit the entry's key,
    // while "&&" shows the one ampersand in "R&D".
    QCOMPARE(entries[0]->text(), QStringLiteral("&1 R&&D second.orx"));
    QVERIFY(entries[0]->isEnabled());
    QCOMPARE(entries[1]->text(), QStringLiteral("&2 first.orx (файл не найден)"));
    QVERIFY(!entries[1]->isEnabled());
    QCOMPARE(entries[1]->toolTip(), QDir::toNativeSeparators(first));

    // Choosing an entry opens it, asking first about unsaved changes as Open does.
    window.currentObject()->setModified();
    // The answer has to be queued before the trigger, because the question about unsaved changes
    // comes up while the entry is being handled.
    user.buttons << QMessageBox::Discard;
    // Both saves above may have added prompts; comparing from this position on looks only at what
    // opening the entry asked.
    const qsizetype asked = user.prompts.size();
    entries[0]->trigger();
    QCOMPARE(user.kinds().mid(asked), QStringList({"warning"}));
    QCOMPARE(window.currentObject()->getObjectFilePath(), second);
    QVERIFY(!window.currentObject()->isModified());
}

void TestMainWindowDetails::recentListKeepsEachFileOnceAndAtMostEight_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("into an empty list") << QStringList() << "/a.orx" << QStringList({"/a.orx"});
    QTest::newRow("already listed moves to the top")
        << QStringList({"/a.orx", "/b.orx", "/c.orx"}) << "/c.orx"
        << QStringList({"/c.orx", "/a.orx", "/b.orx"});
    // "/d/../d/./b.orx" cleans up to "/d/b.orx", so it must replace the entry already there and
    // not stand beside it.
    QTest::newRow("the same file by another path")
        << QStringList({"/a.orx", "/d/b.orx"}) << "/d/../d/./b.orx"
        << QStringList({"/d/b.orx", "/a.orx"});
    QStringList eight;
    for (int i = 1; i <= 8; ++i)
        eight << QStringLiteral("/%1.orx").arg(i);
    // Keeps /1.orx to /7.orx; with /new.orx in front the list is eight long again and /8.orx, the
    // last and so the oldest, is gone.
    QStringList dropped = eight.mid(0, 7);
    dropped.prepend(QStringLiteral("/new.orx"));
    QTest::newRow("the oldest of eight drops out") << eight << "/new.orx" << dropped;
}

void TestMainWindowDetails::recentListKeepsEachFileOnceAndAtMostEight()
{
    QFETCH(QStringList, before);
    QFETCH(QString, added);
    QFETCH(QStringList, after);
    // Needs no window or menu: the function takes the old list, the added path and the limit, and
    // returns the new list.
    QCOMPARE(RecentFilesMenu::withFile(before, added, 8), after);
}

void TestMainWindowDetails::noEnglishLeftInEditorAndSettings()
{
    MainWindow window(QStringList(), nullptr);
    QString settingsTitle;
    // Registered before the trigger, which returns only after the dialog is closed. The title is
    // copied out because the dialog may no longer exist by the time it is compared.
    whenModalOpens([&](QDialog *dialog) {
        settingsTitle = dialog->windowTitle();
        dialog->reject();
    });
    trigger(window, "settings");
    QCOMPARE(settingsTitle, QStringLiteral("Настройки"));

    QStringList labels;
    whenModalOpens([&](QDialog *dialog) {
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            labels << label->text();
        dialog->accept();
    });
    trigger(window, "newMeasure");
    // On failure the message lists all label texts found, which shows what the dialog said
    // instead.
    QVERIFY2(labels.contains(QStringLiteral("Измерение: ")), qPrintable(labels.join('|')));
    QVERIFY(!labels.contains(QStringLiteral("Measurement ID: ")));
}

void TestMainWindowDetails::presetFillsTheRangesWithItsDuration_data()
{
    // Index in the combo box. Entry 0 is "как в таблице", so the presets start at 1.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("perDecade");
    QTest::newRow("quick") << 1 << "Быстрая" << 25;
    QTest::newRow("normal") << 2 << "Обычная" << 50;
    QTest::newRow("detailed") << 3 << "Подробная" << 100;
}

void TestMainWindowDetails::presetFillsTheRangesWithItsDuration()
{
    QFETCH(int, item);
    QFETCH(QString, name);
    QFETCH(int, perDecade);
    MainWindow window(QStringList(), nullptr);
    QStringList items;
    whenModalOpens([&](QDialog *dialog) {
        auto *presets = dialog->findChild<QComboBox *>(QStringLiteral("presetComboBox"));
        for (int i = 0; presets && i < presets->count(); ++i)
            items << presets->itemText(i);
        // Selecting an entry from code doesn't emit activated, which Qt keeps for a choice made by
        // the user, so the signal is sent by hand.
        if (presets)
            emit presets->activated(item);
        clickButton(dialog, QCoreApplication::translate("QMeasurement", "OK"));
    });
    trigger(window, "newMeasure");
    // Fails here if the combo box was missing or has other entries, before items is indexed below.
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0], QStringLiteral("как в таблице"));

    const QMeasurement *measure = window.currentObject()->getMeasure(0);
    QVERIFY(measure);
    QList<MeasurementSettingsSet> ranges;
    for (int i = 0; i < measure->countRanges(); ++i)
        ranges << measure->getMeasurementSettingsSet(i);
    QCOMPARE(ranges.size(), 2);
    QCOMPARE(ranges.first().startFrequency, 20.0);
    QCOMPARE(ranges.last().stopFrequency, 2e6);
    QCOMPARE(int(ranges.first().countPointsPerDecade), perDecade);
    // The entry's text is rebuilt from the ranges the measurement really received: their points
    // are added up and the duration is worked out from the same list. A preset whose text and
    // table disagree fails the last comparison.
    int points = 0;
    for (const MeasurementSettingsSet &range : ranges)
        points += QMeasurement::pointCount(range);
    // The entry names the points and the duration of what it puts in the table.
    QCOMPARE(items[item], QStringLiteral("%1: %2 точек, около %3")
                              .arg(name)
                              .arg(points)
                              .arg(SweepEstimate::durationText(SweepEstimate::runSeconds(ranges))));
}

// A date ticker spaced by time wrote the same day under several ticks; each test gets one label,
// with its time when another test shares its day.
void TestMainWindowDetails::trendLabelsEachTestOnce()
{
    ArchiveStore store;
    QVERIFY(store.open(ArchiveLocation::local(dir.filePath(QStringLiteral("trend.sqlite")))));
    // Four tests on three days; the two on 3 January are the pair that needs a time in the label.
    const QList<QDateTime> tested = {
        QDateTime(QDate(2026, 12, 1), QTime(9, 0)), QDateTime(QDate(2027, 1, 3), QTime(10, 0)),
        QDateTime(QDate(2027, 1, 3), QTime(14, 30)), QDateTime(QDate(2027, 1, 5), QTime(11, 0))};
    for (int t = 0; t < tested.size(); ++t) {
        QTransformer object(false);
        // Name, plant and serial number are the same for each test, so that the archive takes the
        // four files for one unit; the count of units below checks that.
        ObjectRecord record = object.getRecord();
        record.objectName = QStringLiteral("Т-1");
        record.manufacturingPlantName = QStringLiteral("Завод");
        record.transformerSerialNumber = QStringLiteral("SN-1");
        object.setRecord(record);
        object.insertMeasure(0, true);
        QMeasurement *measure = object.getMeasure(0);
        measure->setInputTerminalName(QStringLiteral("A"));
        measure->setOutputTerminalName(QStringLiteral("N"));
        measure->setDateMeasure(tested[t].date());
        measure->setTimeMeasure(tested[t].time());
        QList<QAChDataSet> points;
        // 80 points per decade from 20 up to about 1.94e6 (20 · 10^(399/80)). The small shift by t
        // makes each test's curve slightly different from the others.
        for (int i = 0; i < 400; ++i) {
            const double f = 20.0 * std::pow(10.0, i / 80.0);
            points.append({f, -20.0 - 3.0 * std::sin(f / 1e5 + t * 0.01), -40.0});
        }
        object.appendAChDataSet(0, points);
        const QString path = dir.filePath(QStringLiteral("trend-%1.orx").arg(t));
        QVERIFY(object.saveObjectToXml(path));
        QVERIFY(ArchiveIndexer::recordFile(store, path).id > 0);
    }
    const QList<ArchivedUnit> units = store.findUnits(ArchiveQuery());
    QCOMPARE(units.size(), 1);

    ArchiveTrendDialog dialog(ArchiveTrend::history(store, units.first().unitKey));
    // The cast gives null for another kind of ticker, such as one spaced by dates, and the check
    // then stops the test.
    auto ticker = dialog.plot()->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    QVERIFY(ticker);
    QStringList labels;
    // The ticks are a map keyed by axis position, so the labels come out from left to right.
    for (auto it = ticker->ticks().cbegin(); it != ticker->ticks().cend(); ++it)
        labels << it.value();
    // Three labels for four tests: 01.12.2026 isn't among them. The 3 January pair carries its
    // times, while 5 January, alone on its day, has the date only.
    QCOMPARE(labels,
             QStringList({QStringLiteral("03.01.2027\n10:00"), QStringLiteral("03.01.2027\n14:30"),
                          QStringLiteral("05.01.2027")}));
}

void TestMainWindowDetails::newObjectTakesTheInstrumentsLastCalibration()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    // Nothing known yet: the date stays unknown rather than today.
    QVERIFY(!window.currentObject()->getRecord().deviceCalibrationDate.isValid());

    ObjectRecord record = window.currentObject()->getRecord();
    record.deviceCalibrationDate = QDate(2026, 5, 14);
    window.currentObject()->setRecord(record);
    QVERIFY(saveAs(window, user, dir.filePath(QStringLiteral("calibrated.orx"))));
    // The other instrument is saved second and with an older date. Taking simply the last saved
    // date would give 01.09.2025, so the final comparison shows that the date is looked up by
    // instrument.
    record.deviceSerialNumber = QStringLiteral("other-7");
    record.deviceCalibrationDate = QDate(2025, 9, 1);
    window.currentObject()->setRecord(record);
    QVERIFY(saveAs(window, user, dir.filePath(QStringLiteral("other.orx"))));

    trigger(window, "newObject");
    // The new object has the default instrument, whose last saved date was 14.05.2026.
    QCOMPARE(window.currentObject()->getRecord().deviceCalibrationDate, QDate(2026, 5, 14));
    // A date filled in by the program doesn't count as a change by the user, so the new object
    // wouldn't ask to be saved.
    QVERIFY(!window.currentObject()->isModified());
}

void TestMainWindowDetails::unknownTemperatureStaysUnknown_data()
{
    QTest::addColumn<double>("typed"); // what the user sets in the spin box; NaN: nothing
    QTest::addColumn<QString>("stored");
    // NaN stands for "nothing typed" because zero is a real temperature and has a row of its own.
    QTest::newRow("left alone") << std::nan("") << QString();
    QTest::newRow("frost") << -25.0 << "-25";
    QTest::newRow("zero is a temperature") << 0.0 << "0";
}

void TestMainWindowDetails::unknownTemperatureStaysUnknown()
{
    QFETCH(double, typed);
    QFETCH(QString, stored);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    QString shown;
    whenModalOpens([&](QDialog *dialog) {
        auto *temperature = dialog->findChild<QDoubleSpinBox *>("temperatureSpinBox");
        // Read before a value is set, so this is the text a user sees on opening the editor.
        shown = temperature->text();
        if (!std::isnan(typed))
            temperature->setValue(typed);
        clickButton(dialog, QCoreApplication::translate("QMeasurement", "OK"));
    });
    trigger(window, "newMeasure");
    QCOMPARE(shown, QStringLiteral("не указана"));
    // QString compares equal to an empty one whether it is null or not, so an untouched box passes
    // with "" as well.
    QCOMPARE(window.currentObject()->getMeasure(0)->getTransformerTemperatureString(), stored);

    // The file keeps it as it is: an empty element reads back as unknown.
    const QString path = dir.filePath(QStringLiteral("temperature.orx"));
    QVERIFY(window.currentObject()->saveObjectToXml(path));
    // A fresh object, so the value can come only from the file and not from the window's memory.
    QTransformer reread(false);
    QVERIFY(reread.loadObjectFromXml(path).isComplete());
    QCOMPARE(reread.getMeasure(0)->getTransformerTemperatureString(), stored);
}

void TestMainWindowDetails::newMeasurementStartsFromTheStandardSet_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<TerminalNotation>("notation");
    // Measurements the object holds already, as input and output.
    QTest::addColumn<QList<QStringList>>("held");
    // What each New Measure in turn starts from.
    QTest::addColumn<QStringList>("expected");
    using N = TerminalNotation;
    const QList<QStringList> none;
    QTest::newRow("YNd11, first") << "YNd11" << N::Gost << none << QStringList{"A → 0"};
    // Each accepted editor adds a measurement, so the next one starts a row further on: the three
    // phases to 0, then a → c.
    QTest::newRow("YNd11, the next row each time")
        << "YNd11" << N::Gost << none << QStringList{"A → 0", "B → 0", "C → 0", "a → c"};
    QTest::newRow("another marking") << "YNd11" << N::Latin << none << QStringList{"A → N"};
    QTest::newRow("the description's form") << "Ун/Д-11" << N::Gost << none << QStringList{"A → 0"};
    QTest::newRow("Dyn11") << "Dyn11" << N::Gost << none << QStringList{"A → B", "B → C"};
    QTest::newRow("single-phase") << "1/1-0" << N::Gost << none << QStringList{"A → X", "a → x"};
    QTest::newRow("unreadable group: a YNd11 unit's set")
        << "по паспорту" << N::Gost << none << QStringList{"A → 0", "B → 0"};
    QTest::newRow("no group") << "" << N::Gost << none << QStringList{"A → 0"};
    QTest::newRow("first row held, in another marking")
        << "YNd11" << N::Gost << QList<QStringList>{{"A", "N"}} << QStringList{"B → 0"};
    // These two letters are Cyrillic, though they look like Latin ones. A → Х must count as the
    // set's first row, A → 0, so B → 0 comes next.
    QTest::newRow("first row held as the winding's end")
        << "YNd11" << N::Gost << QList<QStringList>{{"А", "Х"}} << QStringList{"B → 0"};
    // With A and C held, the first row still free is B → 0. Once that is accepted the three are
    // complete and the set goes on with a → c.
    QTest::newRow("a gap is filled first")
        << "YNd11" << N::Gost << QList<QStringList>{{"A", "0"}, {"C", "0"}}
        << QStringList{"B → 0", "a → c"};
    // A → B is no row of this group's set, so it uses up none and the first row is still offered.
    QTest::newRow("a sweep outside the set")
        << "YNd11" << N::Gost << QList<QStringList>{{"A", "B"}} << QStringList{"A → 0"};
}

// New Measure without a plan starts from the standard set's next row for the object's vector
// group, in the test plan's marking; what the user accepts in the editor is what is kept.
void TestMainWindowDetails::newMeasurementStartsFromTheStandardSet()
{
    QFETCH(QString, group);
    QFETCH(TerminalNotation, notation);
    QFETCH(QList<QStringList>, held);
    QFETCH(QStringList, expected);
    // The notation is a stored setting that init() doesn't reset, so each row sets its own before
    // New Measure is triggered.
    QTransformerModuleSettings().setPlanNotation(notation);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    QTransformer *object = window.currentObject();
    setVectorGroup(object, group);
    for (const QStringList &sweep : held) {
        // Appended at the end, so count() - 1 is the one just inserted. These go straight into the
        // object without the editor.
        object->insertMeasure(object->count(), true);
        object->getMeasure(object->count() - 1)->setInputTerminalName(sweep[0]);
        object->getMeasure(object->count() - 1)->setOutputTerminalName(sweep[1]);
    }
    QStringList shown;
    for (int i = 0; i < expected.size(); ++i) {
        whenModalOpens([&](QDialog *dialog) {
            const auto *input = dialog->findChild<QComboBox *>(QStringLiteral("generatorComboBox"));
            const auto *output = dialog->findChild<QComboBox *>(QStringLiteral("input2ComboBox"));
            const auto *linked =
                dialog->findChild<QLineEdit *>(QStringLiteral("linkedTerminalsLineEdit"));
            // Linked terminals are added without a separator, so if the editor proposes some the
            // comparison fails. A missing field records an empty string, which also fails the
            // comparison but doesn't crash.
            shown << (input && output && linked ? input->currentText() + QStringLiteral(" → ") +
                                                      output->currentText() + linked->text()
                                                : QString());
            clickButton(dialog, QCoreApplication::translate("QMeasurement", "OK"));
        });
        trigger(window, "newMeasure");
    }
    QCOMPARE(object->count(), held.size() + expected.size());
    QStringList made;
    // Starts after the measurements held beforehand, so made lines up with expected entry by
    // entry.
    for (int i = int(held.size()); i < object->count(); ++i)
        made << connectionOf(object->getMeasure(i));
    // What the editor offered and what the object kept are compared separately, as either could be
    // wrong while the other is right.
    QCOMPARE(shown, expected);
    QCOMPARE(made, expected);
    QVERIFY(user.prompts.isEmpty());
}

// Once every row of the set has a measurement, further ones go round the set from its first row.
void TestMainWindowDetails::newMeasurementsGoRoundTheStandardSet()
{
    QTransformerModuleSettings().setPlanNotation(TerminalNotation::Gost);
    MainWindow window(QStringList(), nullptr);
    QTransformer *object = window.currentObject();
    setVectorGroup(object, QStringLiteral("YNd11"));
    TestPlan::Settings plan;
    plan.notation = TerminalNotation::Gost;
    // The row count comes from the plan itself, so a longer or shorter set needs no new number
    // here. It relies on the plan's default settings describing the same set as a YNd11 unit.
    const int rows = int(TestPlan::sweeps(plan).size());
    for (int i = 0; i < rows + 2; ++i)
        addMeasure(window);
    QCOMPARE(object->count(), rows + 2);
    QStringList made;
    for (int i = 0; i < object->count(); ++i)
        made << connectionOf(object->getMeasure(i));
    const QStringList set = made.mid(0, rows);
    // A QSet drops duplicates, so a size equal to rows means that no row was given out twice in
    // the first round.
    QCOMPARE(QSet<QString>(set.begin(), set.end()).size(), rows);
    // The two measurements past the end, at indexes rows and rows + 1, repeat the set's first two
    // rows.
    QCOMPARE(made.mid(rows), (QStringList{"A → 0", "B → 0"}));
    QCOMPARE(made[rows - 1], QStringLiteral("C → c, grounded 0 b"));
}

// The moc include after this is needed because a class with Q_OBJECT is declared in a .cpp file;
// its generated code has to be compiled together with it.
ORVIX_TEST_MAIN(TestMainWindowDetails)
#include "tst_mainwindow_details.moc"
