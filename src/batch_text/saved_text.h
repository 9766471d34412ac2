// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What Save writes: the body as the user left it, with the description where it changes nothing
// the user typed.

#include "batch_text/line_ends.h"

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
    NewFirstLine,        // "REM " + description + the file's line end on top of the body
};

// How a line that Save adds ends: with the file's own line end. The last line is ended too where
// the file's was, or where there was no file (nothing loaded, or an empty one): so a file whose
// last line has no line end keeps it so, and an unchanged Save changes no byte.
struct LineEnding {
    QByteArrayView lineEnd = line_ends::crLf;
    bool endLastLine = true;
};

// The body's description line, the first line that the main window reads one from (lines ended
// by CR LF, LF or a lone CR); nullopt when it has none.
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

// The bytes of a saved batch file, from the body (its line ends as they are) and the description
// placed as placement says, lines added ended as ending says. Nothing else changes.
// The pieces are written one after another, so that a body of many megabytes is neither copied
// nor moved: views of the body, which must outlive them, and of the few bytes put between.
class Pieces {
public:
    Pieces(QByteArrayView body, std::optional<QByteArrayView> description, Placement placement,
           LineEnding ending = {});
    Pieces(const Pieces &) = delete;
    Pieces &operator=(const Pieces &) = delete;

    std::span<const QByteArrayView> views() const { return {pieces_.data(), count_}; }
    qsizetype size() const;
    QByteArray joined() const;
    // The description the main window reads from these bytes; nullopt when they hold none.
    const std::optional<QByteArray> &readBack() const { return readBack_; }

private:
    void add(QByteArrayView piece);
    bool endsWithLineEnd() const;

    QByteArray inserted_; // the description line's new text, or a new first line
    std::array<QByteArrayView, 4> pieces_;
    size_t count_ = 0;
    std::optional<QByteArray> readBack_;
};

} // namespace saved_text
