// Queries, library edits, payload reads, the drag payload, the exclusion list and the
// privacy figures.
#include <QFutureWatcher>
#include <QPointer>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>

#include "controller/ClipRef.h"
#include "controller/ClipboardController.h"
#include "controller/Settings.h"
#include "core/SpaceTrimming.h"
#include "text/RtfReader.h"

namespace tovra {

namespace {

std::string trimmedOfWhitespaceAndNewlines(const std::string& text) {
    const char* const blanks = " \t\n\r\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool isValidUtf8(const Bytes& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

}  // namespace

// ---- clip lists

QFuture<std::vector<Clip>> ClipboardController::query(const std::string& text, std::optional<ClipKind> kind) {
    return query(text, kind, ClipListHead{});
}

QFuture<std::vector<Clip>> ClipboardController::query(const std::string& text, std::optional<ClipKind> kind,
                                                      ClipListHead head) {
    ClipFilters filters;
    filters.kind = kind;
    return libraryClipsLimited(filters, text, queryLimit, std::move(head));
}

QFuture<std::vector<Clip>> ClipboardController::libraryClips(const ClipFilters& filters, const std::string& search) {
    return libraryClipsLimited(filters, search, libraryLimit, ClipListHead{});
}

QFuture<std::vector<Clip>> ClipboardController::libraryClips(const ClipFilters& filters, const std::string& search,
                                                             ClipListHead head) {
    return libraryClipsLimited(filters, search, libraryLimit, std::move(head));
}

QFuture<ClipList> ClipboardController::sharedLibraryClips(const ClipFilters& filters, const std::string& search,
                                                          ClipListHead head) {
    return readClipList<ClipList>(filters, search, libraryLimit, std::move(head),
                                  [](std::vector<Clip> clips) { return makeClipList(std::move(clips)); });
}

QFuture<std::vector<Clip>> ClipboardController::libraryClipsLimited(const ClipFilters& filters,
                                                                    const std::string& search, std::size_t limit,
                                                                    ClipListHead head) {
    return readClipList<std::vector<Clip>>(filters, search, limit, std::move(head),
                                           [](std::vector<Clip> clips) { return clips; });
}

template <typename T, typename Made>
QFuture<T> ClipboardController::readClipList(const ClipFilters& filters, const std::string& search,
                                             std::size_t limit, ClipListHead head, Made made) {
    // A caller that cancels the answer (a newer keystroke) stops the read on its reader, so
    // the next search never waits behind one nobody wants.
    auto interrupt = std::make_shared<ReadInterrupt>();
    auto answer = std::make_shared<QFuture<T>>();
    std::function<void(std::vector<Clip>)> handOver;
    if (head.count > 0 && head.deliver && head.context) {
        // Made here, read on the main thread only: the worker merely carries it along.
        auto context = std::make_shared<QPointer<QObject>>(head.context);
        handOver = [this, context, answer, generation = generation_, deliver = std::move(head.deliver)](
                       std::vector<Clip> clips) {
            // Queued to the controller ahead of the whole answer, which comes the same way.
            QMetaObject::invokeMethod(
                this,
                [this, context, answer, generation, deliver, clips = std::move(clips)]() mutable {
                    if (!*context || generation != generation_ || !isUnlocked_ || answer->isCanceled()) return;
                    deliver(std::move(clips));
                },
                Qt::QueuedConnection);
        };
    }
    const std::string trimmedSearch = trimmedOfWhitespaceAndNewlines(search);
    if (handOver && !filters.isActive() && trimmedSearch.empty() && head.count < limit &&
        recentClips_.size() > head.count && publishedAsRead()) {
        // The newest clips published are the first this read lists, and more follow: the first
        // screen waits for no scan of the vault, however many clips it holds.
        handOver(std::vector<Clip>(recentClips_.begin(), recentClips_.begin() + static_cast<std::ptrdiff_t>(head.count)));
        handOver = nullptr;
    }
    *answer = readVault<T>(
        pools_.userInitiated,
        [filters, trimmed = trimmedSearch, limit, interrupt, handOver, made, headCount = head.count](const Vault& vault) {
            const auto count = static_cast<std::int64_t>(limit);
            Vault::ListHead listHead;
            if (handOver) {
                listHead = {headCount,
                            [&](const std::vector<Clip>& first, const Vault::ReadScope&) { handOver(first); }};
            }
            const Vault::ListHead* withHead = handOver ? &listHead : nullptr;
            std::vector<Clip> clips = trimmed.empty() ? vault.recent(filters, count, interrupt.get(), withHead)
                                                      : vault.search(trimmed, filters, count, interrupt.get(), withHead);
            interrupt->throwIfInterrupted();
            return made(std::move(clips));
        });
    interruptWhenCancelled(QFuture<void>(*answer), std::move(interrupt));
    return *answer;
}

QFuture<std::vector<Clip>> ClipboardController::libraryClipsAmong(std::vector<std::int64_t> ids,
                                                                  const std::string& search) {
    return readVault<std::vector<Clip>>(
        pools_.userInitiated, [ids = std::move(ids), search](const Vault& vault) { return vault.clipsAmong(ids, search); });
}

void ClipboardController::interruptWhenCancelled(const QFuture<void>& answer, std::shared_ptr<ReadInterrupt> interrupt) {
    if (answer.isFinished()) return;
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::canceled, watcher, [interrupt] { interrupt->interrupt(); });
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(answer);
}

QFuture<std::vector<Collection>> ClipboardController::loadCollections() {
    return readVault<std::vector<Collection>>(pools_.utility, [](const Vault& vault) { return vault.collections(); });
}

QFuture<std::vector<SourceSummary>> ClipboardController::loadSources() {
    return readVault<std::vector<SourceSummary>>(pools_.utility, [](const Vault& vault) { return vault.sources(); });
}

// ---- payload reads

QFuture<std::optional<Bytes>> ClipboardController::loadData(const Clip& clip) {
    const std::int64_t id = clip.id;
    return readVault<std::optional<Bytes>>(pools_.userInitiated, [id](const Vault& vault) -> std::optional<Bytes> {
        std::optional<TypedBytes> primary = vault.primaryRepresentation(id);
        if (!primary) return std::nullopt;
        return std::move(primary->data);
    });
}

QFuture<std::string> ClipboardController::fullText(const Clip& clip) {
    Completion<std::string> done;
    const std::int64_t id = clip.id;
    const std::string preview = clip.preview;
    // Read and decoded on the pool: a text may be megabytes, too much for the main thread.
    // Handed over as a pointer: a future's continuation gets a copy of its result, and a copy of
    // megabytes on the main thread stalls it. Nothing else reads this one, so it is moved from.
    using Text = std::shared_ptr<std::string>;
    readVault<Text>(pools_.userInitiated, [id](const Vault& vault) -> Text {
        std::optional<TypedBytes> primary = vault.primaryRepresentation(id);
        if (!primary) return nullptr;
        const Bytes& bytes = primary->data;
        // RTF first: RTF written in ASCII is valid UTF-8 too, and its control words are no
        // text to show.
        if (std::optional<std::string> rtf = plainTextFromRtf(bytes)) return std::make_shared<std::string>(std::move(*rtf));
        if (!bytes.empty() && isValidUtf8(bytes)) return std::make_shared<std::string>(bytes.begin(), bytes.end());
        return nullptr;
    }).then(this, [done, preview](Text text) {
        done.finish(text ? std::move(*text) : preview);
    });
    return done.future();
}

QFuture<ClipboardController::PrivacyStats> ClipboardController::privacyStats() {
    Completion<PrivacyStats> done;
    PrivacyStats stats;
    stats.excludedApps = excludedBundleIDs_.size();
    stats.encryption = encryptionDescription;
    if (!vault_) {
        done.finish(stats);
        return done.future();
    }
    std::shared_ptr<Vault> vault = vault_;
    runInBackground(pools_.utility, this, [vault] { return vault->counts(); },
                    [done, stats](Attempt<ClipCounts> counts) mutable {
                        const ClipCounts figures = counts.value.value_or(ClipCounts{});
                        stats.totalClips = figures.total;
                        stats.secretsRedacted = figures.secrets;
                        done.finish(stats);
                    });
    return done.future();
}

// ---- edits

QFuture<void> ClipboardController::createCollection(const std::string& name) {
    if (trimmedOfSpacesAndTabs(name).empty()) return completedFuture();
    return editVault(pools_.utility, false, [name](Vault& vault) { vault.createCollection(name); });
}

QFuture<void> ClipboardController::deleteCollection(std::int64_t id) {
    return editVault(pools_.utility, true, [id](Vault& vault) { vault.deleteCollection(id); });
}

QFuture<void> ClipboardController::assign(const Clip& clip, std::optional<std::int64_t> collectionID) {
    const std::int64_t id = clip.id;
    return editVault(pools_.utility, true, [id, collectionID](Vault& vault) { vault.assign(id, collectionID); });
}

QFuture<void> ClipboardController::assignClips(const std::vector<std::int64_t>& ids,
                                               std::optional<std::int64_t> collectionID) {
    if (ids.empty()) return completedFuture();
    return editVault(pools_.utility, true, [ids, collectionID](Vault& vault) { vault.assignMany(ids, collectionID); });
}

QFuture<void> ClipboardController::deleteClips(const std::vector<std::int64_t>& ids) {
    if (ids.empty()) return completedFuture();
    return removeClips(ids);
}

QFuture<void> ClipboardController::removeClips(std::vector<std::int64_t> ids) {
    // Forgotten when asked, not when done: the same content copied again right after the click
    // is stored again, never taken for a repeat of a clip on its way out.
    forgetCaptureOf(ids);
    // Set on the pool once the vault took the deletion; read after the edit has finished.
    auto removed = std::make_shared<std::atomic<bool>>(false);
    Completion<void> done;
    editVault(pools_.userInitiated, true, [ids, removed, ending = ending_](Vault& vault) {
        vault.deleteMany(ids, [&ending] { return ending->load(); });
        *removed = true;
    }).then(this, [this, ids, removed, done] {
        if (*removed) emit clipsDeleted(ids);
        done.finish();
    });
    return done.future();
}

void ClipboardController::forgetCaptureOf(const std::vector<std::int64_t>& ids) {
    if (!lastCaptureClip_ || std::find(ids.begin(), ids.end(), *lastCaptureClip_) == ids.end()) return;
    lastCaptureDigest_.reset();
    lastCaptureClip_.reset();
}

QFuture<void> ClipboardController::setPinned(const std::vector<std::int64_t>& ids, bool pinned) {
    if (ids.empty()) return completedFuture();
    return editVault(pools_.userInitiated, true, [ids, pinned](Vault& vault) { vault.setPinnedMany(ids, pinned); });
}

void ClipboardController::togglePin(const Clip& clip) {
    const std::int64_t id = clip.id;
    const bool pinned = !clip.pinned;  // the opposite of what the caller saw
    editVault(pools_.userInitiated, true, [id, pinned](Vault& vault) { vault.setPinned(id, pinned); });
}

void ClipboardController::deleteClip(const Clip& clip) { removeClips({clip.id}); }

// ---- drag payload

namespace {

const std::string kFileURLType = "public.file-url";

ClipItemProvider itemProviderFrom(const Vault& vault, const Clip& clip) {
    ClipItemProvider provider;
    provider.registrations.push_back({ClipRef::contentType.toStdString(), ClipItemProvider::Visibility::ownProcess,
                                      ClipRef{clip.id}.encode()});
    std::optional<TypedBytes> primary;
    try {
        primary = vault.primaryRepresentation(clip.id);
    } catch (...) {
        return provider;  // only the reference travels
    }
    if (!primary) return provider;
    QByteArray data(reinterpret_cast<const char*>(primary->data.data()), static_cast<qsizetype>(primary->data.size()));
    if (primary->uti == kFileURLType) {
        // A list of files keeps each file in an item of its own: the drag names every one.
        try {
            data.clear();
            for (const TypedBytes& representation : vault.allRepresentations(clip.id)) {
                if (representation.uti != kFileURLType) continue;
                if (!data.isEmpty()) data.append("\r\n");
                data.append(reinterpret_cast<const char*>(representation.data.data()),
                            static_cast<qsizetype>(representation.data.size()));
            }
        } catch (...) {
            return provider;
        }
    }
    provider.suggestedName = clip.preview;
    provider.registrations.push_back({primary->uti, ClipItemProvider::Visibility::all, std::move(data)});
    return provider;
}

}  // namespace

ClipItemProvider ClipboardController::itemProvider(const Clip& clip) {
    if (!vault_) return {};
    return itemProviderFrom(*vault_, clip);
}

QFuture<ClipItemProvider> ClipboardController::loadItemProvider(const Clip& clip) {
    return readVault<ClipItemProvider>(pools_.userInitiated,
                                       [clip](const Vault& vault) { return itemProviderFrom(vault, clip); });
}

// ---- exclusions

void ClipboardController::addExclude(const QString& bundleID) {
    const std::string typed = bundleID.toStdString();
    const std::string_view trimmed = trimmedOfSpacesAndTabs(typed);
    // Matching ignores letter case, so an ID listed in another case is already excluded.
    const auto listed = [&](const QString& id) { return sameAppID(id.toStdString(), trimmed); };
    if (trimmed.empty() || std::any_of(excludedBundleIDs_.begin(), excludedBundleIDs_.end(), listed)) return;
    QStringList ids = excludedBundleIDs_;
    ids.append(QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size())));
    // Applied once saved (applySavedExcludes hears of it): a list the file did not take is
    // not shown or used as if it had been, and is never saved later over a hand edit.
    deps_.settings.setExcludedBundleIDs(ids);
}

void ClipboardController::removeExclude(const QString& bundleID) {
    QStringList ids = excludedBundleIDs_;
    ids.removeAll(bundleID);
    deps_.settings.setExcludedBundleIDs(ids);
}

void ClipboardController::applySavedExcludes() {
    setExcludedBundleIDs(deps_.settings.excludedBundleIDs().value_or(QStringList{}));
    std::set<std::string> excluded;
    for (const QString& id : excludedBundleIDs_) excluded.insert(id.toStdString());
    engine_->excludedBundleIDs = std::move(excluded);
}

}  // namespace tovra
