#pragma once

#include "transformer/measurementfile.h"
#include "transformer/objectrecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One saved version of an object as the archive holds it: what its file held, the test type of
// each measurement, and where the file was with the SHA-256 of its bytes.
struct ArchivedObject
{
    qint64 id = 0; // 0 until recorded
    ObjectRecord record;
    QList<MeasurementBlock> blocks;
    QStringList testTypes; // one key per block; empty when the type is unknown
    QString filePath;
    QByteArray sha256; // of the file's bytes
    QDateTime recordedAt;
    // The unit the version belongs to; empty: the one its record names.
    QString unitKey;
};

// One test of a unit, as the history lists it.
struct ArchivedTest
{
    qint64 id = 0;
    QString unitKey;
    QDateTime testedAt; // the earliest measurement of the object; the recording time without one
    QDateTime recordedAt;
    QString objectName;
    QString filePath;
    int measurementCount = 0;
    int testTypeCount = 0; // the distinct test types its measurements were taken as
    QByteArray sha256;     // of the file's bytes as recorded
    bool baseline = false; // the unit's baseline: marked by the user, else the earliest test
};

// One unit found by a search.
struct ArchivedUnit
{
    QString unitKey;
    QString serialNumber;
    QString manufacturer;
    QString objectName;
    QString site;
    int testCount = 0;
    QDateTime firstTest;
    QDateTime lastTest;
};

// A search over units: every non-empty part must match (parts are contained, case aside); the
// dates bound the tests that count.
struct ArchiveQuery
{
    QString anyText; // serial number, identifier or site
    QString serialNumber;
    QString objectName;
    QString site;
    QDate from;
    QDate to;
    int limit = 500;
};
