// The settings file as a user or another version may leave it: every value the program reads from
// it must stay within what the program can use, and reading must end quickly whatever a count says.
#include "fuzzsupport.h"
#include "measurement/rangestable.h"
#include "settings/qtransformermodulesettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using FuzzSupport::require;

namespace {

QString iniPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The store lives in the per-user data folder: point it at a folder of this process's own.
    static QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    FuzzSupport::initialise(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvix"));
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(dir);
    iniPath = dir + QStringLiteral("/defaultSettings.ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(iniPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QTransformerModuleSettings store;
    const QList<MeasurementSettingsSet> sets = store.getMeasurementSettingsSets();
    require(sets.size() <= RangesTable::maximumRanges, "more ranges than the instrument takes");
    require(store.countMeasurementSettingsSets() == sets.size(), "range count and ranges differ");
    const int curves = store.getChartCurvesPerKind();
    require(curves >= 1 && curves <= 12, "curves per kind out of its range");
    store.getArchiveLocation();
    store.getDevicePortName();
    store.getWindowGeometry();
    store.getWindowState();
    store.getCurrentDirName();
    return 0;
}
