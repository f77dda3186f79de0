#include "reportpages.h"

#include "common/shownforms.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <qcustomplot.h>

namespace {

// The block that stands right before a frame, or an invalid block at the start of the document.
QTextBlock blockBefore(const QTextDocument &document, const QTextFrame *frame)
{
    return document.findBlock(frame->firstPosition()).previous();
}

void breakBefore(QTextTable *table)
{
    QTextTableFormat format = table->format();
    format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    table->setFormat(format);
}

// A heading right above a table belongs to it: it moves to the new page with the table.
bool breakBeforeHeading(QTextDocument &document, const QTextTable *table)
{
    const QTextBlock heading = blockBefore(document, table);
    if (!heading.isValid() || heading.blockFormat().headingLevel() == 0)
        return false;
    QTextCursor cursor(heading);
    QTextBlockFormat format = heading.blockFormat();
    format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    cursor.setBlockFormat(format);
    return true;
}

void paintFooter(QPainter &painter, const QSizeF &body, const QString &left, const QString &right,
                 const QFont &font)
{
    QTextDocument footer;
    footer.setDocumentMargin(0);
    footer.setDefaultFont(font);
    footer.setHtml(QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                                  "<td>%1</td><td align=\"right\">%2</td></tr></table>")
                       .arg(left.toHtmlEscaped(), right.toHtmlEscaped()));
    footer.setTextWidth(body.width());

    painter.save();
    const double top = body.height() + 6.0;
    painter.setPen(QPen(QColor(0x7f, 0x7f, 0x7f), 0.5));
    painter.drawLine(QPointF(0, top), QPointF(body.width(), top));
    painter.translate(0, top + 3.0);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    footer.documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace

void ReportPages::layOut(QTextDocument &document, const QPageLayout &layout)
{
    // Without a page size the document is printed with 2 cm margins of its own inside the
    // printer's, which leaves the 650 px chart image no room. Laid out on the printable area in
    // screen pixels, the page holds the image and the tables span the full width.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    QSizeF page = layout.paintRect(QPageLayout::Point).size() * (dpi / 72.0);
    page.rheight() -= footerHeight;
    document.setDocumentMargin(0);
    document.setPageSize(page);
    keepTablesTogether(document);
}

void ReportPages::keepTablesTogether(QTextDocument &document)
{
    const double pageHeight = document.pageSize().height();
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const QList<QTextFrame *> frames = document.rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        // A table moved to a new page moves every table after it: each is measured on the
        // layout that follows the decisions above it.
        (void)layout->documentSize();
        const QRectF box = layout->frameBoundingRect(table);
        if (box.height() >= pageHeight)
            continue;
        const int firstPage = int(box.top() / pageHeight);
        const int lastPage = int((box.bottom() - 1.0) / pageHeight);
        if (firstPage == lastPage)
            continue;
        if (!breakBeforeHeading(document, table))
            breakBefore(table);
    }
}

QString ReportPages::dateText(const QDate &date)
{
    return tr("Report date: %1").arg(ShownForms::date(date));
}

QString ReportPages::pageText(int page, int pageCount)
{
    return tr("Page %1 of %2").arg(page).arg(pageCount);
}

void ReportPages::print(QTextDocument &document, QPagedPaintDevice *device, const QDate &date)
{
    print(QList<QTextDocument *>{&document}, device, date);
}

void ReportPages::print(const QList<QTextDocument *> &parts, QPagedPaintDevice *device,
                        const QDate &date)
{
    if (parts.isEmpty())
        return;
    QPainter painter(device);
    if (!painter.isActive())
        return;
    const QSizeF body = parts.first()->pageSize();
    // Document pixels to device pixels, as the printable area is the layout's width.
    const double scale = device->width() / body.width();
    painter.scale(scale, scale);
    // Each part after the first leaves out the page of its leading break.
    const auto firstPage = [](qsizetype part) { return part == 0 ? 0 : 1; };
    int pages = 0;
    for (qsizetype p = 0; p < parts.size(); ++p)
        pages += std::max(0, parts[p]->pageCount() - firstPage(p));
    int printed = 0;
    for (qsizetype p = 0; p < parts.size(); ++p) {
        QTextDocument *document = parts[p];
        for (int page = firstPage(p); page < document->pageCount(); ++page) {
            if (printed > 0)
                device->newPage();
            painter.save();
            painter.translate(0, -page * body.height());
            const QRectF view(0, page * body.height(), body.width(), body.height());
            painter.setClipRect(view);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view;
            context.palette.setColor(QPalette::Text, Qt::black);
            document->documentLayout()->draw(&painter, context);
            painter.restore();
            QFont font = document->defaultFont();
            font.setPointSizeF(font.pointSizeF() * 0.85);
            paintFooter(painter, body, dateText(date), pageText(++printed, pages), font);
        }
    }
}

void ReportPages::addLegend(QCustomPlot *plot)
{
    QCPLegend *legend = plot->legend;
    legend->setVisible(true);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setBorderPen(Qt::NoPen);
    legend->setBrush(Qt::NoBrush);
    auto *row = new QCPLayoutGrid;
    const int under = plot->plotLayout()->rowCount();
    plot->plotLayout()->addElement(under, 0, row);
    row->setMargins(QMargins(5, 0, 5, 5));
    row->addElement(0, 0, legend);
    plot->plotLayout()->setRowStretchFactor(under, 0.001);
    fitLegend(plot);
}

namespace {

// The text broken into lines no wider than width at word boundaries; a word wider than that
// stands on a line of its own, whole.
QString wrapped(const QString &text, const QFontMetrics &metrics, int width)
{
    const QStringList words = text.split(QLatin1Char(' '));
    QStringList lines;
    QString line;
    for (const QString &word : words) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    lines << line;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void ReportPages::fitLegend(QCustomPlot *plot, int width)
{
    QCPLegend *legend = plot->legend;
    const QFontMetrics metrics(legend->font());
    const int icon = legend->iconSize().width() + legend->iconTextPadding() + 12;
    int row = 0;
    for (int i = 0; i < plot->plottableCount(); ++i)
        row += icon + metrics.horizontalAdvance(plot->plottable(i)->name());
    if (row <= width)
        return;
    // Too long for one row: one entry a row, each name whole on as many lines as it needs.
    for (int i = 0; i < plot->plottableCount(); ++i) {
        QCPAbstractPlottable *curve = plot->plottable(i);
        curve->setName(wrapped(curve->name(), metrics, width - icon));
    }
    legend->setWrap(1);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
}

QString ReportPages::withoutImage(const QString &page)
{
    static const QRegularExpression image(
        QStringLiteral("<img\\b[^>]*\\bsrc\\s*=\\s*[\"']?dataImage\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    QString result = page;
    return result.remove(image);
}
