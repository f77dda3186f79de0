#include "sweepcompleteness.h"

#include "qmeasurement.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// The points of one range as the sweep puts them: log-spaced from start to stop.
double stepDecades(const MeasurementSettingsSet &range)
{
    const int count = QMeasurement::pointCount(range);
    const double span = std::log10(range.stopFrequency) - std::log10(range.startFrequency);
    if (count < 2 || !(span > 0.0))
        return 0.0;
    return span / (count - 1);
}

} // namespace

SweepCompleteness SweepCompleteness::of(const QList<MeasurementSettingsSet> &ranges,
                                        const QList<QAChDataSet> &points)
{
    SweepCompleteness result;
    if (points.isEmpty())
        return result;
    result.state = State::Complete;
    const auto valid = [](const MeasurementSettingsSet &range) {
        return range.stopFrequency > range.startFrequency && range.startFrequency > 0.0;
    };
    const auto first = std::find_if(ranges.cbegin(), ranges.cend(), valid);
    if (first == ranges.cend())
        return result;
    // Points that do not begin where the sweep begins were not made by these ranges (typed in,
    // imported, or the ranges edited since): they are not judged against them.
    double lowest = points.first().frequency;
    for (const QAChDataSet &point : points)
        lowest = std::min(lowest, point.frequency);
    if (lowest > first->startFrequency * std::pow(10.0, 1.5 * stepDecades(*first)) * 1.000001)
        return result;
    for (const MeasurementSettingsSet &range : ranges) {
        if (!valid(range))
            continue;
        const double step = stepDecades(range);
        const double reachedFrom = range.stopFrequency / std::pow(10.0, 1.5 * step);
        // A point counts for the range when it lies inside it, give or take half a step.
        const double slack = std::pow(10.0, 0.5 * step) * 1.000001;
        double highest = 0.0;
        bool any = false;
        for (const QAChDataSet &point : points) {
            if (point.frequency >= range.startFrequency / slack &&
                point.frequency <= range.stopFrequency * slack) {
                highest = any ? std::max(highest, point.frequency) : point.frequency;
                any = true;
            }
        }
        if (any && highest >= reachedFrom * 0.999999)
            continue;
        result.state = State::Stopped;
        if (!any) {
            // Nothing of this range: the sweep stopped where the ranges before it ended.
            double below = 0.0;
            for (const QAChDataSet &point : points)
                if (point.frequency < range.startFrequency)
                    below = std::max(below, point.frequency);
            highest = below > 0.0 ? below : range.startFrequency;
        }
        result.stoppedAt = highest;
        return result;
    }
    return result;
}

SweepCompleteness SweepCompleteness::of(const QMeasurement &measure)
{
    QList<MeasurementSettingsSet> ranges;
    ranges.reserve(measure.countRanges());
    for (int i = 0; i < measure.countRanges(); ++i)
        ranges.append(measure.getMeasurementSettingsSet(i));
    return of(ranges, measure.getAChData());
}

QString SweepCompleteness::frequencyText(double hertz)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const auto number = [&](double value, int decimals) {
        QString text = russian.toString(value, 'f', decimals);
        text.remove(russian.groupSeparator());
        return text;
    };
    if (hertz >= 1e6)
        return tr("%1 MHz").arg(number(hertz / 1e6, hertz >= 1e7 ? 1 : 2));
    if (hertz >= 1e3)
        return tr("%1 kHz").arg(number(hertz / 1e3, hertz >= 1e5 ? 0 : 1));
    return tr("%1 Hz").arg(number(hertz, hertz >= 100.0 ? 0 : 1));
}

QString SweepCompleteness::text() const
{
    switch (state) {
    case State::NotMeasured:
        return tr("not measured");
    case State::Complete:
        return tr("complete");
    case State::Stopped:
        return mark();
    }
    return QString();
}

QString SweepCompleteness::mark() const
{
    return state == State::Stopped ? tr("stopped at %1").arg(frequencyText(stoppedAt)) : QString();
}
