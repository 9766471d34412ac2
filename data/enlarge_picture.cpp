// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture enlarged by a whole factor, each pixel a square of factor × factor pixels, as
// PNG; the build makes the larger program icons with it:
//
//     enlarge_picture IN FACTOR OUT.png

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: enlarge_picture IN FACTOR OUT.png\n");
        return 2;
    }
    bool ok = false;
    const int factor = QString::fromLocal8Bit(argv[2]).toInt(&ok);
    if (!ok || factor < 1 || factor > 64) {
        std::fprintf(stderr,
                     "enlarge_picture: the factor must be a whole number from 1 to 64, not %s\n",
                     argv[2]);
        return 2;
    }
    const QImage in(QString::fromLocal8Bit(argv[1]));
    if (in.isNull()) {
        std::fprintf(stderr, "enlarge_picture: cannot read the picture %s\n", argv[1]);
        return 1;
    }
    // Nearest neighbour at a whole factor copies every pixel exactly: no blur, no new colours.
    const QImage out = in.scaled(in.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!out.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "enlarge_picture: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
