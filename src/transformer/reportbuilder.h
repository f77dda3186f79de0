#pragma once

#include "measurement/qachdataset.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QThreadPool>
#include <QUrl>
#include <QWaitCondition>
#include <optional>

class QCPAxis;
class QCustomPlot;
class QWidget;

// The pieces of the object report that need no object: filling templates, assembling the
// document, drawing a measurement's chart image and writing the PDF.
namespace ReportBuilder {

// Paragraph that ends a printed page; every measurement page starts with one and one stands
// between consecutive pages.
QString pageBreak();

// A field value as it may enter the HTML document: markup characters escaped, line breaks as <br>.
QString escapeValue(const QString &value);

// A value followed by its unit after a no-break space; an empty value stays empty, with no unit.
QString withUnit(const QString &value, const QString &unit);

// Free text with a value on each line ("ВН 250", "НН 40 МВА"): every line that ends in a digit
// gets the unit after a no-break space; a line that names its own unit, or ends in a word, stays
// as typed.
QString withUnitPerLine(const QString &text, const QString &unit);

// Replaces every placeholder word of the template by its value in one pass over the template, so
// text that a value brings in is never taken for a placeholder. Values must already be escaped.
QString fillPlaceholders(const QString &html, const QHash<QString, QString> &values);

// Title page followed by the measurement pages, with a page break between consecutive pages.
QString assemble(const QString &title, const QStringList &pages);

// The text of the configured template when it can be read, the built-in one otherwise.
QString readTemplate(const QString &configuredFile, const QString &builtInFile);

struct AxisRange
{
    double lower = 0.0;
    double upper = 0.0;
};

// Value axis of the report chart: at least -floor..floor, widened by 3 % at each end.
AxisRange valueRange(double lowest, double highest, double floor);

// Frequency axis: lowest to highest, or +-10 % around a single frequency.
AxisRange frequencyRange(double lowest, double highest);

// The frequency axis every chart of one report shares, so that its pages compare at a glance:
// 20 Hz to 2 MHz, widened to lowest..highest where those reach further (the object's widest
// range). Values that are not positive frequencies are ignored.
constexpr double reportLowestFrequency = 20.0;
constexpr double reportHighestFrequency = 2e6;
AxisRange reportFrequencyAxis(double lowest = reportLowestFrequency,
                              double highest = reportHighestFrequency);

// A figure as the report prints it: the decimal point of the C form written as a comma, and a
// minus sign for a hyphen-minus. Text that is not a figure ("n/a", a date) stays as it is.
QString decimalComma(const QString &figure);

// A table heading that wraps only between words or at a soft hyphen: each long word of Russian or
// English letters gets soft hyphens between its syllables, and a word without letters to part
// ("R_MF", "|Y-X|") is kept whole.
QString hyphenated(const QString &heading);

// A report chart laid out on host: both frequency axes logarithmic with one shared ticker, their
// sub-grid shown, ticks labelled with their units ("100 Гц", "10 кГц", "1 МГц"), value ticks with
// the decimal comma; the top axis visible.
QCustomPlot *createChart(QWidget *host);
// Gives a frequency axis of a report chart its ticks and their labels.
void setFrequencyTicks(QCPAxis *axis, QCustomPlot *plot);

// The report's image of the chart (by default 650 x 400 at scale 2, 300 dots per inch), then
// deletes the chart and its layout from the host.
QImage chartImage(QCustomPlot *plot, QWidget *host, const QSize &size = QSize(650, 400));

// Writes a chart image as a PNG file; false when it was not written.
bool savePng(const QImage &image, const QString &fileName);

// Saves the chart as the report's image (by default 650 x 400, at scale 2), then deletes it and
// its layout from the host. Returns whether the file was written.
bool saveChart(QCustomPlot *plot, const QString &fileName, QWidget *host,
               const QSize &size = QSize(650, 400));

// A measurement's report chart laid out on host: amplitude (blue, left axis) and phase (red,
// right axis) over frequency, with the legend under it, on the given frequency axis (by default
// the report's, widened to the points). Null when there are no points.
QCustomPlot *measurementChart(const QList<QAChDataSet> &points, QWidget *host,
                              const std::optional<AxisRange> &frequencyAxis = std::nullopt);

// The size in pixels of a measurement's chart image.
constexpr QSize chartImageSize(1300, 800);

// The image of measurementChart at 650 x 400 and scale 2; a null image when there are no points.
QImage renderChartImage(const QList<QAChDataSet> &points, QWidget *host,
                        const std::optional<AxisRange> &frequencyAxis = std::nullopt);

// Renders that image to a PNG file. Returns false when the file was not written.
bool renderChartPng(const QList<QAChDataSet> &points, const QString &fileName, QWidget *host);

// The chart images of one report, each under the name of its temporary PNG file. Every chart is
// expected before the document is made; a document on another thread then waits for a chart
// only when it reaches it, while the charts are drawn. Each chart drawn is written to its file
// on a thread of its own; nothing reads those files back. Destroying it waits for the files.
class ReportImages
{
public:
    // writeFiles false: the charts live in memory only, for a report that needs no files.
    explicit ReportImages(bool writeFiles = true);
    ~ReportImages();
    ReportImages(const ReportImages &) = delete;
    ReportImages &operator=(const ReportImages &) = delete;

    void expect(const QString &fileName, const QSize &size = chartImageSize);
    // The size in pixels of the image expected under that name; empty when none is.
    QSize expectedSize(const QUrl &name);

    // The chart drawn: hands it to a document waiting for it and starts writing its file.
    void add(const QString &fileName, const QImage &image);

    // No more charts will be drawn: a chart still missing is given as a null image.
    void finish();

    // The chart of that name once drawn; nothing for a name that was not expected.
    std::optional<QImage> image(const QUrl &name);
    bool expects(const QUrl &name);

    // Waits until every file is written; the names of those that could not be.
    QStringList waitForFiles();

private:
    struct Chart
    {
        QString fileName;
        QImage image;
        QSize size;
        bool drawn = false;
        bool written = false;
    };
    QMutex mutex;
    QWaitCondition drawn;
    QHash<QUrl, Chart> charts;
    bool finished = false;
    bool writeFiles = true;
    QThreadPool writers;
};

// The report document of html, to be laid out and printed on any thread: its image elements that
// name a chart take the image from memory, once it is drawn.
class ReportDocument : public QTextDocument
{
public:
    ReportDocument(ReportImages &images, const QString &html);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QSizeF imageSize(QString name);

    ReportImages &images;
};

// Name of the temporary chart image of the measurement at position index.
QString temporaryImageName(const QString &workDir, int index);

// Deletes the temporary chart images from the work directory.
void removeTemporaryImages(const QString &workDir);

// Page margins of the report in millimetres: left, top, right, bottom.
QMarginsF reportMargins();

// Writes the document as PDF with the report's margins and the footer of each page dated date;
// the file is replaced only once the new one is complete. Returns false, with the reason in
// errorText, when it could not be written.
bool writePdf(QTextDocument &document, const QString &fileName, QString *errorText = nullptr,
              const QDate &date = QDate::currentDate());
// The same for the parts of one report (see partsAtPageBreaks), laid out each on its own and
// written one after the other as the whole document would be.
bool writePdf(const QList<QTextDocument *> &parts, const QString &fileName,
              QString *errorText = nullptr, const QDate &date = QDate::currentDate());

// A report's HTML cut at each pageBreak(): every part after the first begins with a paragraph
// and the break, so that laid out on its own its first page holds only those and its other pages
// lie as they do in the whole document (where the page before ends in a bottom margin of at most
// a heading's top margin, as every page of the report does). A document of many tables takes
// much longer to lay out whole than part by part.
QStringList partsAtPageBreaks(const QString &html);

} // namespace ReportBuilder
