/*
 * Translates report forms to their settings words and back; an unknown or empty key yields false
 * and leaves *form unchanged.
 */
#include "reportform.h"

QString ReportForms::key(ReportForm form)
{
    return form == ReportForm::TestReport ? QStringLiteral("test") : QStringLiteral("full");
}

bool ReportForms::fromKey(const QString &key, ReportForm *form)
{
    if (key == QLatin1String("test"))
        *form = ReportForm::TestReport;
    else if (key == QLatin1String("full"))
        *form = ReportForm::FullProtocol;
    else
        return false;
    return true;
}
