// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the main window over a batch directory of many files: the real backend, the settings
// file as the program writes it, the window built and filled as at program start.
//
//     startup_listing [FILES [RUNS]]      defaults: 10000 files, 5 runs
//
// Prints each run's time and the median in milliseconds. Runs on the offscreen platform unless
// QT_QPA_PLATFORM names another. Reaches no bus: start-up asks for nothing but the Windows directory.

#include "main_window/kestrova.h"
#include "main_window/settings_file.h"
#include "platform/errors.h"
#include "platform/linux/linux_platform.h"
#include "platform/look/look.h"
#include "shared/globals.h"
#include "shared/program_title.h"
#include "shared/shared_routines.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool makeBatchFiles(const QString &dir, int count)
{
    for (int i = 0; i < count; ++i) {
        QFile f(QStringLiteral("%1/F%2.BAT").arg(dir).arg(i, 6, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath("config")));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    const QStringList args = QApplication::arguments();
    const int files = args.size() > 1 ? args[1].toInt() : 10000;
    const int runs = args.size() > 2 ? args[2].toInt() : 5;
    if (files < 0 || runs < 1) {
        std::fprintf(stderr, "usage: startup_listing [FILES [RUNS]]\n");
        return 2;
    }

    platform::LinuxPlatform backend(programTitle());
    platform::install(&backend);
    platform::applyClassicLook(app);

    const QString batchDir = root.filePath("batch");
    if (!root.isValid() || !QDir().mkpath(batchDir) || !makeBatchFiles(batchDir, files)) {
        std::fprintf(stderr, "startup_listing: cannot set up %s\n", qPrintable(root.path()));
        return 1;
    }
    try {
        settings_file::WriteBatchPath(settings_file::PathIn(GetWindowsDir()), batchDir + QLatin1Char('/'));
    } catch (const platform::PlatformError &e) {
        std::fprintf(stderr, "startup_listing: cannot store the batch directory: %s\n", e.what());
        return 1;
    }

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        ResetGlobals();
        QElapsedTimer timer;
        timer.start();
        formBatch form;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (form.fileBatch->listCount() != files) {
            std::fprintf(stderr, "startup_listing: listed %d of %d files\n", form.fileBatch->listCount(), files);
            return 1;
        }
        std::printf("run %d: %.1f ms\n", run + 1, times.back());
    }
    std::sort(times.begin(), times.end());
    std::printf("start-up with %d batch files: median %.1f ms over %d runs\n", files, times[times.size() / 2],
                runs);
    platform::install(nullptr);
    return 0;
}
