// SPDX-License-Identifier: GPL-3.0-or-later
// The anchor for start-up, idle memory and idle CPU: one QMainWindow holding one QListView, as big
// as Kestrova's main window. With --timer a timer fires every second and does nothing else.

#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QTimer>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QListView);
    window.resize(375, 394);
    QTimer timer;
    if (argc > 1 && std::strcmp(argv[1], "--timer") == 0) {
        QObject::connect(&timer, &QTimer::timeout, [] {});
        timer.start(1000);
    }
    window.show();
    return app.exec();
}
