// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's limit told as it is, at once: a file too large for it is refused by its size alone,
// before anything waits for it or reads it.

#include <QString>

#include <optional>

namespace loaded_text {

// "NAME is N MB; the editor holds files up to 64 MiB." when the file at path is larger than the
// editor holds; nullopt when it is not, or when there is no regular file to look at (opening it
// then says why).
std::optional<QString> tooLargeToEdit(const QString &path);

} // namespace loaded_text
