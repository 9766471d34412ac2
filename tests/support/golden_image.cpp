// SPDX-License-Identifier: GPL-3.0-or-later
#include "golden_image.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Compares a grabbed picture with a stored one, pixel by pixel, and returns an empty string when
// they match. Otherwise the result describes the mismatch and names a new temporary directory
// holding the pictures for inspection. Both images go through the same format conversion first, so
// that only visible colour decides.
QImage comparable(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// Differing pixels in red over a faded copy of the expected picture.
QImage differenceMap(const QImage &actual, const QImage &expected, int *count, QRect *box)
{
    // The map has the expected picture's size, so surplus pixels of a larger grab are neither
    // drawn nor counted. The caller passes an empty box, since it is only ever enlarged here.
    QImage map(expected.size(), QImage::Format_RGB32);
    *count = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            // Bounds are checked before the pixel is read; whatever a smaller grab lacks counts as
            // different.
            if (x < actual.width() && y < actual.height() && actual.pixel(x, y) == want) {
                // Squeezes grey into 160..255 so that red stands out: black becomes 160, mid-grey
                // 128 becomes 207, white stays 255.
                const int grey = 160 + qGray(want) * 95 / 255;
                map.setPixel(x, y, qRgb(grey, grey, grey));
            } else {
                map.setPixel(x, y, qRgb(255, 0, 0));
                *box |= QRect(x, y, 1, 1);
                ++*count;
            }
        }
    }
    return map;
}

} // namespace

QString docsPicture(const QString &fileName)
{
    return QStringLiteral(KESTROVA_DOCS_DIR "/") + fileName;
}

QString differencesFromGolden(const QImage &actualImage, const QString &goldenPath)
{
    const QImage actual = comparable(actualImage);
    const QImage expected = comparable(QImage(goldenPath));
    // Two null images compare equal, so without the null check an empty grab would match an
    // unreadable golden file.
    if (!expected.isNull() && actual == expected)
        return QString();

    QString what;
    int count = 0;
    QRect box;
    QImage map;
    if (expected.isNull()) {
        what = QStringLiteral("%1 cannot be read").arg(goldenPath);
    } else {
        map = differenceMap(actual, expected, &count, &box);
        // Sizes come first because the count can be 0 when the grab is merely larger. The box
        // edges are inclusive: one pixel at (5, 7) reads x 5..5, y 7..7.
        what = actual.size() != expected.size()
                   ? QStringLiteral("the grab is %1 x %2 pixels, %3 is %4 x %5")
                         .arg(actual.width())
                         .arg(actual.height())
                         .arg(goldenPath)
                         .arg(expected.width())
                         .arg(expected.height())
                   : QStringLiteral("%1 pixels differ from %2, within x %3..%4, y %5..%6")
                         .arg(count)
                         .arg(goldenPath)
                         .arg(box.left())
                         .arg(box.right())
                         .arg(box.top())
                         .arg(box.bottom());
    }

    QTemporaryDir keep(QDir::tempPath() + QStringLiteral("/kestrova-golden-XXXXXX"));
    if (!keep.isValid())
        return what + QStringLiteral("; no temporary directory for the pictures");
    // Otherwise the directory would be deleted with keep on return, and the message would name a
    // path that is gone.
    keep.setAutoRemove(false);
    const QString stem = QFileInfo(goldenPath).completeBaseName();
    actual.save(keep.filePath(stem + QStringLiteral("-actual.png")));
    if (!expected.isNull()) {
        expected.save(keep.filePath(stem + QStringLiteral("-expected.png")));
        map.save(keep.filePath(stem + QStringLiteral("-diff.png")));
    }
    return what + QStringLiteral("; actual, expected and diff pictures in ") + keep.path();
}
