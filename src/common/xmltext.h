#pragma once

#include <QString>

class QWidget;

namespace XmlText {

// Whether an XML 1.0 file can hold every character of the text: tab, line feed, carriage return
// and U+0020 on, less lone surrogates, U+FFFE and U+FFFF. A pasted U+000B or ESC cannot be
// written, so a file holding one could never be saved.
bool isStorable(QStringView text);

// The text without the characters an XML file cannot hold; the text itself when it has none.
QString storable(const QString &text);

// Keeps every line and text edit under the widget free of such characters as they are typed or
// pasted, so what the editor shows is what the file will hold.
void guardEdits(QWidget *widget);

} // namespace XmlText
