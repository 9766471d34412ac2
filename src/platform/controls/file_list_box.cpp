// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_list_box.h"

#include "platform/files/current_directory.h"
#include "platform/files/path_codec.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include <array>

namespace platform {

// Names keep bytes that are not UTF-8 as lone surrogates; an entry shows each as U+FFFD.
// Every entry is as wide as the widest name, so that the list scrolls sideways to a long name's
// end: with uniform item sizes the view asks for the size of one entry only.
class FileNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int widestText = 0;

    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return displayPath(value.toString());
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int own = option.fontMetrics.horizontalAdvance(displayPath(index.data().toString()));
        size.setWidth(size.width() - own + qMax(own, widestText));
        return size;
    }
};

namespace {

// The width of the widest name as shown. Measuring 100,000 names one by one takes too long, so each
// is estimated from its characters' advances and only the widest estimate is measured as a whole.
// An ASCII name is estimated from its bytes; only a name beyond ASCII is decoded for it.
// Only names at or after the offset from are estimated, the widest before being widestBefore.
int widestName(const ScannedNames &names, const QFontMetrics &metrics, qsizetype from = 0,
               int widestBefore = 0)
{
    std::array<int, 256> latin1{};
    latin1.fill(-1);
    // Measured only when a name needs it: the font lacks U+FFFD, and finding a fallback that has it
    // costs more than listing a directory.
    int replacement = -1;
    auto advance = [&](QChar c) {
        if (c.isSurrogate()) {
            if (replacement < 0)
                replacement = metrics.horizontalAdvance(QChar(QChar::ReplacementCharacter));
            return replacement;
        }
        if (c.unicode() >= latin1.size())
            return metrics.horizontalAdvance(c);
        int &known = latin1[c.unicode()];
        if (known < 0)
            known = metrics.horizontalAdvance(c);
        return known;
    };
    if (const ScannedNames::Weighed *weighed = names.weighed()) {
        // The scan weighed its ASCII names with their characters' advances already: only the names
        // beyond ASCII that came since are estimated here.
        int widestEstimate = weighed->weight;
        ScannedNames::Span widest = weighed->heaviest;
        for (const ScannedNames::Span &span : weighed->beyondAscii) {
            if (span.at < from)
                continue;
            int estimate = 0;
            for (QChar c : decodePath(names.bytesAt(span)))
                estimate += advance(c);
            if (estimate > widestEstimate) {
                widestEstimate = estimate;
                widest = span;
            }
        }
        if (widest.at < 0)
            return widestBefore;
        return qMax(widestBefore, qMax(widestEstimate, metrics.horizontalAdvance(displayPath(
                                                           decodePath(names.bytesAt(widest))))));
    }

    int widestEstimate = 0;
    qsizetype widest = -1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.offset(i) < from)
            continue;
        const QByteArrayView bytes = names.bytes(i);
        int estimate = 0;
        for (const char b : bytes) {
            if (uchar(b) >= 0x80) {
                estimate = 0;
                for (QChar c : names.name(i))
                    estimate += advance(c);
                break;
            }
            estimate += advance(QChar(b));
        }
        if (estimate > widestEstimate) {
            widestEstimate = estimate;
            widest = i;
        }
    }
    return widest >= 0 ? qMax(
               widestBefore,
               qMax(widestEstimate, metrics.horizontalAdvance(displayPath(names.name(widest)))))
                       : widestBefore;
}

bool sameNames(const ScannedNames &a, const ScannedNames &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.bytes(i) != b.bytes(i))
            return false;
    }
    return true;
}

} // namespace

FileListBox::FileListBox(QWidget *parent)
    : QListView(parent), pattern_(QStringLiteral("*.*")), delegate_(new FileNameDelegate(this))
{
    setModel(&model_);
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A long name is never cut short: the list scrolls sideways instead.
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A newly selected entry is a highlight, however it was selected: by the pointer, the keys,
    // the program or a screen reader (which selects without moving the caret). Keyboard focus
    // alone moves the caret without one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                if (selected.isEmpty())
                    return;
                const QModelIndex index = selected.indexes().constFirst();
                if (hasFocus() && selectionModel()->currentIndex() != index)
                    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
                emit click();
            });
}

void FileListBox::setPath(const QString &directory)
{
    const QString absolute = absolutePath(directory);
    startListing(absolute, QString());
}

void FileListBox::setPattern(const QString &pattern)
{
    pattern_ = FilePattern(pattern);
    if (!path_.isEmpty())
        startListing(path_, QString());
}

void FileListBox::refresh()
{
    const QString directory = path_.isEmpty() ? currentDirectory() : path_;
    startListing(directory, fileName());
}

void FileListBox::clearEntries()
{
    scan_.reset();
    display(path_, ScannedNames(), QString());
}

void FileListBox::startListing(const QString &directory, const QString &keep)
{
    emit listing();
    const quint64 generation = scanGeneration_ + 1;
    std::unique_ptr<NameScan> scan;
    try {
        // Each printable ASCII character's advance, for the scan to find the widest name as it
        // reads. The font has no control characters, and asking for one makes Qt search every
        // fallback font first: a name holding one is rare, so it is measured here when it comes.
        ByteWeights advances{};
        advances.fill(-1);
        const QFontMetrics metrics = fontMetrics();
        for (char16_t c = 0x20; c < 0x7f; ++c)
            advances[c] = metrics.horizontalAdvance(QChar(c));
        scan = std::make_unique<NameScan>(
            directory, pattern_,
            [this, generation] {
                QMetaObject::invokeMethod(
                    this,
                    [this, generation] {
                        if (generation == scanGeneration_ && scan_)
                            takeScanned();
                    },
                    Qt::QueuedConnection);
            },
            advances);
    } catch (...) {
        emit listingFailed();
        throw;
    }
    scanGeneration_ = generation;
    scan_ = std::move(scan); // one still going is abandoned
    keep_ = keep;
    bool finished = false;
    std::optional<ScannedNames> names = scan_->takeNames(&finished);
    if (finished)
        scan_.reset();
    display(directory, names ? std::move(*names) : ScannedNames(), keep);
    if (finished) {
        emit listed();
        return;
    }
    // The rest once the list has painted: a window being shown is put on the screen first,
    // unhindered by the reading (which competes for the process's memory map). A list that is not
    // painted soon goes on all the same.
    scanWaits_ = true;
    if (isVisible())
        goOnScanning();
    else
        QTimer::singleShot(goOnUnpaintedMilliseconds, this, [this, generation] {
            if (generation == scanGeneration_)
                goOnScanning();
        });
}

void FileListBox::goOnScanning()
{
    if (scanWaits_ && scan_)
        scan_->goOn();
    scanWaits_ = false;
}

// More of a large directory read: the highlight and the place scrolled to stay where they were.
void FileListBox::takeScanned()
{
    bool finished = false;
    std::optional<ScannedNames> names = scan_->takeNames(&finished);
    if (finished)
        scan_.reset();
    if (names) {
        const int scrolled = verticalScrollBar()->value();
        display(path_, std::move(*names), listIndex() >= 0 ? fileName() : keep_, true);
        verticalScrollBar()->setValue(scrolled);
    }
    if (finished)
        emit listed();
}

void FileListBox::display(const QString &directory, ScannedNames names, const QString &keep,
                          bool continuing)
{
    // The same names again keep their entries: a screen reader holding one keeps its place.
    const bool same = directory == path_ && sameNames(model_.names(), names);
    path_ = directory;
    const int kept = keep.isEmpty() ? -1 : int(names.indexOf(keep));
    const QSignalBlocker quiet(selectionModel());
    if (same) {
        measuredBytes_ = names.byteSize(); // every name so far is one measured already
    } else {
        model_.setNames(std::move(names));
        measureEntries(continuing);
    }
    if (kept >= 0) {
        if (!same || listIndex() != kept)
            highlightRow(kept);
    } else {
        selectionModel()->clear();
    }
    if (same)
        viewport()->update();
}

int FileListBox::listIndex() const
{
    // The highlight is the selection; the caret (the current index) follows it only while the
    // list has the focus.
    const QItemSelection selection = selectionModel()->selection();
    return selection.isEmpty() ? -1 : selection.constFirst().top();
}

void FileListBox::setListIndex(int index)
{
    if (index < 0 || index >= listCount()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex target = model_.index(index);
    if (selectionModel()->isSelected(target)) {
        emit click();
        return;
    }
    highlightRow(index);
}

void FileListBox::highlightRow(int row)
{
    const QModelIndex target = model_.index(row);
    if (hasFocus())
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->select(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
}

void FileListBox::keyPressEvent(QKeyEvent *event)
{
    // Qt's list put its caret on the first entry when it took the focus, so its Down would
    // highlight the second, and in a list of one no arrow would highlight anything.
    if (listIndex() < 0 && listCount() > 0
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        int row = -1;
        switch (event->key()) {
        case Qt::Key_Home:
        case Qt::Key_Down:
        case Qt::Key_Up:
            row = 0;
            break;
        case Qt::Key_End:
            row = listCount() - 1;
            break;
        default:
            break;
        }
        if (row >= 0) {
            event->accept();
            setListIndex(row);
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void FileListBox::focusInEvent(QFocusEvent *event)
{
    const int highlighted = listIndex();
    if (highlighted >= 0)
        selectionModel()->setCurrentIndex(model_.index(highlighted), QItemSelectionModel::NoUpdate);
    QListView::focusInEvent(event);
}

void FileListBox::focusOutEvent(QFocusEvent *event)
{
    // A popup menu over the list leaves the focus where it is.
    if (event->reason() != Qt::PopupFocusReason)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    QListView::focusOutEvent(event);
}

QItemSelectionModel::SelectionFlags FileListBox::selectionCommand(const QModelIndex &index,
                                                                  const QEvent *event) const
{
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (!index.isValid() || (command & QItemSelectionModel::Deselect))
        return QItemSelectionModel::NoUpdate;
    return command;
}

QString FileListBox::list(int index) const
{
    if (index < 0 || index >= listCount())
        return QString();
    return model_.index(index).data().toString();
}

void FileListBox::mousePressEvent(QMouseEvent *event)
{
    emit mouseDown(event->button(), event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void FileListBox::measureEntries(bool continuing)
{
    const ScannedNames &names = model_.names();
    delegate_->widestText =
        continuing ? widestName(names, fontMetrics(), measuredBytes_, delegate_->widestText)
                   : widestName(names, fontMetrics());
    measuredBytes_ = names.byteSize();
    scheduleDelayedItemsLayout();
}

void FileListBox::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        measureEntries();
}

bool FileListBox::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint && scanWaits_)
        QTimer::singleShot(0, this, &FileListBox::goOnScanning);
    if (event->type() != QEvent::ToolTip)
        return QListView::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid())
        QToolTip::showText(help->globalPos(), displayPath(index.data().toString()), viewport(),
                           visualRect(index));
    else
        QToolTip::hideText();
    return true;
}

} // namespace platform
