#include "objectrecord.h"

ObjectRecord::ObjectRecord()
    : manufacturingYear(QDate::currentDate().year()), deviceType(QStringLiteral("свип-генератор")),
      deviceName(QStringLiteral("Орвикс-5")),
      deviceManufacturerName(QStringLiteral("ООО \"Зелтакс\"")),
      cableGroundingLength(QStringLiteral("0"))
{}
