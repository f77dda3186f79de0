/*
 * Shows the archived units that match a search and the tests of the chosen unit, and passes what
 * the user wants done with them to the archive or, as signals, to the window. Work on the archive
 * goes to the session as two functions: the first gets the store, the second brings the outcome to
 * the widgets, and a shared pointer carries the result between them. A search fills the upper
 * list, a choice there asks for that unit's tests, and their answer fills the lower one. Both
 * questions take a number when asked, and an answer whose number is no longer the latest is
 * ignored. The widgets are made on first need, so code that may run earlier has to call
 * ensureBody() or check for null.
 */
#include "archivedock.h"

#include "archive/archivecodec.h"
#include "archive/archivesession.h"
#include "archive/archivestore.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Column 0 of both lists carries the row's key under this role: the unit key as text in the list
// of units, the test's id as a number in the list of tests.
constexpr int keyRole = Qt::UserRole;
// Typing pauses this long before the archive is asked again.
constexpr int searchDelayMs = 250;

// An invalid time gives an empty cell.
QString dateText(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : QString();
}

// Single selection matters to the callers: selectedUnit() and selectedTest() look at the current
// item alone. Uniform row heights spare Qt from measuring each row of a long list.
QTreeWidget *makeList(const QStringList &headers, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setStretchLastSection(true);
    return list;
}

} // namespace

// The session is kept as a plain pointer and not owned, so it has to outlive the dock's use of it.
ArchiveDock::ArchiveDock(ArchiveSession *session, QWidget *parent)
    : QDockWidget(tr("Archive"), parent), session(session)
{
    // QMainWindow finds a dock by its object name when it saves and restores its layout, so a
    // changed name loses the stored place.
    setObjectName(QStringLiteral("archiveDock"));
    setFeatures(QDockWidget::DockWidgetClosable);
    // The dock starts hidden; its search and lists are made when it is first shown or used.
}

// show() and hide() also pass through this virtual function, so the body exists before the dock
// first appears. Only widgets are made here; the lists stay empty until a search runs.
void ArchiveDock::setVisible(bool visible)
{
    if (visible)
        ensureBody();
    QDockWidget::setVisible(visible);
}

void ArchiveDock::ensureBody()
{
    // searchField doubles as the mark that the body is built, since all the widgets are made
    // together in this one call.
    if (searchField)
        return;
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);

    searchField = new QLineEdit(body);
    searchField->setPlaceholderText(tr("Serial number, identifier or site"));
    searchField->setClearButtonEnabled(true);
    searchField->setMaxLength(ArchiveCodec::searchLimit);
    layout->addWidget(searchField);
    searchTimer = new QTimer(this);
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(searchDelayMs);
    // Starting a running timer begins its wait again, so a burst of typing leads to one search:
    // keys at 0, 100 and 200 ms search once, at 450 ms.
    connect(searchField, &QLineEdit::textChanged, searchTimer, qOverload<>(&QTimer::start));
    connect(searchTimer, &QTimer::timeout, this, &ArchiveDock::search);

    auto *splitter = new QSplitter(Qt::Vertical, body);
    units = makeList({tr("Serial number"), tr("Manufacturer"), tr("Object"), tr("Site"),
                      tr("Tests"), tr("Last test")},
                     splitter);
    tests = makeList(
        {tr("Test date"), tr("Object"), tr("Measurements"), tr("Baseline"), tr("File")}, splitter);
    layout->addWidget(splitter, 1);
    // This also fires when code chooses the item, which is how selectUnit() gets the unit's tests
    // listed without asking for them itself.
    connect(units, &QTreeWidget::itemSelectionChanged, this, &ArchiveDock::showUnitTests);
    connect(tests, &QTreeWidget::itemSelectionChanged, this, &ArchiveDock::updateButtons);
    connect(tests, &QTreeWidget::itemDoubleClicked, this,
            [this] { emit openRequested(selectedTest()); });
    unitsMenu = new QMenu(this);
    testsMenu = new QMenu(this);
    for (QTreeWidget *list : {units, tests}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu is built at the moment of the click, so it fits the current choice. A scroll
        // area gives this position relative to its viewport, hence the mapping through the
        // viewport and not the list.
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &at) {
            QMenu *menu = list == units ? unitMenu() : testMenu();
            if (!menu->isEmpty())
                menu->popup(list->viewport()->mapToGlobal(at));
        });
    }

    message = new QLabel(body);
    message->setWordWrap(true);
    message->hide();
    layout->addWidget(message);

    openButton = new QPushButton(tr("Open"), body);
    compareButton = new QPushButton(tr("Open for Comparison"), body);
    baselineButton = new QPushButton(tr("Mark as Baseline"), body);
    trendButton = new QPushButton(tr("Trend..."), body);
    nextTestButton = new QPushButton(tr("New Test of This Unit"), body);
    nextTestButton->setObjectName(QStringLiteral("archiveNewTestButton"));
    // The test's buttons in one row and the unit's below them, so that the archive fits the
    // width of the object's tables it shares a place with.
    auto *testButtons = new QHBoxLayout;
    for (QPushButton *button : {openButton, compareButton, baselineButton})
        testButtons->addWidget(button);
    layout->addLayout(testButtons);
    auto *unitButtons = new QHBoxLayout;
    for (QPushButton *button : {trendButton, nextTestButton})
        unitButtons->addWidget(button);
    layout->addLayout(unitButtons);
    connect(openButton, &QPushButton::clicked, this,
            [this] { emit openRequested(selectedTest()); });
    connect(compareButton, &QPushButton::clicked, this,
            [this] { emit compareRequested(selectedTest()); });
    connect(baselineButton, &QPushButton::clicked, this, &ArchiveDock::markBaseline);
    connect(trendButton, &QPushButton::clicked, this,
            [this] { emit trendRequested(selectedUnit()); });
    connect(nextTestButton, &QPushButton::clicked, this,
            [this] { emit newTestRequested(selectedUnit()); });

    setWidget(body);
    // Nothing is chosen yet, so this turns all the buttons off; it needs every one of them to
    // exist and therefore comes last.
    updateButtons();
}

// Builds the body first, so callers get a list and not null even before the dock was shown.
// testList() does the same.
QTreeWidget *ArchiveDock::unitList()
{
    ensureBody();
    return units;
}

QTreeWidget *ArchiveDock::testList()
{
    ensureBody();
    return tests;
}

void ArchiveDock::setSearchText(const QString &text)
{
    ensureBody();
    searchField->setText(text);
    // Setting a new text has just started the timer; stopping it after that keeps the same search
    // from running a second time.
    searchTimer->stop();
    search();
}

void ArchiveDock::refresh()
{
    ensureBody();
    // The search below already takes the text typed so far, so a pending one is not needed.
    searchTimer->stop();
    search();
}

// Also called by search() when the session had no store to give.
void ArchiveDock::forgetArchive()
{
    // Lists not made yet hold nothing to forget; they are filled afresh when first shown.
    if (!units)
        return;
    units->clear();
    tests->clear();
    message->setText(tr("The archive is not available."));
    message->show();
    updateButtons();
}

void ArchiveDock::search()
{
    // The choice is read before anything is cleared, because showUnits() empties both lists and
    // the choice goes with them.
    const QString chosen = selectedUnit();
    const qint64 chosenTest = selectedTest();
    ArchiveQuery query;
    query.anyText = searchField->text();
    const int generation = ++searchGeneration;
    // Stays unset when there is no store, which is different from a list with no units in it.
    auto found = std::make_shared<std::optional<QList<ArchivedUnit>>>();
    auto error = std::make_shared<QString>();
    session->run(
        [found, error, query](ArchiveStore *store) {
            if (!store)
                return;
            *found = store->findUnits(query);
            *error = store->lastError();
        },
        [this, found, error, generation, chosen, chosenTest] {
            // If search 5 was asked while 4 was still under way, the answer to 4 finds the counter
            // at 5 and stops here.
            if (generation != searchGeneration)
                return;
            if (!*found) {
                forgetArchive();
                return;
            }
            // The store's error text counts only beside an empty list, where it tells a failed
            // search from one without matches.
            showUnits(**found, found->value().isEmpty() && !error->isEmpty() ? *error : QString());
            // Set before the unit is chosen, because that choice starts the listing whose answer
            // fillTests() matches against this id. If the unit is no longer found, the id goes
            // back to 0 so that it cannot affect a later listing.
            testToChoose = chosenTest;
            if (!selectUnit(chosen))
                testToChoose = 0;
            updateButtons();
        });
}

void ArchiveDock::showUnits(const QList<ArchivedUnit> &found, const QString &error)
{
    units->clear();
    tests->clear();
    message->setVisible(found.isEmpty());
    message->setText(!error.isEmpty()  ? tr("The archive could not be searched: %1").arg(error)
                     : found.isEmpty() ? tr("No archived tests found.")
                                       : QString());
    for (const ArchivedUnit &unit : found) {
        auto *item = new QTreeWidgetItem(
            units, {unit.serialNumber, unit.manufacturer, unit.objectName, unit.site,
                    QString::number(unit.testCount), dateText(unit.lastTest)});
        item->setData(0, keyRole, unit.unitKey);
    }
    // The last column is left out because it stretches to the remaining width; of the six columns,
    // 0 to 4 are fitted to their contents.
    for (int column = 0; column < units->columnCount() - 1; ++column)
        units->resizeColumnToContents(column);
}

bool ArchiveDock::selectUnit(const QString &unitKey)
{
    ensureBody();
    for (int i = 0; i < units->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = units->topLevelItem(i);
        if (item->data(0, keyRole).toString() == unitKey) {
            // Making the item current also selects it, and that change of selection runs
            // showUnitTests(). The return value speaks of the unit only; its tests arrive later.
            units->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

QString ArchiveDock::selectedUnit() const
{
    const QTreeWidgetItem *item = units ? units->currentItem() : nullptr;
    // An item can stay current after it was deselected with Ctrl and a click, so being current is
    // not enough. Without a choice, or before the body exists, the result is an empty string, and
    // 0 in selectedTest().
    return item && item->isSelected() ? item->data(0, keyRole).toString() : QString();
}

qint64 ArchiveDock::selectedTest() const
{
    const QTreeWidgetItem *item = tests ? tests->currentItem() : nullptr;
    return item && item->isSelected() ? item->data(0, keyRole).toLongLong() : 0;
}

void ArchiveDock::showUnitTests()
{
    tests->clear();
    updateButtons();
    const QString unit = selectedUnit();
    // Raised before the check for an empty unit, so that clearing the choice also drops an answer
    // still on its way for the previous unit.
    const int generation = ++testsGeneration;
    if (unit.isEmpty())
        return;
    auto found = std::make_shared<QList<ArchivedTest>>();
    session->run(
        [found, unit](ArchiveStore *store) {
            if (store)
                *found = store->unitTests(unit);
        },
        [this, found, generation] {
            if (generation != testsGeneration)
                return;
            fillTests(*found);
        });
}

void ArchiveDock::fillTests(const QList<ArchivedTest> &found)
{
    tests->clear();
    for (const ArchivedTest &test : found) {
        auto *item =
            new QTreeWidgetItem(tests, {dateText(test.testedAt), test.objectName,
                                        QString::number(test.measurementCount),
                                        test.baseline ? tr("baseline") : QString(), test.filePath});
        item->setData(0, keyRole, test.id);
        // Fonts are set per cell, so the whole row turns bold only by going through its columns.
        if (test.baseline) {
            QFont font = item->font(0);
            font.setBold(true);
            for (int column = 0; column < tests->columnCount(); ++column)
                item->setFont(column, font);
        }
    }
    for (int column = 0; column < tests->columnCount() - 1; ++column)
        tests->resizeColumnToContents(column);
    // Taken and reset in one step, so the id serves one listing. With 17 waiting, test 17 is
    // chosen again here and the next listing chooses nothing unless an id is set anew. An id of 0
    // skips the loop.
    const qint64 chosen = std::exchange(testToChoose, 0);
    for (int i = 0; chosen && i < tests->topLevelItemCount(); ++i) {
        if (tests->topLevelItem(i)->data(0, keyRole).toLongLong() == chosen)
            tests->setCurrentItem(tests->topLevelItem(i));
    }
    updateButtons();
}

void ArchiveDock::markBaseline()
{
    const qint64 test = selectedTest();
    if (!test)
        return;
    // Unset means success. A set value means failure even when its text is empty, as it is without
    // a store.
    auto error = std::make_shared<std::optional<QString>>();
    session->run(
        [error, test](ArchiveStore *store) {
            if (!store)
                *error = QString();
            else if (!store->markBaseline(test))
                *error = store->lastError();
        },
        [this, error, test] {
            if (*error) {
                message->setText(tr("The baseline was not marked: %1").arg(**error));
                message->show();
                return;
            }
            // The tests are asked for again instead of changing the row in place, and the id is
            // left for fillTests() to restore the choice.
            testToChoose = test;
            showUnitTests();
        });
}

// Joins the first three columns and skips empty ones, so no separator is left dangling: "1234", no
// manufacturer and "T1" give "1234 — T1".
QString ArchiveDock::unitLabel(const QTreeWidgetItem *item) const
{
    QStringList parts;
    for (int column = 0; column < 3; ++column) {
        if (!item->text(column).isEmpty())
            parts << item->text(column);
    }
    return parts.join(QStringLiteral(" — "));
}

QMenu *ArchiveDock::unitMenu()
{
    ensureBody();
    unitsMenu->clear();
    const QString chosen = selectedUnit();
    if (!chosen.isEmpty()) {
        QMenu *merge = unitsMenu->addMenu(tr("Merge Into Unit"));
        // The targets are the units the current search lists, without the chosen one. To merge
        // into another unit, the search has to be widened first.
        for (int i = 0; i < units->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = units->topLevelItem(i);
            const QString key = item->data(0, keyRole).toString();
            if (key != chosen)
                merge->addAction(unitLabel(item), this, [this, key] { mergeSelectedUnit(key); });
        }
        // With one unit listed there is no target, and the entry is shown but disabled.
        merge->setEnabled(!merge->isEmpty());
    }
    if (!chosen.isEmpty())
        unitsMenu->addAction(tr("New Test of This Unit"), this,
                             [this, chosen] { emit newTestRequested(chosen); });
    // Added without a chosen unit too, so this menu always has an entry to show.
    unitsMenu->addAction(tr("Undo Last Change of Units"), this, &ArchiveDock::undoLastChange);
    return unitsMenu;
}

QMenu *ArchiveDock::testMenu()
{
    ensureBody();
    testsMenu->clear();
    // The menu is returned empty here, and the right click handler then shows nothing.
    if (!selectedTest())
        return testsMenu;
    QMenu *move = testsMenu->addMenu(tr("Move to Unit"));
    const QString own = selectedUnit();
    for (int i = 0; i < units->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = units->topLevelItem(i);
        const QString key = item->data(0, keyRole).toString();
        if (key != own)
            move->addAction(unitLabel(item), this, [this, key] { moveSelectedTest(key); });
    }
    move->setEnabled(!move->isEmpty());
    testsMenu->addAction(tr("Remove from Archive"), this, &ArchiveDock::removeSelectedTest);
    testsMenu->addSeparator();
    testsMenu->addAction(tr("Undo Last Change of Units"), this, &ArchiveDock::undoLastChange);
    return testsMenu;
}

namespace {

// The login name handed to the store with a change, from USER or else from USERNAME, which Windows
// sets. Empty when neither is set.
QString changedBy()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    return name;
}

} // namespace

// The work runs later and away from the widgets, so it must hold copies of all it needs and report
// failure by returning false. The error text is read in the same job, right after the failing
// call.
void ArchiveDock::change(std::function<bool(ArchiveStore &)> work)
{
    auto error = std::make_shared<std::optional<QString>>();
    session->run(
        [error, work = std::move(work)](ArchiveStore *store) {
            if (!store)
                *error = tr("The archive is not available.");
            else if (!work(*store))
                *error = store->lastError();
        },
        [this, error] {
            // Runs after a failure too, and has to come before the message is used: an undo can be
            // asked for before the body exists, and refresh() builds it.
            refresh();
            if (*error) {
                message->setText(tr("The change was not made: %1").arg(**error));
                message->show();
            }
        });
}

void ArchiveDock::moveSelectedTest(const QString &unitKey)
{
    // The id is read now and copied into the work, so a click on another test before the work runs
    // does not change which one is moved.
    const qint64 test = selectedTest();
    if (!test || unitKey.isEmpty())
        return;
    const QString who = changedBy();
    change(
        [test, unitKey, who](ArchiveStore &store) { return store.moveTest(test, unitKey, who); });
}

void ArchiveDock::mergeSelectedUnit(const QString &intoKey)
{
    const QString from = selectedUnit();
    // The tests go from the chosen unit into intoKey; a unit is not merged into itself.
    if (from.isEmpty() || intoKey.isEmpty() || from == intoKey)
        return;
    const QString who = changedBy();
    change(
        [from, intoKey, who](ArchiveStore &store) { return store.mergeUnits(from, intoKey, who); });
}

void ArchiveDock::removeSelectedTest()
{
    // As in a move, the id is fixed before the work is handed over, and 0 means that no test is
    // chosen.
    const qint64 test = selectedTest();
    if (!test)
        return;
    const QString who = changedBy();
    change([test, who](ArchiveStore &store) { return store.removeTest(test, who); });
}

// Needs no choice in the lists: which change is the last is left to the store.
void ArchiveDock::undoLastChange()
{
    change([](ArchiveStore &store) { return store.undoLastChange(); });
}

// Uses the buttons without a null check, so it may only be called once the body is built. The
// first three follow the chosen test and the last two the chosen unit, which can be set while no
// test is.
void ArchiveDock::updateButtons()
{
    const bool test = selectedTest() != 0;
    openButton->setEnabled(test);
    compareButton->setEnabled(test);
    baselineButton->setEnabled(test);
    trendButton->setEnabled(!selectedUnit().isEmpty());
    nextTestButton->setEnabled(!selectedUnit().isEmpty());
}
