#pragma once

#include <QDate>
#include <QString>

// The descriptive data of one measured object: nameplate, measurement site, measuring device,
// measuring organisation and measurement conditions. The member names double as the report's
// placeholder keys, so they stay as they are.
struct ObjectRecord
{
    ObjectRecord();

    QString objectName;
    QString manufacturingPlantName;
    QString objectLabel;
    int manufacturingYear = 0;
    QString transformerSerialNumber;
    QString maxRatedPower;
    QString ratedVoltage;
    QString shortcutVoltage;
    int ratedFrequency = 50;
    QString windingConfiguration;
    int phaseCount = 3;
    QString typeTransformerName;
    QString configurationTransformerName;
    QString structureTransformerName;
    QString configurationOLTCName;
    QString configurationDETCName;
    QString organizationName;
    QString operationOrganizationName;
    QString transformerComments;

    QString objectPlaceName;
    QString locationName;
    QString surroundingConditionsName;
    QString objectComments;

    QString deviceType;
    QString deviceName;
    QString deviceManufacturerName;
    QString deviceSerialNumber;
    QDate deviceCalibrationDate;
    QString deviceComments;

    QString measuringOrganisationName;
    QString customerMeasuringOrganisationName;
    QString measuringOrganisationComments;

    QString remanentMagnetization;
    bool tankGrounding = false;
    QString typeMeasure;
    QString cableGroundingLength;
    double cableLength = 10.0; // metres; the editor's spin box starts at 10 as well
    QString reasonMeasure;
    QString commonComments;
};

// Every field alike; a new field belongs in the comparison too.
bool operator==(const ObjectRecord &a, const ObjectRecord &b);
inline bool operator!=(const ObjectRecord &a, const ObjectRecord &b)
{
    return !(a == b);
}
