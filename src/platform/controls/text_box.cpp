// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_box.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace platform {

namespace {

const QString crLf = QStringLiteral("\r\n");

// The document breaks paragraphs with U+2029 and lines within one (Shift+Enter) with U+2028; both
// are line breaks to the user, and CR LF in the file.
QString withCrLf(QString text)
{
    text.replace(QChar::ParagraphSeparator, crLf);
    text.replace(QChar::LineSeparator, crLf);
    return text;
}

} // namespace

TextBox::TextBox(QWidget *parent) : QPlainTextEdit(parent) {}

void TextBox::setText(const QString &text)
{
    setPlainText(text);
}

QString TextBox::text() const
{
    // Not toPlainText(): that turns every no-break space into a space.
    return withCrLf(document()->toRawText());
}

QString TextBox::selectedText() const
{
    return withCrLf(textCursor().selectedText());
}

} // namespace platform
