// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What Save writes: the body as the user left it, with the description where it changes nothing
// the user typed.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <optional>
#include <span>

namespace saved_text {

// Where a new description goes.
enum class Placement {
    BodyAsItStands,      // no new description: the body is written as it is
    IntoDescriptionLine, // after the first four characters of the body's description line
    NewFirstLine,        // "REM " + description + CR LF on top of the body
};

// The body's description line, the first line that the main window reads one from (lines joined
// by CR LF); nullopt when it has none.
std::optional<QByteArray> descriptionLineOf(QByteArrayView body);
// The same for the body as the text box holds it, one character a byte; only that line is encoded.
std::optional<QByteArray> descriptionLineOf(QStringView body);

// Where Save puts description (nullopt: the box is as it was opened, or empty) in body, given the
// body's description line as it was opened (nullopt: it had none, or nothing was opened) and how
// many characters the description box holds. Into that line only while the user has left it as
// it was and the box could hold all of its description; a new first line otherwise, so that what
// the user typed in the body stays; nothing when the body already reads as the description.
Placement placementOf(QByteArrayView body, std::optional<QByteArrayView> description,
                      std::optional<QByteArrayView> openedLine, qsizetype boxLength);

// The bytes of a saved batch file, from the body (lines joined by CR LF) and the description
// placed as placement says; the result ends with CR LF unless it is empty. Nothing else changes.
// The pieces are written one after another, so that a body of many megabytes is neither copied
// nor moved: views of the body, which must outlive them, and of the few bytes put between.
class Pieces {
public:
    Pieces(QByteArrayView body, std::optional<QByteArrayView> description, Placement placement);
    Pieces(const Pieces &) = delete;
    Pieces &operator=(const Pieces &) = delete;

    std::span<const QByteArrayView> views() const { return {pieces_.data(), count_}; }
    qsizetype size() const;
    QByteArray joined() const;
    // The description the main window reads from these bytes; nullopt when they hold none.
    const std::optional<QByteArray> &readBack() const { return readBack_; }

private:
    void add(QByteArrayView piece);
    bool endsWithCrLf() const;

    QByteArray inserted_; // the description line's new text, or a new first line
    std::array<QByteArrayView, 4> pieces_;
    size_t count_ = 0;
    std::optional<QByteArray> readBack_;
};

} // namespace saved_text
