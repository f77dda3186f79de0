#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QString>

class QCustomPlot;
class QPageLayout;
class QPagedPaintDevice;
class QTextDocument;

// How the report document becomes pages: laid out on the printable area with a band for the
// footer, each table kept on one page where it fits, and every page printed with the report's
// date and its page number.
class ReportPages
{
    Q_DECLARE_TR_FUNCTIONS(ReportPages)

public:
    // Height in document pixels kept free under each page for the footer.
    static constexpr double footerHeight = 28.0;

    // Lays the document out on the printable area of the page less the footer band: the
    // page's full width, no margins added by the document. Tables that would be cut by a page
    // end start on a new page instead, unless they are taller than a page.
    static void layOut(QTextDocument &document, const QPageLayout &layout);

    // The footer's two texts: the report's date at the left, "Page N of M" at the right.
    static QString dateText(const QDate &date);
    static QString pageText(int page, int pageCount);

    // Prints the laid-out document on the device, one page of the layout per device page, with
    // the footer under each.
    static void print(QTextDocument &document, QPagedPaintDevice *device, const QDate &date);
    // The same for the parts of one document cut at its page breaks, laid out each: the first
    // page of every part after the first, which holds only what leads to its break
    // (ReportBuilder::partsAtPageBreaks), is left out. The pages are numbered through all parts.
    static void print(const QList<QTextDocument *> &parts, QPagedPaintDevice *device,
                      const QDate &date);

    // Shows the names of the chart's graphs under the chart: in one row where they fit, else one
    // a row, each name wrapped at its words, never cut.
    static void addLegend(QCustomPlot *plot);
    static void fitLegend(QCustomPlot *plot, int width = 620);

    // The page template without its chart image, for a measurement that has no points: an
    // image element without a picture is drawn as Qt's missing-image icon.
    static QString withoutImage(const QString &page);

private:
    static void keepTablesTogether(QTextDocument &document);
};
