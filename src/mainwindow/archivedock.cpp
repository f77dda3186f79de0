/*
 * Builds a search field, a list of units and a list of the selected unit's tests on first use, and
 * turns clicks into signals that carry a test id or a unit key. A search refills the unit list,
 * selecting a unit refills the test list, and selecting a test enables the buttons that act on it.
 * Each row keeps its identity in its first column, so a selection can be found again after the
 * rows were replaced. When a search gets no store, both lists are emptied and a message takes
 * their place.
 */
#include "archivedock.h"

#include "archive/archivestore.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Set on column 0 of every row: the unit key as a string in the unit list, the test id as a 64-bit
// number in the test list.
constexpr int keyRole = Qt::UserRole;
// Typing pauses this long before the archive is asked again.
constexpr int searchDelayMs = 250;

QString dateText(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : QString();
}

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

ArchiveDock::ArchiveDock(StoreProvider provider, QWidget *parent)
    : QDockWidget(tr("Archive"), parent), store(std::move(provider))
{
    setObjectName(QStringLiteral("archiveDock"));
    setFeatures(QDockWidget::DockWidgetClosable);
    // The dock starts hidden; its search and lists are made when it is first shown or used.
}

void ArchiveDock::setVisible(bool visible)
{
    if (visible)
        ensureBody();
    QDockWidget::setVisible(visible);
}

void ArchiveDock::ensureBody()
{
    // The search field is the first widget made, so a non-null pointer means that the body exists
    // and a second call does nothing.
    if (searchField)
        return;
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);

    searchField = new QLineEdit(body);
    searchField->setPlaceholderText(tr("Serial number, identifier or site"));
    searchField->setClearButtonEnabled(true);
    layout->addWidget(searchField);
    searchTimer = new QTimer(this);
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(searchDelayMs);
    // Every change restarts the single-shot timer. Three letters typed 100 ms apart give one
    // search, 250 ms after the third.
    connect(searchField, &QLineEdit::textChanged, searchTimer, qOverload<>(&QTimer::start));
    connect(searchTimer, &QTimer::timeout, this, &ArchiveDock::search);

    auto *splitter = new QSplitter(Qt::Vertical, body);
    units = makeList({tr("Serial number"), tr("Object"), tr("Site"), tr("Tests"), tr("Last test")},
                     splitter);
    tests = makeList(
        {tr("Test date"), tr("Object"), tr("Measurements"), tr("Baseline"), tr("File")}, splitter);
    layout->addWidget(splitter, 1);
    // The test list follows the unit list through this signal alone, so code that selects a unit
    // need not fill the tests itself.
    connect(units, &QTreeWidget::itemSelectionChanged, this, &ArchiveDock::showUnitTests);
    connect(tests, &QTreeWidget::itemSelectionChanged, this, &ArchiveDock::updateButtons);
    connect(tests, &QTreeWidget::itemDoubleClicked, this,
            [this] { emit openRequested(selectedTest()); });

    message = new QLabel(body);
    message->setWordWrap(true);
    message->hide();
    layout->addWidget(message);

    auto *buttons = new QHBoxLayout;
    openButton = new QPushButton(tr("Open"), body);
    compareButton = new QPushButton(tr("Open for Comparison"), body);
    baselineButton = new QPushButton(tr("Mark as Baseline"), body);
    trendButton = new QPushButton(tr("Trend..."), body);
    for (QPushButton *button : {openButton, compareButton, baselineButton, trendButton})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(openButton, &QPushButton::clicked, this,
            [this] { emit openRequested(selectedTest()); });
    connect(compareButton, &QPushButton::clicked, this,
            [this] { emit compareRequested(selectedTest()); });
    connect(baselineButton, &QPushButton::clicked, this, &ArchiveDock::markBaseline);
    connect(trendButton, &QPushButton::clicked, this,
            [this] { emit trendRequested(selectedUnit()); });

    setWidget(body);
    // Nothing is selected yet, so this turns all four buttons off.
    updateButtons();
}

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
    // Setting the text has just started the delay timer. It is stopped because the search runs at
    // once here and would otherwise run a second time.
    searchTimer->stop();
    search();
}

void ArchiveDock::refresh()
{
    ensureBody();
    // A search still waiting for the typing pause would read the same text, so this one replaces
    // it.
    searchTimer->stop();
    search();
}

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
    // Both are read from the selected rows, so they must be taken before the lists are cleared.
    const QString chosen = selectedUnit();
    const qint64 chosenTest = selectedTest();
    ArchiveStore *archive = store();
    if (!archive) {
        forgetArchive();
        return;
    }
    units->clear();
    tests->clear();
    ArchiveQuery query;
    query.anyText = searchField->text();
    const QList<ArchivedUnit> found = archive->findUnits(query);
    message->setVisible(found.isEmpty());
    message->setText(found.isEmpty() ? tr("No archived tests found.") : QString());
    for (const ArchivedUnit &unit : found) {
        auto *item =
            new QTreeWidgetItem(units, {unit.serialNumber, unit.objectName, unit.site,
                                        QString::number(unit.testCount), dateText(unit.lastTest)});
        item->setData(0, keyRole, unit.unitKey);
    }
    // The last column is left out because it stretches over the remaining width.
    for (int column = 0; column < units->columnCount() - 1; ++column)
        units->resizeColumnToContents(column);
    // Selecting the unit runs showUnitTests() before selectUnit() returns, so the test list is
    // already filled when the earlier test is looked for in it. A test that is gone leaves the
    // unit chosen with no test selected.
    if (selectUnit(chosen) && chosenTest) {
        for (int i = 0; i < tests->topLevelItemCount(); ++i) {
            if (tests->topLevelItem(i)->data(0, keyRole).toLongLong() == chosenTest)
                tests->setCurrentItem(tests->topLevelItem(i));
        }
    }
    updateButtons();
}

bool ArchiveDock::selectUnit(const QString &unitKey)
{
    ensureBody();
    for (int i = 0; i < units->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = units->topLevelItem(i);
        if (item->data(0, keyRole).toString() == unitKey) {
            // In a single-selection list this also selects the row, which fills the test list.
            // When no row matches, the selection stays as it was.
            units->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

QString ArchiveDock::selectedUnit() const
{
    // Works before the body is made and then gives an empty key. A row can stay current after it
    // was deselected, so being selected is checked as well.
    const QTreeWidgetItem *item = units ? units->currentItem() : nullptr;
    return item && item->isSelected() ? item->data(0, keyRole).toString() : QString();
}

qint64 ArchiveDock::selectedTest() const
{
    // As for the unit, with 0 standing for no test; the callers rely on 0 never being a real id.
    const QTreeWidgetItem *item = tests ? tests->currentItem() : nullptr;
    return item && item->isSelected() ? item->data(0, keyRole).toLongLong() : 0;
}

void ArchiveDock::showUnitTests()
{
    tests->clear();
    const QString unit = selectedUnit();
    // With no unit selected the store is not asked for, since asking may open the connection. The
    // list then just stays empty.
    ArchiveStore *archive = unit.isEmpty() ? nullptr : store();
    if (archive) {
        for (const ArchivedTest &test : archive->unitTests(unit)) {
            auto *item = new QTreeWidgetItem(tests, {dateText(test.testedAt), test.objectName,
                                                     QString::number(test.measurementCount),
                                                     test.baseline ? tr("baseline") : QString(),
                                                     test.filePath});
            item->setData(0, keyRole, test.id);
            if (test.baseline) {
                QFont font = item->font(0);
                font.setBold(true);
                for (int column = 0; column < tests->columnCount(); ++column)
                    item->setFont(column, font);
            }
        }
        for (int column = 0; column < tests->columnCount() - 1; ++column)
            tests->resizeColumnToContents(column);
    }
    updateButtons();
}

void ArchiveDock::markBaseline()
{
    ArchiveStore *archive = store();
    const qint64 test = selectedTest();
    if (!archive || !test)
        return;
    // On failure the lists and the selection stay as they are, so the user can try again.
    if (!archive->markBaseline(test)) {
        message->setText(tr("The baseline was not marked: %1").arg(archive->lastError()));
        message->show();
        return;
    }
    // The rows are made anew to show the moved mark, which loses the selection. The id read above
    // finds the test's new row.
    showUnitTests();
    for (int i = 0; i < tests->topLevelItemCount(); ++i) {
        if (tests->topLevelItem(i)->data(0, keyRole).toLongLong() == test)
            tests->setCurrentItem(tests->topLevelItem(i));
    }
}

void ArchiveDock::updateButtons()
{
    // Needs the buttons to exist, so callers run it only once the body is made.
    const bool test = selectedTest() != 0;
    openButton->setEnabled(test);
    compareButton->setEnabled(test);
    baselineButton->setEnabled(test);
    trendButton->setEnabled(!selectedUnit().isEmpty());
}
