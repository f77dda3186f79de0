#pragma once

#include <QString>

namespace FileNames {

// The text with every character that file systems refuse or read as a separator replaced by "_"
// (measurement names carry a time, "12:34"), trimmed.
QString safePart(QString text);

// safePart(text), or "Noname" when nothing but separators and blanks is left of it.
QString suggestedBase(const QString &text);

} // namespace FileNames
