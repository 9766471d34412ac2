// SPDX-License-Identifier: GPL-3.0-or-later
#include "directory_scan.h"

#include "path_codec.h"
#include "platform/errors.h"
#include "posix_path.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

char asciiFolded(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

} // namespace

FilePattern::FilePattern(const QString &pattern) : pattern_(pattern)
{
    const QStringView rest = QStringView(pattern).mid(1);
    if (pattern.startsWith(QLatin1Char('*')) && !rest.contains(QLatin1Char('*'))
        && !rest.contains(QLatin1Char('?'))) {
        suffix_ = rest.toString();
        if (std::all_of(suffix_.begin(), suffix_.end(),
                        [](QChar c) { return c.unicode() < 0x80; })) {
            asciiSuffix_ = suffix_.toLatin1();
            onAsciiBytes_ = true;
        }
        return;
    }
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    // The expression engine matches nothing in text that is not valid UTF-16: it sees an escaped
    // byte of a name as the one character shown for it.
    general_ = [re](QStringView name) { return re.match(displayPath(name)).hasMatch(); };
}

bool FilePattern::matches(QStringView name) const
{
    if (general_)
        return general_(name);
    return name.endsWith(suffix_, Qt::CaseInsensitive);
}

bool FilePattern::matchesAscii(QByteArrayView name) const
{
    const qsizetype n = asciiSuffix_.size();
    if (name.size() < n)
        return false;
    const char *tail = name.data() + name.size() - n;
    for (qsizetype i = 0; i < n; ++i)
        if (asciiFolded(tail[i]) != asciiFolded(asciiSuffix_[i]))
            return false;
    return true;
}

QString ScannedNames::name(qsizetype i) const
{
    return decodePath(bytes(i));
}

qsizetype ScannedNames::indexOf(const QString &name) const
{
    bool ok = false;
    const QByteArray wanted = encodePath(name, &ok);
    if (!ok)
        return -1;
    for (qsizetype i = 0; i < size(); ++i)
        if (bytes(i) == QByteArrayView(wanted))
            return i;
    return -1;
}

namespace {

struct DescriptorCloser {
    int fd;
    ~DescriptorCloser() { ::close(fd); }
};

bool isRegularFile(int dirFd, const dirent64 *entry)
{
    if (entry->d_type == DT_REG)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    return fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// A block of the directory's entries as one read of the kernel gives them.
class EntryBlock {
public:
    // The next entries of the directory; an empty block once all were read.
    static EntryBlock read(int fd, size_t size = capacity)
    {
        EntryBlock block;
        block.data_.reset(new char[size]);
        const ssize_t got = ::getdents64(fd, block.data_.get(), size);
        if (got < 0)
            raiseFromErrno(errno, true);
        block.size_ = size_t(got);
        return block;
    }
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    template <typename Visit> void forEach(Visit visit) const
    {
        for (size_t offset = 0; offset < size_;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(data_.get() + offset);
            offset += entry->d_reclen;
            visit(entry);
        }
    }

private:
public:
    // Large enough that the calls into the kernel are few, small enough that a big directory comes
    // in several blocks to work on while the next is read.
    static constexpr size_t capacity = 512 * 1024;
    // Enough for a list's first screens.
    static constexpr size_t firstCapacity = 64 * 1024;

private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
};

// Blocks handed from the thread that reads them to the thread that works on them.
class BlockQueue {
public:
    void push(EntryBlock block)
    {
        {
            const std::lock_guard lock(mutex_);
            blocks_.push_back(std::move(block));
        }
        ready_.notify_one();
    }
    // No more blocks will come.
    void close()
    {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_one();
    }
    // The next block; an empty one once the queue is closed and drained.
    EntryBlock pop()
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return closed_ || !blocks_.empty(); });
        if (blocks_.empty())
            return EntryBlock();
        EntryBlock block = std::move(blocks_.front());
        blocks_.pop_front();
        return block;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<EntryBlock> blocks_;
    bool closed_ = false;
};

// A folded key as bytes whose order is the order of its UTF-16 units: a unit below 0x80 is its own
// byte, any other three bytes 0x80 and above, most significant first. An ASCII key is its own bytes,
// so most keys are as short as their names, and memcmp compares them.
void appendKeyUnit(std::string &keys, char16_t unit)
{
    if (unit < 0x80) {
        keys.push_back(char(unit));
        return;
    }
    keys.push_back(char(0x80 | (unit >> 12)));
    keys.push_back(char(0x80 | ((unit >> 6) & 0x3F)));
    keys.push_back(char(0x80 | (unit & 0x3F)));
}

// One admitted name: where its bytes and its key stand, and the key's first sixteen bytes packed
// into two integers, which settle most comparisons without reading the keys at all.
struct Found {
    quint64 head[2];
    qsizetype keyAt, nameAt;
    quint16 keySize, nameSize;
    bool ascii;
};

// The admitted names of a directory, each block's sorted as it is added (a run) and merged with
// the runs before. Sorting on a folded key once per name beats a case-insensitive compare per
// comparison. The keys stand in one buffer and the names in another; an ASCII name is folded as it
// is read (its folding is its lower case), and only a name beyond ASCII is decoded to be matched
// and folded.
class Admitted {
public:
    Admitted(int fd, const FilePattern &pattern, std::optional<ByteWeights> weights = std::nullopt)
        : fd_(fd), pattern_(pattern), weights_(weights)
    {
        if (weights_)
            weighed_.emplace();
    }

    void add(const EntryBlock &block)
    {
        const size_t first = found_.size();
        const qsizetype firstName = names_.size();
        block.forEach([&](const dirent64 *entry) { admit(entry); });
        if (found_.size() == first)
            return;
        std::sort(found_.begin() + qsizetype(first), found_.end(), Before{this});
        // The block's names laid out again in their order, so that reading them in the list's
        // order runs through each block's names front to back rather than all over the buffer.
        ordered_.clear();
        for (auto f = found_.begin() + qsizetype(first); f != found_.end(); ++f) {
            const QByteArrayView bytes = name(*f);
            f->nameAt = firstName + qsizetype(ordered_.size());
            ordered_.append(bytes.data(), size_t(bytes.size()));
            if (weighed_)
                weigh(*f, bytes);
        }
        std::copy(ordered_.begin(), ordered_.end(), names_.begin() + firstName);
        // Runs are merged as they come, whenever the one before the last is no longer than the
        // last: merging stays n log n in all, and most of it is done while the kernel reads.
        runStarts_.push_back(first);
        while (runStarts_.size() > 1
               && runStarts_.back() - runStarts_[runStarts_.size() - 2]
                      <= found_.size() - runStarts_.back())
            mergeLastRuns();
    }

    // The names so far, sorted, leaving the runs as they are for more to come.
    ScannedNames snapshot() const
    {
        std::vector<Found> sorted = found_;
        std::vector<size_t> starts = runStarts_;
        while (starts.size() > 1) {
            std::inplace_merge(sorted.begin() + qsizetype(starts[starts.size() - 2]),
                               sorted.begin() + qsizetype(starts.back()), sorted.end(),
                               Before{this});
            starts.pop_back();
        }
        std::vector<ScannedNames::Span> spans;
        spans.reserve(sorted.size());
        for (const Found &f : sorted)
            spans.push_back({f.nameAt, f.nameSize});
        return ScannedNames(names_, std::move(spans), weighed_);
    }

    ScannedNames take()
    {
        while (runStarts_.size() > 1)
            mergeLastRuns();
        names_.squeeze();
        std::vector<ScannedNames::Span> spans;
        spans.reserve(found_.size());
        for (const Found &f : found_)
            spans.push_back({f.nameAt, f.nameSize});
        return ScannedNames(std::move(names_), std::move(spans), std::move(weighed_));
    }

private:
    void mergeLastRuns()
    {
        const auto begin = found_.begin();
        std::inplace_merge(begin + qsizetype(runStarts_[runStarts_.size() - 2]),
                           begin + qsizetype(runStarts_.back()), found_.end(), Before{this});
        runStarts_.pop_back();
    }

    void weigh(const Found &f, QByteArrayView bytes)
    {
        if (!f.ascii) {
            weighed_->beyondAscii.push_back({f.nameAt, f.nameSize});
            return;
        }
        int weight = 0;
        for (const char b : bytes) {
            const int w = (*weights_)[size_t(uchar(b))];
            if (w < 0) {
                weighed_->beyondAscii.push_back({f.nameAt, f.nameSize});
                return;
            }
            weight += w;
        }
        if (weight > weighed_->weight) {
            weighed_->weight = weight;
            weighed_->heaviest = {f.nameAt, f.nameSize};
        }
    }

    void admit(const dirent64 *entry)
    {
        if (entry->d_name[0] == '.')
            return;
        const QByteArrayView bytes(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        const bool ascii = isAscii(bytes);
        QString decoded;
        if (!(ascii && pattern_.decidesAsciiNames() ? pattern_.matchesAscii(bytes)
                                                    : pattern_.matches(decoded = decodePath(bytes)))
            || !isRegularFile(fd_, entry))
            return;
        Found f{{0, 0}, qsizetype(keys_.size()), names_.size(), 0, quint16(bytes.size()), ascii};
        names_.append(bytes);
        if (ascii) {
            keys_.resize(keys_.size() + size_t(bytes.size()));
            std::transform(bytes.begin(), bytes.end(), keys_.end() - bytes.size(), asciiFolded);
        } else {
            for (const QChar c : decoded.toCaseFolded())
                appendKeyUnit(keys_, c.unicode());
        }
        f.keySize = quint16(keys_.size() - size_t(f.keyAt));
        // No name holds a NUL, so a shorter key's zero padding sorts it first, as its end does.
        for (qsizetype i = 0; i < qMin<qsizetype>(f.keySize, 16); ++i)
            f.head[i / 8] |= quint64(uchar(keys_[size_t(f.keyAt + i)])) << (56 - 8 * (i % 8));
        found_.push_back(f);
    }

    std::string_view key(const Found &f) const
    {
        return std::string_view(keys_).substr(size_t(f.keyAt), f.keySize);
    }
    QByteArrayView name(const Found &f) const
    {
        return QByteArrayView(names_).sliced(f.nameAt, f.nameSize);
    }

    struct Before {
        const Admitted *a;
        bool operator()(const Found &x, const Found &y) const
        {
            if (x.head[0] != y.head[0])
                return x.head[0] < y.head[0];
            if (x.head[1] != y.head[1])
                return x.head[1] < y.head[1];
            if (const int c = a->key(x).compare(a->key(y)); c != 0)
                return c < 0;
            // Names of equal keys go in the order of their UTF-16 units; ASCII bytes are in that
            // order already.
            if (x.ascii && y.ascii)
                return std::string_view(a->name(x).data(), x.nameSize)
                       < std::string_view(a->name(y).data(), y.nameSize);
            return decodePath(a->name(x)) < decodePath(a->name(y));
        }
    };

    const int fd_;
    const FilePattern &pattern_;
    const std::optional<ByteWeights> weights_;
    std::optional<ScannedNames::Weighed> weighed_;
    QByteArray names_;
    std::string keys_;
    std::vector<Found> found_;
    std::vector<size_t> runStarts_;
    std::string ordered_;
};

// Works on blocks on a thread of its own while the kernel reads the next ones.
class AdmittingThread {
public:
    explicit AdmittingThread(Admitted &admitted, std::function<void()> afterBlock = {})
        : thread_([this, &admitted, afterBlock] {
              try {
                  while (true) {
                      const EntryBlock block = queue_.pop();
                      if (block.empty())
                          return;
                      admitted.add(block);
                      if (afterBlock)
                          afterBlock();
                  }
              } catch (...) {
                  failure_ = std::current_exception();
                  while (!queue_.pop().empty()) { }
              }
          })
    { }
    ~AdmittingThread()
    {
        if (thread_.joinable()) {
            queue_.close();
            thread_.join();
        }
    }
    void add(EntryBlock block) { queue_.push(std::move(block)); }
    // Waits for the last block to be worked on; rethrows what the work threw.
    void finish()
    {
        queue_.close();
        thread_.join();
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    BlockQueue queue_;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace

struct NameScan::State {
    State(int fd, const FilePattern &pattern, std::optional<ByteWeights> weights)
        : fd(fd), pattern(pattern), admitted(fd, this->pattern, weights)
    { }
    ~State() { ::close(fd); }
    const int fd;
    const FilePattern pattern;
    Admitted admitted;
    std::mutex mutex;
    ScannedNames names; // the latest handed over
    bool fresh = false, finished = false;
    std::atomic<bool> abandoned{false};
    // What goOn starts from.
    EntryBlock second;
    std::function<void()> progressed;
};

NameScan::NameScan(const QString &dir, const FilePattern &pattern, std::function<void()> progressed,
                   std::optional<ByteWeights> weights)
{
    const QByteArray native = detail::nativePath(dir.isEmpty() ? QStringLiteral(".") : dir);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        raiseFromErrno(errno, true);
    state_ = std::make_shared<State>(fd, pattern, weights);
    EntryBlock first = EntryBlock::read(fd, EntryBlock::firstCapacity);
    state_->admitted.add(first);
    // Only an empty read tells that all was read: a directory of a few thousand is read whole
    // while the caller waits.
    EntryBlock next =
        first.empty() ? EntryBlock() : EntryBlock::read(fd, EntryBlock::firstCapacity);
    if (next.empty()) {
        state_->names = state_->admitted.take();
        state_->fresh = state_->finished = true;
        return;
    }
    state_->names = state_->admitted.snapshot();
    state_->fresh = true;
    state_->second = std::move(next);
    state_->progressed = std::move(progressed);
}

void NameScan::goOn()
{
    if (!job_.isNull() || state_->second.empty())
        return;
    // The rest off the window's thread, the names handed over more rarely as they grow: each
    // hand-over costs the window a look at all of them. The reader and sorter pair inside keeps a
    // thread of its own: a stage of the pipeline for as long as the scan lasts, which on the shared
    // pool would hold a second of its threads (both, on two cores) for the whole of it.
    job_ = background::run([state = state_](const std::atomic<bool> &) mutable {
        EntryBlock second = std::move(state->second);
        const std::function<void()> progressed = state->progressed;
        // Under the lock, so that once the scan is abandoned progressed is never called again.
        auto handOver = [&](ScannedNames names, bool finished) {
            const std::lock_guard lock(state->mutex);
            if (state->abandoned)
                return;
            state->names = std::move(names);
            state->fresh = true;
            state->finished = finished;
            progressed();
        };
        QElapsedTimer clock;
        clock.start();
        qint64 next = 100;
        try {
            AdmittingThread worker(state->admitted, [&] {
                if (clock.elapsed() < next || state->abandoned)
                    return;
                next = clock.elapsed() * 2;
                handOver(state->admitted.snapshot(), false);
            });
            worker.add(std::move(second));
            for (EntryBlock block = EntryBlock::read(state->fd);
                 !block.empty() && !state->abandoned; block = EntryBlock::read(state->fd))
                worker.add(std::move(block));
            worker.finish();
        } catch (...) {
            // A directory that fails half way (removed while read) gives what was read of it.
        }
        handOver(state->admitted.take(), true);
    });
}

NameScan::~NameScan()
{
    if (job_.isNull())
        return;
    {
        const std::lock_guard lock(state_->mutex);
        state_->abandoned = true;
    }
    // Not waited for: it holds what it works on, and leaves as soon as it sees it is abandoned.
    job_.abandon();
}

std::optional<ScannedNames> NameScan::takeNames(bool *finished)
{
    const std::lock_guard lock(state_->mutex);
    *finished = state_->finished;
    if (!state_->fresh)
        return std::nullopt;
    state_->fresh = false;
    return std::move(state_->names);
}

ScannedNames scanNames(const QString &dir, const FilePattern &pattern)
{
    const QByteArray native = detail::nativePath(dir.isEmpty() ? QStringLiteral(".") : dir);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        raiseFromErrno(errno, true);
    DescriptorCloser closer{fd};
    Admitted admitted(fd, pattern);
    EntryBlock first = EntryBlock::read(fd);
    EntryBlock second = first.empty() ? EntryBlock() : EntryBlock::read(fd);
    if (second.empty()) {
        // A directory of one block: no thread is worth its start.
        admitted.add(first);
        return admitted.take();
    }
    // The kernel's reading is most of a big directory's time: the names are admitted, folded and
    // sorted block by block on another thread meanwhile.
    AdmittingThread worker(admitted);
    worker.add(std::move(first));
    worker.add(std::move(second));
    for (EntryBlock next = EntryBlock::read(fd); !next.empty(); next = EntryBlock::read(fd))
        worker.add(std::move(next));
    worker.finish();
    return admitted.take();
}

} // namespace platform
