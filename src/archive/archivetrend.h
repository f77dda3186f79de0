#pragma once

#include "archivestore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// How one unit's sweep on one connection moved over the years: the relative factors of every
// later test against the unit's baseline.
namespace ArchiveTrend {

// The same terminals and the same tap: sweeps taken that way are comparable.
struct Connection
{
    QString input;
    QString output;
    QString linked;
    QString grounded;
    QString positionOLTC;
    QString positionDETC;

    static Connection of(const MeasurementBlock &block);
    // Case and blanks aside, so that "a b c" and "A B C " are one connection.
    QString key() const;
    // "A → a; linked: …; grounded: …; tap …" for the user.
    QString label() const;
};

struct Point
{
    qint64 testId = 0;
    QDateTime testedAt;
    std::optional<double> low;  // R_LF
    std::optional<double> mid;  // R_MF
    std::optional<double> high; // R_HF
};

// The guide's verdict limits of each factor, drawn with the trend: below each the verdict gets
// one step worse (R_LF 2.0, 1.0, 0.6; R_MF 1.0, 0.6; R_HF 0.6).
QList<double> lowLimits();
QList<double> midLimits();
QList<double> highLimits();

// The distinct connections of an archived object, in its measurement order.
QList<Connection> connectionsOf(const ArchivedObject &object);

struct Series
{
    std::optional<ArchivedTest> baseline;
    QList<Point> points; // tests after the baseline with a sweep on the connection, by date
    QString error;       // set when the archive could not be read
};

// What a unit's trend is drawn from: its baseline test and object, and every later test with its
// object, read once for all its connections.
struct History
{
    std::optional<ArchivedTest> baseline;
    std::optional<ArchivedObject> reference;
    QList<std::pair<ArchivedTest, ArchivedObject>> later;
    QString error;      // the baseline could not be read
    QString laterError; // a later test could not be read
};

History history(ArchiveStore &store, const QString &unitKey);
Series trend(const History &history, const Connection &connection);
Series trend(ArchiveStore &store, const QString &unitKey, const Connection &connection);

} // namespace ArchiveTrend
