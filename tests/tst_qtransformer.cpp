/*
 * Drives a QTransformer as a main window and a user would: rows are added, moved, replaced and
 * checked, its editor is filled in, and object and measurement files are written and read back. A
 * call that opens a modal dialog blocks, so the code that answers it is queued on a zero timer
 * beforehand. Checked boxes send curves out as signals, and the tests either play the chart's
 * replies themselves or connect a QAFRChart. A temporary directory is shared between tests, while
 * scripted answers to message boxes are renewed for each one by init and cleanup.
 */
#include "chart/qafrchart.h"
#include "filesizelimit.h"
#include "measurement/qmeasurement.h"
#include "scriptedprompts.h"
#include "testenv.h"
#include "transformer/qtransformer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

// Global because a Qt message handler is a plain function pointer with no room for an object. Two
// captures alive at once would write into the same list.
QStringList capturedDebug;

// Replaces the installed handler while a capture lives, so messages of other types are neither
// kept nor passed on.
void captureDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        capturedDebug << message;
}

// Collects the debug lines written while it lives.
class DebugCapture
{
public:
    // Empties the shared list first, so lines from an earlier capture cannot turn up in this one.
    // The old handler is kept because the destructor has to hand message output back to Qt Test.
    DebugCapture()
    {
        capturedDebug.clear();
        previous = qInstallMessageHandler(captureDebug);
    }
    ~DebugCapture() { qInstallMessageHandler(previous); }
    const QStringList &lines() const { return capturedDebug; }

private:
    QtMessageHandler previous = nullptr;
};

using TestEnv::fileBytes;
using TestEnv::writeBytes;

// Appends a measured measurement: points at 100, 200, ... Hz whose amplitudes and phases carry
// the tag, so that curves sent to the chart can be told apart.
void addMeasured(QTransformer &object, double tag, const QTime &time = QTime(9, 5))
{
    // true makes a row with no default ranges, so the one added below is its range 0.
    object.insertMeasure(object.count(), true);
    const int index = object.count() - 1;
    QMeasurement *measure = object.getMeasure(index);
    // With tag 2 the points are (100, -2, 2), (200, -2, 2) and (300, -2, 2): the sign tells
    // amplitudes from phases and the size tells rows apart.
    for (int i = 1; i <= 3; ++i)
        measure->addAChDataSet(100.0 * i, -tag, tag);
    // The range ends at 300 Hz, where the last point is, so the sweep counts as finished. A range
    // reaching beyond the points would put a warning sign in the date cell.
    measure->addMeasurementSettingsSet(100, 300, 10, 0.5);
    object.setMeasurementDateTime(index, QDate(2023, 3, 3), time);
    // The points went straight into the measurement, past the table, so the row's boxes have to be
    // made checkable separately before a test can check them.
    object.setMeasureCheckable(index);
    object.refreshTable();
}

// kind is the table column: 1 holds the amplitude box, 2 the phase box. The cell widget is a
// container with the check box inside it, and the result is null where the cell has no widget.
QCheckBox *box(QTransformer &object, int row, int kind)
{
    QWidget *cell = object.getMeasureTable()->cellWidget(row, kind);
    return cell ? cell->findChild<QCheckBox *>() : nullptr;
}

// A missing cell gives a text no style sheet would have, so it cannot pass for a cell without
// colour, whose style is an empty string.
QString cellStyle(QTransformer &object, int row, int column)
{
    QWidget *cell = object.getMeasureTable()->cellWidget(row, column);
    return cell ? cell->styleSheet() : QStringLiteral("<no cell>");
}

// Runs the object editor and hands the open dialog to act, which must close it.
void withObjectEditor(QTransformer &object, const std::function<void(QDialog *)> &act)
{
    // editObjectData does not return until the dialog closes. The timer is queued first and fires
    // inside the dialog's own event loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        act(dialog);
        // A failed check makes act return early and leaves the dialog open. Without this reject,
        // editObjectData would not come back and the test run would hang.
        if (dialog->isVisible())
            dialog->reject();
    });
    object.editObjectData();
}

// The editor's widgets carry object names, so tests reach them without depending on the layout.
// The class given must fit the widget: deviceName is a QLabel, for example, and asking for a
// QLineEdit would find nothing.
template <typename Widget> Widget *field(QDialog *dialog, const char *name)
{
    return dialog->findChild<Widget *>(QLatin1String(name));
}

// click() does nothing on a disabled button, so this also relies on the button being usable at
// that moment.
void click(QDialog *dialog, const char *button)
{
    field<QPushButton>(dialog, button)->click();
}

} // namespace

// Each test makes its own QTransformer, with the arguments debug flag, parent and object index.
// The index, 0 or 1, is how an object recognises the chart signals meant for it. Qt Test calls
// initTestCase once, and init and cleanup around each test and each data row.
class TestQTransformer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tickStandsOutOfTheCellColour();
    void newObjectInitialState();
    void editorShowsNewObjectDefaults();
    void applyUpdatesSummaryAndNamesCancelKeepsRecord();
    void editorLoadsValuesOutsideItsChoices();
    void editorFitsTheWindowInOneCaptionColumn();
    void editorScreenshots();
    void badIndexesGiveNeutralValuesAndDebugLines();
    void insertAndRowLayout();
    void rowsAddedOneByOneLaidOutAsAWhole();
    void objectReadFitsItsTableAsQtWould();
    void rowHeightsHeldWhileMeasuring();
    void cellWidgetsShowOnlyOnTheirRows();
    void appendNewMeasureCancelledChangesNothing();
    void curveRoundTripWithChart();
    void colourAndUncheckRepliesForOtherObjectIgnored();
    void twoObjectsShareOneChart();
    void moveWithSingleMeasureChangesNothing();
    void moveDownCarriesCheckedCurve();
    void moveUpPastUnmeasuredRowKeepsItDrawable();
    void rowSelectionWarning();
    void goldenObjectFileRoundTrip();
    void objectFileReportsUnreadableAndDamaged();
    void failedObjectSaveKeepsOldFile();
    void failedMeasurementSaveKeepsOldFile();
    void measurementFileRoundTripThroughObject();
    void fillingWordFollowsLanguage();
    void middleRowReplaceKeepsListsAligned();
    void unreadableMeasurementFileKeepsOldMeasurement_data();
    void unreadableMeasurementFileKeepsOldMeasurement();
    void init()
    {
        agreeing = std::make_unique<ScriptedPrompts>();
        agreeing->unscripted = QMessageBox::Yes;
    }
    // Destroys the old prompts before init makes the next ones. Left to the assignment in init,
    // the new object would be built while the old one still lived, and the old one's destructor
    // would run last.
    void cleanup() { agreeing.reset(); }

private:
    // Removed with its contents when the test object is destroyed. Since tests share it, one that
    // needs a file to be absent must delete it or use a name no other test writes.
    QTemporaryDir dir;
    // The editors ask before Cancel or Esc drop changes; these tests agree unless they say
    // otherwise.
    std::unique_ptr<ScriptedPrompts> agreeing;
};

void TestQTransformer::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariants, so the curve name type has to be known to
    // the meta-type system before a spy on the chart signals is made.
    registerTransformerCheckBoxNameMetaType();
    QVERIFY(dir.isValid());
}

void TestQTransformer::newObjectInitialState()
{
    QTransformer object(true, nullptr, 0);
    // A reference into the object, not a copy, so r shows whatever the record holds at the time it
    // is read.
    const ObjectRecord &r = object.getRecord();
    QCOMPARE(r.manufacturingYear, QDate::currentDate().year());
    QCOMPARE(r.ratedFrequency, 50);
    QCOMPARE(r.phaseCount, 3);
    // Unknown until the user says: no made-up type or calibration date.
    QCOMPARE(r.typeTransformerName, QString());
    QCOMPARE(r.deviceType, QStringLiteral("свип-генератор"));
    QCOMPARE(r.deviceName, QStringLiteral("Орвикс-5"));
    QCOMPARE(r.deviceManufacturerName, QStringLiteral("ООО \"Зелтакс\""));
    QVERIFY(!r.deviceCalibrationDate.isValid());
    // The grounding length is kept as text, while the cable length is a number.
    QCOMPARE(r.cableGroundingLength, QStringLiteral("0"));
    QCOMPARE(r.tankGrounding, false);
    QCOMPARE(r.cableLength, 10.0);
    QVERIFY(r.objectName.isEmpty() && r.commonComments.isEmpty());
    QCOMPARE(object.count(), 0);
    QVERIFY(!object.isModified());
    QVERIFY(object.getObjectFileName().isEmpty());
    // Until a file is set, the directory is a folder under the user's documents; afterwards it is
    // the folder of that file, and the name is given without its path.
    QCOMPARE(object.getObjectDirectory(), TestEnv::documentsDir() + QStringLiteral("/OrvixData"));
    object.setObjectFile(dir.filePath(QStringLiteral("a.orx")));
    QCOMPARE(object.getObjectFileName(), QStringLiteral("a.orx"));
    QCOMPARE(object.getObjectDirectory(), dir.path());

    QTableWidget *table = object.getMeasureTable();
    QCOMPARE(table->columnCount(), 6); // the documented five and the test type
    QStringList headers;
    // Stops at the five documented headers; the sixth column is covered by the count alone.
    for (int c = 0; c < 5; ++c)
        headers << table->horizontalHeaderItem(c)->text();
    QCOMPARE(headers,
             QStringList({"№", "АЧХ", "ФЧХ", "Дата и время съемки", "Идентификатор измерения"}));
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);

    auto *title = object.getSummaryBox()->findChild<QLabel *>(QStringLiteral("summaryTitle"));
    // With no object name yet, the title shows a prompt to the user in place of a name.
    QCOMPARE(title->text(), QStringLiteral("Fill in the transformer information"));
    QCOMPARE(title->font().pixelSize(), 18);
    QCOMPARE(object.getSummaryBox()->findChild<QLabel *>("summaryYear")->text(),
             QString::number(QDate::currentDate().year()));
    QVERIFY(object.getSummaryBox()->findChild<QLabel *>("summaryType")->text().isEmpty());
}

void TestQTransformer::editorShowsNewObjectDefaults()
{
    QTransformer object(false, nullptr, 0);
    withObjectEditor(object, [](QDialog *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Edit Object Data"));
        auto *year = field<QComboBox>(d, "manufacturingYear");
        QCOMPARE(year->currentText(), QString::number(QDate::currentDate().year()));
        QCOMPARE(year->itemText(year->count() - 1), QStringLiteral("1851"));
        // One entry for each year from 1851 to the current one, both included: in 2024 that makes
        // 2024 - 1851 + 1 = 174.
        QCOMPARE(year->count(), QDate::currentDate().year() - 1851 + 1);
        QCOMPARE(field<QSpinBox>(d, "ratedFrequency")->value(), 50);
        QCOMPARE(field<QComboBox>(d, "phaseCount")->currentText(), QStringLiteral("3"));
        QCOMPARE(field<QComboBox>(d, "typeTransformerName")->currentText(), QString());
        QCOMPARE(field<QComboBox>(d, "typeTransformerName")->count(), 10);
        // An invalid calibration date appears as words, not as some default day. The text goes
        // through tr so that the comparison holds in the interface language in use.
        QCOMPARE(field<QDateEdit>(d, "deviceCalibrationDate")->text(),
                 QTransformer::tr("not given"));
        QCOMPARE(field<QLineEdit>(d, "cableGroundingLength")->text(), QStringLiteral("0"));
        QCOMPARE(field<QDoubleSpinBox>(d, "cableLength")->value(), 10.0);
        QVERIFY(!field<QCheckBox>(d, "tankGrounding")->isChecked());
        QCOMPARE(field<QLabel>(d, "deviceType")->text(), QStringLiteral("свип-генератор"));
        QCOMPARE(field<QLabel>(d, "deviceName")->text(), QStringLiteral("Орвикс-5"));
        QCOMPARE(field<QLabel>(d, "deviceManufacturerName")->text(),
                 QStringLiteral("ООО \"Зелтакс\""));
        click(d, "cancelButton");
    });
    QVERIFY(!object.isModified());
}

void TestQTransformer::applyUpdatesSummaryAndNamesCancelKeepsRecord()
{
    QTransformer object(false, nullptr, 0);
    addMeasured(object, 1);
    // Adding the row marked the object modified, so the flag is cleared to let the later check
    // speak for Apply alone.
    object.setUnmodified();
    QSignalSpy named(&object, &QTransformer::transformerNameChanged);
    auto *title = object.getSummaryBox()->findChild<QLabel *>(QStringLiteral("summaryTitle"));

    withObjectEditor(object, [&](QDialog *d) {
        field<QLineEdit>(d, "objectName")->setText(QStringLiteral("Т-7"));
        field<QPlainTextEdit>(d, "maxRatedPower")->setPlainText(QStringLiteral("ВН 40\nНН 40"));
        // Angle brackets check that the field is treated as plain text: the tags must come back as
        // typed and not as formatting.
        field<QPlainTextEdit>(d, "ratedVoltage")->setPlainText(QStringLiteral("<b>110</b>"));
        field<QLineEdit>(d, "measuringOrganisationName")->setText(QStringLiteral("Лаборатория"));
        field<QLineEdit>(d, "objectPlaceName")->setText(QStringLiteral("ПС-1"));
        click(d, "applyButton");
        // Apply leaves the dialog open and shows the name at once.
        QVERIFY(d->isVisible());
        QCOMPARE(title->text(), QStringLiteral("Т-7"));
        // Typed after Apply, so Cancel must drop this and keep what was applied. The question
        // about lost changes is answered Yes by the prompts set up in init.
        field<QLineEdit>(d, "objectLabel")->setText(QStringLiteral("not applied"));
        click(d, "cancelButton");
    });
    QCOMPARE(named.size(), 1);
    QCOMPARE(named[0][0].toString(), QStringLiteral("Т-7"));
    const ObjectRecord &r = object.getRecord();
    QCOMPARE(r.objectName, QStringLiteral("Т-7"));
    QCOMPARE(r.maxRatedPower, QStringLiteral("ВН 40\nНН 40"));
    QCOMPARE(r.ratedVoltage, QStringLiteral("<b>110</b>"));
    QVERIFY(r.objectLabel.isEmpty());
    QVERIFY(object.isModified());
    QCOMPARE(object.getSummaryBox()->findChild<QLabel *>("summaryOrganisation")->text(),
             QStringLiteral("Лаборатория"));
    QCOMPARE(object.getSummaryBox()->findChild<QLabel *>("summaryType")->text(), QString());
    // The object's name is also the identifier of its measurements, so applying it recomposes
    // their names. The OLTC position is empty, hence the two dashes before the date.
    QCOMPARE(object.getMeasure(0)->getMeasureID(), QStringLiteral("Т-7"));
    QCOMPARE(object.getMeasureTable()->item(0, 4)->text(),
             QStringLiteral("A-A-Т-7--03.03.2023-09:05"));

    // Each text edit shows its own field again; an emptied name keeps the old title.
    withObjectEditor(object, [&](QDialog *d) {
        QCOMPARE(field<QPlainTextEdit>(d, "maxRatedPower")->toPlainText(), r.maxRatedPower);
        QCOMPARE(field<QPlainTextEdit>(d, "ratedVoltage")->toPlainText(), r.ratedVoltage);
        QCOMPARE(field<QLineEdit>(d, "objectLabel")->text(), QString());
        // Clearing the name changes the record but not the heading: objectName becomes empty while
        // the title still reads as before.
        field<QLineEdit>(d, "objectName")->clear();
        click(d, "okButton");
    });
    QVERIFY(object.getRecord().objectName.isEmpty());
    QCOMPARE(title->text(), QStringLiteral("Т-7"));

    object.setUnmodified();
    withObjectEditor(object, [&](QDialog *d) {
        field<QLineEdit>(d, "manufacturingPlantName")->setText(QStringLiteral("x"));
        field<QCheckBox>(d, "tankGrounding")->setChecked(true);
        // Closing the window counts as Cancel: neither the plant name nor the grounding box
        // reaches the record, and the object stays unmodified.
        d->close();
    });
    QVERIFY(!object.isModified());
    QVERIFY(object.getRecord().manufacturingPlantName.isEmpty());
    QVERIFY(!object.getRecord().tankGrounding);
}

void TestQTransformer::editorLoadsValuesOutsideItsChoices()
{
    QTransformer object(false, nullptr, 0);
    ObjectRecord r = object.getRecord();
    // The record takes these values as they are; the limits belong to the editor's widgets. Phase
    // count 2, the year 1840 and the type are not among the combo box choices, while 400 and 35
    // lie above the spin box ranges.
    r.phaseCount = 2;
    r.manufacturingYear = 1840;
    r.ratedFrequency = 400;
    r.cableLength = 35;
    r.typeTransformerName = QStringLiteral("Собственный");
    r.deviceCalibrationDate = QDate(2021, 3, 5);
    object.setRecord(r);
    withObjectEditor(object, [](QDialog *d) {
        // A value that is not in a combo box selects nothing, and index -1 shows as empty text.
        // Spin boxes go to their nearest limit: 400 becomes 100 and 35 becomes 20.
        QCOMPARE(field<QComboBox>(d, "phaseCount")->currentIndex(), -1);
        QCOMPARE(field<QComboBox>(d, "phaseCount")->currentText(), QString());
        QCOMPARE(field<QComboBox>(d, "manufacturingYear")->currentIndex(), -1);
        QCOMPARE(field<QComboBox>(d, "typeTransformerName")->currentText(), QString());
        QCOMPARE(field<QSpinBox>(d, "ratedFrequency")->value(), 100);
        QCOMPARE(field<QDoubleSpinBox>(d, "cableLength")->value(), 20.0);
        QCOMPARE(field<QDateEdit>(d, "deviceCalibrationDate")->date(), QDate(2021, 3, 5));
        click(d, "okButton");
    });
    // OK writes back what the widgets show, even though the user changed nothing: an empty
    // selection becomes 0 or empty text, and the limited numbers replace the original 400 and 35.
    // Only a value the widget can hold, such as the calibration date, comes through unchanged.
    QCOMPARE(object.getRecord().phaseCount, 0);
    QCOMPARE(object.getRecord().manufacturingYear, 0);
    QCOMPARE(object.getRecord().ratedFrequency, 100);
    QCOMPARE(object.getRecord().cableLength, 20.0);
    QCOMPARE(object.getRecord().typeTransformerName, QString());
    QCOMPARE(object.getSummaryBox()->findChild<QLabel *>("summaryYear")->text(),
             QStringLiteral("0"));
}

// The editor's pages laid out at the main window's documented size: the first page shows every
// row, the conditions page (20 rows in four sections) scrolls. On each page the captions stand in
// one column and the fields start at one place, the same on both pages.
void TestQTransformer::editorFitsTheWindowInOneCaptionColumn()
{
    QTransformer object(false, nullptr, 0);
    withObjectEditor(object, [](QDialog *d) {
        const QSize window(1098, 649);
        // boundedTo takes the smaller of each dimension, so the result equals the hint exactly
        // when the dialog fits in both width and height.
        QVERIFY2(
            d->sizeHint().boundedTo(window) == d->sizeHint(),
            qPrintable(
                QStringLiteral("%1 x %2").arg(d->sizeHint().width()).arg(d->sizeHint().height())));
        d->resize(window);
        auto *tabs = d->findChild<QTabWidget *>();
        // Collected over both pages, outside the loop, so that a different field column on the
        // second page shows up as a second value.
        QSet<int> fieldStarts;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // Resizing and switching pages merely schedule a new layout. activate() carries it out
            // at once, so the positions read below are current.
            d->layout()->activate();
            // A page may sit in a scroll area or directly in the tab. Widths are measured against
            // what is visible: the viewport in the first case, the page itself in the second.
            auto *scroll = qobject_cast<QScrollArea *>(tabs->widget(i));
            QWidget *page = scroll ? scroll->widget() : tabs->widget(i);
            QWidget *view = scroll ? scroll->viewport() : page;
            page->layout()->activate();
            QSet<int> captionStarts, captionEnds;
            int fields = 0, captions = 0;
            // Direct children only; otherwise the inner parts of combo boxes and spin boxes could
            // be counted as fields.
            for (QWidget *child : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                auto *label = qobject_cast<QLabel *>(child);
                // A caption is a label ending in a spaced colon. Other children count as fields if
                // they have an object name, which takes in the read-only device labels as well.
                if (label && label->text().endsWith(QLatin1String(" : "))) {
                    ++captions;
                    captionStarts << label->x();
                    captionEnds << label->geometry().right();
                } else if (!child->objectName().isEmpty()) {
                    ++fields;
                    // Positions inside two different pages cannot be compared directly, so they
                    // are converted to the dialog's coordinates.
                    fieldStarts << child->mapTo(d, QPoint()).x();
                    // The right edge must lie within the view, so that nobody has to scroll
                    // sideways.
                    QVERIFY2(child->mapTo(view, QPoint(child->width(), 0)).x() <= view->width(),
                             qPrintable(child->objectName()));
                    // A page without a scroll area has to show its last row in full, since there
                    // is no way to reach anything below the edge.
                    if (!scroll)
                        QVERIFY2(child->geometry().bottom() < page->height(),
                                 qPrintable(child->objectName()));
                }
            }
            QCOMPARE(captions, i == 0 ? 19 : 20);
            QCOMPARE(fields, captions);
            // One value in the set means that the captions share one left edge, and likewise one
            // right edge below.
            QCOMPARE(captionStarts.size(), 1);
            QCOMPARE(captionEnds.size(), 1);
            QVERIFY(*captionEnds.begin() < *fieldStarts.begin());
        }
        QCOMPARE(fieldStarts.size(), 1);
        click(d, "cancelButton");
    });
}

// Pictures for people to look at, not a check: run with ORVIX_SCREENSHOT_DIR set. Each page of
// the object editor at the main window's documented size, the conditions page also scrolled to
// its end.
void TestQTransformer::editorScreenshots()
{
    const QString directory = qEnvironmentVariable("ORVIX_SCREENSHOT_DIR");
    if (directory.isEmpty())
        QSKIP("ORVIX_SCREENSHOT_DIR not set");
    QTransformer object(false, nullptr, 0);
    withObjectEditor(object, [directory](QDialog *d) {
        d->resize(1098, 649);
        auto *tabs = d->findChild<QTabWidget *>();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // Lets the event loop lay out and paint the page just opened before it is grabbed.
            QTest::qWait(50);
            QVERIFY(d->grab().save(directory + QStringLiteral("/object-editor-%1.png").arg(i + 1)));
        }
        // The loop leaves the last page open, and this one has to scroll; the picture of its end
        // shows the rows the earlier one cuts off.
        auto *scroll = qobject_cast<QScrollArea *>(tabs->currentWidget());
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTest::qWait(50);
        QVERIFY(d->grab().save(directory + QStringLiteral("/object-editor-2-end.png")));
        click(d, "cancelButton");
    });
}

void TestQTransformer::badIndexesGiveNeutralValuesAndDebugLines()
{
    QTransformer object(true, nullptr, 0);
    addMeasured(object, 1);
    object.setUnmodified();
    // Started after the set-up, so the list holds lines from the calls below and nothing earlier.
    DebugCapture log;

    // For a row that does not exist the neutral answer is that it is empty, so callers do not go
    // on to draw it.
    QVERIFY(object.isMeasureEmpty(1));
    QCOMPARE(object.countRanges(-1), 0);
    QCOMPARE(object.getGeneratorAmplitude(7), 0.0);
    // Measurement 0 exists but has one range, so index 1 fails at the second level and the line
    // says settings index. getStopFrequency(3, 0) fails at the first and says measure index.
    QCOMPARE(object.getCountPointsPerDecade(0, 1), quint16(0));
    QCOMPARE(object.getCountPointsPerDecade(0, 0), quint16(10));
    QCOMPARE(object.getStopFrequency(3, 0), 0.0);
    QCOMPARE(object.getMeasureName(1), QString());
    object.clearAChData(1);
    object.addMeasurementSettingsSet(1, 1, 2, 3, 4);
    // Insertion accepts 0 up to count(), the latter meaning append. With one row, 3 is out of
    // range and gives two lines, one for the count and one for the index.
    object.insertMeasure(3, false);
    object.setMeasureChecked(1, true, true);
    object.setCurrentCheckBoxColor(1, 0, Qt::red, true);
    object.deleteMeasure(-1);
    // The order is that of the calls. The valid call for range 0 adds no line, and neither do the
    // bad indexes given to getMeasureName, clearAChData and addMeasurementSettingsSet. The double
    // spaces come from qDebug, which puts a space between its items.
    QCOMPARE(log.lines(), QStringList({
                              "isMeasureEmpty index ERROR:  1",
                              "countRanges index ERROR:  -1",
                              "getGeneratorAmplitude index ERROR:  7",
                              "getCountPointsPerDecade settings index ERROR:  1",
                              "getStopFrequency measure index ERROR:  3",
                              "insertMeasure index ERROR count:  1",
                              "insertMeasure index ERROR index:  3",
                              "setMeasureChecked index ERROR:  1",
                              "setCurrentCheckBoxColor index ERROR:  1",
                              "deleteMeasure index ERROR:  -1",
                          }));
    QCOMPARE(object.count(), 1);
    QCOMPARE(object.countRanges(0), 1);
    // None of the refused calls may mark the object as changed.
    QVERIFY(!object.isModified());
}

void TestQTransformer::insertAndRowLayout()
{
    QTransformer object(false, nullptr, 0);
    object.insertMeasure(0, true);
    QVERIFY(object.isModified());
    QCOMPARE(object.countRanges(0), 0);
    QTableWidget *table = object.getMeasureTable();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1"));
    // Never measured: no time, a blank date-and-time cell and boxes that cannot be checked.
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral(" "));
    QCOMPARE(table->item(0, 3)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QVERIFY(box(object, 0, 1) && box(object, 0, 2));
    // The object name holds row and column, so it has to be renewed whenever a row's position
    // changes.
    QCOMPARE(box(object, 0, 1)->objectName(), QStringLiteral("checkBox-0-1"));
    QCOMPARE(box(object, 0, 2)->objectName(), QStringLiteral("checkBox-0-2"));
    QVERIFY(!box(object, 0, 1)->isCheckable());
    QVERIFY(!box(object, 0, 2)->isCheckable());

    // Points added directly to the measurement do not by themselves make the boxes checkable here;
    // updateMeasuresCheckable brings them into line with the data.
    object.getMeasure(0)->addAChDataSet(50, -1, 1);
    object.updateMeasuresCheckable();
    QVERIFY(box(object, 0, 1)->isCheckable());
    // false gives the new row its two default ranges. Ranges are only a plan for measuring: with
    // no points there is nothing to draw, so the boxes stay uncheckable.
    object.insertMeasure(1, false);
    QCOMPARE(object.countRanges(1), 2);
    object.updateMeasuresCheckable();
    QVERIFY(!box(object, 1, 2)->isCheckable());
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("2"));
}

// Adding rows one by one lays out only the new row; the table must end up as a layout of the whole
// table would leave it, with wider names and a two-line name arriving late, and rows put in the
// middle.
void TestQTransformer::rowsAddedOneByOneLaidOutAsAWhole()
{
    QTransformer object(false, nullptr, 0);
    QTableWidget *table = object.getMeasureTable();
    table->resize(422, 600);
    table->show();
    const QStringList names = {QStringLiteral("Т-1"), QStringLiteral("Т-1 ТДТН-40000/110"),
                               QStringLiteral("АТ-2\nАТДЦТН-250000/500/220"),
                               QStringLiteral("Т-3")};
    // The name changes at rows 0, 250, 500 and 750, so the wide and the two-line names arrive when
    // many rows already have their size. Each hundredth row goes to the middle: i = 99 lands at 49
    // and i = 999 at 499.
    for (int i = 0; i < 1000; ++i) {
        if (i % 250 == 0) {
            ObjectRecord record = object.getRecord();
            record.objectName = names.at(i / 250);
            object.setRecord(record);
        }
        object.insertMeasure(i % 100 == 99 ? i / 2 : object.count(), true);
    }
    // Taken before Qt's own fitting is called below, since these are the sizes that the row-by-row
    // layout produced.
    QList<int> heights, widths;
    for (int row = 0; row < table->rowCount(); ++row)
        heights << table->rowHeight(row);
    for (int column = 0; column < table->columnCount(); ++column)
        widths << table->columnWidth(column);
    QVERIFY(*std::max_element(heights.cbegin(), heights.cend()) > heights.first()); // two lines

    // The check boxes sit on their cells, where rows were put in the middle and at the end.
    for (const int shown : {250, 999}) {
        table->scrollToItem(table->item(shown, 0));
        QApplication::processEvents();
        // Counts the boxes compared. Without it the loops would pass even if no cell were in view.
        int placed = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            for (const int column : {1, 2}) {
                const QRect cell = table->visualRect(table->model()->index(row, column));
                if (!table->viewport()->rect().intersects(cell))
                    continue;
                QCOMPARE(table->cellWidget(row, column)->geometry(), cell);
                ++placed;
            }
        }
        QVERIFY(placed > 10);
    }

    // Qt now fits the whole table from its contents, and the sizes noted earlier must equal the
    // result.
    table->resizeRowsToContents();
    table->resizeColumnsToContents();
    QApplication::processEvents(); // the last column stretches to the table's width again
    for (int row = 0; row < table->rowCount(); ++row)
        QCOMPARE(heights.at(row), table->rowHeight(row));
    for (int column = 0; column < table->columnCount(); ++column)
        QCOMPARE(widths.at(column), table->columnWidth(column));
}

// An object read from its file has its table fitted in one pass; the sizes must be those of
// Qt's own fitting of every column and then every row: long and two-line names, a never
// measured row, a stopped sweep's warning sign by its date, and a table not yet shown.
void TestQTransformer::objectReadFitsItsTableAsQtWould()
{
    const QString fileName = dir.filePath(QStringLiteral("fitted.orx"));
    {
        QTransformer object(false, nullptr, 0);
        ObjectRecord record = object.getRecord();
        record.objectName = QStringLiteral("АТ-2 АТДЦТН-250000/500/220");
        object.setRecord(record);
        // Twelve measured rows, told apart by times from 9:00 to 9:11. Single rows are then
        // altered to cover the special cases, and the unmeasured row makes thirteen.
        for (int i = 0; i < 12; ++i)
            addMeasured(object, i, QTime(9, i));
        object.getMeasure(3)->setInputTerminalName(QStringLiteral("A\nB"));
        object.getMeasure(5)->setOutputTerminalName(QStringLiteral("Ноль нейтрали обмотки ВН"));
        // The points end at 300 Hz while this second range goes on to 2000000, which is what marks
        // the sweep as stopped.
        object.getMeasure(7)->addMeasurementSettingsSet(300, 2000000, 10, 0.5); // stops short
        object.insertMeasure(object.count(), true);                             // never measured
        QVERIFY(object.saveObjectToXml(fileName));
    }
    for (const bool shown : {false, true}) {
        QTransformer object(false, nullptr, 0);
        QTableWidget *table = object.getMeasureTable();
        if (shown) {
            table->resize(422, 200);
            table->show();
        }
        QVERIFY(object.loadObjectFromXml(fileName).isComplete());
        QCOMPARE(object.count(), 13);
        // Confirms that the sign is really there, because its width is one of the things the
        // fitting has to count in.
        QVERIFY(!table->item(7, 3)->icon().isNull());
        QList<int> heights, widths;
        for (int row = 0; row < table->rowCount(); ++row)
            heights << table->rowHeight(row);
        for (int column = 0; column < table->columnCount(); ++column)
            widths << table->columnWidth(column);
        QVERIFY(heights.at(3) > heights.at(0));

        QHeaderView *header = table->horizontalHeader();
        const bool stretched = header->stretchLastSection();
        // A stretched last column takes the width left over and hides its fitted one, so
        // stretching is turned off while Qt measures and turned on again before the comparison.
        header->setStretchLastSection(false);
        // Every column is first made far too narrow, so a width that matches below was computed by
        // Qt and not simply left over.
        for (int column = 0; column < table->columnCount(); ++column)
            table->setColumnWidth(column, 10);
        table->resizeColumnsToContents();
        table->resizeRowsToContents();
        header->setStretchLastSection(stretched);
        for (int row = 0; row < table->rowCount(); ++row)
            QCOMPARE(heights.at(row), table->rowHeight(row));
        for (int column = 0; column < table->columnCount(); ++column)
            QCOMPARE(widths.at(column), table->columnWidth(column));
    }
}

// During a sweep a row's new contents leave every row where it was; the row is fitted once the
// sweep is over.
void TestQTransformer::rowHeightsHeldWhileMeasuring()
{
    QTransformer object(false, nullptr, 0);
    QTableWidget *table = object.getMeasureTable();
    table->resize(422, 300);
    table->show();
    for (int i = 0; i < 3; ++i)
        object.insertMeasure(object.count(), true);
    const int height = table->rowHeight(0);
    // A point on the screen, noted before the change: if a row above grew, another item or none
    // would lie under it.
    const QPoint under = table->visualItemRect(table->item(2, 4)).center();

    object.setRowHeightsHeld(true);
    // The name shown in the row, made of the terminals' names, grows to three lines.
    object.getMeasure(0)->setInputTerminalName(QStringLiteral("1\n2\n3"));
    // The text itself is updated at once; just the height is held back.
    QVERIFY(table->item(0, 4)->text().contains(QStringLiteral("1\n2\n3")));
    QCOMPARE(table->rowHeight(0), height);
    QCOMPARE(table->itemAt(under), table->item(2, 4));

    // Releasing the hold fits the waiting row. Row 1 did not change, so its height must stay the
    // same.
    object.setRowHeightsHeld(false);
    QVERIFY(table->rowHeight(0) > height);
    QCOMPARE(table->rowHeight(1), height);
}

// Only the check boxes of the rows in view are placed; every other one must be hidden, never
// left where its row was before rows were added, removed or scrolled.
void TestQTransformer::cellWidgetsShowOnlyOnTheirRows()
{
    QTransformer object(false, nullptr, 0);
    QTableWidget *table = object.getMeasureTable();
    table->resize(422, 300);
    table->show();
    // Keyboard focus is given in an active window only, and the last part of this test depends on
    // focus.
    QVERIFY(QTest::qWaitForWindowActive(table));
    for (int i = 0; i < 300; ++i)
        object.insertMeasure(object.count(), true);
    // Run after each change of the table. Boxes in view must be visible, a visible box must lie
    // exactly on its own cell, and a hidden one must not be a child of the viewport.
    const auto check = [&](const char *step) {
        QApplication::processEvents();
        int inView = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            for (const int column : {1, 2}) {
                QWidget *cell = table->cellWidget(row, column);
                const QRect rect = table->visualRect(table->model()->index(row, column));
                const QString where = QStringLiteral("%1: row %2").arg(step).arg(row);
                if (table->viewport()->rect().intersects(rect)) {
                    QVERIFY2(cell->isVisible(), qPrintable(where));
                    ++inView;
                }
                // Applies outside the view too: the focused box may stay visible when scrolled
                // away, but then it has to be at its own row's place.
                if (cell->isVisible())
                    QVERIFY2(cell->geometry() == rect, qPrintable(where));
                // A repaint looks at every child of the viewport: hidden cells wait elsewhere.
                else
                    QVERIFY2(cell->parentWidget() != table->viewport(), qPrintable(where));
            }
        }
        QVERIFY2(inView > 10, step);
    };
    check("added");
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() / 2);
    check("scrolled");
    const int shown = table->rowAt(0);
    // Five rows above the first row in view, so what is on the screen changes position although
    // the insertion itself cannot be seen.
    object.insertMeasure(shown - 5, true); // above the rows in view: they move down a row
    check("put in above");
    object.deleteMeasure(shown - 20);
    check("removed above");
    table->resize(422, 500);
    check("taller");

    // The box with the focus keeps it when its row is scrolled away: hiding it would hand the
    // focus to another box and make that row the current one.
    const int focusRow = table->rowAt(0) + 2;
    table->setCurrentCell(focusRow, 0);
    box(object, focusRow, 1)->setFocus();
    table->scrollToBottom();
    check("scrolled from the focus");
    QCOMPARE(QApplication::focusWidget(), box(object, focusRow, 1));
    QCOMPARE(table->currentRow(), focusRow);
    table->scrollToTop();
    check("back at the top");
}

void TestQTransformer::appendNewMeasureCancelledChangesNothing()
{
    QTransformer object(false, nullptr, 0);
    // Queued before appendNewMeasure, which blocks while its dialog is open.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("New"));
        dialog->reject();
    });
    object.appendNewMeasure(QStringLiteral("New"));
    QCOMPARE(object.count(), 0);
    QCOMPARE(object.getMeasureTable()->rowCount(), 0);
    QVERIFY(!object.isModified());

    QTimer::singleShot(
        0, [] { qobject_cast<QDialog *>(QApplication::activeModalWidget())->accept(); });
    object.appendNewMeasure(QStringLiteral("New"));
    QCOMPARE(object.count(), 1);
    QCOMPARE(object.getMeasureTable()->rowCount(), 1);
    // Accepting the dialog unchanged keeps the two default ranges of a new measurement.
    QCOMPARE(object.countRanges(0), 2);
    QVERIFY(object.isModified());
}

// The chart's side of a curve's life: data out when checked, colour back, removal when unchecked.
void TestQTransformer::curveRoundTripWithChart()
{
    // Object index 1, so the replies below must carry 1 as their second argument to be accepted.
    QTransformer object(false, nullptr, 1);
    addMeasured(object, 1);
    addMeasured(object, 2);
    QSignalSpy sent(&object, &QTransformer::checkBoxSendData);
    QSignalSpy removed(&object, &QTransformer::uncheckBoxSendData);

    // The arguments are row, amplitude and phase. Only the phase curve is asked for, so one signal
    // leaves with the frequencies, the phases of tag 2 and a name made of measurement name, object
    // index, row and kind.
    object.setMeasureChecked(1, false, true);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0][0].value<QList<double>>(), QList<double>({100, 200, 300}));
    QCOMPARE(sent[0][1].value<QList<double>>(), QList<double>({2, 2, 2}));
    const auto name = sent[0][2].value<QTransformer::TransformerCheckBoxName>();
    QCOMPARE(name.measureName, object.getMeasureName(1));
    QCOMPARE(name.transformerIndex, 1);
    QCOMPARE(name.measureIndex, 1);
    QCOMPARE(name.ampOrPhase, 2);

    // The arguments are row, object index, colour and whether the curve is the amplitude. false
    // points to the phase, so column 2 is painted and column 1 stays plain.
    object.setCurrentCheckBoxColor(1, 1, QColor(0x12, 0xab, 0xef), false);
    QCOMPARE(cellStyle(object, 1, 2), QStringLiteral("background-color: #12abef"));
    QCOMPARE(cellStyle(object, 1, 1), QString());

    // Unchecking from the chart's side has the same effects as a click: the box is cleared, the
    // removal signal goes out and the cell loses its colour.
    object.setMeasureUnchecked(1, 1, false);
    QVERIFY(!box(object, 1, 2)->isChecked());
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][0].value<QTransformer::TransformerCheckBoxName>().measureIndex, 1);
    QCOMPARE(cellStyle(object, 1, 2), QString());

    object.setMeasureChecked(0, true, false);
    QCOMPARE(sent.last()[1].value<QList<double>>(), QList<double>({-1, -1, -1}));
    // The phase box of row 1 is already clear, so only the amplitude box of row 0 gives a signal
    // and the total goes from 1 to 2.
    object.uncheckAllMeasures();
    QCOMPARE(removed.size(), 2);
    QVERIFY(!box(object, 0, 1)->isChecked());
}

void TestQTransformer::colourAndUncheckRepliesForOtherObjectIgnored()
{
    QTransformer object(true, nullptr, 0);
    addMeasured(object, 1);
    object.setMeasureChecked(0, true, true);
    QSignalSpy removed(&object, &QTransformer::uncheckBoxSendData);
    DebugCapture log;

    object.setCurrentCheckBoxColor(0, 1, Qt::red, true);
    // Row 5 does not exist here, yet no debug line may appear: the object index is compared first,
    // and a reply for another object is dropped before its row is looked at.
    object.setCurrentCheckBoxColor(5, 1, Qt::red, true);
    object.setMeasureUnchecked(0, 1, true);
    QCOMPARE(cellStyle(object, 0, 1), QString());
    QVERIFY(box(object, 0, 1)->isChecked());
    QCOMPARE(removed.size(), 0);
    QVERIFY(log.lines().isEmpty());
}

// Both objects talk to the same chart, as the main window connects them; each paints and unchecks
// only its own boxes.
void TestQTransformer::twoObjectsShareOneChart()
{
    QAFRChart chart(false);
    QTransformer main(false, nullptr, 0);
    QTransformer compared(false, nullptr, 1);
    // The chart's replies go to both objects, and the object index in them decides which one acts.
    // The connections work directly, so a colour has arrived by the time setMeasureChecked
    // returns.
    for (QTransformer *object : {&main, &compared}) {
        connect(object, &QTransformer::checkBoxSendData, &chart, &QAFRChart::addChart);
        connect(object, &QTransformer::uncheckBoxSendData, &chart, &QAFRChart::removeChart);
        connect(&chart, &QAFRChart::sendCurrentGraphColor, object,
                &QTransformer::setCurrentCheckBoxColor);
        connect(&chart, &QAFRChart::unselectCheckbox, object, &QTransformer::setMeasureUnchecked);
        addMeasured(*object, 1);
    }

    compared.setMeasureChecked(0, true, false);
    QCOMPARE(chart.getGraphRecords().size(), 1);
    QCOMPARE(chart.getGraphRecords()[0].transformerIndex, 1);
    QVERIFY(cellStyle(compared, 0, 1).startsWith(QStringLiteral("background-color: #")));
    QCOMPARE(cellStyle(main, 0, 1), QString());

    main.setMeasureChecked(0, false, true);
    QCOMPARE(chart.getGraphRecords().size(), 2);
    QVERIFY(cellStyle(main, 0, 2).startsWith(QStringLiteral("background-color: #")));
    QCOMPARE(cellStyle(compared, 0, 2), QString());

    // Sent as the chart would send it, for row 0 of object 1, amplitude. The object clears its box
    // and answers with uncheckBoxSendData, and that removes the curve, so the records go from 2 to
    // 1.
    emit chart.unselectCheckbox(0, 1, true);
    QVERIFY(!box(compared, 0, 1)->isChecked());
    QVERIFY(box(main, 0, 2)->isChecked());
    QCOMPARE(chart.getGraphRecords().size(), 1);
    QCOMPARE(chart.getGraphRecords()[0].transformerIndex, 0);
    QCOMPARE(cellStyle(compared, 0, 1), QString());
}

void TestQTransformer::moveWithSingleMeasureChangesNothing()
{
    QTransformer object(false, nullptr, 0);
    addMeasured(object, 1);
    object.setUnmodified();
    object.getMeasureTable()->setCurrentCell(0, 0);
    object.moveMeasureDown(0);
    object.moveMeasureUp(0);
    QVERIFY(!object.isModified());

    addMeasured(object, 2);
    object.setUnmodified();
    // Rows are compared by pointer, which shows whether the measurements changed places whatever
    // their contents.
    QMeasurement *first = object.getMeasure(0);
    object.getMeasureTable()->setCurrentCell(0, 0);
    // Up from the first row and down from the last have nowhere to go and must leave order and
    // modified flag alone.
    object.moveMeasureUp(0);
    object.getMeasureTable()->setCurrentCell(1, 0);
    object.moveMeasureDown(1);
    QCOMPARE(object.getMeasure(0), first);
    QVERIFY(!object.isModified());
}

void TestQTransformer::moveDownCarriesCheckedCurve()
{
    QTransformer object(false, nullptr, 0);
    addMeasured(object, 1, QTime(9, 0));
    addMeasured(object, 2, QTime(10, 0));
    addMeasured(object, 3, QTime(11, 0));
    QMeasurement *moved = object.getMeasure(0);
    object.setMeasureChecked(0, true, false);
    object.setCurrentCheckBoxColor(0, 0, Qt::blue, true);
    object.setUnmodified();
    // Both spies start after the box is checked, so they record the move alone.
    QSignalSpy sent(&object, &QTransformer::checkBoxSendData);
    QSignalSpy removed(&object, &QTransformer::uncheckBoxSendData);

    object.getMeasureTable()->setCurrentCell(0, 0);
    object.moveMeasureDown(0);

    QCOMPARE(object.getMeasure(1), moved);
    // The chart knows a curve by its row, so a move has to withdraw it under the old row 0 and
    // send it again under row 1, with the same data and the new place.
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][0].value<QTransformer::TransformerCheckBoxName>().measureIndex, 0);
    QCOMPARE(sent.size(), 1);
    const auto name = sent[0][2].value<QTransformer::TransformerCheckBoxName>();
    QCOMPARE(name.measureIndex, 1);
    QCOMPARE(name.ampOrPhase, 1);
    QCOMPARE(name.measureName, moved->getMeasureName());
    QCOMPARE(sent[0][1].value<QList<double>>(), QList<double>({-1, -1, -1}));
    QVERIFY(!box(object, 0, 1)->isChecked());
    QVERIFY(box(object, 1, 1)->isChecked());
    // The old cell lost its colour; the chart's reply paints the new one.
    QCOMPARE(cellStyle(object, 0, 1), QString());
    // No chart is connected here, so the test gives its reply itself, for the row the curve now
    // has.
    object.setCurrentCheckBoxColor(1, 0, Qt::blue, true);
    QCOMPARE(cellStyle(object, 1, 1), QStringLiteral("background-color: #0000ff"));

    QCOMPARE(object.getMeasureTable()->currentRow(), 1);
    // The times show which measurement is where: the one from 9:00 has gone down and the one from
    // 10:00 up, while the numbers in the first column stay in order.
    QCOMPARE(object.getMeasureTable()->item(1, 3)->text(), QStringLiteral("03.03.2023 09:00"));
    QCOMPARE(object.getMeasureTable()->item(0, 3)->text(), QStringLiteral("03.03.2023 10:00"));
    QCOMPARE(object.getMeasureTable()->item(1, 0)->text(), QStringLiteral("2"));
    QVERIFY(object.isModified());
}

void TestQTransformer::moveUpPastUnmeasuredRowKeepsItDrawable()
{
    QTransformer object(false, nullptr, 0);
    object.insertMeasure(0, true);
    addMeasured(object, 5);
    object.getMeasureTable()->setCurrentCell(1, 0);
    object.setMeasureChecked(1, false, true);
    QSignalSpy sent(&object, &QTransformer::checkBoxSendData);

    object.moveMeasureUp(1);
    QVERIFY(!object.isMeasureEmpty(0));
    // Whether a box can be checked must move with the data, and before the check mark does: a box
    // that is not checkable would not keep it. The empty measurement takes its uncheckable boxes
    // down with it.
    QVERIFY(box(object, 0, 2)->isCheckable());
    QVERIFY(box(object, 0, 2)->isChecked());
    QVERIFY(!box(object, 1, 2)->isCheckable());
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0][2].value<QTransformer::TransformerCheckBoxName>().measureIndex, 0);
    QCOMPARE(object.getMeasureTable()->currentRow(), 0);
}

void TestQTransformer::rowSelectionWarning()
{
    ScriptedPrompts user;
    QTransformer object(false, nullptr, 0);
    // true asks quietly; false also tells the user what to do. Both calls return false while no
    // row is selected.
    QVERIFY(!object.isRowSelected(true));
    QVERIFY(user.prompts.isEmpty());
    QVERIFY(!object.isRowSelected(false));
    QCOMPARE(user.kinds(), QStringList({"information"}));
    // The message belongs to the parent given to the constructor, which is null here.
    QCOMPARE(user.prompts[0].parent, nullptr);
    QCOMPARE(user.prompts[0].title, QStringLiteral("Таблица измерений"));
    QCOMPARE(user.prompts[0].text,
             QStringLiteral("Внимание! Выберите пожалуйста строку в таблице измерений и "
                            "повторите попытку."));
    addMeasured(object, 1);
    object.getMeasureTable()->setCurrentCell(0, 0);
    QVERIFY(object.isRowSelected(false));
    QCOMPARE(user.prompts.size(), 1);
}

// The golden file reads into an object and is written again byte for byte.
void TestQTransformer::goldenObjectFileRoundTrip()
{
    ScriptedPrompts user;
    QTransformer object(false, nullptr, 0);
    QSignalSpy started(&object, &QTransformer::startOpen);
    QSignalSpy stopped(&object, &QTransformer::stopOpen);
    const FileReadResult result =
        object.loadObjectFromXml(TestEnv::fixture(QStringLiteral("object.orx")));
    QVERIFY(result.isComplete());
    QVERIFY(user.prompts.isEmpty());
    QCOMPARE(started.size(), 1);
    QCOMPARE(started[0][0].toString(), QStringLiteral("Transformer Data Loading"));
    QCOMPARE(started[0][2].toInt(), 37);
    QCOMPARE(stopped.size(), 1);
    QVERIFY(!object.isModified());

    QCOMPARE(object.getObjectName(), QStringLiteral("Т-1"));
    QCOMPARE(object.getRecord().deviceCalibrationDate, QDate(2021, 3, 5));
    QCOMPARE(object.getRecord().cableLength, 12.5);
    QVERIFY(object.getRecord().tankGrounding);
    QCOMPARE(object.count(), 2);
    QCOMPARE(object.getMeasureTable()->rowCount(), 2);
    // The date is shown unpadded by this getter, but as 04.03.2023 inside the composed name
    // checked below.
    QCOMPARE(object.getMeasure(1)->getDateMeasureString(), QStringLiteral("4.3.2023"));
    QCOMPARE(object.getMeasure(1)->getGeneratorAmplitude(), 10.0);
    QCOMPARE(object.getMeasure(0)->getFrequency(1), 1234570.0);
    // Every name built later needs the object's name as the measurement's identifier, so loading
    // has to pass it on.
    QCOMPARE(object.getMeasure(0)->getMeasureID(), QStringLiteral("Т-1"));
    QCOMPARE(object.getMeasureTable()->item(1, 4)->text(),
             QStringLiteral("B-b-Т-1-5-04.03.2023-10:40"));
    QCOMPARE(object.getSummaryBox()->findChild<QLabel *>("summaryTitle")->text(),
             QStringLiteral("Т-1"));
    object.updateMeasuresCheckable();
    QVERIFY(box(object, 1, 1)->isCheckable());

    const QString copy = dir.filePath(QStringLiteral("copy.orx"));
    // Marks the object so that the check after saving shows that a successful save clears the
    // flag.
    object.setModified();
    QVERIFY(object.saveObjectToXml(copy));
    QVERIFY(!object.isModified());
    // Fixes order, spacing and number format of the written file. A deliberate change of the
    // format needs a new fixture.
    QCOMPARE(fileBytes(copy), fileBytes(TestEnv::fixture(QStringLiteral("object.orx"))));
}

void TestQTransformer::objectFileReportsUnreadableAndDamaged()
{
    ScriptedPrompts user;
    {
        QTransformer object(false, nullptr, 0);
        QSignalSpy started(&object, &QTransformer::startOpen);
        const QString missing = dir.filePath(QStringLiteral("missing.orx"));
        const FileReadResult result = object.loadObjectFromXml(missing);
        QVERIFY(!result.opened);
        // A file that cannot be opened ends the load before startOpen, so no progress display is
        // begun that would need a stop.
        QCOMPARE(started.size(), 0);
        QCOMPARE(user.kinds(), QStringList({"warning"}));
        QCOMPARE(user.prompts[0].title, QStringLiteral("Orvix"));
        QVERIFY(user.prompts[0].text.startsWith("Cannot read file " + missing + ":\n"));
    }
    user.prompts.clear();
    {
        const QByteArray whole = fileBytes(TestEnv::fixture(QStringLiteral("object.orx")));
        const QString cut = dir.filePath(QStringLiteral("cut.orx"));
        // The cut falls inside the second measurement. The first is read in full and the second
        // has been started, so the object keeps two rows, the latter without points.
        QVERIFY(writeBytes(cut, whole.left(whole.indexOf("<Date>4.3.2023"))));
        QTransformer object(false, nullptr, 0);
        QSignalSpy stopped(&object, &QTransformer::stopOpen);
        const FileReadResult result = object.loadObjectFromXml(cut);
        QVERIFY(result.opened);
        QVERIFY(result.parseError);
        // stopOpen has to come on a damaged file too, or a progress display begun by startOpen
        // would stay open.
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(object.count(), 2);
        QVERIFY(object.isMeasureEmpty(1));
        QVERIFY(!object.isModified());
        QCOMPARE(user.kinds(), QStringList({"warning"}));
        QVERIFY(user.prompts[0].text.startsWith(
            QStringLiteral("File %1 is damaged at line %2, column %3:\n")
                .arg(cut)
                .arg(result.line)
                .arg(result.column)));
        // One full stop, not the reader's and the sentence's.
        QVERIFY2(!user.prompts[0].text.endsWith(QLatin1String("..")),
                 qPrintable(user.prompts[0].text));
    }
}

void TestQTransformer::failedObjectSaveKeepsOldFile()
{
    ScriptedPrompts user;
    QTransformer object(false, nullptr, 0);
    QVERIFY(object.loadObjectFromXml(TestEnv::fixture(QStringLiteral("object.orx"))).isComplete());
    const QString path = dir.filePath(QStringLiteral("kept.orx"));
    const QByteArray old("previous contents");
    QVERIFY(writeBytes(path, old));
    object.setModified();
    {
        // Keeps files from growing past 1024 bytes while it is in scope, so the save starts
        // normally and then fails midway, as on a full disk.
        FileSizeLimit limit(1024);
        QVERIFY(!object.saveObjectToXml(path));
    }
    QCOMPARE(fileBytes(path), old);
    // The flag must survive a failed save; otherwise the user could close the object without being
    // told that it is not stored.
    QVERIFY(object.isModified());
    QCOMPARE(user.kinds(), QStringList({"warning"}));
    QCOMPARE(user.prompts[0].title, QStringLiteral("Orvix"));
    QVERIFY(user.prompts[0].text.startsWith("Cannot write file " + path + ":\n"));
    QVERIFY2(user.prompts[0].text.endsWith(QString::fromLocal8Bit(std::strerror(EFBIG)) + "."),
             qPrintable(user.prompts[0].text));
    // The name filter includes hidden files, so a partly written temporary file left beside the
    // target would be found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("kept"),
             QStringList({"kept.orx"}));

    const QString nowhere = dir.filePath(QStringLiteral("no/such/dir/a.orx"));
    QVERIFY(!object.saveObjectToXml(nowhere));
    QCOMPARE(user.prompts.size(), 2);
    QVERIFY(user.prompts[1].text.startsWith("Cannot write file " + nowhere + ":\n"));

    // With the limit gone the same object saves in full, which shows that the failed attempts did
    // not harm its data.
    QVERIFY(object.saveObjectToXml(path));
    QCOMPARE(fileBytes(path), fileBytes(TestEnv::fixture(QStringLiteral("object.orx"))));
}

void TestQTransformer::failedMeasurementSaveKeepsOldFile()
{
    QTransformer object(true, nullptr, 0);
    addMeasured(object, 1);
    const QString path = dir.filePath(QStringLiteral("kept.orxd"));
    const QByteArray old("previous measurement");
    QVERIFY(writeBytes(path, old));
    {
        FileSizeLimit limit(512);
        QVERIFY(!object.saveMeasureToXml(0, path));
    }
    QCOMPARE(fileBytes(path), old);
    // Started after the save under the size limit, so that one leaves no line here. The failures
    // of this method are seen in the debug lines and the return value.
    DebugCapture log;
    QVERIFY(!object.saveMeasureToXml(0, dir.filePath(QStringLiteral("no/such/a.orxd"))));
    QVERIFY(!object.saveMeasureToXml(1, path));
    QCOMPARE(log.lines(), QStringList({"saveMeasureToXml ERROR: Cannot write file",
                                       "saveMeasureToXml index ERROR:  1"}));
}

// The measurement fixture read into an object and saved again comes out byte for byte; reading
// it also takes over the object's identification from the file.
void TestQTransformer::measurementFileRoundTripThroughObject()
{
    ScriptedPrompts user;
    QTransformer object(false, nullptr, 0);
    addMeasured(object, 1);
    QSignalSpy started(&object, &QTransformer::startOpen);
    QSignalSpy progress(&object, &QTransformer::openProgress);
    QVERIFY(object.replaceMeasureFromXml(0, TestEnv::fixture(QStringLiteral("measurement.orxd"))));
    QVERIFY(user.prompts.isEmpty());
    // Inserting the row had marked the object modified; after reading a measurement from its file
    // the flag is clear.
    QVERIFY(!object.isModified());
    QCOMPARE(started.size(), 1);
    QCOMPARE(started[0][0].toString(), QStringLiteral("Measure measurement.orxd Loading"));
    QCOMPARE(started[0][2].toInt(), 5);
    QCOMPARE(progress.size(), 6);

    // The names contain characters with a meaning in XML, so they check that markup is escaped on
    // writing and restored on reading. The serial number is kept as text, so 0042 does not lose
    // its zeros.
    QCOMPARE(object.getObjectName(), QStringLiteral("Т-1 <блок 2>"));
    QCOMPARE(object.getRecord().manufacturingPlantName, QStringLiteral("Завод & Ко"));
    QCOMPARE(object.getRecord().deviceSerialNumber, QStringLiteral("0042"));
    QMeasurement *measure = object.getMeasure(0);
    QCOMPARE(measure->getOutputTerminalName(), QStringLiteral("B"));
    QCOMPARE(measure->getPreviousPositionOLTC(), QStringLiteral("4"));
    QCOMPARE(measure->getFillingString(), QStringLiteral("yes"));
    QCOMPARE(measure->count(), 3);
    QCOMPARE(measure->countRanges(), 2);
    QVERIFY(box(object, 0, 1)->isCheckable());

    const QString copy = dir.filePath(QStringLiteral("copy.orxd"));
    QVERIFY(object.saveMeasureToXml(0, copy));
    // Saving a single measurement does not save the object: the flag was clear after the reading
    // and is set now.
    QVERIFY(object.isModified());
    QCOMPARE(fileBytes(copy), fileBytes(TestEnv::fixture(QStringLiteral("measurement.orxd"))));
}

// The filling word is written in the interface language; a file in either language reads back.
void TestQTransformer::fillingWordFollowsLanguage()
{
    QTranslator russian;
    QVERIFY(russian.load(QStringLiteral(":/Orvix_ru.qm")));
    const QString path = dir.filePath(QStringLiteral("filled.orxd"));
    {
        QTransformer object(false, nullptr, 0);
        addMeasured(object, 1);
        object.getMeasure(0)->setFillingString(QStringLiteral("yes"));
        // Installed around the save alone, and removed before the result is checked, so a failure
        // cannot leave the other tests running in Russian.
        QCoreApplication::installTranslator(&russian);
        const bool saved = object.saveMeasureToXml(0, path);
        QCoreApplication::removeTranslator(&russian);
        QVERIFY(saved);
    }
    QVERIFY(fileBytes(path).contains("<FluidFilled>да</FluidFilled>"));
    QTransformer object(false, nullptr, 0);
    addMeasured(object, 1);
    // Read without the translator: the Russian word in the file has to come back as the internal
    // yes.
    QVERIFY(object.replaceMeasureFromXml(0, path));
    QCOMPARE(object.getMeasure(0)->getFillingString(), QStringLiteral("yes"));
}

void TestQTransformer::middleRowReplaceKeepsListsAligned()
{
    QTransformer object(false, nullptr, 0);
    addMeasured(object, 1);
    addMeasured(object, 2);
    addMeasured(object, 3);
    // Both boxes are checked, so replacing the row has to send two removals, one for amplitude and
    // one for phase.
    object.setMeasureChecked(1, true, true);
    QSignalSpy removed(&object, &QTransformer::uncheckBoxSendData);
    QVERIFY(object.replaceMeasureFromXml(1, TestEnv::fixture(QStringLiteral("measurement.orxd"))));
    // The old row's curves left the chart first.
    QCOMPARE(removed.size(), 2);

    QCOMPARE(object.count(), 3);
    QCOMPARE(object.getMeasureTable()->rowCount(), 3);
    QCOMPARE(object.getMeasureTable()->item(1, 3)->text(), QStringLiteral("03.03.2023 09:05"));
    QSignalSpy sent(&object, &QTransformer::checkBoxSendData);
    // The amplitudes now come from the file and not from tag 2, under the same row number.
    object.setMeasureChecked(1, true, false);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0][1].value<QList<double>>(), QList<double>({-3.25, -41.0625, -60.5}));
    QCOMPARE(sent[0][2].value<QTransformer::TransformerCheckBoxName>().measureIndex, 1);
    // The row behind the replaced one must keep its own data, the phases of tag 3, and its index
    // 2.
    object.setMeasureChecked(2, false, true);
    QCOMPARE(sent[1][1].value<QList<double>>(), QList<double>({3, 3, 3}));
    QCOMPARE(sent[1][2].value<QTransformer::TransformerCheckBoxName>().measureIndex, 2);
    // Each box still names its own row to the chart.
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(box(object, row, 1)->objectName(), QStringLiteral("checkBox-%1-1").arg(row));
        QCOMPARE(box(object, row, 2)->objectName(), QStringLiteral("checkBox-%1-2").arg(row));
    }
}

void TestQTransformer::unreadableMeasurementFileKeepsOldMeasurement_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("textStart");
    const QByteArray whole = fileBytes(TestEnv::fixture(QStringLiteral("measurement.orxd")));
    // This row and the empty one have the same contents; exists tells a file that is not there
    // from one of zero length, and the two give different messages.
    QTest::newRow("missing") << QByteArray() << false << "Cannot read file ";
    QTest::newRow("cut inside MeasurementResult")
        << whole.left(whole.indexOf("<Point phase=\"0.5\"")) << true << "File ";
    QTest::newRow("empty") << QByteArray() << true << "File ";
    QTest::newRow("not XML") << QByteArray("PK\x03\x04 zip") << true << "File ";
}

void TestQTransformer::unreadableMeasurementFileKeepsOldMeasurement()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, exists);
    QFETCH(QString, textStart);
    const QString path = dir.filePath(QStringLiteral("bad.orxd"));
    // The data rows use one path, so the file of an earlier row has to go before the missing case
    // can mean anything.
    QFile::remove(path);
    if (exists)
        QVERIFY(writeBytes(path, contents));

    ScriptedPrompts user;
    QTransformer object(false, nullptr, 0);
    addMeasured(object, 1);
    addMeasured(object, 2);
    QMeasurement *old = object.getMeasure(1);
    object.setMeasureChecked(1, true, false);
    const QString nameBefore = object.getObjectName();
    object.setUnmodified();
    QSignalSpy removed(&object, &QTransformer::uncheckBoxSendData);

    QVERIFY(!object.replaceMeasureFromXml(1, path));
    // The same pointer as before: the file must be read successfully before the old measurement is
    // given up. Its points, its check mark and its curve on the chart are therefore untouched.
    QCOMPARE(object.getMeasure(1), old);
    QCOMPARE(old->count(), 3);
    QVERIFY(box(object, 1, 1)->isChecked());
    QCOMPARE(removed.size(), 0);
    // The identification that a whole file would hand to the object must not be taken from a
    // damaged one.
    QCOMPARE(object.getObjectName(), nameBefore);
    QVERIFY(!object.isModified());
    QCOMPARE(user.kinds(), QStringList({"warning"}));
    QVERIFY2(user.prompts[0].text.startsWith(textStart + path), qPrintable(user.prompts[0].text));
    // A file that opened but could not be parsed is reported with its position; a missing file has
    // none.
    if (exists)
        QVERIFY(user.prompts[0].text.contains(QStringLiteral(", column ")));
}

// The cell of a checked box takes its curve's colour; the tick in it must stay readable on dark
// and on light colours, and the cell is plain again once unchecked.
void TestQTransformer::tickStandsOutOfTheCellColour()
{
    QTransformer object(false, nullptr, 0);
    addMeasured(object, 1);
    QTableWidget *table = object.getMeasureTable();
    table->resize(420, 200);
    table->show();
    QVERIFY(QTest::qWaitForWindowExposed(table));
    box(object, 0, 1)->setChecked(true);
    // Gives the part of the box's pixels whose grey value lies less than 60 from that of the
    // wanted colour, as a number from 0 to 1.
    const auto share = [&](const QColor &wanted) {
        const QImage image = box(object, 0, 1)->grab().toImage();
        int hits = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                hits += qAbs(qGray(image.pixel(x, y)) - qGray(wanted.rgb())) < 60 ? 1 : 0;
        return double(hits) / (image.width() * image.height());
    };
    const struct
    {
        QColor cell;
        // The two cells have grey values of 21 and 215, so a white tick on the first and a black
        // one on the second are each more than 200 away. The background cannot be counted as tick.
        QColor tick;
    } cases[] = {{QColor(0, 0, 139), Qt::white}, {QColor(255, 230, 80), Qt::black}};
    for (const auto &c : cases) {
        object.setCurrentCheckBoxColor(0, 0, c.cell, true);
        // The tick is thin, so one hundredth of the box is enough to show that it was drawn in the
        // readable colour.
        QVERIFY2(share(c.tick) > 0.01, qPrintable(c.cell.name()));
    }
    // Both the cell and the box itself get a style for the colour, so both have to be cleared.
    box(object, 0, 1)->setChecked(false);
    QCOMPARE(cellStyle(object, 0, 1), QString());
    QCOMPARE(box(object, 0, 1)->styleSheet(), QString());
}

ORVIX_TEST_MAIN(TestQTransformer)
#include "tst_qtransformer.moc"
