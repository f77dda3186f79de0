/*
 * Turns C-form numbers into display text by matching patterns on the string; number() formats
 * first and then goes through decimalComma().
 */
#include "figures.h"

#include <QRegularExpression>

namespace Figures {

QString decimalComma(const QString &figure)
{
    // "03.01.2027" fails here: a second point follows "03.01", where a blank, "%" or the end must
    // come.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?\\d+(\\.\\d+)?(\\s|$|%)"));
    if (!number.match(figure).hasMatch())
        return figure;
    static const QRegularExpression point(QStringLiteral("(\\d)\\.(\\d)"));
    QString text = figure;
    text.replace(point, QStringLiteral("\\1,\\2"));
    const qsizetype sign = text.indexOf(QLatin1Char('-'));
    if (sign >= 0 && text.left(sign).trimmed().isEmpty())
        text[sign] = QChar(0x2212);
    return text;
}

QString number(double value, char format, int precision)
{
    return decimalComma(QString::number(value, format, precision));
}

} // namespace Figures
