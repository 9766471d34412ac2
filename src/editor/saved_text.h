// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What Save writes: the body with the description in its description line.

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace saved_text {

// The bytes of a saved batch file, from the body (lines joined by CR LF) and the description, if
// any is to be written. The description goes into the body's description line, the first line that
// the main window reads one from, after its first four characters (a line of three gains a blank);
// a body without one gets "REM " + description + CR LF as its new first line. The result ends with
// CR LF unless it is empty. Nothing else changes: a body saved with the description it was opened
// with comes back as it was.
// The body is changed in place: with room for the description reserved, it is not copied.
QByteArray withDescription(QByteArray body, std::optional<QByteArrayView> description);

} // namespace saved_text
