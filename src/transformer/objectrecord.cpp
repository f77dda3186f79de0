/*
 * Gives a fresh record its starting values and decides when two records hold the same data. Values
 * set by the constructor stay until something overwrites them, so a field that an object file
 * lacks keeps its default when the file is read into a new record.
 */
#include "objectrecord.h"

// These initialisers take precedence over the defaults in the class, so the year starts as the
// current one and not 0, while 50 Hz, 3 phases and 10 m still come from the header. The year is
// read from the clock at construction: default records made in different years compare unequal.
ObjectRecord::ObjectRecord()
    : manufacturingYear(QDate::currentDate().year()), deviceType(QStringLiteral("свип-генератор")),
      deviceName(QStringLiteral("Орвикс-5")),
      deviceManufacturerName(QStringLiteral("ООО \"Зелтакс\"")),
      cableGroundingLength(QStringLiteral("0"))
{}

// Texts are compared character by character, not as numbers: a cableGroundingLength of "0" differs
// from "0.0" and from an empty text.
bool operator==(const ObjectRecord &a, const ObjectRecord &b)
{
    // A null and an empty QString count as equal here. cableLength is compared exactly, without a
    // tolerance, so 10.0 and 10.0001 make the records differ.
    return a.objectName == b.objectName && a.manufacturingPlantName == b.manufacturingPlantName &&
           a.objectLabel == b.objectLabel && a.manufacturingYear == b.manufacturingYear &&
           a.transformerSerialNumber == b.transformerSerialNumber &&
           a.maxRatedPower == b.maxRatedPower && a.ratedVoltage == b.ratedVoltage &&
           a.shortcutVoltage == b.shortcutVoltage && a.ratedFrequency == b.ratedFrequency &&
           a.windingConfiguration == b.windingConfiguration && a.phaseCount == b.phaseCount &&
           a.typeTransformerName == b.typeTransformerName &&
           a.configurationTransformerName == b.configurationTransformerName &&
           a.structureTransformerName == b.structureTransformerName &&
           a.configurationOLTCName == b.configurationOLTCName &&
           a.configurationDETCName == b.configurationDETCName &&
           a.organizationName == b.organizationName &&
           a.operationOrganizationName == b.operationOrganizationName &&
           a.transformerComments == b.transformerComments &&
           a.objectPlaceName == b.objectPlaceName && a.locationName == b.locationName &&
           a.surroundingConditionsName == b.surroundingConditionsName &&
           a.objectComments == b.objectComments && a.deviceType == b.deviceType &&
           a.deviceName == b.deviceName && a.deviceManufacturerName == b.deviceManufacturerName &&
           a.deviceSerialNumber == b.deviceSerialNumber &&
           a.deviceCalibrationDate == b.deviceCalibrationDate &&
           a.deviceComments == b.deviceComments &&
           a.measuringOrganisationName == b.measuringOrganisationName &&
           a.customerMeasuringOrganisationName == b.customerMeasuringOrganisationName &&
           a.measuringOrganisationComments == b.measuringOrganisationComments &&
           a.remanentMagnetization == b.remanentMagnetization &&
           a.tankGrounding == b.tankGrounding && a.typeMeasure == b.typeMeasure &&
           a.cableGroundingLength == b.cableGroundingLength && a.cableLength == b.cableLength &&
           a.reasonMeasure == b.reasonMeasure && a.commonComments == b.commonComments;
}
