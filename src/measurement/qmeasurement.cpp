/*
 * Holds the points, frequency ranges and descriptive fields of one measurement and converts the
 * fields to and from the text that files carry. A setter stores its value before it emits, because
 * the signals of the fields that make up the name are wired in the constructor to setMeasureName,
 * which reads the members again and announces the new name. Points and ranges are two separate
 * lists, and access by index is checked first and falls back to a fixed value. Dates, times and
 * decimals go through the small parsers at the top, which decide what unreadable text turns into.
 */
#include "qmeasurement.h"

#include "common/shownforms.h"
#include "measurement/measurementeditorform.h"
#include "settings/qtransformermodulesettings.h"

#include <QDebug>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// Days and months are written without a leading zero, hours and minutes with one. The time text
// has no seconds, so a time that goes out and back through text loses them.
const QString dateFormat = QStringLiteral("d.M.yyyy");
const QString timeFormat = QStringLiteral("hh:mm");

// Files and settings always carry a point as decimal separator and no group separators, whatever
// language the interface speaks.
double parseDecimal(const QString &text)
{
    // With group separators rejected, "1,234" fails instead of being read as 1234. A failure gives
    // 0.0, which the caller cannot tell from a real zero.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text.trimmed(), &ok);
    return ok ? value : 0.0;
}

// A number of one digit, or of two without a leading zero, from text[at]; -1 when there is none.
int unpaddedNumber(const QString &text, qsizetype &at)
{
    // Gives -1 past the end of the text as well, so the code below may look one character ahead
    // without checking the length.
    const auto digit = [&text](qsizetype i) {
        return i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')
                   ? text.at(i).unicode() - '0'
                   : -1;
    };
    const int first = digit(at);
    if (first < 0)
        return -1;
    const int second = digit(at + 1);
    if (second < 0) {
        at += 1;
        return first;
    }
    // "07" is refused here and left to Qt's parser, while a lone "0" has already been returned as
    // 0; dateFromText therefore asks for a day and month above 0.
    if (first == 0)
        return -1;
    at += 2;
    return first * 10 + second;
}

// Files hold dates as "d.M.yyyy" and times as "hh:mm"; Qt's parser of a format sets itself up
// for every call, a tenth of reading a small measurement. A date or time written just so is read
// here, anything else by Qt's parser.
QDate dateFromText(const QString &text)
{
    qsizetype at = 0;
    const int day = unpaddedNumber(text, at);
    // The position moves past the dot only when a day was read and text remains, since && stops at
    // the first condition that fails.
    const bool dot = day > 0 && at < text.size() && text.at(at++) == QLatin1Char('.');
    const int month = dot ? unpaddedNumber(text, at) : -1;
    // What remains must be exactly a dot and four characters. For "5.11.2023" the day leaves at =
    // 1, the dot 2 and the month 4, and the size 9 equals 4 + 5.
    if (month > 0 && text.size() == at + 5 && text.at(at) == QLatin1Char('.')) {
        int year = 0;
        // A character that is not a digit sets the year to -1, which ends the loop and fails the
        // test on the year below.
        for (qsizetype i = at + 1; i < text.size() && year >= 0; ++i)
            year = text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')
                       ? year * 10 + (text.at(i).unicode() - '0')
                       : -1;
        const QDate date(year, month, day);
        if (year >= 1000 && date.isValid())
            return date;
    }
    return QDate::fromString(text, dateFormat);
}

QTime timeFromText(const QString &text)
{
    // The -100 keeps the sum negative whichever digit is bad: "2x" gives 20 - 100 = -80. With -1
    // it would give 19 and pass as an hour.
    const auto digit = [&text](int i) {
        return text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')
                   ? text.at(i).unicode() - '0'
                   : -100;
    };
    // The size is tested first because digit() reads the text without a bounds check of its own.
    if (text.size() == 5 && text.at(2) == QLatin1Char(':')) {
        const int hours = digit(0) * 10 + digit(1);
        const int minutes = digit(3) * 10 + digit(4);
        if (hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60)
            return QTime(hours, minutes);
    }
    return QTime::fromString(text, timeFormat);
}

} // namespace

QMeasurement::QMeasurement(bool debug, const QString &measureID, const int &index,
                           const bool &fromFile, QObject *parent)
    : QObject(parent), debug(debug), index(index), measureID(measureID)
{
    // A measurement read from a file takes its ranges from the file; the settings store, whose
    // INI file is read when it is made, is made when its defaults are first needed.
    if (!fromFile) {
        moduleSettings = new QTransformerModuleSettings;
        measurementSettingsSets = moduleSettings->getMeasurementSettingsSets();
    }

    // These signals cover the fields that setMeasureName joins. Until one of them is emitted the
    // name stays empty, even though the ID is already set by the constructor. A field added to the
    // name needs its own signal connected here.
    connect(this, &QMeasurement::inputTerminalNameChanged, this, &QMeasurement::setMeasureName);
    connect(this, &QMeasurement::outputTerminalNameChanged, this, &QMeasurement::setMeasureName);
    connect(this, &QMeasurement::measureIDChanged, this, &QMeasurement::setMeasureName);
    connect(this, &QMeasurement::positionOLTCChanged, this, &QMeasurement::setMeasureName);
    connect(this, &QMeasurement::dateMeasureChanged, this, &QMeasurement::setMeasureName);
    connect(this, &QMeasurement::timeMeasureChanged, this, &QMeasurement::setMeasureName);
    connect(this, &QMeasurement::measureNameChanged, this, &QMeasurement::setMeasureNameLabel);
}

QMeasurement::~QMeasurement()
{
    // Emitted before any member is destroyed, so a directly connected slot can still read the
    // measurement.
    emit isChanged();
    // The settings object was created without a parent, so it is freed here; for a measurement
    // that never needed it the pointer is null and delete does nothing.
    delete moduleSettings;
}

quint16 QMeasurement::pointCount(const MeasurementSettingsSet &set)
{
    // The difference of the logarithms is the number of decades: 20 Hz to 2 MHz is 5 decades,
    // which at 100 points per decade makes 500 points.
    const double x =
        (std::log10(set.stopFrequency) - std::log10(set.startFrequency)) * set.countPointsPerDecade;
    // Written so that NaN (a zero or negative frequency) also ends up as "invalid".
    if (!(x > 0.0))
        return 0;
    // A narrow range still gets a usable sweep: 1000 to 1100 Hz at 10 points per decade gives
    // about 0.41, which would round to 0 and read as invalid.
    if (x < 1.0)
        return 10;
    const double rounded = std::round(x);
    // Tested before the cast, since converting a double outside the 16-bit range is undefined. A
    // start frequency of 0 makes the product infinite, passes the tests above and is turned away
    // here.
    if (rounded > 65535.0)
        return 0;
    return static_cast<quint16>(rounded);
}

void QMeasurement::logIndexError(const char *operation, int i) const
{
    if (debug)
        qDebug().noquote() << QLatin1String(operation) + QLatin1String(" index ERROR: ") +
                                  QString::number(i);
}

int QMeasurement::count() const
{
    return static_cast<int>(vAchData.size());
}

bool QMeasurement::isEmpty() const
{
    return vAchData.isEmpty();
}

QList<QAChDataSet> QMeasurement::getAChData() const
{
    return vAchData;
}

// Not const, as are the other point accessors by index, because a bad index emits error(). The
// fallback frequency is 0.0 here but -1.0 in getFrequency, so a caller that tests for it must know
// which one it called.
QAChDataSet QMeasurement::getAChDataSet(int i)
{
    if (!isPointIndexValid(i)) {
        emit error(QStringLiteral("Error: QMeasurement::getAChDataSet index invalid"));
        logIndexError("getAChDataSet", i);
        return QAChDataSet{0.0, 1e9, 1e9};
    }
    return vAchData.at(i);
}

double QMeasurement::getFrequency(int i)
{
    if (!isPointIndexValid(i)) {
        emit error(QStringLiteral("Error: QMeasurement::getFrequency index invalid"));
        logIndexError("getFrequency", i);
        return -1.0;
    }
    return vAchData.at(i).frequency;
}

double QMeasurement::getAmplitude(int i)
{
    if (!isPointIndexValid(i)) {
        emit error(QStringLiteral("Error: QMeasurement::getAmplitude index invalid"));
        logIndexError("getAmplitude", i);
        return 1e9;
    }
    return vAchData.at(i).amplitude;
}

double QMeasurement::getPhase(int i)
{
    if (!isPointIndexValid(i)) {
        emit error(QStringLiteral("Error: QMeasurement::getPhase index invalid"));
        logIndexError("getPhase", i);
        return 1e9;
    }
    return vAchData.at(i).phase;
}

// Keeps the order of the stored points, as do getAmplitudes and getPhases, so the same position in
// the three lists belongs to the same point until the points change.
QList<double> QMeasurement::getFrequencies() const
{
    QList<double> values;
    values.reserve(vAchData.size());
    for (const QAChDataSet &point : vAchData)
        values.append(point.frequency);
    return values;
}

QList<double> QMeasurement::getAmplitudes() const
{
    QList<double> values;
    values.reserve(vAchData.size());
    for (const QAChDataSet &point : vAchData)
        values.append(point.amplitude);
    return values;
}

QList<double> QMeasurement::getPhases() const
{
    QList<double> values;
    values.reserve(vAchData.size());
    for (const QAChDataSet &point : vAchData)
        values.append(point.phase);
    return values;
}

// Announces every single point with three signals, which suits points arriving one at a time. The
// bulk versions below emit isChanged once and neither itemAdded nor countChanged.
void QMeasurement::addAChDataSet(const double &frequency, const double &amplitude,
                                 const double &phase)
{
    vAchData.append(QAChDataSet{frequency, amplitude, phase});
    emit itemAdded();
    emit countChanged();
    emit isChanged();
}

void QMeasurement::appendAChDataSet(const QList<QAChDataSet> &points)
{
    vAchData.append(points);
    emit isChanged();
}

void QMeasurement::appendAChDataSet(QList<QAChDataSet> &&points)
{
    // Existing points must be kept, so the list is taken over only when there are none; otherwise
    // its points are copied behind them.
    if (vAchData.isEmpty())
        vAchData = std::move(points);
    else
        vAchData.append(points);
    emit isChanged();
}

void QMeasurement::sortAChData()
{
    // NaN frequencies (a damaged file) go last; a plain < would break the sort's ordering rule.
    std::sort(vAchData.begin(), vAchData.end(), [](const QAChDataSet &a, const QAChDataSet &b) {
        // NaN is never less than anything, so two NaN points count as equal. Points of equal
        // frequency may change places, as std::sort does not keep their order.
        if (std::isnan(a.frequency))
            return false;
        if (std::isnan(b.frequency))
            return true;
        return a.frequency < b.frequency;
    });
    emit isChanged();
}

// Emits nothing, unlike adding or sorting, so listeners do not learn from here that the points are
// gone.
void QMeasurement::clearAChData()
{
    vAchData.clear();
}

int QMeasurement::countRanges() const
{
    return static_cast<int>(measurementSettingsSets.size());
}

// The fallback is a set of zeros, for which pointCount returns 0. The range accessors only log a
// bad index and do not emit error(), which lets them be const.
MeasurementSettingsSet QMeasurement::getMeasurementSettingsSet(int i) const
{
    if (!isRangeIndexValid(i)) {
        logIndexError("getMeasurementSettingsSet", i);
        return MeasurementSettingsSet();
    }
    return measurementSettingsSets.at(i);
}

quint16 QMeasurement::getCountPointsPerDecade(int i) const
{
    if (!isRangeIndexValid(i)) {
        logIndexError("getCountPointsPerDecade", i);
        return 0;
    }
    return measurementSettingsSets.at(i).countPointsPerDecade;
}

double QMeasurement::getStartFrequency(int i) const
{
    if (!isRangeIndexValid(i)) {
        logIndexError("getStartFrequency", i);
        return 0.0;
    }
    return measurementSettingsSets.at(i).startFrequency;
}

double QMeasurement::getStopFrequency(int i) const
{
    if (!isRangeIndexValid(i)) {
        logIndexError("getStopFrequency", i);
        return 0.0;
    }
    return measurementSettingsSets.at(i).stopFrequency;
}

double QMeasurement::getMeasurementTime(int i) const
{
    if (!isRangeIndexValid(i)) {
        logIndexError("getMeasurementTime", i);
        return 0.0;
    }
    return measurementSettingsSets.at(i).measurementTime;
}

// Ranges are swept in the order they are added, and nothing is checked here; pointCount tells
// whether a range can be measured. The parameters come in another order than the fields of the
// struct, hence the assignments by name.
void QMeasurement::addMeasurementSettingsSet(const double &startFrequency,
                                             const double &stopFrequency,
                                             const ushort &countPointsPerDecade,
                                             const double &measurementTime)
{
    MeasurementSettingsSet set;
    set.countPointsPerDecade = countPointsPerDecade;
    set.startFrequency = startFrequency;
    set.stopFrequency = stopFrequency;
    set.measurementTime = measurementTime;
    measurementSettingsSets.append(set);
    emit isChanged();
}

QString QMeasurement::getMeasureName() const
{
    return measureName;
}

void QMeasurement::setMeasureName()
{
    measureName.clear();
    // An empty field keeps its place between the dashes: terminals A and B, ID 1 and no OLTC
    // position start the name with "A-B-1--".
    measureName = QStringList({inputTerminalName, outputTerminalName, measureID, positionOLTC,
                               ShownForms::date(dateMeasure), getTimeMeasureString()})
                      .join(QLatin1Char('-'));
    // The index goes along so that a slot serving several measurements can tell which one was
    // renamed.
    emit measureNameChanged(measureName, index);
    emit isChanged();
}

QString QMeasurement::getMeasureID() const
{
    return measureID;
}

// The ID's own signal rebuilds the name, which emits isChanged too, so listeners of isChanged hear
// of one call twice. The other setters of name fields behave the same way.
void QMeasurement::setMeasureID(const QString &name)
{
    measureID = name;
    emit measureIDChanged(name);
    emit isChanged();
}

QString QMeasurement::getDateMeasureString() const
{
    return dateMeasure.isValid() ? dateMeasure.toString(dateFormat) : QString();
}

void QMeasurement::setDateMeasure(const QDate &date)
{
    dateMeasure = date;
    emit dateMeasureChanged(date);
    emit isChanged();
}

// Text that neither parser can read stores an invalid date, which getDateMeasureString returns as
// an empty string.
void QMeasurement::setDateMeasureString(const QString &text)
{
    setDateMeasure(dateFromText(text));
}

QString QMeasurement::getTimeMeasureString() const
{
    return timeMeasure.isValid() ? timeMeasure.toString(timeFormat) : QString();
}

void QMeasurement::setTimeMeasure(const QTime &time)
{
    timeMeasure = time;
    emit timeMeasureChanged(time);
    emit isChanged();
}

void QMeasurement::setTimeMeasureString(const QString &text)
{
    setTimeMeasure(timeFromText(text));
}

double QMeasurement::getGeneratorAmplitude() const
{
    return generatorAmplitude;
}

QString QMeasurement::getGeneratorAmplitudeString(char format, int precision) const
{
    return QString::number(generatorAmplitude, format, precision);
}

// Unreadable text sets the amplitude to 0.0; it does not keep the previous value.
void QMeasurement::setGeneratorAmplitudeString(const QString &text)
{
    generatorAmplitude = parseDecimal(text);
    emit isChanged();
}

QString QMeasurement::getInputTerminalName() const
{
    return inputTerminalName;
}

void QMeasurement::setInputTerminalName(const QString &name)
{
    inputTerminalName = name;
    emit inputTerminalNameChanged(name);
    emit isChanged();
}

QString QMeasurement::getOutputTerminalName() const
{
    return outputTerminalName;
}

void QMeasurement::setOutputTerminalName(const QString &name)
{
    outputTerminalName = name;
    emit outputTerminalNameChanged(name);
    emit isChanged();
}

QString QMeasurement::getLinkedTerminalNames() const
{
    return linkedTerminalNames;
}

// Linked terminals are not part of the name, so isChanged is enough and no signal of their own is
// needed.
void QMeasurement::setLinkedTerminalNames(const QString &names)
{
    linkedTerminalNames = names;
    emit isChanged();
}

QString QMeasurement::getGroundedTerminalNames() const
{
    return groundedTerminalNames;
}

void QMeasurement::setGroundedTerminalNames(const QString &names)
{
    groundedTerminalNames = names;
    emit isChanged();
}

QString QMeasurement::getPositionOLTC() const
{
    return positionOLTC;
}

void QMeasurement::setPositionOLTC(const QString &position)
{
    positionOLTC = position;
    emit positionOLTCChanged(position);
    emit isChanged();
}

QString QMeasurement::getPreviousPositionOLTC() const
{
    return previousPositionOLTC;
}

void QMeasurement::setPreviousPositionOLTC(const QString &position)
{
    previousPositionOLTC = position;
    emit isChanged();
}

QString QMeasurement::getPositionDETC() const
{
    return positionDETC;
}

void QMeasurement::setPositionDETC(const QString &position)
{
    positionDETC = position;
    emit isChanged();
}

QString QMeasurement::getTransformerTemperatureString() const
{
    // An unknown temperature becomes empty text, which the setter below turns back into NaN, so
    // the unknown state survives a round trip. A known one is rounded to whole degrees, 21.7 to
    // "22".
    if (std::isnan(transformerTemperature))
        return QString();
    return QString::number(transformerTemperature, 'f', 0);
}

void QMeasurement::setTransformerTemperatureString(const QString &text)
{
    // Only empty or blank text means unknown; other text that is not a number becomes 0 degrees
    // through parseDecimal.
    transformerTemperature =
        text.trimmed().isEmpty() ? std::numeric_limits<double>::quiet_NaN() : parseDecimal(text);
    emit isChanged();
}

QString QMeasurement::getFillingString() const
{
    // This text follows the interface language, while setFillingString knows the English and
    // Russian words only; a translation with other words would not be read back.
    return filling ? tr("yes") : tr("no");
}

void QMeasurement::setFillingString(const QString &text)
{
    // Both languages are accepted whatever the interface speaks. The match is exact, so " yes"
    // with a space or "yEs" is refused.
    static const QStringList yes = {QStringLiteral("yes"), QStringLiteral("YES"),
                                    QStringLiteral("Yes"), QStringLiteral("да"),
                                    QStringLiteral("ДА"),  QStringLiteral("Да")};
    static const QStringList no = {QStringLiteral("no"),  QStringLiteral("NO"),
                                   QStringLiteral("No"),  QStringLiteral("нет"),
                                   QStringLiteral("НЕТ"), QStringLiteral("Нет")};
    if (yes.contains(text)) {
        filling = true;
    } else if (no.contains(text)) {
        filling = false;
    } else {
        // A refused text leaves the stored value as it was, and isChanged is not emitted.
        emit error(QStringLiteral("Error in setFillingString: invalid parameter"));
        return;
    }
    emit isChanged();
}

QString QMeasurement::getMeasureComments() const
{
    return measureComments;
}

void QMeasurement::setMeasureComments(const QString &comments)
{
    measureComments = comments;
    emit isChanged();
}

QString QMeasurement::getUnshieldedCableLengthString() const
{
    // Rounded to a whole number, 12.4 to "12", so passing this text back to the setter loses the
    // fraction.
    return QString::number(unshieldedCableLength, 'f', 0);
}

void QMeasurement::setUnshieldedCableLengthString(const QString &text)
{
    unshieldedCableLength = parseDecimal(text);
    emit isChanged();
}

int QMeasurement::getIndex() const
{
    return index;
}
