/*
 * Plots how three relative factors of one connection move over the later tests, as curves against
 * the test date. The constructor lists the connections of the history's reference, fills the combo
 * box and draws once; after that a change of the box runs draw() again. draw() computes the series
 * from the stored history, then rebuilds graphs, limit lines, axes and the note from nothing, so
 * no state is carried from one connection to the next.
 */
#include "archivetrenddialog.h"

#include "archive/archivestore.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <qcustomplot.h>

namespace {

// One tick under each test, named by its date; a date ticker spaced by time repeated a day's date
// on every tick between two tests. Tests on the same day are told apart by their time.
QSharedPointer<QCPAxisTickerText> testTicker(const QList<ArchiveTrend::Point> &points)
{
    // Counted in a pass of its own, because a label depends on tests that may come later in the
    // list.
    QMap<QDate, int> perDay;
    for (const ArchiveTrend::Point &point : points)
        ++perDay[point.testedAt.date()];
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (const ArchiveTrend::Point &point : points) {
        // Two tests on one day at 09:10 and 14:30 both get a second line with the time; a test
        // alone on its day shows the date only.
        const bool shared = perDay.value(point.testedAt.date()) > 1;
        // The same conversion to a key as in draw(), so that a tick sits exactly under its point.
        ticker->addTick(QCPAxisTickerDateTime::dateTimeToKey(point.testedAt),
                        point.testedAt.toString(shared ? QStringLiteral("dd.MM.yyyy\nhh:mm")
                                                       : QStringLiteral("dd.MM.yyyy")));
    }
    return ticker;
}

const QColor lowColor(0x1f, 0x77, 0xb4);
const QColor midColor(0x2c, 0xa0, 0x2c);
const QColor highColor(0xd6, 0x27, 0x28);
// The factor is capped at 10 where two curves agree completely.
constexpr double factorCeiling = 10.5;

// QCustomPlot breaks a graph's line at NaN, so a missing factor leaves a gap instead of a false
// value.
double valueOrGap(const std::optional<double> &value)
{
    return value ? *value : qQNaN();
}

} // namespace

ArchiveTrendDialog::ArchiveTrendDialog(ArchiveTrend::History history, QWidget *parent)
    : QDialog(parent), history(std::move(history))
{
    setWindowTitle(tr("Trend against the baseline"));
    resize(900, 560);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Connection:"), this));
    connections = new QComboBox(this);
    top->addWidget(connections, 1);
    layout->addLayout(top);
    note = new QLabel(this);
    note->setWordWrap(true);
    layout->addWidget(note);
    chart = new QCustomPlot(this);
    layout->addWidget(chart, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The member, not the argument it was moved from.
    if (this->history.reference)
        connectionList = ArchiveTrend::connectionsOf(*this->history.reference);
    for (const ArchiveTrend::Connection &connection : connectionList)
        connections->addItem(connection.label());
    // Connected only after the box is filled: the first item added to an empty box becomes current
    // and would start a drawing too early. The call below makes the first drawing, also when the
    // box stays empty.
    connect(connections, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ArchiveTrendDialog::draw);
    draw();
}

// Adds one dashed limit line with its caption. The chart owns both items, and clearItems() in
// draw() deletes them, so no pointer to them is kept.
void ArchiveTrendDialog::drawLimit(double limit, const QStringList &names, const QColor &color)
{
    auto *line = new QCPItemStraightLine(chart);
    // The line runs on without end through both points; the x values only have to differ.
    line->point1->setCoords(0, limit);
    line->point2->setCoords(1, limit);
    line->setPen(QPen(color, 1, Qt::DashLine));
    auto *label = new QCPItemText(chart);
    // Only x becomes a fraction of the axis rect, 1.0 being its right edge; y stays a plot
    // coordinate. The caption thus keeps to the right border whatever dates are shown.
    label->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
    label->position->setCoords(1.0, limit);
    label->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
    label->setText(QStringLiteral("%1 %2").arg(names.join(QStringLiteral(", "))).arg(limit));
    label->setColor(color);
}

void ArchiveTrendDialog::draw()
{
    chart->clearGraphs();
    chart->clearItems();
    const int index = connections->currentIndex();
    // Stays without points when the box is empty and its index is -1.
    ArchiveTrend::Series series;
    if (index >= 0)
        series = ArchiveTrend::trend(history, connectionList[index]);

    // The pointer to member lets one loop read a different factor of the same point on each turn.
    const struct
    {
        QString name;
        QColor color;
        std::optional<double> ArchiveTrend::Point::*value;
        QList<double> limits;
    } factors[] = {
        {QStringLiteral("R_LF"), lowColor, &ArchiveTrend::Point::low, ArchiveTrend::lowLimits()},
        {QStringLiteral("R_MF"), midColor, &ArchiveTrend::Point::mid, ArchiveTrend::midLimits()},
        {QStringLiteral("R_HF"), highColor, &ArchiveTrend::Point::high,
         ArchiveTrend::highLimits()}};
    // Zero means that no key has been seen yet; taking the minimum with it would stretch the axis
    // back to 1970.
    double first = 0.0;
    double last = 0.0;
    // Limits the factors share are drawn once, named after all of them.
    QMap<double, QStringList> limitNames;
    QMap<double, QColor> limitColors;
    for (const auto &factor : factors) {
        QCPGraph *graph = chart->addGraph();
        graph->setName(factor.name);
        graph->setPen(QPen(factor.color, 2));
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, factor.color, 7));
        for (const ArchiveTrend::Point &point : series.points) {
            const double key = QCPAxisTickerDateTime::dateTimeToKey(point.testedAt);
            graph->addData(key, valueOrGap(point.*factor.value));
            first = first == 0.0 ? key : std::min(first, key);
            last = std::max(last, key);
        }
        // The first factor with a limit lends it its colour, a second one turns it grey. If R_MF
        // and R_HF both list 1.2, one grey line reads "R_MF, R_HF 1.2". Only exactly equal numbers
        // are merged.
        for (const double limit : factor.limits) {
            limitNames[limit] << factor.name;
            limitColors[limit] = limitNames[limit].size() == 1 ? factor.color : Qt::darkGray;
        }
    }
    for (auto it = limitNames.cbegin(); it != limitNames.cend(); ++it)
        drawLimit(it.key(), it.value(), limitColors.value(it.key()));

    chart->xAxis->setTicker(testTicker(series.points));
    chart->xAxis->setLabel(tr("Test date"));
    chart->yAxis->setLabel(tr("Relative factor R"));
    // One day either side, so that a single test is not drawn on the frame.
    const double margin = std::max((last - first) * 0.05, 86400.0);
    // Keys are seconds, so 86400 is a day. Tests 100 days apart get 5 days on either side, a
    // single test gets one day, and with no test the range still has a width.
    chart->xAxis->setRange(first - margin, last + margin);
    chart->yAxis->setRange(0.0, factorCeiling);
    chart->legend->setVisible(true);
    chart->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignRight | Qt::AlignTop);

    // The order matters: a read error is told before the lack of points it may cause, and the
    // baseline is read only in the last branch, where points exist.
    if (!series.error.isEmpty())
        note->setText(tr("The archive could not be read: %1").arg(series.error));
    else if (connectionList.isEmpty())
        note->setText(tr("The baseline holds no measured sweeps."));
    else if (series.points.isEmpty())
        note->setText(tr("No later test has a sweep on this connection."));
    else
        note->setText(tr("Baseline: %1; later tests: %2")
                          .arg(series.baseline->testedAt.toString(QStringLiteral("dd.MM.yyyy")))
                          .arg(series.points.size()));
    // Changed data, items and ranges show only after a replot.
    chart->replot();
}
