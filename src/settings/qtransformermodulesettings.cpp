/*
 * Gives typed access to the settings in defaultSettings.ini and mends numbers on reading: a
 * malformed one becomes a default or zero, and some are held to a range. The constructor opens the
 * store and, when the file does not exist yet, fills it through loadDefaultSettings(), which
 * copies the built-in keys and template files out of the resources. All getters and setters share
 * one QSettings object, whose open group is put before every key, so code that opens a group or an
 * array must close it before another getter or setter runs.
 */
#include "qtransformermodulesettings.h"

#include "common/resources.h"
#include "measurement/rangestable.h"
#include "settingsdialogform.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace {

// The key names are the file format: after a renaming, values already stored under the old name
// are no longer found. loadDefaultSettings() copies the keys of the built-in file unchanged, so
// that file has to spell them the same way.
const char *const rangesGroup = "MeasurementSettingsSets";
const char *const rangesArray = "MeasurementSettingsSet";
const char *const keyCount = "countPointsPerDecade";
const char *const keyStart = "startFrequency";
const char *const keyStop = "stopFrequency";
const char *const keyTime = "measurementTime";
const char *const keyCurrentDir = "Paths/CurrentDirName";
const char *const keyTitleTemplate = "Paths/TransformerPrintTemplateFileName";
const char *const keyPageTemplate = "Paths/MeasurePrintTemplateFileName";
const char *const keyDevicePort = "Device/PortName";
const char *const keyWindowGeometry = "Window/Geometry";
const char *const keyWindowState = "Window/State";
const char *const keyChartCurvesPerKind = "Chart/CurvesPerKind";
const char *const keyRecentObjectFiles = "Files/RecentObjects";
const char *const keyCalibrationDates = "Instruments/CalibrationDates";
const char *const keyMeasuringResistance = "Device/MeasuringResistance";
const char *const keyChartFrequencyRegions = "Chart/FrequencyRegions";
const char *const defaultChartFrequencyRegions = "";
// The marking the test plan writes terminals in: "GOST", "IEC", "IEEE" or "LATIN".
const char *const keyPlanNotation = "TestPlan/Notation";
// Must be a key that TerminalNotations::fromKey() knows, as getPlanNotation() dereferences the
// result for it on every call.
const char *const defaultPlanNotation = "GOST";
const char *const keyReportForm = "Report/Form";
// The archive: "local" (an SQLite file, by default in the data directory) or "server"
// (PostgreSQL). There is no password key: libpq's password file or a prompt supplies it.
const char *const keyArchiveKind = "Archive/Kind";
const char *const keyArchiveFile = "Archive/File";
const char *const keyArchiveHost = "Archive/Host";
const char *const keyArchivePort = "Archive/Port";
const char *const keyArchiveDatabase = "Archive/Database";
const char *const keyArchiveUser = "Archive/User";
const char *const defaultArchiveKind = "local";
// Begins with a slash because it is appended directly to the data directory's name.
const char *const defaultArchiveFileName = "/archive.sqlite";
const char *const defaultArchiveHost = "localhost";
const int defaultArchivePort = 5432;
const char *const defaultArchiveDatabase = "orvix";

// Decimal text of 0..65535; anything else reads as 0.
uint16_t toPointsPerDecade(const QString &text)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok);
    // The range is tested before the cast, which would wrap a larger number: 70000 would turn into
    // 4464.
    return (ok && value <= 65535) ? static_cast<uint16_t>(value) : 0;
}

// Reads through text with a decimal point, whatever the system's language. A missing value and one
// with a decimal comma, such as 0,5, both give 0.
double toNumber(const QVariant &value)
{
    bool ok = false;
    const double d = value.toString().toDouble(&ok);
    return ok ? d : 0.0;
}

// Copies a built-in file unless a file of that name is already there: user edits survive.
void copyIfAbsent(const QString &from, const QString &to)
{
    if (QFile::exists(to))
        return;
    // Files copied out of the resources arrive read-only. Without the owner's write permission the
    // user could not edit the template.
    if (QFile::copy(from, to))
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::ReadOther);
}

} // namespace

QString QTransformerModuleSettings::builtInDir()
{
    orvixInitResources();
    return QStringLiteral(":/DefaultTransformerSettings/QTransformer/");
}

QTransformerModuleSettings::QTransformerModuleSettings(QObject *parent) : QObject(parent)
{
    dataDirName = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(dataDirName);
    const QString iniName = dataDirName + QStringLiteral("/defaultSettings.ini");
    // Has to be tested before the defaults are written, because from then on the file exists and a
    // first run can no longer be recognised.
    const bool firstRun = !QFile::exists(iniName);
    // Must be set before loadDefaultSettings(), which works on it. On a first run the
    // defaultSettingsLoaded() signal goes out inside this constructor, before anyone can have
    // connected to it.
    settings = new QSettings(iniName, QSettings::IniFormat, this);
    if (firstRun)
        loadDefaultSettings();
    settings->sync();
    // Only the instance of the settings command is ever shown, while every measurement owns one:
    // the widgets are built when the dialog first opens. What its path fields show is taken now,
    // as when they were filled at creation.
    shownPaths = {getCurrentDirName(), getTransformerPrintTemplateFileName(),
                  getMeasurePrintTemplateFileName()};
    shownDevicePort = getDevicePortName();
}

// Defined here rather than in the header, where SettingsDialogForm is only declared: the
// unique_ptr needs the complete type to delete the form.
QTransformerModuleSettings::~QTransformerModuleSettings() = default;

QList<MeasurementSettingsSet> QTransformerModuleSettings::getMeasurementSettingsSets()
{
    settings->sync();
    QList<MeasurementSettingsSet> sets;
    // Group and array together form the path of a key. QSettings numbers array entries from 1 in
    // the file, so index 0 reads MeasurementSettingsSets/MeasurementSettingsSet/1/startFrequency.
    settings->beginGroup(QLatin1String(rangesGroup));
    // The array's size is a number in a text file: a damaged or hand-edited one must not have the
    // program build millions of ranges. The instrument takes at most 15, and the list ends at the
    // first range the file does not hold.
    const int n =
        std::min(settings->beginReadArray(QLatin1String(rangesArray)), RangesTable::maximumRanges);
    // A negative size in the file reserves nothing, skips the loop and gives an empty list.
    sets.reserve(std::max(n, 0));
    for (int i = 0; i < n; ++i) {
        settings->setArrayIndex(i);
        // With a size of 5 but only two ranges present, index 2 has no keys and the list returned
        // holds two.
        if (settings->childKeys().isEmpty())
            break;
        // A range that lacks some of its keys is still returned, with 0 in their place, so callers
        // must be ready for zero frequencies and times.
        MeasurementSettingsSet set;
        set.countPointsPerDecade =
            toPointsPerDecade(settings->value(QLatin1String(keyCount)).toString());
        set.startFrequency = toNumber(settings->value(QLatin1String(keyStart)));
        set.stopFrequency = toNumber(settings->value(QLatin1String(keyStop)));
        set.measurementTime = toNumber(settings->value(QLatin1String(keyTime)));
        sets.append(set);
    }
    settings->endArray();
    settings->endGroup();
    return sets;
}

int QTransformerModuleSettings::countMeasurementSettingsSets()
{
    // Counts the ranges a read really returns, not the size written in the file, so the number
    // always fits the list. Each call reads the whole list again.
    return int(getMeasurementSettingsSets().size());
}

void QTransformerModuleSettings::writeMeasurementSettingsSets(
    const QList<MeasurementSettingsSet> &sets)
{
    // Entries of a longer earlier list stay in the file, hidden by the new size: when three ranges
    // replace five, entries 4 and 5 remain but are not read. The list is written whole, while
    // reading cuts it to RangesTable::maximumRanges.
    settings->beginGroup(QLatin1String(rangesGroup));
    settings->beginWriteArray(QLatin1String(rangesArray));
    for (int i = 0; i < sets.size(); ++i) {
        settings->setArrayIndex(i);
        const MeasurementSettingsSet &set = sets.at(i);
        settings->setValue(QLatin1String(keyCount), QString::number(set.countPointsPerDecade));
        settings->setValue(QLatin1String(keyStart), set.startFrequency);
        settings->setValue(QLatin1String(keyStop), set.stopFrequency);
        settings->setValue(QLatin1String(keyTime), set.measurementTime);
    }
    settings->endArray();
    settings->endGroup();
    settings->sync();
}

QString QTransformerModuleSettings::getCurrentDirName()
{
    settings->sync();
    return settings->value(QLatin1String(keyCurrentDir)).toString();
}

void QTransformerModuleSettings::setCurrentDirName(const QString &name)
{
    settings->setValue(QLatin1String(keyCurrentDir), name);
    settings->sync();
}

QString QTransformerModuleSettings::getTransformerPrintTemplateFileName()
{
    settings->sync();
    return settings->value(QLatin1String(keyTitleTemplate)).toString();
}

void QTransformerModuleSettings::setTransformerPrintTemplateFileName(const QString &name)
{
    settings->setValue(QLatin1String(keyTitleTemplate), name);
    settings->sync();
}

QString QTransformerModuleSettings::getMeasurePrintTemplateFileName()
{
    settings->sync();
    return settings->value(QLatin1String(keyPageTemplate)).toString();
}

void QTransformerModuleSettings::setMeasurePrintTemplateFileName(const QString &name)
{
    settings->setValue(QLatin1String(keyPageTemplate), name);
    settings->sync();
}

ArchiveLocation QTransformerModuleSettings::getArchiveLocation()
{
    settings->sync();
    ArchiveLocation location;
    // Only the exact text "server" selects the server; a misspelt or differently capitalised word
    // means the local archive.
    location.kind =
        settings->value(QLatin1String(keyArchiveKind), QLatin1String(defaultArchiveKind))
                    .toString() == QLatin1String("server")
            ? ArchiveLocation::Kind::Server
            : ArchiveLocation::Kind::Local;
    location.filePath = settings->value(QLatin1String(keyArchiveFile)).toString().trimmed();
    // An empty file name would give SQLite a temporary database that vanishes on closing.
    if (location.filePath.isEmpty())
        location.filePath = dataDirName + QLatin1String(defaultArchiveFileName);
    // The default stands in for a missing key only. A host stored as empty text comes back empty,
    // and the same holds for the database name below.
    location.host =
        settings->value(QLatin1String(keyArchiveHost), QLatin1String(defaultArchiveHost))
            .toString();
    bool ok = false;
    location.port = settings->value(QLatin1String(keyArchivePort), defaultArchivePort).toInt(&ok);
    // A port that is no number or lies outside 1..65535 is replaced, not clamped: 70000 gives
    // 5432.
    if (!ok || location.port <= 0 || location.port > 65535)
        location.port = defaultArchivePort;
    location.databaseName =
        settings->value(QLatin1String(keyArchiveDatabase), QLatin1String(defaultArchiveDatabase))
            .toString();
    location.userName = settings->value(QLatin1String(keyArchiveUser)).toString();
    return location;
}

void QTransformerModuleSettings::setArchiveLocation(const ArchiveLocation &location)
{
    // The fields of both kinds are stored whichever is chosen, so switching to the server and back
    // keeps the file name. An empty file path is stored as it is, but getArchiveLocation() returns
    // the default path for it; what is read back can therefore differ from what was set.
    const bool server = location.kind == ArchiveLocation::Kind::Server;
    settings->setValue(QLatin1String(keyArchiveKind),
                       server ? QStringLiteral("server") : QStringLiteral("local"));
    settings->setValue(QLatin1String(keyArchiveFile), location.filePath);
    settings->setValue(QLatin1String(keyArchiveHost), location.host);
    settings->setValue(QLatin1String(keyArchivePort), location.port);
    settings->setValue(QLatin1String(keyArchiveDatabase), location.databaseName);
    settings->setValue(QLatin1String(keyArchiveUser), location.userName);
    settings->sync();
}

QString QTransformerModuleSettings::getDevicePortName()
{
    settings->sync();
    return settings->value(QLatin1String(keyDevicePort)).toString();
}

void QTransformerModuleSettings::setDevicePortName(const QString &name)
{
    // An empty name removes the key, which then reads back as empty, so the file holds a port only
    // while one is named.
    if (name.isEmpty())
        settings->remove(QLatin1String(keyDevicePort));
    else
        settings->setValue(QLatin1String(keyDevicePort), name);
    settings->sync();
}

QByteArray QTransformerModuleSettings::getWindowGeometry()
{
    settings->sync();
    return settings->value(QLatin1String(keyWindowGeometry), QByteArray()).toByteArray();
}

void QTransformerModuleSettings::setWindowGeometry(const QByteArray &geometry)
{
    settings->setValue(QLatin1String(keyWindowGeometry), geometry);
    settings->sync();
}

QByteArray QTransformerModuleSettings::getWindowState()
{
    settings->sync();
    return settings->value(QLatin1String(keyWindowState), QByteArray()).toByteArray();
}

void QTransformerModuleSettings::setWindowState(const QByteArray &state)
{
    settings->setValue(QLatin1String(keyWindowState), state);
    settings->sync();
}

int QTransformerModuleSettings::getChartCurvesPerKind()
{
    settings->sync();
    bool ok = false;
    // A missing key fails the conversion just like text that is no number, and both give the
    // default. A number out of range is moved to the nearest limit: 1 becomes 3 and 20 becomes 12.
    const int count = settings->value(QLatin1String(keyChartCurvesPerKind)).toInt(&ok);
    if (!ok)
        return defaultChartCurvesPerKind;
    return std::clamp(count, minChartCurvesPerKind, maxChartCurvesPerKind);
}

void QTransformerModuleSettings::setChartCurvesPerKind(int count)
{
    // Limited on writing as well, so the file itself never receives a count out of range from
    // here.
    settings->setValue(QLatin1String(keyChartCurvesPerKind),
                       std::clamp(count, minChartCurvesPerKind, maxChartCurvesPerKind));
    settings->sync();
}

// One line per instrument, "name<TAB>serial<TAB>yyyy-MM-dd", newest first and a few at most.
namespace {

constexpr int keptInstruments = 20;

// The closing tab makes the prefix comparison exact: without it serial number 12 would also match
// the line of 123. Reading and writing both build the key here, so blanks around the name or
// number make no difference.
QString instrumentKey(const QString &instrument, const QString &serial)
{
    return instrument.trimmed() + QLatin1Char('\t') + serial.trimmed() + QLatin1Char('\t');
}

} // namespace

QDate QTransformerModuleSettings::getCalibrationDate(const QString &instrument,
                                                     const QString &serial)
{
    settings->sync();
    const QString key = instrumentKey(instrument, serial);
    // The first matching line decides. If its date cannot be read, the result is an invalid date,
    // the same as for an unknown instrument.
    for (const QString &line : settings->value(QLatin1String(keyCalibrationDates)).toStringList())
        if (line.startsWith(key))
            return QDate::fromString(line.mid(key.size()), Qt::ISODate);
    return QDate();
}

void QTransformerModuleSettings::setCalibrationDate(const QString &instrument,
                                                    const QString &serial, const QDate &date)
{
    // An invalid date is ignored and the date saved earlier stays; this call cannot be used to
    // erase one.
    if (!date.isValid())
        return;
    const QString key = instrumentKey(instrument, serial);
    QStringList lines = settings->value(QLatin1String(keyCalibrationDates)).toStringList();
    // The instrument's old line goes before the new one is put in front. That keeps one line per
    // instrument and the order by last saving, on which the cut below relies: a 21st instrument
    // pushes out the one saved longest ago.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&key](const QString &line) { return line.startsWith(key); }),
                lines.end());
    lines.prepend(key + date.toString(Qt::ISODate));
    settings->setValue(QLatin1String(keyCalibrationDates), lines.mid(0, keptInstruments));
    settings->sync();
}

QStringList QTransformerModuleSettings::getRecentObjectFiles()
{
    settings->sync();
    QStringList files = settings->value(QLatin1String(keyRecentObjectFiles)).toStringList();
    // An entry with empty text would read as a list of one empty name. Such names go before the
    // cut, so that they do not use up places among the eight.
    files.removeAll(QString());
    return files.mid(0, maxRecentObjectFiles);
}

void QTransformerModuleSettings::setRecentObjectFiles(const QStringList &files)
{
    settings->setValue(QLatin1String(keyRecentObjectFiles), files.mid(0, maxRecentObjectFiles));
    settings->sync();
}

double QTransformerModuleSettings::getMeasuringResistance()
{
    settings->sync();
    bool ok = false;
    const double ohm = settings->value(QLatin1String(keyMeasuringResistance)).toDouble(&ok);
    // isfinite() is needed for infinity, which would pass the test against 0; zero, negative
    // values and text that is no number also give the default.
    return ok && std::isfinite(ohm) && ohm > 0.0 ? ohm : defaultMeasuringResistance;
}

void QTransformerModuleSettings::setMeasuringResistance(double ohm)
{
    // Unlike an invalid calibration date, an unusable value here replaces the stored one: setting
    // -5 stores 50.
    settings->setValue(QLatin1String(keyMeasuringResistance),
                       std::isfinite(ohm) && ohm > 0.0 ? ohm : defaultMeasuringResistance);
    settings->sync();
}

QString QTransformerModuleSettings::getChartFrequencyRegions()
{
    settings->sync();
    return settings
        ->value(QLatin1String(keyChartFrequencyRegions),
                QLatin1String(defaultChartFrequencyRegions))
        .toString();
}

void QTransformerModuleSettings::setChartFrequencyRegions(const QString &scheme)
{
    // Stored and returned as it stands, without a check against the known schemes, so a word
    // edited into the file reaches the caller.
    settings->setValue(QLatin1String(keyChartFrequencyRegions), scheme);
    settings->sync();
}

TerminalNotation QTransformerModuleSettings::getPlanNotation()
{
    settings->sync();
    const QString key =
        settings->value(QLatin1String(keyPlanNotation), QLatin1String(defaultPlanNotation))
            .toString();
    // A word in the file that names no known notation falls back to the default one, so callers
    // always get a valid notation.
    return TerminalNotations::fromKey(key).value_or(
        *TerminalNotations::fromKey(QLatin1String(defaultPlanNotation)));
}

void QTransformerModuleSettings::setPlanNotation(TerminalNotation notation)
{
    settings->setValue(QLatin1String(keyPlanNotation), TerminalNotations::key(notation));
    settings->sync();
}

QString QTransformerModuleSettings::getReportForm()
{
    settings->sync();
    // As with the frequency regions, the text is not compared with the known forms, and callers
    // may meet another word.
    return settings->value(QLatin1String(keyReportForm), QLatin1String(defaultReportForm))
        .toString();
}

void QTransformerModuleSettings::setReportForm(const QString &form)
{
    settings->setValue(QLatin1String(keyReportForm), form);
    settings->sync();
}

void QTransformerModuleSettings::loadDefaultSettings()
{
    // Empties the whole store, not just the settings shown in the dialog: window layout, recent
    // files, calibration dates and the archive location go too, unless the built-in file supplies
    // them again.
    settings->clear();
    settings->sync();

    QSettings defaults(builtInDir() + QStringLiteral("defaultSettings.ini"), QSettings::IniFormat);
    const QStringList keys = defaults.allKeys();
    for (const QString &key : keys)
        settings->setValue(key, defaults.value(key));

    // The paths depend on the user's directories, so they are set after the built-in keys are
    // copied and replace any path that came with them.
    setCurrentDirName(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                      QStringLiteral("/OrvixData"));
    QDir().mkpath(getCurrentDirName());

    setTransformerPrintTemplateFileName(dataDirName + QStringLiteral("/title.html"));
    // Resetting the settings does not reset the templates: a title page already in the data
    // directory is kept, edited or not. To get the built-in one back, its copy must be removed
    // first.
    copyIfAbsent(builtInDir() + QStringLiteral("title.html"),
                 getTransformerPrintTemplateFileName());
    setMeasurePrintTemplateFileName(dataDirName + QStringLiteral("/page.html"));
    copyIfAbsent(builtInDir() + QStringLiteral("page.html"), getMeasurePrintTemplateFileName());
    // The last page of the report has no setting of its own; its copy stays beside the others.
    copyIfAbsent(builtInDir() + QStringLiteral("conclusion.html"),
                 dataDirName + QStringLiteral("/conclusion.html"));

    const QString htmlFiles = dataDirName + QStringLiteral("/html.files/");
    QDir().mkpath(htmlFiles);
    const QDir builtInHtml(builtInDir() + QStringLiteral("html.files/"));
    // Lists plain files only, so a directory placed inside html.files would not be copied.
    const QStringList names = builtInHtml.entryList(QDir::Files);
    for (const QString &name : names)
        copyIfAbsent(builtInHtml.filePath(name), htmlFiles + name);

    settings->sync();
    // Sent last, when the keys, paths and template files are in place, so a receiver can read the
    // finished settings.
    emit defaultSettingsLoaded();
}
