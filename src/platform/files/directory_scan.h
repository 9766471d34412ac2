// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the names of a directory's files that match a DOS wildcard pattern.

#include "background.h"

#include <QByteArray>

#include <array>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// Matches a file name against a DOS wildcard pattern ("*.bat", "A?.*") in any letter case.
class FilePattern {
public:
    explicit FilePattern(const QString &pattern);
    bool matches(QStringView name) const;
    QString pattern() const { return pattern_; }
    // Whether an ASCII name's bytes decide alone, as for an ASCII "*.ext": an ASCII name against an
    // ASCII suffix compares byte by byte, folded, and needs no string.
    bool decidesAsciiNames() const { return onAsciiBytes_; }
    // matches() for such a name, given as its bytes.
    bool matchesAscii(QByteArrayView name) const;

private:
    QString pattern_;
    QString suffix_;         // set for the common "*.ext" form, which skips the regular expression
    QByteArray asciiSuffix_; // the same as bytes when it is ASCII
    bool onAsciiBytes_ = false;
    std::function<bool(QStringView)> general_;
};

// The names a scan found, in their order, as the file system's bytes in one buffer: a name becomes
// a string only when it is asked for, so a directory of 100,000 files costs no 100,000 strings.
class ScannedNames {
public:
    // Where a name stands in the buffer.
    struct Span {
        qsizetype at, size;
    };
    // What a scan given weights for the ASCII bytes found as it read (see NameScan).
    struct Weighed {
        Span heaviest{-1, 0}; // the ASCII name of greatest weight
        int weight = 0;
        // the names it could not weigh (beyond ASCII, or holding a byte of no weight), in the order
        // they were read
        std::vector<Span> beyondAscii;
    };
    ScannedNames() = default;
    ScannedNames(QByteArray bytes, std::vector<Span> spans,
                 std::optional<Weighed> weighed = std::nullopt)
        : bytes_(std::move(bytes)), spans_(std::move(spans)), weighed_(std::move(weighed))
    { }

    qsizetype size() const { return qsizetype(spans_.size()); }
    // Where the name's bytes stand in the scan's buffer: a name handed over later in a scan that
    // goes on stands after every name handed over before.
    qsizetype offset(qsizetype i) const { return spans_[size_t(i)].at; }
    qsizetype byteSize() const { return bytes_.size(); }
    QByteArrayView bytesAt(Span span) const
    {
        return QByteArrayView(bytes_).sliced(span.at, span.size);
    }
    // Null unless the scan was given weights.
    const Weighed *weighed() const { return weighed_ ? &*weighed_ : nullptr; }
    QByteArrayView bytes(qsizetype i) const
    {
        return QByteArrayView(bytes_).sliced(spans_[size_t(i)].at, spans_[size_t(i)].size);
    }
    // The name as decodePath gives it (path_codec.h).
    QString name(qsizetype i) const;
    // The index of the name, -1 when it is not listed.
    qsizetype indexOf(const QString &name) const;

private:
    QByteArray bytes_;
    std::vector<Span> spans_;
    std::optional<Weighed> weighed_;
};

// A weight for each ASCII byte: a list gives each its width on the screen. A negative weight is
// unknown: a name holding that byte is left unweighed, as a name beyond ASCII is.
using ByteWeights = std::array<int, 128>;

// The regular files (or links to them) of dir whose names match, sorted without regard to case.
// Hidden files (a leading dot) are left out, as DOS leaves out hidden files. Names are carried byte
// for byte (see path_codec.h). Throws PlatformError: 76 when dir is missing or not a directory, 70
// without permission to read it.
ScannedNames scanNames(const QString &dir, const FilePattern &pattern);

// The same scan, given out as it goes: the directory is opened and its first entries read at once
// (throwing as scanNames does), the rest, once goOn is called, in a background job, which calls
// progressed (on its thread) whenever more names can be taken, and a last time when all can.
class NameScan {
public:
    // Given weights, the names it hands over carry the heaviest one (ScannedNames::weighed), found
    // on its own threads, so that a list need not weigh millions of names itself.
    NameScan(const QString &dir, const FilePattern &pattern, std::function<void()> progressed,
             std::optional<ByteWeights> weights = std::nullopt);
    // Abandons a scan still going: progressed is not called once this has returned.
    ~NameScan();
    NameScan(const NameScan &) = delete;
    NameScan &operator=(const NameScan &) = delete;

    // Reads the rest off the caller's thread (a background job). Until this is called the scan
    // waits, so that the caller's own work (a window being put on the screen) is not slowed by it.
    void goOn();

    // The names read so far, sorted, when more have come since they were last taken; finished says
    // whether they are all of them.
    std::optional<ScannedNames> takeNames(bool *finished);

private:
    struct State;
    std::shared_ptr<State> state_;
    background::Job job_;
};

} // namespace platform
