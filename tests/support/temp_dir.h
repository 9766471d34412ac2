// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tests' temporary directory, removed to the last byte.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary directory that is removed whatever the tests put in it: names that are not UTF-8
// (which QTemporaryDir cannot remove), folders without permissions, a file system mounted on a
// folder inside (unmounted lazily first). Used as QTemporaryDir is.
class TempDir : public QTemporaryDir {
public:
    TempDir();
    explicit TempDir(const QString &templatePath);
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
};

// Removes a tree by its bytes, without following links; true when it is gone.
bool removeNativeTree(const QByteArray &native);
