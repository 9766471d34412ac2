// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small tmpfs of the test's own, for running out of disk space on purpose.

#include <QString>

// Mounts a tmpfs of sizeBytes on the existing, empty directory dir, and unmounts it when it goes.
// Only root may mount: elsewhere, and where the mount is refused, mounted() is false and why()
// says why.
class TmpfsMount {
public:
    TmpfsMount(const QString &dir, qint64 sizeBytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool mounted() const { return mounted_; }
    QString why() const { return why_; }

    // Remounts it read-only, keeping what it holds; false when refused.
    bool makeReadOnly();

private:
    QString dir_;
    QString options_;
    bool mounted_ = false;
    QString why_;
};
