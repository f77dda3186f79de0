/*
 * Finds and drops the characters that XML 1.0 cannot carry, and hooks that filter onto edit
 * widgets. One helper measures the storable character at a position, and both the check and the
 * filter step through the text by that length, so they agree on what passes. The widget hooks run
 * the check on each change and rewrite the text only when it fails.
 */
#include "xmltext.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace XmlText {

namespace {

// The range 0xD800 to 0xDFFF is left out on purpose: a surrogate counts only as half of a pair,
// which storableAt looks for.
bool isStorableUnit(char16_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) ||
           (c >= 0xE000 && c < 0xFFFE);
}

// The length of the storable character at i (2 for a surrogate pair), or 0.
qsizetype storableAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (isStorableUnit(c))
        return 1;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return 2;
    return 0;
}

void guard(QLineEdit *edit)
{
    // Setting the text again calls this once more, and then it has nothing to drop.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        if (isStorable(text))
            return;
        // Worked out before setText moves the cursor. With "a", U+000B, "b" and the cursor at 3,
        // two characters are kept before it, so it lands at 2.
        const qsizetype cursor = storable(text.left(edit->cursorPosition())).size();
        edit->setText(storable(text));
        edit->setCursorPosition(int(cursor));
    });
}

void guard(QPlainTextEdit *edit)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        // Block ends come back as single line feeds, so cursor positions index this string
        // directly.
        const QString text = edit->toPlainText();
        if (isStorable(text))
            return;
        const qsizetype cursor = storable(text.left(edit->textCursor().position())).size();
        edit->setPlainText(storable(text));
        QTextCursor moved = edit->textCursor();
        moved.setPosition(int(cursor));
        edit->setTextCursor(moved);
    });
}

} // namespace

bool isStorable(QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = storableAt(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

QString storable(const QString &text)
{
    if (isStorable(text))
        return text;
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = storableAt(text, i);
        if (length == 0) {
            // Steps over one unit only, so a letter after a lone high surrogate is still examined
            // and kept.
            ++i;
            continue;
        }
        kept.append(QStringView(text).mid(i, length));
        i += length;
    }
    return kept;
}

void guardEdits(QWidget *widget)
{
    // Reaches only the edits that exist now; one added under the widget later needs another call.
    for (QLineEdit *edit : widget->findChildren<QLineEdit *>()) {
        // A spin box's own edit takes only what its validator lets through.
        if (!qobject_cast<QAbstractSpinBox *>(edit->parent()))
            guard(edit);
    }
    for (QPlainTextEdit *edit : widget->findChildren<QPlainTextEdit *>())
        guard(edit);
}

} // namespace XmlText
