// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every window test stands on: a Windows directory and a batch directory in one temporary
// tree, the settings file's path, and the scripted platform finding that Windows directory. Tests
// derive from it for what they add (a main window, files, a platform of their own).

#include "fake_platform.h"
#include "reset_globals.h"
#include "settings_record.h"
#include "temp_dir.h"
#include "temp_files.h"

#include <QDir>
#include <QFile>
#include <QtTest>

template <class Platform = FakePlatform> struct BasicInstallation {
    TempDir root;
    QString winDir = root.filePath("config/kestrova");
    QString batchDir;
    QString ini = winDir + "/kestrova.inf";
    Platform fake;
    QString startDir = QDir::currentPath();

    explicit BasicInstallation(const QString &batchFolder = QStringLiteral("batch"))
        : batchDir(root.filePath(batchFolder))
    {
        QVERIFY(QDir().mkpath(winDir));
        QVERIFY(QDir().mkpath(batchDir));
        fake.windowsDirectory = QFile::encodeName(winDir);
        resetGlobals();
    }
    // The program makes the batch directory its current one: the next test starts where this did.
    ~BasicInstallation() { QDir::setCurrent(startDir); }
    BasicInstallation(const BasicInstallation &) = delete;
    BasicInstallation &operator=(const BasicInstallation &) = delete;

    QString file(const QString &name) const { return batchDir + "/" + name; }
    // The settings file names directory (the batch directory, with its "/", when none is given).
    void storeBatchDir(const QString &directory = QString())
    {
        writeFile(ini, settingsRecord(
                           QFile::encodeName(directory.isNull() ? batchDir + "/" : directory)));
    }
    QByteArray stored() const { return readFile(ini); }
};
