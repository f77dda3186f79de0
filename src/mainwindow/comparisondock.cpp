/*
 * Compares two measured curves picked from up to two objects and shows the result as tables, a
 * verdict, derived values and an optional difference curve. Signals from the objects are only
 * noted, and a zero-interval timer lets applyChanges() work them off together. The entries list,
 * sorted by object and row, is mirrored index for index by both combo boxes. choose() settles
 * which entries the boxes show, and compare() computes the result and passes it to the labels, the
 * tables and the chart. Choices are remembered as measurement pointers, so they survive shifted
 * rows.
 */
#include "comparisondock.h"

#include "analysis/comparisontable.h"
#include "chart/qafrchart.h"
#include "measurement/qmeasurement.h"
#include "transformer/comparisonreport.h"
#include "transformer/objectsweeps.h"
#include "transformer/qtransformer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

// The first header belongs to the band names, which stand in the vertical header: four headers
// make three columns. Scroll bars are off, so fitWidth() and fitHeight() have to make the table
// large enough.
QTableWidget *indicatorTable(const QStringList &headers, int rows, QWidget *parent)
{
    auto *table = new QTableWidget(rows, int(headers.size()) - 1, parent);
    table->setHorizontalHeaderLabels(headers.mid(1));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    // One line per row whatever the column widths are at the moment the rows are measured.
    table->setWordWrap(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return table;
}

QStringList bandsOf(const QList<ComparisonTable::Row> &rows)
{
    QStringList bands;
    for (const ComparisonTable::Row &row : rows)
        bands << row.band;
    return bands;
}

// Rows or cells beyond the table's size are ignored. setItem() takes ownership and deletes the
// item that was in the cell.
void fillTable(QTableWidget *table, const QList<ComparisonTable::Row> &rows)
{
    for (int r = 0; r < rows.size() && r < table->rowCount(); ++r) {
        for (int c = 0; c < rows[r].cells.size() && c < table->columnCount(); ++c) {
            auto *item = new QTableWidgetItem(rows[r].cells[c]);
            item->setTextAlignment(Qt::AlignCenter);
            table->setItem(r, c, item);
        }
    }
}

void clearTable(QTableWidget *table)
{
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("-")));
    // The loop above put an item in every cell, so item() cannot return null here.
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            table->item(r, c)->setTextAlignment(Qt::AlignCenter);
}

// Wide enough for every column title, so none is cut when the window is narrow.
void fitWidth(QTableWidget *table)
{
    int width = table->verticalHeader()->sizeHint().width() + 2 * table->frameWidth();
    for (int c = 0; c < table->columnCount(); ++c)
        width += table->horizontalHeader()->sectionSizeHint(c);
    // A minimum, not a fixed width: the stretched columns still share any extra room.
    table->setMinimumWidth(width);
}

// Tall enough for every row without a scroll bar, no taller.
void fitHeight(QTableWidget *table)
{
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    for (int r = 0; r < table->rowCount(); ++r)
        height += table->rowHeight(r);
    table->setFixedHeight(height);
}

} // namespace

// The chart may be null; the parts that draw or read from it check for that.
ComparisonDock::ComparisonDock(QAFRChart *chart, QWidget *parent)
    : QDockWidget(tr("Comparison"), parent), chart(chart)
{
    setObjectName(QStringLiteral("comparisonDock"));
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable);

    refreshTimer = new QTimer(this);
    refreshTimer->setSingleShot(true);
    // Fires once control is back in the event loop, so a burst of signals from one action leads to
    // a single pass.
    refreshTimer->setInterval(0);
    connect(refreshTimer, &QTimer::timeout, this, &ComparisonDock::applyChanges);

    // Hidden at start and with nothing to compare, the dock makes its controls only when needed.
    if (chart)
        connect(chart, &QAFRChart::curveRemoved, this, &ComparisonDock::dropCurve);
}

// Both boxes are made together in buildWidgets(), so a set referenceCombo stands for all the
// controls here and in the other checks.
void ComparisonDock::ensureWidgets()
{
    if (referenceCombo)
        return;
    buildWidgets();
    refresh();
}

// Makes the controls once, either when the dock is shown or when choose() first finds an entry.
// The boxes are left empty; the caller fills them.
void ComparisonDock::buildWidgets()
{
    auto *content = new QWidget(this);
    auto *row = new QHBoxLayout(content);

    auto *choice = new QFormLayout;
    referenceCombo = new QComboBox(content);
    testCombo = new QComboBox(content);
    // A pick by the user also lifts the box's dropped mark, so that choose() may give it a default
    // again later.
    for (QComboBox *box : {referenceCombo, testCombo}) {
        // Keeps the boxes at 20 characters, so that a long measurement name does not widen the
        // dock.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(20);
        box->setPlaceholderText(QStringLiteral("-"));
        // Only the user's choices come through here: the lists are filled with signals blocked.
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, box] {
            (box == referenceCombo ? referenceDropped : testDropped) = false;
            compare();
        });
    }
    choice->addRow(tr("Reference (X):"), referenceCombo);
    choice->addRow(tr("Test (Y):"), testCombo);
    differenceCheck = new QCheckBox(tr("Difference"), content);
    differenceCheck->setToolTip(tr("Draw Y - X on the chart"));
    connect(differenceCheck, &QCheckBox::toggled, this, &ComparisonDock::updateDifferenceCurve);
    choice->addRow(QString(), differenceCheck);
    verdict = new QLabel(content);
    verdict->setWordWrap(true);
    verdict->setMargin(4);
    verdict->setAlignment(Qt::AlignCenter);
    choice->addRow(verdict);
    derived = new QLabel(content);
    derived->setObjectName(QStringLiteral("derivedValues"));
    derived->setWordWrap(true);
    derived->setTextInteractionFlags(Qt::TextSelectableByMouse);
    choice->addRow(derived);
    row->addLayout(choice, 2);

    factors =
        indicatorTable(ComparisonTable::factorHeaders(), CurveComparison::factorBandCount, content);
    levels =
        indicatorTable(ComparisonTable::levelHeaders(), CurveComparison::levelRegionCount, content);
    // A comparison of nothing still yields the rows with their band names, which label the tables
    // before there is any result.
    const CurveComparison none({}, {});
    factors->setVerticalHeaderLabels(bandsOf(ComparisonTable::factorRows(none)));
    levels->setVerticalHeaderLabels(bandsOf(ComparisonTable::levelRows(none)));
    // Measured after the row labels are set, since the vertical header's width is part of the sum.
    fitWidth(factors);
    fitWidth(levels);
    row->addWidget(factors, 0, Qt::AlignTop);
    row->addWidget(levels, 3, Qt::AlignTop);
    setWidget(content);
}

// Replaces both objects; either may be null. The old links and notes go first, because they carry
// the slot number 0 or 1 and would otherwise be applied to the new object in that slot. refresh()
// then watches the new measurements.
void ComparisonDock::setObjects(QTransformer *mainObject, QTransformer *comparedObject)
{
    for (const QMetaObject::Connection &link : std::as_const(objectLinks))
        disconnect(link);
    objectLinks.clear();
    forgetMeasures();
    objects[0] = mainObject;
    objects[1] = comparedObject;
    for (int o = 0; o < 2; ++o)
        if (objects[o])
            watch(o);
    referenceDropped = testDropped = false;
    refresh();
}

// Follows one object's name, swaps and rows; the object in the slot must not be null. The handlers
// only leave notes and start the timer.
void ComparisonDock::watch(int o)
{
    QTransformer *object = objects[o];
    // A new name is in every entry of the object.
    objectLinks << connect(object, &QTransformer::transformerNameChanged, this, [this] {
        refillDue = true;
        scheduleRefresh();
    });
    // Both measurements are looked up again at their new rows, so updateEntry() corrects both
    // entries without a refill.
    objectLinks << connect(object, &QTransformer::measuresSwapped, this,
                           [this, object](int upper, int lower) {
                               markChanged(object->getMeasure(upper));
                               markChanged(object->getMeasure(lower));
                           });
    if (QTableWidget *table = object->getMeasureTable()) {
        const QAbstractItemModel *model = table->model();
        // A valid parent would mean child rows, which are no measurements of the object.
        objectLinks << connect(model, &QAbstractItemModel::rowsInserted, this,
                               [this, o](const QModelIndex &parent, int first, int last) {
                                   if (!parent.isValid())
                                       rowsChanged({o, first, last, true});
                               });
        objectLinks << connect(model, &QAbstractItemModel::rowsRemoved, this,
                               [this, o](const QModelIndex &parent, int first, int last) {
                                   if (!parent.isValid())
                                       rowsChanged({o, first, last, false});
                               });
        // A reset tells nothing about single rows, so only a full refill will do.
        objectLinks << connect(model, &QAbstractItemModel::modelReset, this, [this] {
            refillDue = true;
            scheduleRefresh();
        });
    }
}

// Each measurement once: asking Qt for a unique connection looks through the connections made
// before.
void ComparisonDock::watchMeasure(int o, QMeasurement *measure)
{
    // Null is accepted, so callers can pass on what getMeasure() returns.
    if (!measure || watchedMeasures.contains(measure))
        return;
    Watched watched;
    watched.object = o;
    watched.changed =
        connect(measure, &QMeasurement::isChanged, this, [this, measure] { markChanged(measure); });
    // By now only the QObject part is left, hence the hash keyed by QObject pointers. Without the
    // removal, a new measurement created at the same address would pass for one already watched.
    watched.destroyed = connect(measure, &QObject::destroyed, this, [this](QObject *gone) {
        watchedMeasures.remove(gone);
        changedMeasures.remove(gone);
    });
    watchedMeasures.insert(measure, watched);
}

// The pending notes go along with the connections, since they name slots and measurements of the
// objects being given up.
void ComparisonDock::forgetMeasures()
{
    for (const Watched &watched : std::as_const(watchedMeasures)) {
        disconnect(watched.changed);
        disconnect(watched.destroyed);
    }
    watchedMeasures.clear();
    changedMeasures.clear();
    rowChanges.clear();
}

void ComparisonDock::scheduleRefresh()
{
    // Starting a running timer restarts it, so repeated calls still end in one timeout.
    refreshTimer->start();
}

QString ComparisonDock::objectLabel(const QTransformer *object)
{
    const QString name = object->getObjectName().trimmed();
    if (!name.isEmpty())
        return name;
    return object->getTransformerIndex() == 0 ? tr("Main object") : tr("Compared object");
}

QString ComparisonDock::entryName(int o, const QMeasurement *measure) const
{
    // For example "Main object: Sweep 1" when the object has no name of its own. The slot must
    // hold an object.
    return objectLabel(objects[o]) + QStringLiteral(": ") + measure->getMeasureName();
}

// The first entry at or after the object's row.
int ComparisonDock::entryAt(int o, int row) const
{
    // Works only while entries is sorted by object, then row. With entries at (0,0), (0,2) and
    // (1,0), place (0,1) gives 1 and (1,5) gives 3, the end. Callers must therefore check that the
    // entry found is the one they want.
    const auto at = std::lower_bound(entries.begin(), entries.end(), std::make_pair(o, row),
                                     [](const Entry &entry, const std::pair<int, int> &place) {
                                         return std::make_pair(entry.object, entry.row) < place;
                                     });
    return int(at - entries.begin());
}

// Keeps the list and both boxes in step. The caller passes the index from entryAt(), or the
// sorting is lost.
void ComparisonDock::insertEntry(int at, const Entry &entry)
{
    entries.insert(at, entry);
    if (!referenceCombo)
        return;
    for (QComboBox *box : {referenceCombo, testCombo}) {
        // Inserting may move the current index, and the signal would run compare() in the middle
        // of an update.
        const QSignalBlocker blocker(box);
        box->insertItem(at, entry.name);
    }
}

// If the removed item was current, the box settles on some other index. choose() puts that right
// afterwards from the remembered pointers.
void ComparisonDock::removeEntry(int at)
{
    entries.removeAt(at);
    if (!referenceCombo)
        return;
    for (QComboBox *box : {referenceCombo, testCombo}) {
        const QSignalBlocker blocker(box);
        box->removeItem(at);
    }
}

// Notes a change of rows in the order it arrived; the entries themselves are moved later by
// applyRowChange().
void ComparisonDock::rowsChanged(const RowChange &change)
{
    if (!objects[change.object])
        return;
    rowChanges << change;
    // A new row may come with its points (a measurement read in again): it is looked at as a
    // changed one.
    if (change.inserted) {
        for (int row = change.first; row <= change.last; ++row) {
            QMeasurement *measure = objects[change.object]->getMeasure(row);
            watchMeasure(change.object, measure);
            markChanged(measure);
        }
    }
    scheduleRefresh();
}

// The entries below the rows move with them; the entries of rows taken out go.
void ComparisonDock::applyRowChange(const RowChange &change)
{
    // Empty measurements have no entry, so rows may have gaps. Taking out rows 1 to 2 from entries
    // at rows 0, 1 and 3 removes the second entry and moves the third from row 3 to row 1.
    const int o = change.object;
    const int rows = change.last - change.first + 1;
    const int i = entryAt(o, change.first);
    // The index stays put, because each removal brings the next entry to it.
    if (!change.inserted)
        while (i < entries.size() && entries[i].object == o && entries[i].row <= change.last)
            removeEntry(i);
    for (int j = i; j < entries.size() && entries[j].object == o; ++j)
        entries[j].row += change.inserted ? rows : -rows;
}

// A measurement that changes many times before the timer fires is held once.
void ComparisonDock::markChanged(QMeasurement *measure)
{
    if (!measure)
        return;
    changedMeasures.insert(measure, measure);
    scheduleRefresh();
}

// Lists, renames or leaves out the measurement as a refill would; true when an entry changed.
bool ComparisonDock::updateEntry(QMeasurement *measure)
{
    const auto watched = watchedMeasures.constFind(measure);
    // Not watched means it is gone or belongs to objects that were replaced.
    if (watched == watchedMeasures.cend())
        return false;
    const int o = watched->object;
    QTransformer *object = objects[o];
    const int row = object ? object->measureIndexOf(measure) : -1;
    // No longer in the object: its entry goes with the row change, not here.
    if (row < 0)
        return false;
    const int at = entryAt(o, row);
    // entryAt() may return a later row or the other object's entry, so the exact place is checked.
    const bool listed = at < entries.size() && entries[at].object == o && entries[at].row == row;
    // A measurement without points is not offered, but it stays watched and gets its entry once
    // points arrive.
    if (measure->isEmpty()) {
        if (listed)
            removeEntry(at);
        return listed;
    }
    const QString name = entryName(o, measure);
    if (!listed) {
        insertEntry(at, {measure, name, o, row});
        return true;
    }
    // After rows were exchanged the entry may still hold the measurement that was there.
    Entry &entry = entries[at];
    const bool changed = entry.measure != measure || entry.name != name;
    entry.measure = measure;
    if (entry.name != name) {
        entry.name = name;
        if (referenceCombo) {
            referenceCombo->setItemText(at, name);
            testCombo->setItemText(at, name);
        }
    }
    return changed;
}

// Works off the notes. A due refill covers all finer changes. Otherwise the row changes come
// first: updateEntry() asks the object for its present rows, and these match the entries only
// after they have been shifted.
void ComparisonDock::applyChanges()
{
    if (refillDue) {
        refresh();
        return;
    }
    // The member is emptied before the loop starts, so a note added meanwhile would be kept for
    // the next pass.
    for (const RowChange &change : std::exchange(rowChanges, {}))
        applyRowChange(change);
    bool touched = false;
    const QHash<const QObject *, QPointer<QMeasurement>> changed =
        std::exchange(changedMeasures, {});
    for (const QPointer<QMeasurement> &measure : changed) {
        // The pointer clears itself when the measurement is destroyed.
        if (!measure)
            continue;
        updateEntry(measure);
        // The points or the name of a curve compared may have changed.
        touched = touched || measure == chosenReference || measure == chosenTest;
    }
    // Without a touched curve, choose() compares again only if the pair shown has changed.
    choose(touched);
}

// Appends in order of object and row, which is the sorting entryAt() relies on. Empty measurements
// are watched too, so that they can be listed later.
void ComparisonDock::refill()
{
    entries.clear();
    for (int o = 0; o < 2; ++o) {
        QTransformer *object = objects[o];
        if (!object)
            continue;
        for (int i = 0; i < object->count(); ++i) {
            QMeasurement *measure = object->getMeasure(i);
            watchMeasure(o, measure);
            if (!measure || measure->isEmpty())
                continue;
            entries.append({measure, entryName(o, measure), o, i});
        }
    }
}

// Leaves the selection to choose(); with signals blocked, the passing changes of index do not
// start a comparison.
void ComparisonDock::fillItems(QComboBox *box)
{
    QStringList names;
    names.reserve(entries.size());
    for (const Entry &entry : std::as_const(entries))
        names << entry.name;
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(names);
}

// Rebuilds everything from the objects as they are now. Pending notes are dropped, as applying
// them on top would shift rows that are already right.
void ComparisonDock::refresh()
{
    refreshTimer->stop();
    refillDue = false;
    changedMeasures.clear();
    rowChanges.clear();
    refill();
    if (referenceCombo) {
        fillItems(referenceCombo);
        fillItems(testCombo);
    }
    choose(true);
}

// Settles both boxes: keeps earlier choices, fills the rest with defaults and compares when forced
// or when the pair differs from the one shown.
void ComparisonDock::choose(bool force)
{
    const QPointer<QMeasurement> keepReference = chosenReference;
    // With a single curve both boxes showed it without the user choosing; a second curve then
    // becomes the test curve.
    const QPointer<QMeasurement> keepTest = listedBefore > 1 ? chosenTest : nullptr;

    // A choice that still exists is kept; a box whose curve left the chart stays empty.
    int test = testDropped ? -1 : indexOf(keepTest);
    int reference = referenceDropped ? -1 : indexOf(keepReference);
    // The test comes first, since the default reference is looked up to match it. With one entry
    // both boxes get index 0. When a second arrives, the reference stays, and the test is chosen
    // anew.
    if (test < 0 && !testDropped) {
        test = defaultTest();
        if (test == reference)
            test = otherThan(reference);
    }
    if (reference < 0 && !referenceDropped) {
        reference = defaultReference(test);
        if (reference == test)
            reference = otherThan(test);
    }
    // Reached when no controls exist yet. They are made with the first entry, and the comparison
    // is forced because labels and tables are still blank.
    if (!referenceCombo) {
        if (entries.isEmpty())
            return;
        buildWidgets();
        fillItems(referenceCombo);
        fillItems(testCombo);
        force = true;
    }
    setChosen(referenceCombo, reference);
    setChosen(testCombo, test);
    listedBefore = entries.size();
    // The pair includes the rows, so a curve that only moved to another row also gets its cursors
    // on the chart set again.
    if (force || !(shownFor(selected(referenceCombo), selected(testCombo)) == shown))
        compare();
}

// Shows a given pair on request; returns false, without opening the dock, when either curve is not
// listed.
bool ComparisonDock::showPair(QMeasurement *reference, QMeasurement *test)
{
    // Lists measurements whose notes are still waiting for the timer. Once both are found the list
    // is not empty, so choose() has also made the boxes used below.
    refresh();
    const int r = indexOf(reference);
    const int t = indexOf(test);
    if (r < 0 || t < 0)
        return false;
    referenceDropped = testDropped = false;
    setChosen(referenceCombo, r);
    setChosen(testCombo, t);
    compare();
    // Goes through setVisible(), which draws the difference curve if it is ticked.
    show();
    raise();
    return true;
}

// The entry of the object's most recently measured curve (the lower row among equal times) that
// accept takes, -1 when there is none.
int ComparisonDock::newestOf(int object,
                             const std::function<bool(const QMeasurement *)> &accept) const
{
    int newest = -1;
    QDateTime newestAt;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].object != object || !entries[i].measure ||
            (accept && !accept(entries[i].measure)))
            continue;
        const QDateTime at = entries[i].measure->getMeasuredAt();
        // The first candidate is taken whatever its time; after that an equal time is enough to
        // replace it.
        if (newest < 0 || at >= newestAt) {
            newest = i;
            newestAt = at;
        }
    }
    return newest;
}

// The sweep just measured is what the user checks: the main object's newest curve.
int ComparisonDock::defaultTest() const
{
    const int newest = newestOf(0);
    // Without a listed curve of the main object this is the second entry, or the only one, or -1
    // for an empty list.
    return newest >= 0 ? newest : clampedIndex(1);
}

// Its baseline is the compared object's sweep on the same terminals at the same tap, or failing
// that the compared object's newest sweep; without a compared object, another curve.
int ComparisonDock::defaultReference(int test) const
{
    // A test of -1, or an entry whose measurement is gone, skips the search for a matching sweep.
    const QMeasurement *y = test >= 0 && test < entries.size() ? entries[test].measure : nullptr;
    if (y) {
        // The same pairing as Compare All: "a b c" and "c,b,a" are one set of linked terminals.
        const SweepRecord wanted = ObjectSweeps::connectionOf(*y);
        const int match = newestOf(1, [&wanted](const QMeasurement *x) {
            return ObjectComparison::sameSweep(ObjectSweeps::connectionOf(*x), wanted);
        });
        if (match >= 0)
            return match;
    }
    const int newest = newestOf(1);
    if (newest >= 0)
        return newest;
    return test >= 0 ? otherThan(test) : clampedIndex(0);
}

// The indicators are read off the curves on the chart; once one of them is taken off, its box
// is emptied rather than left comparing a curve the user no longer sees.
void ComparisonDock::dropCurve(TransformerCheckBoxName checkBoxName)
{
    // Other notices are ignored; the index picks the slot in objects, so it is checked before use.
    if (checkBoxName.ampOrPhase != 1 || checkBoxName.transformerIndex < 0 ||
        checkBoxName.transformerIndex > 1 || !objects[checkBoxName.transformerIndex])
        return;
    const QMeasurement *measure =
        objects[checkBoxName.transformerIndex]->getMeasure(checkBoxName.measureIndex);
    if (!measure || !referenceCombo)
        return;
    bool dropped = false;
    // Both boxes are looked at, as they may show the same curve. The dropped mark keeps choose()
    // from filling the emptied box with a default at the next refresh.
    for (QComboBox *box : {referenceCombo, testCombo}) {
        const Entry *entry = selected(box);
        if (!entry || entry->measure != measure)
            continue;
        (box == referenceCombo ? referenceDropped : testDropped) = true;
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(-1);
        dropped = true;
    }
    if (dropped)
        compare();
}

int ComparisonDock::indexOf(const QPointer<QMeasurement> &measure) const
{
    // Needed because an entry whose measurement was destroyed also holds null and would count as a
    // match.
    if (!measure)
        return -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].measure == measure)
            return i;
    return -1;
}

int ComparisonDock::clampedIndex(int index) const
{
    // An empty list gives -1, which leaves a box without a selection.
    return std::min(index, int(entries.size()) - 1);
}

// The first entry other than index, or index itself when there is no other.
int ComparisonDock::otherThan(int index) const
{
    for (int i = 0; i < entries.size(); ++i)
        if (i != index)
            return i;
    return index;
}

// Sets the box silently, so the caller has to run compare() itself; -1 empties the box.
void ComparisonDock::setChosen(QComboBox *box, int chosen)
{
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(chosen);
}

// Returns a pointer into entries, valid only until the list changes, or null when nothing usable
// is selected.
const ComparisonDock::Entry *ComparisonDock::selected(const QComboBox *box) const
{
    if (!box)
        return nullptr;
    const int index = box->currentIndex();
    if (index < 0 || index >= entries.size() || !entries[index].measure)
        return nullptr;
    return &entries[index];
}

ComparisonDock::Shown ComparisonDock::shownFor(const Entry *reference, const Entry *test) const
{
    Shown pair;
    // Makes the step from one entry to two count as a change, because only then is there something
    // to compare.
    pair.several = entries.size() > 1;
    if (reference) {
        pair.reference = reference->measure;
        pair.referenceObject = reference->object;
        pair.referenceRow = reference->row;
    }
    if (test) {
        pair.test = test->measure;
        pair.testObject = test->object;
        pair.testRow = test->row;
    }
    return pair;
}

// Takes the selection of both boxes over into the remembered choice, the result and the display.
// The result is set before the show functions run, as they read it from the members.
void ComparisonDock::compare()
{
    const Entry *reference = selected(referenceCombo);
    const Entry *test = selected(testCombo);
    chosenReference = reference ? reference->measure : nullptr;
    chosenTest = test ? test->measure : nullptr;
    shown = shownFor(reference, test);
    // A single curve would only be compared with itself.
    if (reference && test && entries.size() > 1) {
        current.emplace(reference->measure->getAChData(), test->measure->getAChData());
        currentReference = reference->name;
        currentTest = test->name;
        // Weak pointers and copied names, so reportPage() does not depend on entries, which may
        // change meanwhile.
        referenceMeasure = reference->measure;
        testMeasure = test->measure;
    } else {
        current.reset();
        currentReference.clear();
        currentTest.clear();
        referenceMeasure.clear();
        testMeasure.clear();
    }
    showIndicators();
    showDerived(reference, test);
    updateDifferenceCurve();
    if (chart) {
        // The chart knows a curve by object slot and row, the same numbers an entry carries.
        const auto keyOf = [this](const Entry *entry) -> std::optional<QAFRChart::GraphKey> {
            if (!entry || !objects[entry->object])
                return std::nullopt;
            return QAFRChart::GraphKey{entry->object, entry->row};
        };
        const auto x = keyOf(reference);
        const auto y = keyOf(test);
        // Cursors need a curve on both sides; if one box is empty, the old pair is taken off.
        if (x && y)
            chart->setCursorPair(*x, *y);
        else
            chart->clearCursorPair();
    }
}

// The sweep's kind decides what its impedance tells: the open-circuit sweep the magnetising
// inductance, the short-circuit sweep the leakage impedance against the nameplate, the
// capacitive inter-winding sweep the capacitance.
QString ComparisonDock::derivedText(const Entry &entry) const
{
    const QMeasurement *measure = entry.measure;
    const QTransformer *object = objects[entry.object];
    if (!measure || !object)
        return QString();
    const QString input = measure->getInputTerminalName();
    const TestType type =
        testTypeOf(input, measure->getOutputTerminalName(), measure->getLinkedTerminalNames(),
                   measure->getGroundedTerminalNames());
    const ObjectRecord &record = object->getRecord();
    // A nameplate text without a number leaves its field as it is; of several numbers the first is
    // taken.
    Impedance::Nameplate plate;
    const QList<double> uk = Impedance::nameplateNumbers(record.shortcutVoltage);
    if (!uk.isEmpty())
        plate.shortCircuitPercent = uk.first();
    const QList<double> power = Impedance::nameplateNumbers(record.maxRatedPower);
    if (!power.isEmpty())
        plate.ratedPowerMva = power.first();
    const auto terminals = parseTerminals(input);
    // The voltage is that of the winding the first input terminal belongs to; if the name cannot
    // be parsed, the high-voltage winding is assumed.
    plate.ratedVoltageKv = Impedance::windingVoltage(
        record.ratedVoltage,
        terminals && !terminals->isEmpty() ? terminals->first().winding : Winding::High);
    if (record.ratedFrequency > 0)
        plate.ratedFrequency = record.ratedFrequency;
    // Without a chart to ask, 50 stands in for the measuring resistance.
    const double rm = chart ? chart->getMeasuringResistance() : 50.0;
    const auto value = Impedance::derive(type, measure->getAChData(), rm, plate);
    // An empty text makes showDerived() leave the line out.
    if (!value)
        return QString();
    return testTypeName(type) + QStringLiteral(": ") + Impedance::describe(*value);
}

void ComparisonDock::showDerived(const Entry *reference, const Entry *test)
{
    QStringList lines;
    if (reference) {
        const QString text = derivedText(*reference);
        if (!text.isEmpty())
            lines << QStringLiteral("X — ") + text;
    }
    // Both pointers are equal when the boxes show the same entry; its values are then printed
    // once, as X.
    if (test && test != reference) {
        const QString text = derivedText(*test);
        if (!text.isEmpty())
            lines << QStringLiteral("Y — ") + text;
    }
    derived->setText(lines.join(QLatin1Char('\n')));
    derived->setVisible(!lines.isEmpty());
}

// Needs the controls to exist. The colour stays invalid without a comparison, and that clears the
// verdict's style sheet further down.
void ComparisonDock::showIndicators()
{
    QColor colour;
    if (!current) {
        verdict->setText(tr("Choose two measured curves."));
        verdict->setToolTip(QString());
        clearTable(factors);
        clearTable(levels);
    } else {
        fillTable(factors, ComparisonTable::factorRows(*current));
        fillTable(levels, ComparisonTable::levelRows(*current));
        const CurveComparison::Verdict v = current->verdict();
        // The verdict in the words the report prints, its own-rule mark explained on hover.
        QString text = ComparisonTable::verdictLabel() + QStringLiteral(":\n") +
                       ComparisonReport::verdictText(*current);
        // Replaces the verdict's words, while the background still follows the verdict.
        if (!current->hasCommonRange())
            text = tr("The curves share no frequency range.");
        verdict->setText(text);
        verdict->setToolTip(ComparisonReport::isOwnRule(*current) ? ComparisonReport::ownRuleNote()
                                                                  : QString());
        colour = ComparisonTable::verdictColor(v);
    }
    verdict->setStyleSheet(colour.isValid()
                               ? QStringLiteral("QLabel { background-color: %1; color: black; "
                                                "font-weight: bold; border-radius: 3px; }")
                                     .arg(colour.name())
                               : QString());
    // Done after the cells are filled, so the height follows the rows as they now stand.
    fitHeight(factors);
    fitHeight(levels);
}

// The controls are made before the dock appears. The difference curve follows afterwards, because
// isComparisonShown() asks whether the dock is hidden; hiding the dock therefore takes the curve
// off the chart.
void ComparisonDock::setVisible(bool visible)
{
    if (visible)
        ensureWidgets();
    QDockWidget::setVisible(visible);
    updateDifferenceCurve();
}

bool ComparisonDock::isComparisonShown() const
{
    // isHidden() tells only whether the dock itself was hidden, so it still counts as shown while
    // its window is not visible.
    return !isHidden() && current.has_value();
}

const CurveComparison *ComparisonDock::comparison() const
{
    // Points into the member, so it must not be kept across the next compare().
    return current ? &*current : nullptr;
}

QString ComparisonDock::referenceName() const
{
    return currentReference;
}

QString ComparisonDock::testName() const
{
    return currentTest;
}

void ComparisonDock::updateDifferenceCurve()
{
    if (!chart || !differenceCheck)
        return;
    // The order of the conditions matters: current is read only after isComparisonShown() has
    // found it set.
    const bool wanted = differenceCheck->isChecked() && isComparisonShown() &&
                        !current->difference().frequency.isEmpty();
    if (wanted) {
        chart->setDifferenceCurve(current->difference().frequency, current->difference().difference,
                                  tr("Difference Y - X"));
        // Remembers that the curve was drawn from here, so that the chart is asked to remove it
        // once and not on every update.
        differenceDrawn = true;
    } else if (differenceDrawn) {
        chart->removeDifferenceCurve();
        differenceDrawn = false;
    }
}

// Returns an empty text unless a comparison exists and the dock is not hidden.
QString ComparisonDock::reportPage(const QString &workDir, QWidget *host) const
{
    if (!isComparisonShown())
        return QString();
    ComparisonReport::Curves curves;
    curves.referenceName = currentReference;
    curves.testName = currentTest;
    QDateTime referenceMeasuredAt, testMeasuredAt;
    // The points and times are read from the measurements at the moment of the call. If one was
    // destroyed since compare(), its curve and time stay empty while the name is still known.
    if (referenceMeasure) {
        curves.reference = referenceMeasure->getAChData();
        referenceMeasuredAt = referenceMeasure->getMeasuredAt();
    }
    if (testMeasure) {
        curves.test = testMeasure->getAChData();
        testMeasuredAt = testMeasure->getMeasuredAt();
    }
    return ComparisonReport::build(curves, *current, workDir, host, referenceMeasuredAt,
                                   testMeasuredAt);
}
