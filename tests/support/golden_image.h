// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pixel-for-pixel comparison of a grabbed window with its picture in docs/.

#include <QImage>
#include <QString>

// Where the pictures of the windows live in the source tree.
QString docsPicture(const QString &fileName);

// Empty when actual and the picture at goldenPath agree in size and every pixel. Otherwise says how
// they differ and where the actual picture, the expected one and a map of the differing pixels were
// saved, so a failed run can be looked at (or, for an intended change, the actual one copied over).
QString differencesFromGolden(const QImage &actual, const QString &goldenPath);
