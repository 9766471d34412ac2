// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What Save writes: the body with the description in its description line.

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>
#include <span>

namespace saved_text {

// The bytes of a saved batch file, from the body (lines joined by CR LF) and the description, if
// any is to be written. The description goes into the body's description line, the first line that
// the main window reads one from, after its first four characters (a line of three gains a blank);
// a body without one gets "REM " + description + CR LF as its new first line. The result ends with
// CR LF unless it is empty. Nothing else changes: a body saved with the description it was opened
// with comes back as it was.
QByteArray withDescription(QByteArrayView body, std::optional<QByteArrayView> description);

// The same bytes as pieces to write one after another, so that a body of many megabytes is neither
// copied nor moved: views of the body, which must outlive them, and of the few bytes put between.
class Pieces {
public:
    Pieces(QByteArrayView body, std::optional<QByteArrayView> description);
    Pieces(const Pieces &) = delete;
    Pieces &operator=(const Pieces &) = delete;

    std::span<const QByteArrayView> views() const { return {pieces_.data(), count_}; }
    qsizetype size() const;
    QByteArray joined() const;

private:
    void add(QByteArrayView piece);
    bool endsWithCrLf() const;

    QByteArray inserted_; // the description line's new text, or a new first line
    std::array<QByteArrayView, 4> pieces_;
    size_t count_ = 0;
};

} // namespace saved_text
