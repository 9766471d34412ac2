// SPDX-License-Identifier: GPL-3.0-or-later
// The anchor for start-up, idle memory and idle CPU: one QMainWindow holding one QListView, as big
// as Kestrova's main window. With --timer a timer fires every second and does nothing else.
// With --text the window also shows a line of text and a menu bar of one menu: not an anchor, a
// reference for what any Qt window that draws text pays before its first map (the font
// configuration, the font database, a font engine).

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    bool timed = false;
    bool text = false;
    for (int i = 1; i < argc; ++i) {
        timed = timed || std::strcmp(argv[i], "--timer") == 0;
        text = text || std::strcmp(argv[i], "--text") == 0;
    }
    QMainWindow window;
    if (text) {
        auto *client = new QWidget;
        auto *column = new QVBoxLayout(client);
        column->addWidget(new QLabel(QStringLiteral("Batch files")));
        column->addWidget(new QListView);
        window.setCentralWidget(client);
        window.menuBar()->addMenu(QStringLiteral("Options"))->addAction(QStringLiteral("Exit"));
    } else {
        window.setCentralWidget(new QListView);
    }
    window.resize(375, 394);
    QTimer timer;
    if (timed) {
        QObject::connect(&timer, &QTimer::timeout, [] {});
        timer.start(1000);
    }
    window.show();
    return app.exec();
}
