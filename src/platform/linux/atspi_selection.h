// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Selection interface of AT-SPI for lists, which Qt 6.4's bridge does not offer: a screen
// reader asks a list which entries are highlighted and highlights one through it.

namespace platform {

// Call once, after the QApplication exists. Takes effect whenever Qt's AT-SPI bridge comes up.
void offerListSelection();

} // namespace platform
