#pragma once
// Files the tests make and read back, byte for byte.

#include <QByteArray>
#include <QString>

// Writes bytes as the whole file; a failure fails the running test.
void writeFile(const QString &path, const QByteArray &bytes);

// The whole file, or "<cannot open>".
QByteArray readFile(const QString &path);

// An empty file; a failure fails the running test.
void touch(const QString &path);
