#pragma once

#include "analysis/testplan.h"
#include "filereadresult.h"
#include "measurement/qachdataset.h"
#include "modifiedflag.h"
#include "objectrecord.h"
#include "reportform.h"
#include "testtypereadings.h"
#include "transformercheckboxname.h"

#include <QColor>
#include <QFileInfo>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class ObjectEditorForm;
class QCheckBox;
class QFile;
class QGroupBox;
class QTableWidget;
class QTransformerModuleSettings;
class QWidget;
class QMeasurement;
namespace ReportBuilder {
class ReportImages;
}
class TestReport;
struct MeasurementBlock;
struct MeasurementIdentity;

// The measured object: its descriptive record, its ordered list of measurements with the
// measurement table (two curve check boxes per row), the summary box and the object data editor
// (these two live in ObjectEditorForm, built on first use). Where no widgets can exist (a
// QCoreApplication), the object keeps its list without the table.
// Every index argument is a table row, equal to the measurement's position in the list.
class QTransformer : public QObject
{
    Q_OBJECT

public:
    using TransformerCheckBoxName = ::TransformerCheckBoxName;

    // transformerIndex: 0 for the main object, 1 for the compared one; it names this object in
    // every exchange with the chart.
    // The measurement table's column after the documented five.
    static constexpr int testTypeColumn = 5;

    explicit QTransformer(bool debug, QObject *parent = nullptr, int transformerIndex = 0);
    ~QTransformer() override;

    // Record and file identity.
    QString getObjectName() const { return record.objectName; }
    const ObjectRecord &getRecord() const { return record; }
    // Replaces the record as the object file does: directly, without any change signal.
    void setRecord(const ObjectRecord &newRecord) { record = newRecord; }
    // Every measurement as its file block, in the table's order: what a save writes.
    QList<MeasurementBlock> blocks() const;
    int getTransformerIndex() const { return transformerIndex; }
    void setObjectFile(const QString &path);
    QString getObjectFilePath() const;
    QString getObjectFileName() const;
    QString getObjectDirectory();
    bool isModified() const { return modified; }

    // The widgets the main window places in its docks; the object keeps owning them.
    QTableWidget *getMeasureTable() const;
    QGroupBox *getSummaryBox();
    // Hidden widget in which the report lays out the chart it renders; built on first use.
    QWidget *getPlotHostWidget();

    // Measurement list.
    int count() const { return int(measurements.size()); }
    // The measurement at index, nullptr for a bad index.
    QMeasurement *getMeasure(int index) const;
    // The row of the measurement, -1 when it is not the object's; looked for from the last row,
    // where new measurements go.
    int measureIndexOf(const QMeasurement *measure) const;
    void appendNewMeasure(const QString &title);
    void insertMeasure(int index, bool fromFile);
    void deleteMeasure(int index);
    void moveMeasureUp(int index);
    void moveMeasureDown(int index);
    // A copy of the measurement at index without its points, date and time, in the row below it;
    // false for a bad index.
    bool duplicateMeasure(int index);
    // Takes the row's curves off the chart, then deletes the measurement.
    void removeMeasure(int index);
    // Appends one measurement per planned sweep with the stored default ranges and the previous
    // measurement's conditions; returns the row of the first one, -1 when the plan is empty.
    int appendPlannedMeasures(const QList<TestPlan::Sweep> &plan);
    // The connection a new measurement starts from: of the standard set for the object's vector
    // group (a three-phase YNd11 unit's where the description gives none that reads), in the
    // marking the test plan uses, the first row none of the measurements was made with; once
    // every row has one, the row after the last measurement's, going round the set again.
    std::optional<TestPlan::Sweep> nextStandardSweep() const;
    TestType getTestType(int index) const;

    // Forwarding to the measurement at index.
    void sortMeasure(int index);
    bool isMeasureEmpty(int index);
    void appendAChDataSet(int index, const QList<QAChDataSet> &points);
    int countRanges(int index);
    double getGeneratorAmplitude(int index);
    void editMeausre(const QString &title, int index);
    void setMeasurementDateTime(int index, const QDate &date, const QTime &time);
    quint16 getCountPointsPerDecade(int measureIndex, int rangeIndex);
    double getMeasurementTime(int measureIndex, int rangeIndex);
    double getStartFrequency(int measureIndex, int rangeIndex);
    double getStopFrequency(int measureIndex, int rangeIndex);
    QString getMeasureName(int index) const;
    void clearAChData(int index);
    void addMeasurementSettingsSet(int index, double startFrequency, double stopFrequency,
                                   ushort countPointsPerDecade, double measurementTime);

    // Table and check boxes.
    void addRowInTable(int index);
    void fillTable();
    bool isRowSelected(bool silent);
    // The row the user sees marked in the table, -1 when none is (asking to choose one unless
    // silent): the current row alone may be unmarked, as the first row is when the table takes
    // the focus.
    int selectedRow(bool silent);
    // Makes row the current row and marks it.
    void selectMeasureRow(int row);
    void setMeasureCheckable(int index);
    void setMeasureChecked(int index, bool amplitude, bool phase);
    void uncheckAllMeasures();
    void updateMeasuresCheckable();

    // Object data editor: loads the record into the editor and runs it modally.
    void editObjectData();

    // Measurement file. Saving replaces the file only once the new one is complete.
    // On failure errorText, when given, receives the system's reason.
    bool saveMeasureToXml(const int &index, const QString &fileName, QString *errorText = nullptr);
    // Reads the file into the measurement at index (created for loading) and the object's
    // identification fields; reports how reading ended and tells nobody.
    FileReadResult loadMeasureFromXml(const int &index, const QString &fileName);
    // Replaces the measurement at index by the one in the file. A file that cannot be opened or
    // is not well-formed leaves the old measurement in place, tells the user and gives false.
    bool replaceMeasureFromXml(const int &index, const QString &fileName);

    // Object file. Saving replaces the file only once the new one is complete; a failure is
    // shown to the user and gives false. Loading keeps whatever was read before a parse error,
    // tells the user about an unreadable or damaged file, and reports how reading ended so that
    // the caller can keep its current object when nothing was read.
    bool saveObjectToXml(const QString &fileName);
    FileReadResult loadObjectFromXml(const QString &fileName);

    // Report: a title page with the record and one page per measurement with its chart image.
    // The PDF replaces fileName only once complete; a failure is shown to the user and gives
    // false.
    bool pdfReport(const QString &fileName);
    // Asks for a printer; nothing is built when the user cancels.
    void printReport();
    void parseTitle(QString &html);
    void parsePage(const int &index, QString &page, const QString &imageFileName);
    QString plotMeasureToPng(const int &index);
    void removeTemporaryImages();
    // One more page after the measurement pages, such as the curve comparison the window shows:
    // given the work directory for its images and the widget to draw on, it gives the page's
    // HTML, or empty text for no page.
    using ReportAppendix = std::function<QString(const QString &workDir, QWidget *host)>;
    void setReportAppendix(ReportAppendix appendix) { reportAppendix = std::move(appendix); }
    // The free text of the report's last page, above the signature lines; empty leaves room to
    // write by hand.
    QString getReportConclusion() const { return reportConclusion; }
    void setReportConclusion(const QString &text) { reportConclusion = text; }
    // The report's last page: the conclusion and the signature lines, dated date.
    QString conclusionPage(const QDate &date);
    // Adds the conclusion, dated, as a new line of the object's comments.
    void keepConclusionInComments(const QString &text, const QDate &date);

    // The form pdfReport and printReport make; the full protocol unless set.
    ReportForm getReportForm() const { return reportForm; }
    void setReportForm(ReportForm form) { reportForm = form; }
    // The form to offer: the one last chosen (rememberReportForm), or else the test report for
    // an object whose sweeps have test types and the full protocol otherwise.
    ReportForm preferredReportForm();
    void rememberReportForm(ReportForm form);
    // The earlier test of the same object the test report compares with (the compared object);
    // none compares the phases with each other.
    void setReportBaseline(QTransformer *baseline) { reportBaseline = baseline; }
    // The conclusion the test report's verdicts give, for the engineer to edit.
    QString draftConclusion();

signals:
    void error(QString s);
    void transformerNameChanged(QString name);
    void checkBoxSendData(QList<double> xArray, QList<double> yArray,
                          TransformerCheckBoxName checkBoxName);
    void uncheckBoxSendData(TransformerCheckBoxName checkBoxName);
    void objectDeleting();
    void openProgress(int value);
    void startOpen(QString text, int min, int max);
    void stopOpen();
    // The modified flag was set or cleared; the object's file was set.
    void modifiedChanged(bool modified);
    void objectFileChanged(QString path);
    // The measurements of two rows were exchanged (moved up or down).
    void measuresSwapped(int upper, int lower);

public slots:
    // While a sweep runs the rows keep their heights, so that none moves under the pointer; the
    // rows that changed meanwhile are fitted to their contents when the hold ends.
    void setRowHeightsHeld(bool held);
    void setMeasureUnchecked(int measureIndex, int transInd, bool ampOrPhase);
    void setCurrentCheckBoxColor(int measureIndex, int transformerIndex, QColor color,
                                 bool ampOrPhase);
    void setModified();
    void setUnmodified();
    void refreshTable();
    // The cells of one row read again from its measurement, as refreshTable reads every row.
    void refreshRow(int row);

private slots:
    void editCurrentRow();
    void applied();
    void canceled();
    void setMeasureIDs(QString name);
    void mainTransformerDataUpdate();
    void drawCheckedCharts(int state);

private:
    // The date, name and completeness cells of a row, refitted (or due to be) when they changed.
    void refreshRowCells(int row);
    bool isMeasureIndexValid(int index) const { return index >= 0 && index < count(); }
    bool isRowValid(int index) const;
    bool checkMeasureIndex(int index, const char *logText) const;
    void logIndexError(const char *logText, int index) const;
    void connectMeasure(QMeasurement *measure);
    QWidget *createCheckBoxCell(int row, int kind);
    static void paintCheckBoxCell(QWidget *cell, const QColor &color);
    // Rows from `from` on take their row number into their names again.
    void renameCheckBoxes(int from = 0);
    void numberRows(int from);
    void resizeTable();
    void resizeNewRow(int row);
    void widenColumnFor(int row, int column);
    int cellWidth(int row, int column) const;
    // While held, the table is neither refreshed nor resized; releasing it refreshes it once if
    // anything asked for that meanwhile. Reading a file renames every measurement several times,
    // and each rename would otherwise refresh every row.
    void setTableUpdatesHeld(bool held);
    void swapRows(int upper);
    void warnUnreadable(const QString &fileName, const FileReadResult &result);
    static bool openForReading(QFile &file, FileReadResult &result);
    // The report's HTML; every measurement with points has its chart expected in images and its
    // index in charted. drawReportCharts then draws those charts; endReport waits for their
    // temporary files and removes them.
    QString buildReportHtml(ReportBuilder::ReportImages &images, QList<int> &charted);
    void drawReportCharts(ReportBuilder::ReportImages &images, const QList<int> &charted);
    void endReport(ReportBuilder::ReportImages &images);
    // The test report's HTML with the name of each group's chart expected in images; the charts
    // are then drawn by drawTestReportCharts.
    QString buildTestReportHtml(const TestReport &report, ReportBuilder::ReportImages &images);
    void drawTestReportCharts(const TestReport &report, ReportBuilder::ReportImages &images);
    TestReport testReport() const;
    // Lays out and writes the report's document to the PDF file, drawing the charts meanwhile;
    // complete, when given, finishes the HTML on the writing thread. byPages lays out each part
    // of the HTML between page breaks on its own (ReportBuilder::partsAtPageBreaks).
    bool writeReportPdf(const QString &html, ReportBuilder::ReportImages &images,
                        const std::function<void()> &drawCharts, const QString &fileName,
                        const std::function<QString(const QString &)> &complete = {},
                        bool byPages = false);

    FileReadResult readMeasureFile(const QString &fileName, MeasurementIdentity &identity,
                                   MeasurementBlock &block);
    void applyMeasureFile(int index, const MeasurementIdentity &identity, MeasurementBlock block);
    static void applyBlock(QMeasurement *measure, MeasurementBlock block);
    static MeasurementBlock blockOf(const QMeasurement *measure);
    static MeasurementBlock conditionsOf(const QMeasurement *measure);
    static void applySweep(QMeasurement *measure, const TestPlan::Sweep &sweep);
    void appendMeasure(QMeasurement *measure);
    void askToChooseRow();
    // newRow: a row just added, whose cells the caller fits to their contents; only that row is
    // read, unless its measurement changes how the object reads as a whole. Without it every
    // measurement is read again where its terminals changed, and every row is shown.
    void refreshTestTypes(int newRow = -1);
    // Shows the type of row, or of every row for -1 or when the object's autotransformer reading
    // is not the one the rows show; newRow as above.
    void showTestTypes(int row, int newRow = -1);
    void measureChanged(QMeasurement *measure);
    void showCompleteness(int row);

    void buildMeasureTable();
    ObjectEditorForm &form();
    void buildObjectDialog();
    void showSummary();

    bool debug;
    int transformerIndex;
    ObjectRecord record;

    QList<QMeasurement *> measurements;
    // Owned; a dock may hold it meanwhile, so a guard tells whether it still exists.
    QPointer<QTableWidget> measureTable;
    QList<QCheckBox *> amplitudeCheckBoxes;
    QList<QCheckBox *> phaseCheckBoxes;
    TestTypeReadings testTypeReadings;
    // Whether the rows' types were read as an autotransformer's.
    bool autotransformerShown = false;
    ModifiedFlag modified{[this](bool value) { emit modifiedChanged(value); }};
    bool tableUpdatesHeld = false;
    bool tableRefreshDue = false;
    // Rows put in while held with their measurements complete: only the types are read again.
    bool testTypesDue = false;
    // The whole table is fitted next: nothing refreshed is fitted by itself.
    bool tableFitDue = false;
    // The rows were made from the file just read and show its measurements as they are.
    bool rowsAsRead = false;
    QIcon incompleteIcon;
    bool rowHeightsHeld = false;
    bool rowResizeDue = false;
    QFileInfo objectFile;
    QTransformerModuleSettings *moduleSettings = nullptr;
    QPointer<QWidget> plotHostWidget;
    ReportAppendix reportAppendix;
    QString reportConclusion;
    QPointer<QTransformer> reportBaseline;
    ReportForm reportForm = ReportForm::FullProtocol;

    std::unique_ptr<ObjectEditorForm> editorForm;
    // The record has been shown in the summary once; a form built later starts showing it.
    bool summaryShown = false;
};
