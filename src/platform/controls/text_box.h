// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The multi-line text box: a plain-text editor whose text holds its line breaks as CR LF. What
// text() returns is what setText() was given, line breaks aside: every character is kept as it is
// (a no-break space stays a no-break space).

#include "platform/files/codepage.h"

#include <QPlainTextEdit>

#include <optional>

namespace platform {

class TextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent = nullptr);

    // Lines broken at CR LF, LF or a lone CR.
    void setText(const QString &text);
    // Lines joined with CR LF.
    QString text() const;
    // text() in the 8-bit code page; nullopt when a character has no byte there.
    std::optional<Bytes8bit> text8bit() const;

    // The selected text, its line breaks as CR LF; empty when nothing is selected.
    QString selectedText() const;
};

} // namespace platform
