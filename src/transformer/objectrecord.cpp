/*
 * A new record starts with the current year, today's calibration date and preset device texts;
 * other fields keep their in-class defaults.
 */
#include "objectrecord.h"

ObjectRecord::ObjectRecord()
    : manufacturingYear(QDate::currentDate().year()),
      typeTransformerName(QStringLiteral("Генераторный")),
      deviceType(QStringLiteral("свип-генератор")), deviceName(QStringLiteral("Орвикс-5")),
      deviceManufacturerName(QStringLiteral("ООО \"Зелтакс\"")),
      deviceCalibrationDate(QDate::currentDate()), cableGroundingLength(QStringLiteral("0"))
{}
