// SPDX-License-Identifier: GPL-3.0-or-later
// The anchor for start-up, idle memory and idle CPU: one QMainWindow holding one QListView, as big
// as Kestrova's main window. With --timer a timer fires every second and does nothing else; with
// --meter as well, it shows the share of memory available in a label, as a plain Qt program would.
// With --text the window also shows a line of text and a menu bar of one menu: not an anchor, a
// reference for what any Qt window that draws text pays before its first map (the font
// configuration, the font database, a font engine).

#include <QApplication>
#include <QFile>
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
    bool meter = false;
    for (int i = 1; i < argc; ++i) {
        timed = timed || std::strcmp(argv[i], "--timer") == 0;
        text = text || std::strcmp(argv[i], "--text") == 0;
        meter = meter || std::strcmp(argv[i], "--meter") == 0;
    }
    QLabel *figure = nullptr;
    QMainWindow window;
    if (text) {
        auto *client = new QWidget;
        auto *column = new QVBoxLayout(client);
        column->addWidget(new QLabel(QStringLiteral("Batch files")));
        column->addWidget(new QListView);
        if (meter)
            column->addWidget(figure = new QLabel);
        window.setCentralWidget(client);
        window.menuBar()->addMenu(QStringLiteral("Options"))->addAction(QStringLiteral("Exit"));
    } else {
        window.setCentralWidget(new QListView);
    }
    window.resize(375, 394);
    QTimer timer;
    if (timed) {
        QObject::connect(&timer, &QTimer::timeout, [figure] {
            if (!figure)
                return;
            // The plain Qt way to show the share of memory available, read afresh each second.
            QFile file(QStringLiteral("/proc/meminfo"));
            if (!file.open(QIODevice::ReadOnly))
                return;
            qint64 total = 0, available = 0;
            for (const QByteArray &line : file.readAll().split('\n')) {
                const QList<QByteArray> words = line.simplified().split(' ');
                if (words.size() >= 2 && words[0] == "MemTotal:")
                    total = words[1].toLongLong();
                else if (words.size() >= 2 && words[0] == "MemAvailable:")
                    available = words[1].toLongLong();
            }
            if (total > 0)
                figure->setText(QString::number(available * 100 / total) + QLatin1Char('%'));
        });
        timer.start(1000);
    }
    window.show();
    return app.exec();
}
