/*
 * Makes free text fit for a file name, with a fallback for text that leaves nothing readable.
 */
#include "filenames.h"

namespace FileNames {

QString safePart(QString text)
{
    for (QChar &c : text)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return text.trimmed();
}

QString suggestedBase(const QString &text)
{
    const QString part = safePart(text);
    // One other character is enough: "a/b" gives "a_b", while "-/" becomes "-_" and gives the
    // fallback, as empty text does.
    for (const QChar c : part)
        if (c != QLatin1Char('_') && c != QLatin1Char('-') && !c.isSpace())
            return part;
    return QStringLiteral("Noname");
}

} // namespace FileNames
