/*
 * Turns a description of a transformer's windings into a list of sweeps from which the user ticks
 * the ones to add. A change of arrangement or connection goes through updateChoices(), which sets
 * the enabled fields and clock numbers and then calls listSweeps(); changes of clock, taps or test
 * types call listSweeps() directly. That method passes settings() to TestPlan::sweeps() and keeps
 * the result in listed, row for row with the table. chosenSweeps() reads the ticks back against
 * that list.
 */
#include "testplandialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order is that of the header labels in the constructor and of the texts in listSweeps(); a
// column added or moved here must be changed in both.
enum SweepColumn {
    TickColumn,
    TypeColumn,
    InputColumn,
    OutputColumn,
    LinkedColumn,
    GroundedColumn,
    TapColumn,
    SweepColumnCount
};

} // namespace

TestPlanDialog::TestPlanDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("testPlanDialog"));
    setWindowTitle(tr("New test plan"));

    arrangement = new QComboBox(this);
    arrangement->setObjectName(QStringLiteral("planArrangement"));
    for (TestPlan::Arrangement a : TestPlan::arrangements())
        arrangement->addItem(TestPlan::arrangementName(a), int(a));
    // The lookup goes by the enum value stored as item data, so the default does not depend on the
    // order of arrangements().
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
    // These two start values last only until updateChoices(), at the end of the constructor, works
    // out both clocks from the connections.
    middleClock = clockBox("planMiddleClock", 0);
    lowClock = clockBox("planLowClock", 11);
    taps = new QLineEdit(this);
    taps->setObjectName(QStringLiteral("planTaps"));
    taps->setPlaceholderText(tr("for example 1, 9, 17"));

    auto *form = new QFormLayout;
    form->addRow(tr("Winding arrangement:"), arrangement);
    form->addRow(tr("HV winding:"), high);
    form->addRow(tr("MV winding:"), middle);
    form->addRow(tr("MV vector group (clock number):"), middleClock);
    form->addRow(tr("LV winding:"), low);
    form->addRow(tr("LV vector group (clock number):"), lowClock);
    form->addRow(tr("Tap positions (comma-separated):"), taps);

    auto *typeRow = new QHBoxLayout;
    for (TestType type : {TestType::EndToEndOpen, TestType::EndToEndShort,
                          TestType::CapacitiveInterWinding, TestType::InductiveInterWinding}) {
        auto *box = new QCheckBox(testTypeName(type), this);
        box->setObjectName(QStringLiteral("planType") + testTypeKey(type));
        // The box is ticked before its signal is connected: listSweeps() uses the table, which is
        // created further down.
        box->setChecked(true);
        typeRow->addWidget(box);
        // Selected types reach the plan in the order of this list, whatever order the user ticks
        // them in.
        types.append({type, box});
        connect(box, &QCheckBox::toggled, this, &TestPlanDialog::listSweeps);
    }
    form->addRow(tr("Test types:"), typeRow);

    table = new QTableWidget(0, SweepColumnCount, this);
    table->setObjectName(QStringLiteral("planSweeps"));
    table->setHorizontalHeaderLabels({QString(), tr("Test type"), tr("Input"), tr("Output"),
                                      tr("Linked"), tr("Grounded"), tr("Tap")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumSize(720, 360);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Add measurements"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(table, 1);
    layout->addWidget(buttons);

    // The boxes are connected only now that they hold their defaults and the table exists. The
    // single call of updateChoices() below then brings fields and list into line.
    connect(arrangement, &QComboBox::currentIndexChanged, this, &TestPlanDialog::updateChoices);
    for (QComboBox *box : {high, middle, low})
        connect(box, &QComboBox::currentIndexChanged, this, &TestPlanDialog::updateChoices);
    for (QSpinBox *box : {middleClock, lowClock})
        connect(box, &QSpinBox::valueChanged, this, &TestPlanDialog::listSweeps);
    connect(taps, &QLineEdit::textChanged, this, &TestPlanDialog::listSweeps);
    updateChoices();
}

QComboBox *TestPlanDialog::connectionBox(const char *objectName)
{
    auto *box = new QComboBox(this);
    box->setObjectName(QLatin1String(objectName));
    for (TestPlan::Connection c : {TestPlan::Connection::StarWithNeutral,
                                   TestPlan::Connection::Star, TestPlan::Connection::Delta})
        box->addItem(TestPlan::connectionName(c), int(c));
    return box;
}

// Gives null for a type that has no box in this dialog, so callers must check the result.
QCheckBox *TestPlanDialog::typeBox(TestType type) const
{
    for (const auto &entry : types)
        if (entry.first == type)
            return entry.second;
    return nullptr;
}

// The arrangement fixes what it fixes (a single-phase unit has no connections to choose, an
// autotransformer's HV and MV are a star with N); the usual vector group follows the
// connections until the user sets one.
void TestPlanDialog::updateChoices()
{
    using A = TestPlan::Arrangement;
    const auto a = A(arrangement->currentData().toInt());
    const bool threePhase = a != A::SinglePhaseTwoWinding;
    const bool autotransformer = a == A::Autotransformer || a == A::AutotransformerWithTertiary;
    // With three windings all five fields are open, and with two windings in three phases only HV,
    // LV and the LV clock. An autotransformer with tertiary leaves LV and its clock, while a plain
    // autotransformer or a single-phase unit leaves none. A disabled box keeps its value, and
    // settings() still reads it.
    high->setEnabled(threePhase && !autotransformer);
    middle->setEnabled(a == A::ThreeWinding);
    middleClock->setEnabled(a == A::ThreeWinding);
    low->setEnabled(threePhase && a != A::Autotransformer);
    lowClock->setEnabled(threePhase && a != A::Autotransformer);
    const auto connection = [](const QComboBox *box) {
        return TestPlan::Connection(box->currentData().toInt());
    };
    // The HV box of an autotransformer is disabled but may still hold an earlier choice such as
    // Delta, so the clocks are reckoned from a star with neutral instead.
    const TestPlan::Connection reference =
        autotransformer ? TestPlan::Connection::StarWithNeutral : connection(high);
    {
        // Without the blockers each changed clock would call listSweeps() by itself, the first
        // time with only one clock updated. The inner scope ends the blocking before the list is
        // built once below.
        const QSignalBlocker blockMiddle(middleClock);
        const QSignalBlocker blockLow(lowClock);
        middleClock->setValue(TestPlan::usualClock(reference, connection(middle)));
        lowClock->setValue(TestPlan::usualClock(reference, connection(low)));
    }
    listSweeps();
}

TestPlan::Settings TestPlanDialog::settings() const
{
    TestPlan::Settings s;
    s.arrangement = TestPlan::Arrangement(arrangement->currentData().toInt());
    s.high = TestPlan::Connection(high->currentData().toInt());
    s.middle = TestPlan::Connection(middle->currentData().toInt());
    s.low = TestPlan::Connection(low->currentData().toInt());
    s.middleClock = middleClock->value();
    s.lowClock = lowClock->value();
    // SkipEmptyParts drops empty parts but not blank ones, hence the second test: "1, ,9," gives
    // the taps "1" and "9". The texts are not checked to be numbers, and repeated taps are kept.
    for (const QString &tap : taps->text().split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!tap.trimmed().isEmpty())
            s.taps << tap.trimmed();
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
    // Each change builds the whole list again with all rows ticked, so ticks the user had removed
    // come back.
    listed = TestPlan::sweeps(settings());
    table->setRowCount(int(listed.size()));
    for (int r = 0; r < listed.size(); ++r) {
        const TestPlan::Sweep &s = listed[r];
        auto *tick = new QTableWidgetItem;
        // The tick can be changed although the table has no edit triggers, since those concern
        // only the cell editor.
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Checked);
        table->setItem(r, TickColumn, tick);
        const QStringList texts = {testTypeName(s.type), s.input, s.output, s.linked,
                                   s.grounded,           s.tap};
        // The six texts fill the columns from TypeColumn to TapColumn: the input, at index 1,
        // lands in InputColumn. setItem() deletes the item a cell held before.
        for (int c = 0; c < texts.size(); ++c)
            table->setItem(r, TypeColumn + c, new QTableWidgetItem(texts[c]));
    }
    table->resizeColumnsToContents();
}

QList<TestPlan::Sweep> TestPlanDialog::chosenSweeps() const
{
    QList<TestPlan::Sweep> chosen;
    // Row r stands for listed[r], which holds only while the table is not sorted. Each row got its
    // tick item in listSweeps(), so item() is not null here.
    for (int r = 0; r < listed.size() && r < table->rowCount(); ++r)
        if (table->item(r, TickColumn)->checkState() == Qt::Checked)
            chosen.append(listed[r]);
    return chosen;
}
