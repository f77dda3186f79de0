/*
 * Turns a test into the exchange file's JSON text and back. Writing goes through Writer, which
 * appends to one byte array in a fixed order; reading parses with Qt's JSON classes and lets
 * Reader copy the values out, keeping the first fault. The same two tables drive the record's text
 * and whole-number fields in both directions, so a row added there is both written and read. parse
 * checks syntax, format name and major version, in that order, before it takes a value, and gives
 * a default-constructed test on failure. writeFile puts the text on disk through a QSaveFile.
 */
#include "exchangefile.h"

#include "analysis/testtype.h"
#include "common/savefile.h"
#include "measurement/sweepcompleteness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

namespace ExchangeFile {

namespace {

// The record's text fields, by section and key.
struct TextField
{
    // Must be spelled as in sections: both directions walk that list and pick the rows that match,
    // so a row with another name is neither written nor read.
    const char *section;
    const char *key;
    // A pointer to member lets one row serve both ways: writeRecord reads record.*field and
    // Reader::record assigns through it.
    QString ObjectRecord::*field;
};

// Row order within a section is the order in the written file; reading looks up by key and does
// not depend on it. Changing a key makes existing files lose that value silently, because an
// absent key is no fault.
const TextField textFields[] = {
    {"nameplate", "manufacturer", &ObjectRecord::manufacturingPlantName},
    {"nameplate", "label", &ObjectRecord::objectLabel},
    {"nameplate", "serialNumber", &ObjectRecord::transformerSerialNumber},
    {"nameplate", "ratedPower", &ObjectRecord::maxRatedPower},
    {"nameplate", "ratedVoltage", &ObjectRecord::ratedVoltage},
    {"nameplate", "shortCircuitVoltage", &ObjectRecord::shortcutVoltage},
    {"nameplate", "windingConfiguration", &ObjectRecord::windingConfiguration},
    {"nameplate", "type", &ObjectRecord::typeTransformerName},
    {"nameplate", "configuration", &ObjectRecord::configurationTransformerName},
    {"nameplate", "construction", &ObjectRecord::structureTransformerName},
    {"nameplate", "onLoadTapChanger", &ObjectRecord::configurationOLTCName},
    {"nameplate", "deEnergisedTapChanger", &ObjectRecord::configurationDETCName},
    {"nameplate", "owner", &ObjectRecord::organizationName},
    {"nameplate", "operator", &ObjectRecord::operationOrganizationName},
    {"nameplate", "comments", &ObjectRecord::transformerComments},
    {"site", "place", &ObjectRecord::objectPlaceName},
    {"site", "location", &ObjectRecord::locationName},
    {"site", "surroundings", &ObjectRecord::surroundingConditionsName},
    {"site", "comments", &ObjectRecord::objectComments},
    {"instrument", "type", &ObjectRecord::deviceType},
    {"instrument", "name", &ObjectRecord::deviceName},
    {"instrument", "manufacturer", &ObjectRecord::deviceManufacturerName},
    {"instrument", "serialNumber", &ObjectRecord::deviceSerialNumber},
    {"instrument", "comments", &ObjectRecord::deviceComments},
    {"measuringOrganisation", "name", &ObjectRecord::measuringOrganisationName},
    {"measuringOrganisation", "customer", &ObjectRecord::customerMeasuringOrganisationName},
    {"measuringOrganisation", "comments", &ObjectRecord::measuringOrganisationComments},
    {"conditions", "remanentMagnetisation", &ObjectRecord::remanentMagnetization},
    {"conditions", "measurementType", &ObjectRecord::typeMeasure},
    {"conditions", "groundingLeadLength", &ObjectRecord::cableGroundingLength},
    {"conditions", "reason", &ObjectRecord::reasonMeasure},
    {"conditions", "comments", &ObjectRecord::commonComments},
};

// Whole numbers of the record. They are written through Writer::number as doubles, which hold
// every 32-bit int exactly, and read back through Reader::integer.
struct IntField
{
    const char *section;
    const char *key;
    int ObjectRecord::*field;
};

const IntField intFields[] = {
    {"nameplate", "manufacturingYear", &ObjectRecord::manufacturingYear},
    {"nameplate", "ratedFrequency", &ObjectRecord::ratedFrequency},
    {"nameplate", "phaseCount", &ObjectRecord::phaseCount},
};

// The order in which the sections are written. "conditions" has to stay last, because writeRecord
// leaves out the comma after the section of that name.
const char *const sections[] = {"nameplate", "site", "instrument", "measuringOrganisation",
                                "conditions"};

// This is the form Qt::ISODate reads back. An invalid date formats to an empty text, which
// Reader::date takes as not known.
const char dateFormat[] = "yyyy-MM-dd";
// Keeps the milliseconds, which Reader::time reads back with Qt::ISODateWithMs.
const char timeFormat[] = "HH:mm:ss.zzz";

// A JSON document written in the order a reader expects, with one point per line.
class Writer
{
public:
    // The functions below also append brackets and commas here directly, so keeping the JSON well
    // formed is shared between them and the methods of this class.
    QByteArray text;

    // Works on UTF-8 bytes. The bytes of a multi-byte character are all 0x80 or above, so none is
    // mistaken for a quote, a backslash or a control character, and they pass through unchanged.
    void string(const QString &value)
    {
        text += '"';
        const QByteArray utf8 = value.toUtf8();
        for (const char c : utf8) {
            switch (c) {
            case '"':
                text += "\\\"";
                break;
            case '\\':
                text += "\\\\";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\r':
                text += "\\r";
                break;
            case '\t':
                text += "\\t";
                break;
            default:
                // Where char is signed, bytes from 0x80 up are negative; without the cast they
                // would count as control characters and break every non-ASCII letter.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
                    text += escape;
                } else {
                    text += c;
                }
            }
        }
        text += '"';
    }

    // Shortest round-trip text. Numbers JSON cannot hold are written as text, and so is a
    // negative zero: JSON readers (Qt's among them) read "-0" and "-0.0" as a plain zero.
    void number(double value)
    {
        if (!std::isfinite(value)) {
            text += std::isnan(value) ? "\"NaN\"" : value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
            return;
        }
        // Negative zero compares equal to 0.0, so only the sign bit tells the two apart.
        if (value == 0.0 && std::signbit(value)) {
            text += "\"-0\"";
            return;
        }
        // The longest shortest-form double has 24 characters, such as -2.2250738585072014e-308.
        // to_chars ignores the locale, so the decimal sign is always a point, and it writes no
        // terminator, hence the length from result.ptr. 1000000 comes out as 1e+06, which is valid
        // JSON.
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        text.append(buffer, int(result.ptr - buffer));
    }

    // The name goes out unescaped, so it must be plain ASCII without quotes or backslashes, as the
    // literals and table keys here are.
    void key(const char *name, int indent)
    {
        text += QByteArray(indent, ' ');
        text += '"';
        text += name;
        text += "\": ";
    }

    void textMember(const char *name, const QString &value, int indent, bool last = false)
    {
        key(name, indent);
        string(value);
        end(last);
    }

    void numberMember(const char *name, double value, int indent, bool last = false)
    {
        key(name, indent);
        number(value);
        end(last);
    }

    // JSON allows no comma after the last member, so each caller has to know whether another one
    // follows.
    void end(bool last) { text += last ? "\n" : ",\n"; }
};

// Writes the "object" member. A section's members come from two filtered tables and a few special
// cases, so they are first collected as closures; only then is it known which one is last and goes
// without a comma.
void writeRecord(Writer &w, const ObjectRecord &record)
{
    w.key("object", 2);
    w.text += "{\n";
    w.textMember("name", record.objectName, 4);
    for (const char *section : sections) {
        w.key(section, 4);
        w.text += "{\n";
        QList<std::function<void(bool)>> members;
        // The closures keep references to the table rows, which have static storage and so outlive
        // this loop. Whole numbers come before texts in each section.
        for (const IntField &f : intFields)
            if (qstrcmp(f.section, section) == 0)
                members.append([&w, &f, &record](bool last) {
                    w.numberMember(f.key, record.*f.field, 6, last);
                });
        for (const TextField &f : textFields)
            if (qstrcmp(f.section, section) == 0)
                members.append([&w, &f, &record](bool last) {
                    w.textMember(f.key, record.*f.field, 6, last);
                });
        // The calibration date and the two values of "conditions" below have types the tables do
        // not cover. Reader::record has matching branches, and a new special case needs one in
        // both places.
        if (qstrcmp(section, "instrument") == 0)
            members.append([&w, &record](bool last) {
                w.textMember("calibrationDate",
                             record.deviceCalibrationDate.toString(QLatin1String(dateFormat)), 6,
                             last);
            });
        if (qstrcmp(section, "conditions") == 0) {
            members.append([&w, &record](bool last) {
                w.key("tankGrounded", 6);
                w.text += record.tankGrounding ? "true" : "false";
                w.end(last);
            });
            members.append([&w, &record](bool last) {
                w.numberMember("cableLength", record.cableLength, 6, last);
            });
        }
        // "nameplate" collects 3 whole numbers and 15 texts, so the call with i = 17 is the one
        // told that it is last.
        for (int i = 0; i < members.size(); ++i)
            members[i](i + 1 == members.size());
        w.text += "    }";
        w.end(qstrcmp(section, "conditions") == 0);
    }
    // The comma is unconditional because write always puts "sweeps" after the object.
    w.text += "  },\n";
}

// Writes one element of "sweeps". The type is passed in because write works it out from the
// terminals of all sweeps together, not from this sweep alone.
void writeSweep(Writer &w, const Sweep &sweep, TestType type, bool last)
{
    w.text += "    {\n";
    w.key("connection", 6);
    w.text += "{ ";
    w.text += "\"input\": ";
    w.string(sweep.input);
    w.text += ", \"output\": ";
    w.string(sweep.output);
    w.text += ", \"linked\": ";
    w.string(sweep.linked);
    w.text += ", \"grounded\": ";
    w.string(sweep.grounded);
    w.text += " },\n";
    // For other programs only: Reader::sweep does not look this key up, so changing it in a file
    // has no effect on what parse returns. The same holds for "state" and "stoppedAtHz".
    w.textMember("testType", testTypeKey(type), 6);
    w.key("taps", 6);
    w.text += "{ \"onLoad\": ";
    w.string(sweep.positionOLTC);
    w.text += ", \"onLoadPrevious\": ";
    w.string(sweep.previousPositionOLTC);
    w.text += ", \"deEnergised\": ";
    w.string(sweep.positionDETC);
    w.text += " },\n";
    w.textMember("date", sweep.date.toString(QLatin1String(dateFormat)), 6);
    w.textMember("time", sweep.time.toString(QLatin1String(timeFormat)), 6);
    w.numberMember("generatorAmplitudeV", sweep.generatorAmplitude, 6);
    w.numberMember("temperatureC", sweep.temperature, 6);
    w.key("fluidFilled", 6);
    w.text += sweep.fluidFilled ? "true" : "false";
    w.end(false);
    w.numberMember("leadLengthM", sweep.leadLength, 6);
    w.textMember("comments", sweep.comments, 6);
    // Read from the ranges and points, as this program reads it; written for other readers.
    const SweepCompleteness completeness = SweepCompleteness::of(sweep.ranges, sweep.points);
    switch (completeness.state) {
    case SweepCompleteness::State::NotMeasured:
        w.textMember("state", QStringLiteral("not measured"), 6);
        break;
    case SweepCompleteness::State::Complete:
        w.textMember("state", QStringLiteral("complete"), 6);
        break;
    case SweepCompleteness::State::Stopped:
        w.textMember("state", QStringLiteral("stopped"), 6);
        // Present only for a stopped sweep; the other two states have no such frequency.
        w.numberMember("stoppedAtHz", completeness.stoppedAt, 6);
        break;
    }
    w.key("ranges", 6);
    w.text += "[";
    for (int i = 0; i < sweep.ranges.size(); ++i) {
        const MeasurementSettingsSet &r = sweep.ranges[i];
        // The separator goes before each element, so the first gets only the line break and no
        // comma is left at the end. An empty list closes on the same line as [].
        w.text += i ? ",\n        " : "\n        ";
        w.text += "{ \"pointsPerDecade\": " + QByteArray::number(r.countPointsPerDecade) +
                  ", \"startHz\": ";
        w.number(r.startFrequency);
        w.text += ", \"stopHz\": ";
        w.number(r.stopFrequency);
        w.text += ", \"secondsPerPoint\": ";
        w.number(r.measurementTime);
        w.text += " }";
    }
    w.text += sweep.ranges.isEmpty() ? "],\n" : "\n      ],\n";
    w.key("points", 6);
    w.text += "[";
    // An estimate of 60 bytes a point, so 1000 points reserve 60000 bytes at once instead of
    // growing the array repeatedly. Longer numbers only cost another allocation.
    w.text.reserve(w.text.size() + sweep.points.size() * 60);
    for (int i = 0; i < sweep.points.size(); ++i) {
        const QAChDataSet &p = sweep.points[i];
        w.text += i ? ",\n        [" : "\n        [";
        // The three numbers have no keys; Reader::points takes them by position, so this order is
        // part of the format.
        w.number(p.frequency);
        w.text += ", ";
        w.number(p.amplitude);
        w.text += ", ";
        w.number(p.phase);
        w.text += ']';
    }
    // No comma here: the points are the sweep's last member. A member added after them would need
    // one.
    w.text += sweep.points.isEmpty() ? "]\n" : "\n      ]\n";
    w.text += last ? "    }\n" : "    },\n";
}

// Reading: every value is checked for its kind, and the first fault ends the reading with the
// path of the value, so that a third party's writer can be mended from the message.
class Reader
{
public:
    // parse works on this same object by reference, so a fault noted by fail is already in what
    // parse returns.
    ReadResult result;

    // Always returns false, so that a check can end with "return fail(...)". Only the first call
    // leaves its mark; a later one cannot replace the path of the original fault.
    bool fail(const QString &where, const QString &reason)
    {
        if (result.failure == Failure::None) {
            result.failure = Failure::BadValue;
            result.where = where;
            result.reason = reason;
        }
        return false;
    }

    // A missing or null member is no fault and leaves out untouched, so the caller's initial value
    // stands. The other member readers follow the same rule; only a value of the wrong kind ends
    // the reading.
    bool text(const QJsonObject &object, const char *key, const QString &where, QString &out)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return true;
        if (!value.isString())
            return fail(where + QLatin1Char('.') + QLatin1String(key), QStringLiteral("not text"));
        out = value.toString();
        return true;
    }

    // Takes JSON numbers and exactly the four texts that Writer::number puts in quotes. Any other
    // text is a fault, even "12.5", and so is null, which matters for the elements of a point.
    bool number(const QJsonValue &value, const QString &where, double &out)
    {
        if (value.isDouble()) {
            out = value.toDouble();
            return true;
        }
        if (value.isString()) {
            const QString s = value.toString();
            if (s == QLatin1String("NaN"))
                out = std::nan("");
            else if (s == QLatin1String("Infinity"))
                out = HUGE_VAL;
            else if (s == QLatin1String("-Infinity"))
                out = -HUGE_VAL;
            else if (s == QLatin1String("-0"))
                out = -0.0;
            else
                return fail(where, QStringLiteral("not a number"));
            return true;
        }
        return fail(where, QStringLiteral("not a number"));
    }

    // Looks the member up and keeps out when it is absent: a sweep without "generatorAmplitudeV"
    // stays at the 5.0 that Sweep starts with.
    bool number(const QJsonObject &object, const char *key, const QString &where, double &out)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return true;
        return number(value, where + QLatin1Char('.') + QLatin1String(key), out);
    }

    bool integer(const QJsonObject &object, const char *key, const QString &where, int &out)
    {
        // Starting from out makes an absent member come back unchanged, since the round trip from
        // int to double and back is exact.
        double value = out;
        if (!number(object, key, where, value))
            return false;
        // The range is tested in negated form so that NaN, for which every comparison is false, is
        // refused as well. The test must come before the cast, which is undefined for values an
        // int cannot hold. 50 and 50.0 pass, 50.5 does not.
        if (!(value >= -2147483648.0 && value <= 2147483647.0) || value != std::floor(value))
            return fail(where + QLatin1Char('.') + QLatin1String(key),
                        QStringLiteral("not a whole number"));
        out = int(value);
        return true;
    }

    bool boolean(const QJsonObject &object, const char *key, const QString &where, bool &out)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return true;
        if (!value.isBool())
            return fail(where + QLatin1Char('.') + QLatin1String(key),
                        QStringLiteral("not true or false"));
        out = value.toBool();
        return true;
    }

    bool date(const QJsonObject &object, const char *key, const QString &where, QDate &out)
    {
        QString value;
        if (!text(object, key, where, value))
            return false;
        if (value.isEmpty())
            return true;
        // An invalid result overwrites out, but the fault then makes parse drop the whole test.
        out = QDate::fromString(value, Qt::ISODate);
        if (!out.isValid())
            return fail(where + QLatin1Char('.') + QLatin1String(key),
                        QStringLiteral("not a date yyyy-MM-dd"));
        return true;
    }

    bool time(const QJsonObject &object, const char *key, const QString &where, QTime &out)
    {
        QString value;
        if (!text(object, key, where, value))
            return false;
        if (value.isEmpty())
            return true;
        // Seconds and milliseconds may be left out, so "14:05" reads as 14:05:00.000.
        out = QTime::fromString(value, Qt::ISODateWithMs);
        if (!out.isValid())
            return fail(where + QLatin1Char('.') + QLatin1String(key),
                        QStringLiteral("not a time HH:mm[:ss[.zzz]]"));
        return true;
    }

    // A missing section leaves out as the empty object the caller passed in. Every lookup in it
    // then finds nothing, so all its values keep their defaults.
    bool section(const QJsonObject &parent, const char *key, const QString &where, QJsonObject &out)
    {
        const QJsonValue value = parent.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return true;
        if (!value.isObject())
            return fail(where + QLatin1Char('.') + QLatin1String(key),
                        QStringLiteral("not an object"));
        out = value.toObject();
        return true;
    }

    // Fills the record in place and stops at the first fault, possibly half filled; parse throws
    // the test away in that case. Keys that no table or branch names are ignored.
    bool record(const QJsonObject &object, ObjectRecord &record)
    {
        const QString where = QStringLiteral("object");
        if (!text(object, "name", where, record.objectName))
            return false;
        for (const char *name : sections) {
            QJsonObject s;
            const QString path = where + QLatin1Char('.') + QLatin1String(name);
            if (!section(object, name, where, s))
                return false;
            // The path is built from section and key, so a fault reads like
            // "object.nameplate.owner".
            for (const TextField &f : textFields)
                if (qstrcmp(f.section, name) == 0 && !text(s, f.key, path, record.*f.field))
                    return false;
            for (const IntField &f : intFields)
                if (qstrcmp(f.section, name) == 0 && !integer(s, f.key, path, record.*f.field))
                    return false;
            if (qstrcmp(name, "instrument") == 0 &&
                !date(s, "calibrationDate", path, record.deviceCalibrationDate))
                return false;
            if (qstrcmp(name, "conditions") == 0 &&
                (!boolean(s, "tankGrounded", path, record.tankGrounding) ||
                 !number(s, "cableLength", path, record.cableLength)))
                return false;
        }
        return true;
    }

    bool ranges(const QJsonValue &value, const QString &where, QList<MeasurementSettingsSet> &out)
    {
        if (value.isUndefined() || value.isNull())
            return true;
        if (!value.isArray())
            return fail(where, QStringLiteral("not a list"));
        const QJsonArray list = value.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString path = where + QStringLiteral("[%1]").arg(i);
            if (!list[i].isObject())
                return fail(path, QStringLiteral("not an object"));
            const QJsonObject r = list[i].toObject();
            // A new set for each element, so a key left out does not take over the value of the
            // range before.
            MeasurementSettingsSet set;
            int perDecade = 0;
            if (!integer(r, "pointsPerDecade", path, perDecade) ||
                !number(r, "startHz", path, set.startFrequency) ||
                !number(r, "stopHz", path, set.stopFrequency) ||
                !number(r, "secondsPerPoint", path, set.measurementTime))
                return false;
            // Checked before the cast to 16 bits, which would wrap: 65536 would become 0.
            if (perDecade < 0 || perDecade > 65535)
                return fail(path + QStringLiteral(".pointsPerDecade"),
                            QStringLiteral("outside 0 to 65535"));
            set.countPointsPerDecade = uint16_t(perDecade);
            out.append(set);
        }
        return true;
    }

    bool points(const QJsonValue &value, const QString &where, QList<QAChDataSet> &out)
    {
        if (value.isUndefined() || value.isNull())
            return true;
        if (!value.isArray())
            return fail(where, QStringLiteral("not a list"));
        const QJsonArray list = value.toArray();
        out.reserve(list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString path = where + QStringLiteral("[%1]").arg(i);
            // toArray gives an empty array for any other kind of value, so the size can be asked
            // before the kind is known to be right.
            const QJsonArray p = list[i].toArray();
            if (!list[i].isArray() || p.size() != 3)
                return fail(path, QStringLiteral("not three numbers [Hz, dB, degrees]"));
            QAChDataSet point;
            // A point has no optional parts: a null among the three is a fault here, unlike a null
            // member of an object.
            if (!number(p[0], path, point.frequency) || !number(p[1], path, point.amplitude) ||
                !number(p[2], path, point.phase))
                return false;
            out.append(point);
        }
        return true;
    }

    bool sweep(const QJsonValue &value, const QString &where, Sweep &sweep)
    {
        if (!value.isObject())
            return fail(where, QStringLiteral("not an object"));
        const QJsonObject s = value.toObject();
        QJsonObject connection, taps;
        // One chain that stops at the first fault. The operands run from left to right, so
        // "connection" and "taps" must each be fetched before the texts inside them are read;
        // moved behind, those texts would be looked up in an empty object and silently stay blank.
        return section(s, "connection", where, connection) &&
               text(connection, "input", where + QStringLiteral(".connection"), sweep.input) &&
               text(connection, "output", where + QStringLiteral(".connection"), sweep.output) &&
               text(connection, "linked", where + QStringLiteral(".connection"), sweep.linked) &&
               text(connection, "grounded", where + QStringLiteral(".connection"),
                    sweep.grounded) &&
               section(s, "taps", where, taps) &&
               text(taps, "onLoad", where + QStringLiteral(".taps"), sweep.positionOLTC) &&
               text(taps, "onLoadPrevious", where + QStringLiteral(".taps"),
                    sweep.previousPositionOLTC) &&
               text(taps, "deEnergised", where + QStringLiteral(".taps"), sweep.positionDETC) &&
               date(s, "date", where, sweep.date) && time(s, "time", where, sweep.time) &&
               number(s, "generatorAmplitudeV", where, sweep.generatorAmplitude) &&
               number(s, "temperatureC", where, sweep.temperature) &&
               boolean(s, "fluidFilled", where, sweep.fluidFilled) &&
               number(s, "leadLengthM", where, sweep.leadLength) &&
               text(s, "comments", where, sweep.comments) &&
               ranges(s.value(QLatin1String("ranges")), where + QStringLiteral(".ranges"),
                      sweep.ranges) &&
               points(s.value(QLatin1String("points")), where + QStringLiteral(".points"),
                      sweep.points);
    }
};

int lineAt(const QByteArray &bytes, int offset)
{
    return int(bytes.left(offset).count('\n')) + 1;
}

} // namespace

QByteArray write(const Test &test)
{
    Writer w;
    w.text += "{\n";
    w.textMember("format", QString::fromLatin1(formatName), 2);
    w.textMember("version", QStringLiteral("%1.%2").arg(majorVersion).arg(minorVersion), 2);
    writeRecord(w, test.record);
    // The types are derived from the whole list at once, in the order of the sweeps, so types and
    // sweeps share the index i below.
    QList<TerminalSet> sets;
    for (const Sweep &s : test.sweeps)
        sets.append({s.input, s.output, s.linked, s.grounded});
    const QList<TestType> types = testTypesOf(sets);
    w.key("sweeps", 2);
    w.text += test.sweeps.isEmpty() ? "[" : "[\n";
    for (int i = 0; i < test.sweeps.size(); ++i)
        writeSweep(w, test.sweeps[i], types.value(i), i + 1 == test.sweeps.size());
    w.text += test.sweeps.isEmpty() ? "]\n" : "  ]\n";
    w.text += "}\n";
    return w.text;
}

// Each check returns at once with its own kind of failure. Values are taken only after the version
// is accepted, so a file of another major version is never read in part.
ReadResult parse(const QByteArray &bytes)
{
    Reader reader;
    ReadResult &result = reader.result;
    // A copy, so that a byte order mark can be taken off. The parser's error offset refers to this
    // copy, so lineAt gets the copy too.
    QByteArray json = bytes;
    if (json.startsWith("\xEF\xBB\xBF"))
        json.remove(0, 3);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        result.failure = Failure::NotJson;
        result.reason = error.errorString();
        result.line = lineAt(json, error.offset);
        return result;
    }
    const QJsonObject root = document.object();
    // For a document that is a list, object() is empty, so looking up "format" does no harm before
    // the kind is judged.
    if (!document.isObject() ||
        root.value(QLatin1String("format")).toString() != QLatin1String(formatName)) {
        result.failure = Failure::NotExchangeFile;
        return result;
    }
    // Only the part before the first point decides: "1.7" is accepted and "2.0" is not. A version
    // that is missing or not text gives an empty string, which fails the conversion and ends here
    // as well.
    const QString version = root.value(QLatin1String("version")).toString();
    bool numeric = false;
    const int major = version.section(QLatin1Char('.'), 0, 0).toInt(&numeric);
    if (!numeric || major != majorVersion) {
        result.failure = Failure::NewerVersion;
        result.where = QStringLiteral("version");
        result.reason = version;
        return result;
    }
    // What the file leaves out is not known, rather than this program's own instrument and date.
    ObjectRecord &record = result.test.record;
    // Must run before reader.record, which leaves absent values as it finds them.
    for (const TextField &f : textFields)
        (record.*f.field).clear();
    record.manufacturingYear = 0;
    record.deviceCalibrationDate = QDate();
    QJsonObject object;
    if (!reader.section(root, "object", QString(), object) ||
        !reader.record(object, result.test.record)) {
        // The record may be half filled by now. Only the test is reset; failure, where and reason
        // stay for the caller.
        result.test = Test();
        return result;
    }
    const QJsonValue sweeps = root.value(QLatin1String("sweeps"));
    // Leaving the list out is allowed and gives a test without sweeps, as toArray then returns an
    // empty array.
    if (!sweeps.isUndefined() && !sweeps.isArray()) {
        reader.fail(QStringLiteral("sweeps"), QStringLiteral("not a list"));
        result.test = Test();
        return result;
    }
    const QJsonArray list = sweeps.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Created anew in each round, so that a value one sweep leaves out falls back to the
        // default and not to the previous sweep's value.
        Sweep sweep;
        if (!reader.sweep(list[i], QStringLiteral("sweeps[%1]").arg(i), sweep)) {
            result.test = Test();
            return result;
        }
        result.test.sweeps.append(std::move(sweep));
    }
    return result;
}

// A cheap first test. It finds the quoted format name anywhere in the first 4096 bytes, whatever
// key it belongs to, so a match is only a hint and parse decides. A name that comes later than
// that is not found.
bool looksLikeExchangeFile(const QByteArray &head)
{
    const QByteArray start = head.left(4096);
    const QByteArray trimmed =
        start.startsWith("\xEF\xBB\xBF") ? start.mid(3).trimmed() : start.trimmed();
    return trimmed.startsWith('{') && trimmed.contains(QByteArray("\"") + formatName + '"');
}

bool writeFile(const QString &fileName, const Test &test, QString *errorText)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so returning
    // early leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    const QByteArray text = write(test);
    // A short write, as on a full disk, makes the comparison false, and commit is told so.
    return SaveFile::commit(file, file.write(text) == text.size(), errorText);
}

} // namespace ExchangeFile
