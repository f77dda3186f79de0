/*
 * Builds an object report from text to PDF: fills HTML templates, draws measurement charts as
 * images and prints the finished documents. Values must be escaped before fillPlaceholders(), and
 * assemble() joins the pages into one HTML text, which partsAtPageBreaks() can cut again for
 * layout in parts. measurementChart() draws on a host widget, and chartImage() turns the chart
 * into an image and frees the host for the next. ReportImages passes these images between threads
 * under one mutex: expect() comes before the ReportDocument is made, add() delivers a chart, and
 * finish() releases whoever still waits.
 */
#include "reportbuilder.h"

#include "common/figures.h"
#include "common/savefile.h"
#include "measurement/sweepcompleteness.h"
#include "reportpages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

namespace ReportBuilder {

QString pageBreak()
{
    return QStringLiteral("<p style=\"page-break-after:always\"></p>");
}

QString escapeValue(const QString &value)
{
    // Escaping comes first, or the inserted break tags would be escaped too. CR LF goes before the
    // lone LF, so that no CR is left behind.
    QString escaped = value.toHtmlEscaped();
    escaped.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return escaped;
}

QString withUnit(const QString &value, const QString &unit)
{
    if (value.trimmed().isEmpty())
        return value;
    return value + QChar::Nbsp + unit;
}

QString withUnitPerLine(const QString &text, const QString &unit)
{
    // The match takes the last digit with the blanks after it and only looks ahead at the line
    // end. "ВН 250" followed by blanks thus loses them and gains the unit, while its CR and LF are
    // kept.
    static const QRegularExpression lastDigit(QStringLiteral("(\\d)[ \t]*(?=\r?$)"),
                                              QRegularExpression::MultilineOption);
    QString result = text;
    return result.replace(lastDigit, QStringLiteral("\\1") + QChar::Nbsp + unit);
}

QString fillPlaceholders(const QString &html, const QHash<QString, QString> &values)
{
    // Whole runs of Latin letters are looked up, so the key Name does not match inside NameFull,
    // and a key with a digit or underscore is never found. Tag names in the template are looked up
    // as well, so a key must not equal one.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    QString result;
    result.reserve(html.size() * 2);
    qsizetype last = 0;
    auto it = word.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const auto found = values.constFind(match.captured());
        if (found == values.constEnd())
            continue;
        result += QStringView(html).mid(last, match.capturedStart() - last);
        result += found.value();
        last = match.capturedEnd();
    }
    result += QStringView(html).mid(last);
    return result;
}

QString assemble(const QString &title, const QStringList &pages)
{
    QString html = title;
    for (int i = 0; i < pages.size(); ++i) {
        html += pages.at(i);
        if (i + 1 < pages.size())
            html += pageBreak();
    }
    return html;
}

QString readTemplate(const QString &configuredFile, const QString &builtInFile)
{
    for (const QString &name : {configuredFile, builtInFile}) {
        if (name.isEmpty())
            continue;
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
    }
    return QString();
}

AxisRange valueRange(double lowest, double highest, double floor)
{
    double lo = std::min(-floor, lowest);
    double hi = std::max(floor, highest);
    // hi is widened first and lo then uses the wider span: for -40 to 1 with floor 2, the span -40
    // to 2 ends as about -41.3 to 3.26.
    hi = hi + 0.03 * (hi - lo);
    lo = lo - 0.03 * (hi - lo);
    return {lo, hi};
}

AxisRange frequencyRange(double lowest, double highest)
{
    // Equal ends would give an axis of no width; a single 1000 Hz becomes 900 to 1100.
    if (lowest < highest)
        return {lowest, highest};
    return {lowest * 0.9, lowest * 1.1};
}

AxisRange reportFrequencyAxis(double lowest, double highest)
{
    AxisRange axis{reportLowestFrequency, reportHighestFrequency};
    // NaN fails the comparison and infinity fails isfinite(), so neither reaches the axis. Points
    // from 100 to 5e6 give 20 to 5e6: the range can grow but not shrink.
    if (lowest > 0.0 && std::isfinite(lowest))
        axis.lower = std::min(axis.lower, lowest);
    if (highest > 0.0 && std::isfinite(highest))
        axis.upper = std::max(axis.upper, highest);
    return axis;
}

QString decimalComma(const QString &figure)
{
    return Figures::decimalComma(figure);
}

namespace {

bool isVowel(QChar c)
{
    static const QString vowels = QStringLiteral("аеёиоуыэюяaeiouy");
    return vowels.contains(c.toLower());
}

// Soft hyphens between the syllables of one word: after a vowel that a consonant follows, or
// between two consonants once a vowel has come, keeping at least two letters on each side and
// never before ь, ъ or й.
QString hyphenatedWord(const QString &word)
{
    const qsizetype n = word.size();
    if (n < 7)
        return word;
    static const QString sticky = QStringLiteral("ьъйЬЪЙ");
    QString result;
    for (qsizetype i = 0; i < n; ++i) {
        result += word[i];
        const qsizetype rest = n - i - 1;
        // Besides keeping two letters on each side, this guard makes word[i - 1] and word[i + 2]
        // below valid indexes.
        if (i < 1 || rest < 2 || sticky.contains(word[i + 1]))
            continue;
        const bool vowelBefore = isVowel(word[i]);
        bool vowelAfter = false;
        for (qsizetype k = i + 1; k < n && !vowelAfter; ++k)
            vowelAfter = isVowel(word[k]);
        bool vowelSoFar = false;
        for (qsizetype k = 0; k <= i && !vowelSoFar; ++k)
            vowelSoFar = isVowel(word[k]);
        if (!vowelAfter || !vowelSoFar)
            continue;
        // A vowel takes a break only before a consonant and a vowel, and two consonants are parted
        // only between vowels. "Частота" becomes Час-то-та, while the three consonants inside
        // "контроль" stay together.
        const bool breakAfterVowel = vowelBefore && !isVowel(word[i + 1]) && isVowel(word[i + 2]);
        const bool betweenConsonants =
            !vowelBefore && !isVowel(word[i + 1]) && isVowel(word[i - 1]) && isVowel(word[i + 2]);
        if (breakAfterVowel || betweenConsonants)
            result += QChar::SoftHyphen;
    }
    return result;
}

} // namespace

QString hyphenated(const QString &heading)
{
    static const QRegularExpression word(QStringLiteral("\\p{L}+"));
    QString result;
    qsizetype last = 0;
    auto it = word.globalMatch(heading);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(heading).mid(last, match.capturedStart() - last);
        // Letters joined to digits or underscores are a symbol, not a word.
        const qsizetype before = match.capturedStart() - 1;
        const qsizetype after = match.capturedEnd();
        const auto joined = [&](qsizetype i) {
            return i >= 0 && i < heading.size() &&
                   (heading[i] == QLatin1Char('_') || heading[i].isDigit());
        };
        result +=
            joined(before) || joined(after) ? match.captured() : hyphenatedWord(match.captured());
        last = after;
    }
    result += QStringView(heading).mid(last);
    return result;
}

namespace {

// Decades labelled with their units, as the engineer reads them: "100 Гц", "10 кГц", "1 МГц".
class FrequencyTicker : public QCPAxisTickerLog
{
protected:
    QString getTickLabel(double tick, const QLocale &locale, QChar, int) override
    {
        if (tick >= 1e6)
            return SweepCompleteness::tr("%1 MHz").arg(locale.toString(tick / 1e6, 'g', 3));
        if (tick >= 1e3)
            return SweepCompleteness::tr("%1 kHz").arg(locale.toString(tick / 1e3, 'g', 3));
        return SweepCompleteness::tr("%1 Hz").arg(locale.toString(tick, 'g', 3));
    }
};

QSharedPointer<QCPAxisTicker> frequencyTicker(QCustomPlot *plot)
{
    static const char *const property = "reportFrequencyTicker";
    QSharedPointer<QCPAxisTicker> ticker = plot->xAxis->ticker();
    // The property records that the chart's shared ticker has been made. Later calls take it from
    // xAxis, so the first call for a chart must be the one for xAxis, where setFrequencyTicks()
    // then installs it.
    if (!plot->property(property).toBool()) {
        ticker.reset(new FrequencyTicker);
        plot->setProperty(property, true);
    }
    return ticker;
}

} // namespace

void setFrequencyTicks(QCPAxis *axis, QCustomPlot *plot)
{
    axis->setScaleType(QCPAxis::stLogarithmic);
    axis->setTicker(frequencyTicker(plot));
    axis->grid()->setSubGridVisible(true);
}

QCustomPlot *createChart(QWidget *host)
{
    auto *layout = new QVBoxLayout;
    auto *plot = new QCustomPlot;
    layout->addWidget(plot);
    // A widget takes a layout only when it has none, so the host must be free here; chartImage()
    // deletes this layout before the host is used again.
    host->setLayout(layout);
    // Value ticks with the decimal comma and a true minus, as the report's tables have them.
    QLocale russian(QLocale::Russian, QLocale::Russia);
    russian.setNumberOptions(QLocale::OmitGroupSeparator);
    plot->setLocale(russian);

    for (QCPAxis *axis : {plot->xAxis, plot->xAxis2})
        setFrequencyTicks(axis, plot);
    plot->xAxis2->setVisible(true);
    plot->xAxis->setLabel(QStringLiteral("Частота"));
    return plot;
}

QImage chartImage(QCustomPlot *plot, QWidget *host, const QSize &size)
{
    // As QCustomPlot::savePng draws it: at scale 2 (the chart lays itself out for the size
    // given), 300 dots per inch.
    QImage image = plot->toPixmap(size.width(), size.height(), 2.0).toImage();
    const int dotsPerMeter = qRound(300 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // The chart goes before the layout that held it. The caller's plot pointer is invalid from
    // here on, and the host can take a new chart.
    delete plot;
    delete host->layout();
    return image;
}

bool savePng(const QImage &image, const QString &fileName)
{
    // The old file is removed first, so a failed save cannot leave an earlier chart under this
    // name. For PNG, quality 100 means the least compression and does not alter the pixels.
    QFile::remove(fileName);
    return !image.isNull() && image.save(fileName, "PNG", 100);
}

bool saveChart(QCustomPlot *plot, const QString &fileName, QWidget *host, const QSize &size)
{
    return savePng(chartImage(plot, host, size), fileName);
}

QCustomPlot *measurementChart(const QList<QAChDataSet> &points, QWidget *host,
                              const std::optional<AxisRange> &frequencyAxis)
{
    // Returns before the host is touched. The minmax_element() results below are dereferenced and
    // need at least one point.
    if (points.isEmpty())
        return nullptr;

    QCustomPlot *plot = createChart(host);
    plot->yAxis->setLabel(QStringLiteral("Амплитуда, дБ"));
    plot->yAxis2->setLabel(QStringLiteral("Фаза, °"));
    plot->yAxis2->setVisible(true);
    plot->yAxis->setLabelColor(Qt::blue);
    plot->yAxis->setTickLabelColor(Qt::blue);
    plot->yAxis2->setLabelColor(Qt::red);
    plot->yAxis2->setTickLabelColor(Qt::red);

    QCPGraph *amplitude = plot->addGraph(plot->xAxis, plot->yAxis);
    amplitude->setPen(QPen(Qt::blue));
    amplitude->setName(ReportPages::tr("Amplitude"));
    QCPGraph *phase = plot->addGraph(plot->xAxis, plot->yAxis2);
    phase->setPen(QPen(Qt::red));
    phase->setName(ReportPages::tr("Phase"));
    ReportPages::addLegend(plot);

    QVector<double> f, a, p;
    f.reserve(points.size());
    a.reserve(points.size());
    p.reserve(points.size());
    for (const QAChDataSet &point : points) {
        f.append(point.frequency);
        a.append(point.amplitude);
        p.append(point.phase);
    }
    // setData() sorts by frequency, so the points may come in any order.
    amplitude->setData(f, a);
    phase->setData(f, p);
    const auto [fLo, fHi] = std::minmax_element(f.cbegin(), f.cend());
    const auto [aLo, aHi] = std::minmax_element(a.cbegin(), a.cend());
    const auto [pLo, pHi] = std::minmax_element(p.cbegin(), p.cend());
    const AxisRange fr = frequencyAxis ? *frequencyAxis : reportFrequencyAxis(*fLo, *fHi);
    plot->xAxis->setRange(fr.lower, fr.upper);
    plot->xAxis2->setRange(fr.lower, fr.upper);
    // The floors keep a nearly flat curve from being blown up to the full height: amplitudes all
    // at 0 dB get an axis of about -2.12 to 2.12.
    const AxisRange ar = valueRange(*aLo, *aHi, 2.0);
    plot->yAxis->setRange(ar.lower, ar.upper);
    const AxisRange pr = valueRange(*pLo, *pHi, 5.0);
    plot->yAxis2->setRange(pr.lower, pr.upper);
    return plot;
}

QImage renderChartImage(const QList<QAChDataSet> &points, QWidget *host,
                        const std::optional<AxisRange> &frequencyAxis)
{
    QCustomPlot *plot = measurementChart(points, host, frequencyAxis);
    return plot ? chartImage(plot, host) : QImage();
}

bool renderChartPng(const QList<QAChDataSet> &points, const QString &fileName, QWidget *host)
{
    // Without points nothing is drawn and a file already there is kept; the result then says
    // whether one exists.
    if (points.isEmpty())
        return QFile::exists(fileName);
    return savePng(renderChartImage(points, host), fileName);
}

ReportImages::ReportImages(bool writeFiles) : writeFiles(writeFiles)
{
    // One thread is left for other work: eight give seven writers, and a single one still gives
    // one.
    writers.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

ReportImages::~ReportImages()
{
    // finish() releases documents blocked in image(). The pool is then drained, because its tasks
    // use the mutex and the charts of this object.
    finish();
    writers.waitForDone();
}

namespace {

// The name of an image as the document asks for it: the image element's source resolved
// against the document's (empty) base.
QUrl resourceName(const QUrl &name)
{
    return QUrl().resolved(name);
}

} // namespace

void ReportImages::expect(const QString &fileName, const QSize &size)
{
    const QMutexLocker lock(&mutex);
    Chart chart;
    chart.fileName = fileName;
    chart.size = size;
    // With no files to write, a chart counts as written from the start, so waitForFiles() does not
    // report it.
    chart.written = !writeFiles;
    charts.insert(resourceName(QUrl(fileName)), chart);
}

QSize ReportImages::expectedSize(const QUrl &name)
{
    const QMutexLocker lock(&mutex);
    const auto chart = charts.constFind(resourceName(name));
    return chart == charts.constEnd() ? QSize() : chart->size;
}

void ReportImages::add(const QString &fileName, const QImage &image)
{
    const QUrl name = resourceName(QUrl(fileName));
    {
        const QMutexLocker lock(&mutex);
        Chart &chart = charts[name];
        chart.image = image;
        chart.drawn = true;
    }
    drawn.wakeAll();
    if (!writeFiles)
        return;
    // The PNG is written outside the lock, so documents can take other charts meanwhile. The entry
    // is looked up again afterwards, as a reference kept from before could be invalid once the
    // hash has changed.
    writers.start([this, name, fileName, image] {
        const bool written = savePng(image, fileName);
        const QMutexLocker lock(&mutex);
        charts[name].written = written;
    });
}

void ReportImages::finish()
{
    {
        // Set under the mutex, so that a thread between its test of finished and its wait cannot
        // miss the wake-up.
        const QMutexLocker lock(&mutex);
        finished = true;
    }
    drawn.wakeAll();
}

std::optional<QImage> ReportImages::image(const QUrl &name)
{
    const QUrl key = resourceName(name);
    QMutexLocker lock(&mutex);
    auto chart = charts.constFind(key);
    if (chart == charts.constEnd())
        return std::nullopt;
    // A wake-up may be for another chart, hence the loop. The mutex is released during the wait,
    // so the iterator is fetched again after it. The thread that draws the charts must not ask for
    // one it has still to draw, or it would block itself.
    while (!chart->drawn && !finished) {
        drawn.wait(&mutex);
        chart = charts.constFind(key);
    }
    return chart->image;
}

bool ReportImages::expects(const QUrl &name)
{
    const QUrl key = resourceName(name);
    const QMutexLocker lock(&mutex);
    return charts.contains(key);
}

QStringList ReportImages::waitForFiles()
{
    // Once the pool is idle no task changes the charts, so they are read without the lock; add()
    // must not run at the same time. When files are wanted, a chart expected but never drawn is
    // listed too.
    finish();
    writers.waitForDone();
    QStringList unwritten;
    for (auto chart = charts.cbegin(); chart != charts.cend(); ++chart) {
        if (!chart->written)
            unwritten.append(chart->fileName);
    }
    return unwritten;
}

ReportDocument::ReportDocument(ReportImages &images, const QString &html) : images(images)
{
    setHtml(html);
    // Laid out on a thread other than the GUI's, an image element given only its width takes
    // the image's own height. Each image element gets the size it gets on the GUI thread, the
    // missing side in the image's proportions; a chart's from the size every chart has, so that
    // the document is laid out and printed up to a chart while the chart is still being drawn.
    QList<std::pair<QTextFragment, QTextImageFormat>> sized;
    // Formats are only collected here and set in the loop below, because setting them would alter
    // the fragments being walked.
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextImageFormat image = it.fragment().charFormat().toImageFormat();
            if (!image.isValid())
                continue;
            const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
            const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
            if (hasWidth && hasHeight)
                continue;
            const QSizeF own = imageSize(image.name());
            if (own.isEmpty())
                continue;
            if (!hasWidth && !hasHeight) {
                image.setWidth(own.width());
                image.setHeight(own.height());
            } else if (hasWidth) {
                // A width of 650 with an own size of 1300 x 800 gives a height of 400.
                image.setHeight(qRound(qRound(image.width()) * own.height() / own.width()));
            } else {
                image.setWidth(qRound(qRound(image.height()) * own.width() / own.height()));
            }
            sized.append({it.fragment(), image});
        }
    }
    for (const auto &[fragment, image] : sized) {
        QTextCursor cursor(this);
        cursor.setPosition(fragment.position());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        cursor.setCharFormat(image);
    }
}

QSizeF ReportDocument::imageSize(QString name)
{
    if (name.startsWith(QLatin1String(":/")))
        name.prepend(QLatin1String("qrc"));
    const QUrl url(name);
    const QSize expected = images.expectedSize(url);
    // Answered before resource() is called, which would go through loadResource() and wait for the
    // chart to be drawn.
    if (!expected.isEmpty())
        return expected;
    const QVariant data = resource(QTextDocument::ImageResource, url);
    if (data.userType() == QMetaType::QImage)
        return qvariant_cast<QImage>(data).deviceIndependentSize();
    QImage image;
    // resource() may give an image, its encoded bytes or nothing, and loading by name is the last
    // resort. If that fails too, the null image has an empty size and the constructor skips the
    // element.
    if (data.userType() != QMetaType::QByteArray || !image.loadFromData(data.toByteArray()))
        image.load(url.isLocalFile() ? url.toLocalFile() : name);
    return image.deviceIndependentSize();
}

QVariant ReportDocument::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource) {
        // A chart that is null ends as an empty variant without asking the base class; only names
        // that were not expected go on to it.
        if (const std::optional<QImage> chart = images.image(name))
            return chart->isNull() ? QVariant() : QVariant(*chart);
    }
    return QTextDocument::loadResource(type, name);
}

QString temporaryImageName(const QString &workDir, int index)
{
    // removeTemporaryImages() looks for the same prefix, so the two must change together.
    return workDir + QStringLiteral("/~tmpImage") + QString::number(index) + QStringLiteral(".png");
}

void removeTemporaryImages(const QString &workDir)
{
    const QDir dir(workDir);
    const QStringList names = dir.entryList({QStringLiteral("~tmpImage*")}, QDir::Files);
    for (const QString &name : names)
        QFile::remove(dir.filePath(name));
}

QMarginsF reportMargins()
{
    // The left margin leaves room for binding; what is left across holds the 650 px chart.
    return QMarginsF(20, 15, 15, 15);
}

bool writePdf(QTextDocument &document, const QString &fileName, QString *errorText,
              const QDate &date)
{
    return writePdf(QList<QTextDocument *>{&document}, fileName, errorText, date);
}

bool writePdf(const QList<QTextDocument *> &parts, const QString &fileName, QString *errorText,
              const QDate &date)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    {
        // The inner scope destroys the writer before commit(), so nothing can still write through
        // it when the file is put in place.
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(reportMargins(), QPageLayout::Millimeter);
        // layOut() takes the writer's page layout, so page size and margins must be set before it.
        for (QTextDocument *part : parts)
            ReportPages::layOut(*part, writer.pageLayout());
        ReportPages::print(parts, &writer, date);
    }
    return SaveFile::commit(file, true, errorText);
}

QStringList partsAtPageBreaks(const QString &html)
{
    // A paragraph before the break, as the page before it would be: the first block of a new
    // page then keeps its top margin, which the first block of a document does not.
    const QString before = QStringLiteral("<p>&nbsp;</p>") + pageBreak();
    // split() drops the breaks, so the prefix puts one back at the head of each later part. Text
    // without a break comes back as a single part.
    QStringList parts = html.split(pageBreak());
    for (qsizetype i = 1; i < parts.size(); ++i)
        parts[i].prepend(before);
    return parts;
}

} // namespace ReportBuilder
