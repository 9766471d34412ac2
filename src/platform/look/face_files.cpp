// SPDX-License-Identifier: GPL-3.0-or-later
#include "face_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QSaveFile>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <cstring>

namespace platform::face_files {

namespace {

// The faces' files: the regular ones first, then the bold, as rasterFaces gives them.
QStringList faceNames(qsizetype count)
{
    QStringList names;
    for (qsizetype i = 0; i < count; ++i)
        names << QStringLiteral("face-%1.pcf").arg(i, 3, 10, QLatin1Char('0'));
    return names;
}

QList<QByteArray> faceBytes(const RasterFaces &faces)
{
    return faces.regular + faces.bold;
}

// FNV-1a over 8-byte words: enough to tell faces apart and to catch a damaged file, cheaply.
quint64 checksum(QByteArrayView bytes, quint64 h = 0xcbf29ce484222325ull)
{
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        quint64 word;
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ word) * 0x100000001b3ull;
    }
    for (; i < bytes.size(); ++i)
        h = (h ^ quint8(bytes[i])) * 0x100000001b3ull;
    return h;
}

const QString patternsName = QStringLiteral("patterns");

// The folder holds these faces byte for byte. Whatever else it holds (the patterns, a file being
// written by another start) is not read.
bool holds(const QString &folder, const RasterFaces &faces)
{
    const QList<QByteArray> bytes = faceBytes(faces);
    const QStringList names = faceNames(bytes.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        QFile file(folder + QLatin1Char('/') + names[i]);
        if (!file.open(QIODevice::ReadOnly) || file.size() != bytes[i].size()
            || file.readAll() != bytes[i])
            return false;
    }
    return true;
}

// What fontconfig makes of each face, as text (FcNameUnparse), kept beside the faces: one line a
// face in the order of their names, under a line naming fontconfig's version and a checksum.
QByteArray patternsHeader(const QByteArray &lines)
{
    return "kestrova face patterns " + QByteArray::number(FcGetVersion()) + ' '
           + QByteArray::number(checksum(lines), 16) + '\n';
}

QByteArray facePath(const QString &folder, const QString &name)
{
    return QFile::encodeName(folder + QLatin1Char('/') + name);
}

bool namesFile(const FcPattern *pattern, const QByteArray &path)
{
    FcChar8 *file = nullptr;
    return FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch
           && path == reinterpret_cast<const char *>(file);
}

// The kept patterns when they are whole, of this fontconfig and of these faces; null otherwise.
FcFontSet *readPatterns(const QString &folder, int faceCount)
{
    QFile file(folder + QLatin1Char('/') + patternsName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return nullptr;
    const QByteArray all = file.readAll();
    const qsizetype headerEnd = all.indexOf('\n');
    if (headerEnd < 0)
        return nullptr;
    const QByteArray lines = all.mid(headerEnd + 1);
    if (all.left(headerEnd + 1) != patternsHeader(lines))
        return nullptr;
    const QList<QByteArray> texts = lines.split('\n');
    const QStringList names = faceNames(faceCount);
    if (texts.size() != names.size() + 1 || !texts.last().isEmpty())
        return nullptr;
    FcFontSet *patterns = FcFontSetCreate();
    for (qsizetype i = 0; i < names.size(); ++i) {
        FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(texts[i].constData()));
        if (!pattern || !namesFile(pattern, facePath(folder, names[i]))) {
            if (pattern)
                FcPatternDestroy(pattern);
            FcFontSetDestroy(patterns);
            return nullptr;
        }
        FcFontSetAdd(patterns, pattern);
    }
    return patterns;
}

// Each face asked of fontconfig as Qt would ask it, and kept when the text gives back exactly what
// was asked.
FcFontSet *queryPatterns(const QString &folder, int faceCount, bool keepText = true)
{
    FcFontSet *patterns = FcFontSetCreate();
    QByteArray lines;
    bool keepable = true;
    for (const QString &name : faceNames(faceCount)) {
        const QByteArray path = facePath(folder, name);
        int count = 0;
        FcPattern *pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8 *>(path.constData()), 0,
                                             nullptr, &count);
        if (!pattern || count != 1) {
            if (pattern)
                FcPatternDestroy(pattern);
            FcFontSetDestroy(patterns);
            return nullptr;
        }
        FcChar8 *text = FcNameUnparse(pattern);
        FcPattern *back = text ? FcNameParse(text) : nullptr;
        keepable = keepable && back && FcPatternEqual(pattern, back)
                   && !std::strchr(reinterpret_cast<const char *>(text), '\n');
        if (text)
            lines += QByteArray(reinterpret_cast<const char *>(text)) + '\n';
        if (back)
            FcPatternDestroy(back);
        std::free(text);
        FcFontSetAdd(patterns, pattern);
    }
    if (keepable && keepText) {
        QSaveFile file(folder + QLatin1Char('/') + patternsName);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(patternsHeader(lines) + lines);
            file.commit();
        }
    }
    return patterns;
}

// Qt takes the faces in the order fontconfig lists them, which follows hashes of what Qt asks it
// to list, the file's name among them; and a bitmap face's place among those of its style decides
// between two sizes equally far from the one asked for. The folder is given the first name under
// which each style's faces are listed in the order Qt's own way in would have taken them, the
// regular ones first; none when no name of the first few thousand does.
QString listedInOrder(const FcFontSet *patterns, const QDir &where, const QString &stem,
                      int regularCount)
{
    FcObjectSet *asked = FcObjectSetCreate();
    // What Qt lists the system's fonts by (QFontconfigDatabase::populateFontDatabase).
    for (const char *object : {FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_FILE,
                               FC_INDEX, FC_LANG, FC_CHARSET, FC_FOUNDRY, FC_SCALABLE,
                               FC_PIXEL_SIZE, FC_WIDTH, FC_FAMILYLANG, FC_CAPABILITY})
        FcObjectSetAdd(asked, object);
    FcPattern *all = FcPatternCreate();
    QString found;
    const QStringList names = faceNames(patterns->nfont);
    for (int n = 0; n < 4096 && found.isEmpty(); ++n) {
        const QString folder = where.filePath(stem + QString::number(n));
        FcFontSet *named = FcFontSetCreate();
        for (int i = 0; i < patterns->nfont; ++i) {
            FcPattern *face = FcPatternDuplicate(patterns->fonts[i]);
            FcPatternDel(face, FC_FILE);
            FcPatternAddString(
                face, FC_FILE,
                reinterpret_cast<const FcChar8 *>(facePath(folder, names[i]).constData()));
            FcFontSetAdd(named, face);
        }
        FcFontSet *sets[] = {named};
        FcFontSet *listed = FcFontSetList(nullptr, sets, 1, all, asked);
        int lastRegular = -1, lastBold = regularCount - 1;
        bool inOrder = listed && listed->nfont == patterns->nfont;
        for (int i = 0; inOrder && i < listed->nfont; ++i) {
            int index = -1;
            for (int j = 0; j < names.size(); ++j) {
                if (namesFile(listed->fonts[i], facePath(folder, names[j])))
                    index = j;
            }
            int &last = index < regularCount ? lastRegular : lastBold;
            inOrder = index > last && (index < regularCount || lastRegular >= 0);
            last = index;
        }
        if (inOrder)
            found = folder;
        if (listed)
            FcFontSetDestroy(listed);
        FcFontSetDestroy(named);
    }
    FcPatternDestroy(all);
    FcObjectSetDestroy(asked);
    return found;
}

// The faces added, kept to be added again after Qt clears the application set.
struct Added {
    QMutex mutex;
    FcFontSet *patterns = nullptr;
    bool watching = false;
    ~Added()
    {
        if (patterns)
            FcFontSetDestroy(patterns);
    }
};

Added &added()
{
    static Added state;
    return state;
}

FcFontSet *applicationSet()
{
    FcFontSet *set = FcConfigGetFonts(nullptr, FcSetApplication);
    if (!set) {
        // Fontconfig makes the set when a file is first added, even one that is not there.
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>("/nonexistent/"));
        set = FcConfigGetFonts(nullptr, FcSetApplication);
    }
    return set;
}

bool inSet(const FcFontSet *set, const FcPattern *face)
{
    FcChar8 *file = nullptr;
    if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch)
        return false;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8 *other = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &other) == FcResultMatch
            && FcStrCmp(file, other) == 0)
            return true;
    }
    return false;
}

// Puts the kept faces into the application set, those it does not hold already.
void putBack(const Added &state)
{
    FcFontSet *set = applicationSet();
    if (!set || !state.patterns)
        return;
    for (int i = 0; i < state.patterns->nfont; ++i) {
        if (!inSet(set, state.patterns->fonts[i]))
            FcFontSetAdd(set, FcPatternDuplicate(state.patterns->fonts[i]));
    }
}

} // namespace

QString keep(const QString &cachePath, const RasterFaces &faces)
{
    const QList<QByteArray> bytes = faceBytes(faces);
    if (cachePath.isEmpty() || bytes.isEmpty())
        return {};
    // The name tells faces apart; which of those with it holds these faces is read.
    quint64 h = checksum(QByteArray::number(faces.regular.size()));
    for (const QByteArray &face : bytes)
        h = checksum(face, checksum(QByteArray::number(face.size()), h));
    const QString parent = QFileInfo(cachePath).path();
    const QString stem = QStringLiteral("faces-%1-").arg(h, 16, 16, QLatin1Char('0'));
    QDir where(parent);
    for (const QString &name : where.entryList({stem + QLatin1Char('*')}, QDir::Dirs)) {
        if (!name.contains(QLatin1Char('.')) && holds(where.filePath(name), faces))
            return where.filePath(name);
    }
    if (!QDir().mkpath(parent))
        return {};
    QTemporaryDir made(where.filePath(stem + QStringLiteral("new.XXXXXX")));
    if (!made.isValid())
        return {};
    const QStringList names = faceNames(bytes.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        QFile file(made.filePath(names[i]));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes[i]) != bytes[i].size()
            || !file.flush())
            return {};
    }
    FcFontSet *patterns = queryPatterns(made.path(), int(bytes.size()), false);
    if (!patterns)
        return {};
    const QString folder = listedInOrder(patterns, where, stem, int(faces.regular.size()));
    FcFontSetDestroy(patterns);
    if (folder.isEmpty())
        return {};
    if (!QDir().rename(made.path(), folder)) {
        // Another start may have put the same faces under that name meanwhile; a folder there
        // that does not hold them has been damaged, and goes.
        if (holds(folder, faces))
            return folder;
        QDir(folder).removeRecursively();
        if (!QDir().rename(made.path(), folder))
            return {};
    }
    // Folders of other faces stay: another start, on a screen of another scale, may be using one.
    made.setAutoRemove(false);
    return folder;
}

int add(const QString &folder, int faceCount, QString *family)
{
    FcFontSet *patterns = readPatterns(folder, faceCount);
    if (!patterns)
        patterns = queryPatterns(folder, faceCount);
    if (!patterns)
        return 0;
    FcChar8 *name = nullptr;
    if (FcPatternGetString(patterns->fonts[0], FC_FAMILY, 0, &name) != FcResultMatch) {
        FcFontSetDestroy(patterns);
        return 0;
    }
    *family = QString::fromUtf8(reinterpret_cast<const char *>(name));
    Added &state = added();
    QMutexLocker locker(&state.mutex);
    if (state.patterns)
        FcFontSetDestroy(state.patterns);
    state.patterns = patterns;
    putBack(state);
    // Qt clears the application set when its own application fonts change, and adds back only
    // those: these go back in before it lists the fonts again.
    if (!state.watching && qGuiApp) {
        state.watching = true;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] {
            Added &state = added();
            QMutexLocker locker(&state.mutex);
            putBack(state);
        });
    }
    return faceCount;
}

void remove()
{
    Added &state = added();
    QMutexLocker locker(&state.mutex);
    if (!state.patterns)
        return;
    FcFontSetDestroy(state.patterns);
    state.patterns = nullptr;
    FcConfigAppFontClear(nullptr);
}

} // namespace platform::face_files
