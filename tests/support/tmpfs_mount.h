// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small tmpfs of the test's own: for running out of disk space on purpose, or as a drive that
// comes and goes.

#include <QString>

// Mounts a tmpfs of sizeBytes on the empty directory dir (made when missing), and unmounts it when
// it goes.
// Only root may mount: elsewhere, and where the mount is refused, mounted() is false and why()
// says why.
class TmpfsMount {
public:
    explicit TmpfsMount(const QString &dir, qint64 sizeBytes = 1024 * 1024);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool mounted() const { return mounted_; }
    QString why() const { return why_; }

    // Takes it away now, as a stick pulled out would be.
    void unmount();

    // Remounts it read-only, keeping what it holds; false when refused.
    bool makeReadOnly();

private:
    QString dir_;
    QString options_;
    bool mounted_ = false;
    QString why_;
};
