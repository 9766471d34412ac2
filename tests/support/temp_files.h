// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files the tests make and read back, byte for byte.

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes bytes as the whole file, then gives it permissions when they are given; a failure fails
// the running test.
void writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {});

// Adds bytes at the file's end; a failure fails the running test.
void appendFile(const QString &path, const QByteArray &bytes);

// The whole file, or "<missing>" when it cannot be opened.
QByteArray readFile(const QString &path);

// An empty file; a failure fails the running test.
void touch(const QString &path);

// A directory and a file named by raw bytes, made with the system calls themselves so that no codec
// stands between the test and the file system; a failure fails the running test.
void makeNativeDirectory(const QByteArray &native);
void writeNativeFile(const QByteArray &native, const QByteArray &bytes);
