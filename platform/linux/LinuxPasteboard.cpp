#include "platform/linux/LinuxPasteboard.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QtConcurrent>

#include <algorithm>
#include <utility>

#include "core/AllocatorTuning.h"
#include "platform/linux/MimeTypeMapping.h"

namespace tovra {

LinuxPasteboard::LinuxPasteboard(QClipboard* clipboard, ReadMode mode, X11SelectionReader::Limits limits,
                                 QObject* parent)
    : QObject(parent),
      clipboard_(clipboard),
      useX11_(mode == ReadMode::x11 ||
              (mode == ReadMode::automatic && QGuiApplication::platformName() == QLatin1String("xcb"))),
      limits_(limits) {
    pool_.setMaxThreadCount(2);
    // A reading thread keeps freed blocks of what it read for its own reuse until it ends.
    pool_.setExpiryTimeout(workerThreadLifetimeMs);
    connect(clipboard_, &QClipboard::changed, this, &LinuxPasteboard::onChanged);
    // Whatever is there already is the starting content, not a change.
    startRead(false);
}

LinuxPasteboard::~LinuxPasteboard() {
    for (const auto& cancel : {cancelCurrent_, cancelPrevious_}) {
        if (cancel) cancel->store(true);
    }
    pool_.waitForDone();
}

void LinuxPasteboard::onChanged(QClipboard::Mode mode) {
    if (mode != QClipboard::Clipboard) return;
    // Our own write announces itself too; it is already in the snapshot.
    if (ownData_ && clipboard_->mimeData(QClipboard::Clipboard) == ownData_.data()) return;
    ownData_ = nullptr;
    startRead(true);
}

void LinuxPasteboard::startRead(bool countsAsChange) {
    // A newer change abandons the reads before it, all but the one just before: this change
    // may be that read's owner quitting, and then what it reads is the content yet.
    if (cancelPrevious_) cancelPrevious_->store(true);
    cancelPrevious_ = std::exchange(cancelCurrent_, nullptr);
    previous_ = Previous{sequence_, finished_ >= sequence_};
    kept_.reset();
    latestLanded_ = false;
    ownerLeft_ = false;
    const std::uint64_t sequence = ++sequence_;
    if (!useX11_) {
        apply(sequence, mapped(readInProcess()), countsAsChange);
        return;
    }
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    cancelCurrent_ = cancel;
    ++readsInFlight_;
    current_ = false;
    const X11SelectionReader::Limits limits = limits_;
    // The reading and the mapping run on the pool, and the items move to the main thread
    // untouched: a copy there costs the UI as long as the copy is large.
    // Watched, not continued: Qt 6.4's then(context, ...) on a job that ends on another thread
    // while the continuation is being attached now and then runs it twice, and crashes.
    auto* watcher = new QFutureWatcher<Read>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, sequence, countsAsChange] {
        watcher->deleteLater();
        --readsInFlight_;
        finished_ = std::max(finished_, sequence);
        QFuture<Read> read = watcher->future();
        apply(sequence, read.resultCount() > 0 ? read.takeResult() : Read{}, countsAsChange);
    });
    watcher->setFuture(QtConcurrent::run(&pool_, [limits, cancel] {
        std::uint32_t owner = 0;
        Read read = mapped(X11SelectionReader::read("CLIPBOARD", limits, *cancel, &owner));
        read.owner = owner;
        return read;
    }));
}

LinuxPasteboard::Read LinuxPasteboard::mapped(std::optional<std::vector<OfferedTarget>> offered) {
    Read read;
    if (!offered) return read;
    read.overLimit = std::any_of(offered->begin(), offered->end(),
                                 [](const OfferedTarget& target) { return target.overLimit && !target.data; });
    read.items = MimeTypeMapping::itemsFromTargets(std::move(*offered));
    return read;
}

bool LinuxPasteboard::ownerless(const Read& read) const {
    return useX11_ && read.owner == 0 && read.items && read.items->empty();
}

void LinuxPasteboard::apply(std::uint64_t sequence, Read read, bool countsAsChange) {
    if (sequence != sequence_) {
        // A newer change or our own write came first. The read just before the latest change
        // still lands if that change was its owner quitting (now, or once its read says so).
        if (sequence != previous_.sequence) return;
        previous_.finished = true;
        if (!latestLanded_) {
            if (!ownerless(read)) kept_ = Kept{std::move(read), countsAsChange};
            return;
        }
        if (!ownerLeft_) return;  // the latest change brought content of its own
        if (ownerless(read)) return contentIsCurrent();
        return take(std::move(read), countsAsChange);
    }
    latestLanded_ = true;
    // An owner that quits takes its content along and leaves the clipboard without an owner,
    // often just after it has answered our read: what it offered last stays the content, as a
    // clipboard that keeps copies is for. Nothing changed.
    if (countsAsChange && ownerless(read)) {
        ownerLeft_ = true;
        if (kept_) {
            Kept kept = std::move(*kept_);
            kept_.reset();
            return take(std::move(kept.read), kept.countsAsChange);
        }
        if (previous_.finished) contentIsCurrent();  // else the read before lands as the content
        return;
    }
    kept_.reset();
    if (cancelPrevious_) cancelPrevious_->store(true);
    take(std::move(read), countsAsChange);
}

void LinuxPasteboard::take(Read read, bool countsAsChange) {
    std::optional<std::vector<PasteboardItem>>& items = read.items;
    forgotten_ = false;
    snapshot_ = items ? std::make_shared<const std::vector<PasteboardItem>>(std::move(*items)) : nullptr;
    leftOutOverLimit_ = read.overLimit ? std::optional(limits_.maxBytes) : std::nullopt;
    owner_ = read.owner;
    if (countsAsChange) ++changeCount_;
    contentIsCurrent();
}

void LinuxPasteboard::contentIsCurrent() {
    current_ = true;
    auto waiting = std::move(waitingForRead_);
    waitingForRead_.clear();
    for (auto& done : waiting) done(snapshot_);
}

void LinuxPasteboard::whenRead(std::function<void(PasteboardContent)> done) {
    // What was let go of is read again; a read under way brings it anyway.
    if (forgotten_ && current_) startRead(false);
    if (current_) {
        done(snapshot_);
        return;
    }
    waitingForRead_.push_back(std::move(done));
}

void LinuxPasteboard::forgetContent() {
    // A read under way still counts as its change and keeps what it brings.
    snapshot_ = std::make_shared<const std::vector<PasteboardItem>>();
    forgotten_ = true;
}

std::optional<std::vector<OfferedTarget>> LinuxPasteboard::readInProcess() const {
    const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
    if (!data) return std::vector<OfferedTarget>{};
    std::vector<std::string> names;
    for (const QString& format : data->formats()) names.push_back(format.toStdString());
    std::vector<std::string> overLimit;
    std::vector<OfferedTarget> read = MimeTypeMapping::readTargets(
        names, limits_.maxBytes, [&](const std::string& name, std::size_t budget, bool) -> std::optional<Bytes> {
            const QByteArray bytes = data->data(QString::fromStdString(name));
            if (static_cast<std::size_t>(bytes.size()) > budget) {
                overLimit.push_back(name);
                return std::nullopt;
            }
            return Bytes(bytes.begin(), bytes.end());
        });
    MimeTypeMapping::markOverLimit(read, overLimit);
    return read;
}

bool LinuxPasteboard::holdsOwnWrite() {
    // Qt lets go of our data as soon as another client takes the selection.
    return ownData_ && clipboard_->mimeData(QClipboard::Clipboard) == ownData_.data();
}

bool LinuxPasteboard::writeItems(const std::vector<PasteboardItem>& items) {
    auto* data = new QMimeData;
    for (const auto& [mime, bytes] : MimeTypeMapping::mimeDataForItems(items))
        data->setData(QString::fromStdString(mime),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));

    // Any read of an earlier owner is moot now.
    for (const auto& cancel : {cancelCurrent_, cancelPrevious_}) {
        if (cancel) cancel->store(true);
    }
    cancelPrevious_ = nullptr;
    previous_ = Previous{};
    kept_.reset();
    finished_ = ++sequence_;
    forgotten_ = false;
    ownData_ = data;
    snapshot_ = std::make_shared<const std::vector<PasteboardItem>>(items);
    leftOutOverLimit_.reset();
    owner_ = 0;
    ++changeCount_;
    clipboard_->setMimeData(data, QClipboard::Clipboard);  // the clipboard owns `data` from here

    if (clipboard_->mimeData(QClipboard::Clipboard) != ownData_.data()) {
        // The desktop refused the selection: report it and show what is really there.
        ownData_ = nullptr;
        startRead(true);
        return false;
    }
    contentIsCurrent();
    return true;
}

}  // namespace tovra
