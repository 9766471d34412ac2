// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_box.h"

#include "platform/files/codepage.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <string_view>

namespace platform {

namespace {

// The document breaks paragraphs with U+2029 and lines within one (Shift+Enter) with U+2028; both
// are line breaks to the user, and CR LF in the file.
const QString breaks = QStringLiteral("\u2029\u2028");

bool isBreak(char16_t c)
{
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

qsizetype breakCount(const QString &text)
{
    const auto *in = reinterpret_cast<const char16_t *>(text.utf16());
    return std::count_if(in, in + text.size(), isBreak);
}

// In one pass: QString::replace moves the rest of the text once per break.
QString withCrLf(const QString &text)
{
    const qsizetype count = breakCount(text);
    if (count == 0)
        return text;
    QString out(text.size() + count, Qt::Uninitialized);
    auto *o = reinterpret_cast<char16_t *>(out.data());
    const auto *in = reinterpret_cast<const char16_t *>(text.utf16());
    for (const char16_t c : std::u16string_view(in, size_t(text.size()))) {
        if (isBreak(c)) {
            *o++ = u'\r';
            *o++ = u'\n';
        } else {
            *o++ = c;
        }
    }
    return out;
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

std::optional<Bytes8bit> TextBox::text8bit() const
{
    return platform::encodeInPlace8bit(document()->toRawText(), breaks);
}

QString TextBox::selectedText() const
{
    return withCrLf(textCursor().selectedText());
}

} // namespace platform
