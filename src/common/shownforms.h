#pragma once

#include <QDate>
#include <QString>

// How the program shows values on screen and in its reports, one form everywhere. Files keep their
// own documented forms.
namespace ShownForms {

// "03.01.2027"; empty for an invalid date.
inline QString date(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace ShownForms
