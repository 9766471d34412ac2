// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the names of a directory's files that match a DOS wildcard pattern.

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// Matches a file name against a DOS wildcard pattern ("*.bat", "A?.*") in any letter case.
class FilePattern {
public:
    explicit FilePattern(const QString &pattern);
    bool matches(QStringView name) const;
    QString pattern() const { return pattern_; }

private:
    QString pattern_;
    QString suffix_; // set for the common "*.ext" form, which skips the regular expression
    std::function<bool(QStringView)> general_;
};

// The regular files (or links to them) of dir whose names match, sorted without regard to case.
// Hidden files (a leading dot) are left out, as DOS leaves out hidden files. Names are carried byte
// for byte (see path_codec.h). Throws PlatformError: 76 when dir is missing or not a directory, 70
// without permission to read it.
QStringList scanFiles(const QString &dir, const FilePattern &pattern);

} // namespace platform
