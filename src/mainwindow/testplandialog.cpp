/*
 * Lets the user describe a transformer's windings and tick the sweeps to be measured. Changes to
 * the inputs lead to listSweeps(), which collects the widgets' values through settings(), has
 * TestPlan work out the sweeps and rebuilds the table. A vector group that can be read sets the
 * winding boxes first, through showGroup(). Row r of the table stands for listed[r], which
 * chosenSweeps() relies on. Signal blockers and the showingGroup flag keep values set by the code
 * from being treated as the user's choices.
 */
#include "testplandialog.h"

#include "measurement/sweepestimate.h"
#include "settings/qtransformermodulesettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The order must match the header labels in the constructor and the texts in listSweeps(), which
// are laid out from TypeColumn on.
enum SweepColumn {
    TickColumn,
    TypeColumn,
    LimbColumn,
    InputColumn,
    OutputColumn,
    LinkedColumn,
    GroundedColumn,
    TapColumn,
    SweepColumnCount
};

// Splits at commas and drops blank parts: "9, 17,, " gives "9" and "17". Empty parts are skipped
// by split(); those holding only spaces need the trimmed test.
QStringList positions(const QString &text)
{
    QStringList list;
    for (const QString &tap : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!tap.trimmed().isEmpty())
            list << tap.trimmed();
    return list;
}

} // namespace

TestPlanDialog::TestPlanDialog(const QString &objectVectorGroup, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("testPlanDialog"));
    setWindowTitle(tr("New test plan"));
    QTransformerModuleSettings stored;
    // One duration, taken from the stored measurement settings when the dialog opens, serves for
    // every sweep, so the total is a plain multiple of it.
    secondsPerSweep = SweepEstimate::runSeconds(stored.getMeasurementSettingsSets());

    vectorGroup = new QLineEdit(objectVectorGroup, this);
    vectorGroup->setObjectName(QStringLiteral("planVectorGroup"));
    vectorGroup->setPlaceholderText(tr("for example YNd11 or Yн/Д-11"));
    groupNote = new QLabel(this);
    groupNote->setObjectName(QStringLiteral("planVectorGroupNote"));
    groupNote->setWordWrap(true);

    arrangement = new QComboBox(this);
    arrangement->setObjectName(QStringLiteral("planArrangement"));
    for (TestPlan::Arrangement a : TestPlan::arrangements())
        arrangement->addItem(TestPlan::arrangementName(a), int(a));
    // Entries are selected by their enum value, not by position. A value missing from the box
    // would make findData() return -1 and leave nothing selected.
    arrangement->setCurrentIndex(
        arrangement->findData(int(TestPlan::Arrangement::ThreePhaseTwoWinding)));

    high = connectionBox("planHigh");
    middle = connectionBox("planMiddle");
    low = connectionBox("planLow");
    low->setCurrentIndex(low->findData(int(TestPlan::Connection::Delta)));
    const auto clockBox = [this](const char *name, int value) {
        auto *box = new QSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setRange(0, 11);
        box->setValue(value);
        return box;
    };
    middleClock = clockBox("planMiddleClock", 0);
    lowClock = clockBox("planLowClock", 11);

    notation = new QComboBox(this);
    notation->setObjectName(QStringLiteral("planNotation"));
    for (TerminalNotation n : TerminalNotations::all())
        notation->addItem(TerminalNotations::name(n), int(n));
    notation->setCurrentIndex(notation->findData(int(stored.getPlanNotation())));

    onLoad = tapRow(QStringLiteral("planOltc"), tr("On-load tap changer (OLTC)"));
    deEnergised = tapRow(QStringLiteral("planDetc"), tr("De-energised tap changer (DETC)"));

    auto *form = new QFormLayout;
    form->addRow(tr("Vector group:"), vectorGroup);
    form->addRow(QString(), groupNote);
    form->addRow(tr("Winding arrangement:"), arrangement);
    form->addRow(tr("HV winding:"), high);
    form->addRow(tr("MV winding:"), middle);
    form->addRow(tr("MV vector group (clock number):"), middleClock);
    form->addRow(tr("LV winding:"), low);
    form->addRow(tr("LV vector group (clock number):"), lowClock);
    form->addRow(tr("Terminal marking:"), notation);
    // The check box itself takes the place of the form's label, so ticking it and reading the
    // row's name are one thing.
    for (const TapRow *row : {&onLoad, &deEnergised}) {
        auto *line = new QHBoxLayout;
        line->addWidget(row->winding);
        line->addWidget(new QLabel(tr("extreme position:"), this));
        line->addWidget(row->extreme);
        line->addWidget(new QLabel(tr("further positions:"), this));
        line->addWidget(row->others, 1);
        form->addRow(row->present, line);
    }

    auto *typeRow = new QHBoxLayout;
    for (TestType type : {TestType::EndToEndOpen, TestType::EndToEndShort,
                          TestType::CapacitiveInterWinding, TestType::InductiveInterWinding}) {
        auto *box = new QCheckBox(testTypeName(type), this);
        box->setObjectName(QStringLiteral("planType") + testTypeKey(type));
        // Ticked before the signal is connected, so building the boxes does not list any sweeps.
        box->setChecked(true);
        typeRow->addWidget(box);
        types.append({type, box});
        connect(box, &QCheckBox::toggled, this, &TestPlanDialog::listSweeps);
    }
    form->addRow(tr("Test types:"), typeRow);

    table = new QTableWidget(0, SweepColumnCount, this);
    table->setObjectName(QStringLiteral("planSweeps"));
    table->setHorizontalHeaderLabels({QString(), tr("Test type"), tr("Limb"), tr("Input"),
                                      tr("Output"), tr("Linked"), tr("Grounded"), tr("Tap")});
    // Stops the texts from being edited; the ticks in the first column can still be changed, as
    // they depend on the item's flags.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumSize(760, 360);
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("planSummary"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Add measurements"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    // Slots run in the order they were connected, so the marking is stored before the dialog
    // closes. Cancel does not reach storeNotation() and leaves the stored marking alone.
    connect(buttons, &QDialogButtonBox::accepted, this, &TestPlanDialog::storeNotation);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(table, 1);
    layout->addWidget(summary);
    layout->addWidget(buttons);

    // Connected only now because these slots read nearly all the widgets, which therefore have to
    // exist and hold their starting values.
    connect(vectorGroup, &QLineEdit::textChanged, this, &TestPlanDialog::readVectorGroup);
    connect(arrangement, &QComboBox::currentIndexChanged, this, &TestPlanDialog::updateChoices);
    for (QComboBox *box : {high, middle, low})
        connect(box, &QComboBox::currentIndexChanged, this, &TestPlanDialog::updateChoices);
    for (QSpinBox *box : {middleClock, lowClock})
        connect(box, &QSpinBox::valueChanged, this, &TestPlanDialog::listSweeps);
    connect(notation, &QComboBox::currentIndexChanged, this, &TestPlanDialog::listSweeps);
    connect(table, &QTableWidget::itemChanged, this, &TestPlanDialog::showSummary);
    // The first call enables the right boxes and fills the table from the defaults. It is needed
    // even though a readable vector group lists the sweeps again: with an unreadable one,
    // readVectorGroup() only writes its note.
    updateChoices();
    readVectorGroup();
}

// The enum value is stored as item data, where settings() and updateChoices() read it back.
QComboBox *TestPlanDialog::connectionBox(const char *objectName)
{
    auto *box = new QComboBox(this);
    box->setObjectName(QLatin1String(objectName));
    for (TestPlan::Connection c : TestPlan::connections())
        box->addItem(TestPlan::connectionName(c), int(c));
    return box;
}

// The returned struct only carries pointers; the dialog owns the widgets. The prefix keeps the
// object names of the two rows apart: "planOltc" leads to "planOltcWinding", "planOltcExtreme" and
// "planOltcOthers".
TestPlanDialog::TapRow TestPlanDialog::tapRow(const QString &prefix, const QString &label)
{
    TapRow row;
    row.present = new QCheckBox(label, this);
    row.present->setObjectName(prefix);
    row.winding = new QComboBox(this);
    row.winding->setObjectName(prefix + QStringLiteral("Winding"));
    row.winding->addItem(tr("on the HV winding"), int(Winding::High));
    row.winding->addItem(tr("on the MV winding"), int(Winding::Middle));
    row.winding->addItem(tr("on the LV winding"), int(Winding::Low));
    row.extreme = new QLineEdit(this);
    row.extreme->setObjectName(prefix + QStringLiteral("Extreme"));
    row.extreme->setPlaceholderText(tr("for example 1"));
    row.others = new QLineEdit(this);
    row.others->setObjectName(prefix + QStringLiteral("Others"));
    row.others->setPlaceholderText(tr("for example 9, 17"));
    connect(row.present, &QCheckBox::toggled, this, &TestPlanDialog::listSweeps);
    connect(row.winding, &QComboBox::currentIndexChanged, this, &TestPlanDialog::listSweeps);
    for (QLineEdit *edit : {row.extreme, row.others}) {
        // textChanged follows any change of the text, while textEdited below is emitted for the
        // user's editing alone, so text set by code does not tick the box.
        connect(edit, &QLineEdit::textChanged, this, &TestPlanDialog::listSweeps);
        // Typing a position means the tap changer is there.
        connect(edit, &QLineEdit::textEdited, row.present,
                [box = row.present]() { box->setChecked(true); });
    }
    return row;
}

// Returns null for a type that has no box in the dialog, so the result needs a check before use.
QCheckBox *TestPlanDialog::typeBox(TestType type) const
{
    for (const auto &entry : types)
        if (entry.first == type)
            return entry.second;
    return nullptr;
}

// The seconds are the total for all the sweeps, not the time of one.
QString TestPlanDialog::summaryText(int sweeps, double seconds)
{
    return tr("Sweeps: %1, nominal time about %2")
        .arg(sweeps)
        .arg(SweepEstimate::durationText(seconds));
}

// Runs at each keystroke, so half-typed groups pass through here. Text that cannot be read changes
// only the note: the winding boxes and the table keep what they showed.
void TestPlanDialog::readVectorGroup()
{
    const QString text = vectorGroup->text().trimmed();
    // The "::" is needed: inside the class the plain name finds this method, which hides the free
    // function that takes a text.
    const auto group = ::readVectorGroup(text);
    if (!group) {
        groupNote->setText(
            text.isEmpty()
                ? tr("The object's description gives no vector group: enter it above or choose "
                     "the windings below.")
                : tr("The vector group \"%1\" could not be read: enter it as YNd11 or Yн/Д-11, "
                     "or choose the windings below.")
                      .arg(text));
        return;
    }
    groupNote->setText(tr("Read as %1.").arg(group->text()));
    showGroup(*group);
}

// Only the arrangement, the connections and the clock numbers go back into the widgets. Tap
// changers, test types and marking stay as the user left them.
void TestPlanDialog::showGroup(const VectorGroup &group)
{
    const TestPlan::Settings s = TestPlan::settingsFor(group, settings());
    {
        // Without the blockers each setter would list the sweeps for a half-changed set of
        // windings, and updateChoices() would replace the group's clock numbers with the usual
        // ones.
        const QSignalBlocker blocks[] = {QSignalBlocker(arrangement), QSignalBlocker(high),
                                         QSignalBlocker(middle),      QSignalBlocker(low),
                                         QSignalBlocker(middleClock), QSignalBlocker(lowClock)};
        arrangement->setCurrentIndex(arrangement->findData(int(s.arrangement)));
        high->setCurrentIndex(high->findData(int(s.high)));
        middle->setCurrentIndex(middle->findData(int(s.middle)));
        low->setCurrentIndex(low->findData(int(s.low)));
        middleClock->setValue(s.middleClock);
        lowClock->setValue(s.lowClock);
    }
    // Tells updateChoices() to leave the clock numbers alone: a group with LV clock 5 keeps the 5
    // even where another number is usual. It is lowered again at once, so that the user's next
    // change brings the usual number back.
    showingGroup = true;
    updateChoices();
    showingGroup = false;
}

// The arrangement fixes what it fixes (a single-phase unit has no connections to choose, an
// autotransformer's HV and MV are a star with N); the usual vector group follows the
// connections the user chooses, not those a vector group gave.
void TestPlanDialog::updateChoices()
{
    using A = TestPlan::Arrangement;
    const auto a = A(arrangement->currentData().toInt());
    const bool threePhase = a != A::SinglePhaseTwoWinding && a != A::SinglePhaseReactor;
    const bool autotransformer = a == A::Autotransformer || a == A::AutotransformerWithTertiary;
    const bool hasLow =
        a == A::ThreePhaseTwoWinding || a == A::AutotransformerWithTertiary || a == A::ThreeWinding;
    // A plain autotransformer leaves all three winding boxes disabled, one with a tertiary only
    // the LV box enabled. A disabled box keeps its value, and settings() still passes that value
    // on.
    high->setEnabled(threePhase && !autotransformer);
    middle->setEnabled(a == A::ThreeWinding);
    middleClock->setEnabled(a == A::ThreeWinding);
    low->setEnabled(hasLow);
    lowClock->setEnabled(hasLow);
    if (!showingGroup) {
        const auto connection = [](const QComboBox *box) {
            return TestPlan::Connection(box->currentData().toInt());
        };
        // The HV box is disabled for an autotransformer and may still show another connection, so
        // its value is not used there.
        const TestPlan::Connection reference =
            autotransformer ? TestPlan::Connection::StarWithNeutral : connection(high);
        // Blocked so that the sweeps are listed once, at the end, rather than after each number. A
        // clock number entered by hand lasts until the arrangement or a connection is next
        // changed, when it is overwritten here.
        const QSignalBlocker blockMiddle(middleClock);
        const QSignalBlocker blockLow(lowClock);
        middleClock->setValue(TestPlan::usualClock(reference, connection(middle)));
        lowClock->setValue(TestPlan::usualClock(reference, connection(low)));
    }
    listSweeps();
}

// The winding and the positions are filled in even when the box is not ticked; present alone tells
// whether the changer counts.
TestPlan::TapChanger TestPlanDialog::tapChanger(const TapRow &row) const
{
    TestPlan::TapChanger changer;
    changer.present = row.present->isChecked();
    changer.winding = Winding(row.winding->currentData().toInt());
    changer.extreme = row.extreme->text().trimmed();
    changer.others = positions(row.others->text());
    return changer;
}

// Reads the widgets anew at each call, so there is no stored copy to keep in step. The types
// follow the order of their boxes; with none ticked the list holds only Other, for which the
// dialog has no box.
TestPlan::Settings TestPlanDialog::settings() const
{
    TestPlan::Settings s;
    s.arrangement = TestPlan::Arrangement(arrangement->currentData().toInt());
    s.high = TestPlan::Connection(high->currentData().toInt());
    s.middle = TestPlan::Connection(middle->currentData().toInt());
    s.low = TestPlan::Connection(low->currentData().toInt());
    s.middleClock = middleClock->value();
    s.lowClock = lowClock->value();
    s.onLoad = tapChanger(onLoad);
    s.deEnergised = tapChanger(deEnergised);
    s.notation = TerminalNotation(notation->currentData().toInt());
    for (const auto &entry : types)
        if (entry.second->isChecked())
            s.types << entry.first;
    // No type ticked asks for nothing rather than for everything.
    if (s.types.isEmpty())
        s.types << TestType::Other;
    return s;
}

void TestPlanDialog::listSweeps()
{
    // The tap changer and test type widgets are connected to this slot before the constructor
    // creates the table.
    if (!table)
        return;
    // Kept because the next line replaces the list that the present rows and their ticks belong
    // to.
    const QList<TestPlan::Sweep> before = listed;
    listed = TestPlan::sweeps(settings());
    // The same rows in another marking keep the ticks the user set.
    const bool sameRows =
        before.size() == listed.size() &&
        std::equal(before.begin(), before.end(), listed.begin(),
                   [](const TestPlan::Sweep &a, const TestPlan::Sweep &b) {
                       // Terminal texts are left out, so rows that differ only in them count as
                       // the same. The sizes are compared first because std::equal() reads as many
                       // entries from the new list as the old one has. One differing row is enough
                       // to give up all the old ticks.
                       return a.type == b.type && a.limb == b.limb && a.winding == b.winding &&
                              a.positionOLTC == b.positionOLTC && a.positionDETC == b.positionDETC;
                   });
    // Read before the rows are refilled, which deletes the old items. When the rows differ the
    // list stays empty, and ticks.value() below then returns Checked for each row.
    QList<Qt::CheckState> ticks;
    for (int r = 0; sameRows && r < table->rowCount(); ++r)
        ticks << table->item(r, TickColumn)->checkState();
    // Each setItem() would otherwise emit itemChanged and run showSummary(), which reads the tick
    // of every row, including rows that have no item yet. As the signals stay blocked to the end
    // of the function, the summary is updated by a direct call.
    const QSignalBlocker blockTable(table);
    table->setRowCount(int(listed.size()));
    for (int r = 0; r < listed.size(); ++r) {
        const TestPlan::Sweep &s = listed[r];
        auto *tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tick->setCheckState(ticks.value(r, Qt::Checked));
        table->setItem(r, TickColumn, tick);
        // Seven texts for the seven columns after the tick, in the order of SweepColumn.
        const QStringList texts = {
            testTypeName(s.type), QString(QLatin1Char(s.limb)), s.input, s.output, s.linked,
            s.grounded,           TestPlan::tapText(s)};
        for (int c = 0; c < texts.size(); ++c)
            table->setItem(r, TypeColumn + c, new QTableWidgetItem(texts[c]));
    }
    table->resizeColumnsToContents();
    showSummary();
}

// Called after each new listing and, through itemChanged, whenever a tick changes. With 60 seconds
// a sweep and 12 rows ticked, the text is made for 720 seconds.
void TestPlanDialog::showSummary()
{
    const int chosen = int(chosenSweeps().size());
    summary->setText(summaryText(chosen, secondsPerSweep * double(chosen)));
}

// The constructor selects this marking the next time a plan is made.
void TestPlanDialog::storeNotation()
{
    QTransformerModuleSettings().setPlanNotation(TerminalNotation(notation->currentData().toInt()));
}

// Returns the ticked sweeps in the order of the table. It needs a tick item in every row, so it
// must not run while listSweeps() is refilling the table.
QList<TestPlan::Sweep> TestPlanDialog::chosenSweeps() const
{
    QList<TestPlan::Sweep> chosen;
    for (int r = 0; r < listed.size() && r < table->rowCount(); ++r)
        if (table->item(r, TickColumn)->checkState() == Qt::Checked)
            chosen.append(listed[r]);
    return chosen;
}
