#include "reportbuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <qcustomplot.h>

namespace ReportBuilder {

QString pageBreak()
{
    return QStringLiteral("<p style=\"page-break-after:always\"></p>");
}

QString escapeValue(const QString &value)
{
    QString escaped = value.toHtmlEscaped();
    escaped.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return escaped;
}

QString fillPlaceholders(const QString &html, const QHash<QString, QString> &values)
{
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
    hi = hi + 0.03 * (hi - lo);
    lo = lo - 0.03 * (hi - lo);
    return {lo, hi};
}

AxisRange frequencyRange(double lowest, double highest)
{
    if (lowest < highest)
        return {lowest, highest};
    return {lowest * 0.9, lowest * 1.1};
}

QCustomPlot *createChart(QWidget *host)
{
    auto *layout = new QVBoxLayout;
    auto *plot = new QCustomPlot;
    layout->addWidget(plot);
    host->setLayout(layout);

    const QSharedPointer<QCPAxisTickerLog> logTicker(new QCPAxisTickerLog);
    for (QCPAxis *axis : {plot->xAxis, plot->xAxis2}) {
        axis->setScaleType(QCPAxis::stLogarithmic);
        axis->setTicker(logTicker);
        axis->grid()->setSubGridVisible(true);
        axis->setNumberFormat(QStringLiteral("eb"));
        axis->setNumberPrecision(0);
    }
    plot->xAxis2->setVisible(true);
    plot->xAxis->setLabel(QStringLiteral("Частота, Гц"));
    return plot;
}

bool saveChart(QCustomPlot *plot, const QString &fileName, QWidget *host)
{
    plot->replot();
    QFile::remove(fileName);
    plot->savePng(fileName, 650, 400, 2.0, 100, 300);
    delete plot;
    delete host->layout();
    return QFile::exists(fileName);
}

bool renderChartPng(const QList<QAChDataSet> &points, const QString &fileName, QWidget *host)
{
    if (points.isEmpty())
        return QFile::exists(fileName);

    QCustomPlot *plot = createChart(host);
    plot->yAxis->setLabel(QStringLiteral("Амплитуда, dB"));
    plot->yAxis2->setLabel(QStringLiteral("Фаза, Град"));
    plot->yAxis2->setVisible(true);
    plot->yAxis->setLabelColor(Qt::blue);
    plot->yAxis->setTickLabelColor(Qt::blue);
    plot->yAxis2->setLabelColor(Qt::red);
    plot->yAxis2->setTickLabelColor(Qt::red);

    QCPGraph *amplitude = plot->addGraph(plot->xAxis, plot->yAxis);
    amplitude->setPen(QPen(Qt::blue));
    QCPGraph *phase = plot->addGraph(plot->xAxis, plot->yAxis2);
    phase->setPen(QPen(Qt::red));

    QVector<double> f, a, p;
    f.reserve(points.size());
    a.reserve(points.size());
    p.reserve(points.size());
    for (const QAChDataSet &point : points) {
        f.append(point.frequency);
        a.append(point.amplitude);
        p.append(point.phase);
    }
    amplitude->setData(f, a);
    phase->setData(f, p);
    const auto [fLo, fHi] = std::minmax_element(f.cbegin(), f.cend());
    const auto [aLo, aHi] = std::minmax_element(a.cbegin(), a.cend());
    const auto [pLo, pHi] = std::minmax_element(p.cbegin(), p.cend());
    const AxisRange fr = frequencyRange(*fLo, *fHi);
    plot->xAxis->setRange(fr.lower, fr.upper);
    plot->xAxis2->setRange(fr.lower, fr.upper);
    const AxisRange ar = valueRange(*aLo, *aHi, 2.0);
    plot->yAxis->setRange(ar.lower, ar.upper);
    const AxisRange pr = valueRange(*pLo, *pHi, 5.0);
    plot->yAxis2->setRange(pr.lower, pr.upper);
    return saveChart(plot, fileName, host);
}

QString temporaryImageName(const QString &workDir, int index)
{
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
    return QMarginsF(15, 10, 10, 10);
}

void fitToPage(QTextDocument &document, const QPageLayout &layout)
{
    // Without a page size the document is printed with 2 cm margins of its own inside the
    // printer's, which leaves the 650 px chart image no room. Laid out on the printable area in
    // screen pixels, the page holds the image and the tables span the full width.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    const QSizeF points = layout.paintRect(QPageLayout::Point).size();
    document.setPageSize(points * (dpi / 72.0));
    document.setDocumentMargin(0);
}

bool writePdf(QTextDocument &document, const QString &fileName, QString *errorText)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(reportMargins(), QPageLayout::Millimeter);
        fitToPage(document, writer.pageLayout());
        document.print(&writer);
    }
    // commit() does not notice a failed flush of its buffer (a full disk), so flush first.
    if (!file.flush() || !file.commit()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return true;
}

} // namespace ReportBuilder
