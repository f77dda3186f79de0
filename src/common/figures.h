#pragma once

#include <QString>

// Figures as the program shows and prints them: the decimal comma and a true minus sign, the same
// on the screen and in the report. Files keep the C form; these are for people only.
namespace Figures {

// A figure in its C form ("-2.50", "12.5 %") written with the decimal comma and a minus sign for
// a leading hyphen-minus. Text that does not begin with a figure ("n/a", a date) stays as it is.
QString decimalComma(const QString &figure);

// QString::number(value, format, precision) written that way.
QString number(double value, char format = 'g', int precision = 6);

} // namespace Figures
