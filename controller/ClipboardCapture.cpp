// The capture-to-store pipeline, retention and the expiry sweep.
#include <QCryptographicHash>
#include <QMetaObject>

#include <array>
#include <optional>
#include <set>

#include "controller/ClipboardController.h"
#include "controller/OptionalText.h"
#include "controller/Settings.h"
#include "controller/ToastCenter.h"
#include "controller/UnlockFailureText.h"
#include "text/TextContent.h"

namespace tovra {

namespace {

constexpr std::array<std::string_view, 8> kTextTypes{
    "public.utf8-plain-text", "public.utf16-plain-text", "public.plain-text", "public.text",
    "public.url",             "public.html",             "public.rtf",        "public.source-code",
};

constexpr std::string_view kHtmlType = "public.html";
constexpr std::string_view kRtfType = "public.rtf";

// The text a capture scans: the texts of the draft's text representations joined by line
// feeds, empty when there is none. A draft whose one text is plain UTF-8 is not copied: the
// view points into its payload. A joined text's view is taken on each use: a short one lives
// inside the string, which moves with this value.
struct CaptureText {
    std::string owned;
    std::optional<std::string_view> borrowed;
    std::string_view text() const { return borrowed ? *borrowed : std::string_view(owned); }
};

CaptureText captureText(const ClipDraft& draft) {
    std::vector<std::size_t> textual;
    for (std::size_t i = 0; i < draft.representations.size(); ++i) {
        if (ClipboardController::isTextType(draft.representations[i].uti())) textual.push_back(i);
    }
    if (textual.size() == 1) {
        const Representation& only = draft.representations[textual.front()];
        const Bytes& data = only.payload().data();
        const std::string_view view(reinterpret_cast<const char*>(data.data()), data.size());
        if (only.uti() != kHtmlType && only.uti() != kRtfType && isValidUtf8(view)) return {{}, view};
    }
    CaptureText result;
    bool any = false;
    for (std::size_t i : textual) {
        const Representation& representation = draft.representations[i];
        const std::optional<std::string> text = PasteAction::plainText(representation.uti(), representation.payload().data());
        if (!text) continue;
        if (any) result.owned.push_back('\n');
        result.owned += *text;
        any = true;
    }
    return result;
}

}  // namespace

bool ClipboardController::isTextType(const std::string& uti) {
    for (std::string_view type : kTextTypes) {
        if (uti == type) return true;
    }
    constexpr std::string_view suffix = "plain-text";
    return uti.size() >= suffix.size() && uti.compare(uti.size() - suffix.size(), suffix.size(), suffix) == 0;
}

QByteArray ClipboardController::captureDigest(const ClipDraft& draft) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const Representation& representation : draft.representations) {
        const Bytes& data = representation.payload().data();
        const std::string header = std::to_string(representation.itemIndex()) + ":" + representation.uti() + ":" +
                                   std::to_string(data.size()) + ":";
        hash.addData(QByteArrayView(header.data(), static_cast<qsizetype>(header.size())));
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
    }
    return hash.result();
}

std::optional<std::string> ClipboardController::draftText(const ClipDraft& draft) {
    const CaptureText text = captureText(draft);
    if (text.text().empty()) return std::nullopt;
    return std::string(text.text());
}

std::optional<Timestamp> ClipboardController::expiryDate(ClipKind kind, Timestamp from, std::int64_t retentionDays,
                                                         std::int64_t screenshotRetentionHours) {
    return Settings::expiryDate(kind, from, retentionDays, screenshotRetentionHours);
}

std::optional<Timestamp> ClipboardController::expiry(ClipKind kind, Timestamp from) const {
    return deps_.settings.expiry(kind, from);
}

// ---- capture

void ClipboardController::startCapture(std::shared_ptr<Vault> vault, bool running) {
    std::set<std::string> excluded;
    for (const QString& id : excludedBundleIDs_) excluded.insert(id.toStdString());
    engine_->excludedBundleIDs = std::move(excluded);

    const QUuid generation = generation_;
    engine_->onCopy = [this, generation, vault](CapturedCopy copy) {
        // Never handled inside the poll tick: queued as its own unit of main-thread work,
        // which Qt drops if the controller is gone by then.
        QMetaObject::invokeMethod(
            this, [this, copy = std::move(copy), vault, generation] { acceptCopy(copy, vault, generation); },
            Qt::QueuedConnection);
    };
    engine_->onTooLarge = [this, generation](std::size_t limitBytes) {
        QMetaObject::invokeMethod(
            this, [this, limitBytes, generation] { refuseTooLarge(limitBytes, generation); }, Qt::QueuedConnection);
    };
    if (running) engine_->start();
    setIsCapturing(engine_->isRunning());
    startExpirySweep();
}

void ClipboardController::acceptCopy(CapturedCopy copy, std::shared_ptr<Vault> vault, QUuid captureGeneration) {
    if (!isUnlocked_ || isTerminating() || generation_ != captureGeneration) return;
    handle(std::move(copy), std::move(vault), storeTasks_.begin());
}

void ClipboardController::storeUnseenCopy() {
    if (!vault_ || !isUnlocked_ || isTerminating()) return;
    // Stored against this vault, which the store keeps open; its answer comes after the lock
    // and shows nothing. A wipe that locks waits for it like for any store.
    if (std::optional<CapturedCopy> unseen = engine_->takeUnseenCopy())
        handle(std::move(*unseen), vault_, storeTasks_.begin());
}

void ClipboardController::removeCaptureCallbacks() {
    engine_->onCopy = nullptr;
    engine_->onTooLarge = nullptr;
}

void ClipboardController::refuseTooLarge(std::size_t limitBytes, QUuid captureGeneration) {
    if (!isUnlocked_ || isTerminating() || generation_ != captureGeneration) return;
    const QString limit = QStringLiteral("%1 MB").arg(limitBytes / (1024 * 1024));
    setStatus(QStringLiteral("Couldn't save clip \u2014 too large to keep (over %1)").arg(limit));
    deps_.toasts.show(QStringLiteral("Too large to keep \u2014 over %1").arg(limit), ToastSymbol::failure);
}

void ClipboardController::handle(CapturedCopy copy, std::shared_ptr<Vault> vault, std::function<void()> finished) {
    enum class Outcome { repeated, failed, stored, refused };
    struct Result {
        Outcome outcome;
        QByteArray digest;
        std::string message;
        std::int64_t clipID = 0;  // stored: the new clip
        std::optional<Clip> stored;  // as the lists show it, when it could be read back
    };

    const QUuid generation = generation_;
    // The draft (every byte of the copy read and classified), the digest, the text (rich text
    // read as documents), the scan and the store run in the background, whatever the size of
    // the copy; a repeat ends at its digest, before any text.
    const bool refuse = deps_.settings.refuseToStoreSecrets();
    const std::int64_t retentionDays = deps_.settings.retentionDays();
    const std::int64_t screenshotRetentionHours = deps_.settings.screenshotRetentionHours();

    runInBackground(
        pools_.utility, this,
        [copy, vault, refuse, retentionDays, screenshotRetentionHours, last = lastCaptureDigest_,
         detector = detector_]() -> Result {
            const ClipDraft draft = copy.draft();
            const std::optional<Timestamp> expiresAt =
                expiryDate(draft.kind, draft.capturedAt, retentionDays, screenshotRetentionHours);
            QByteArray digest = captureDigest(draft);
            if (digest == last) return {Outcome::repeated, {}, {}, 0, std::nullopt};  // a repeat of the last stored or refused copy
            bool containedSecret = false;
            {
                const CaptureText text = captureText(draft);
                if (!text.text().empty()) {
                    const SecretDetector::Assessment found = detector.assess(text.text());
                    if (refuse && found.refuseWorthy) return {Outcome::refused, std::move(digest), {}, 0, std::nullopt};
                    containedSecret = found.hasFindings;
                }
            }
            std::int64_t clipID = 0;
            try {
                clipID = vault->insert(draft, containedSecret, expiresAt);
            } catch (const std::exception& e) {
                return {Outcome::failed, std::move(digest), storeFailureText(e), 0, std::nullopt};
            }
            // Read back as a list would read it, so an open surface can add it to its list.
            std::optional<Clip> stored;
            try {
                std::vector<Clip> clips = vault->clipsAmong({clipID});
                if (!clips.empty()) stored = std::move(clips.front());
            } catch (...) {
                // The surfaces read their lists again instead.
            }
            return {Outcome::stored, std::move(digest), {}, clipID, std::move(stored)};
        },
        [this, generation, source = copy.source(), finished](Attempt<Result> attempted) {
            noteVaultActivity();
            if (generation != generation_ || !isUnlocked_) {
                // Locked meanwhile: the row stays, nothing is shown for it. Unlocked again
                // since: the lists that unlock read may have come before the row, so they are
                // read again (quietly; the copy was made before the lock).
                const bool stored = attempted.value && attempted.value->outcome == Outcome::stored;
                if (stored && isUnlocked_ && !isTerminating()) refreshAfterStore(std::nullopt);
                finished();
                return;
            }
            Result result = attempted.value.value_or(Result{Outcome::failed, {}, attempted.error, 0, std::nullopt});
            switch (result.outcome) {
            case Outcome::repeated:
                break;
            case Outcome::stored:
                lastCaptureDigest_ = result.digest;
                lastCaptureClip_ = result.clipID;
                // Announced even when the newest clips stay the same (as many pinned clips as
                // the list holds): the new clip still shows in searches and the library.
                refreshAfterStore(std::move(result.stored)).then(this, [this, source, finished] {
                    deps_.toasts.show(QStringLiteral("Saved to Tovra"), QStringLiteral("tray.and.arrow.down.fill"),
                                      optionalQString(source.bundleID), optionalQString(source.name));
                    finished();
                });
                return;
            case Outcome::refused:
                lastCaptureDigest_ = result.digest;
                lastCaptureClip_.reset();
                deps_.toasts.show(QStringLiteral("Secret detected \u2014 not stored"), QStringLiteral("lock.fill"));
                break;
            case Outcome::failed:
                setStatus(QStringLiteral("Couldn't save clip \u2014 ") + QString::fromStdString(result.message));
                deps_.toasts.show(QStringLiteral("Couldn't save clip"), ToastSymbol::failure);
                break;
            }
            finished();
        });
}

void ClipboardController::toggleCapture() {
    if (!isUnlocked_) return;
    if (engine_->isRunning()) {
        engine_->pause();
    } else {
        engine_->start();
    }
    setIsCapturing(engine_->isRunning());
}

// ---- expiry sweep

void ClipboardController::startExpirySweep() {
    cancelSweep();
    sweepTask_.emplace();
    scheduleSweep(sweepTask_->cancelled);
}

void ClipboardController::scheduleSweep(std::shared_ptr<bool> cancelled) {
    if (*cancelled || !sweepTask_) return;
    sweepTask_->timer = deps_.scheduler.scheduleOnce(sweepInterval, [this, cancelled] { runSweep(cancelled); });
}

void ClipboardController::runSweep(std::shared_ptr<bool> cancelled) {
    if (sweepTask_ && sweepTask_->cancelled == cancelled) sweepTask_->timer = 0;
    if (*cancelled || !vault_) return;
    std::shared_ptr<Vault> vault = vault_;
    const Timestamp now = deps_.clock.now();
    runInBackground(pools_.background, this,
                    [vault, now, ending = ending_] { return vault->sweepExpired(now, [&ending] { return ending->load(); }); },
                    [this, cancelled](Attempt<std::vector<std::int64_t>> swept) {
                        // A sweep that deleted nothing leaves the list as it was read: reading the
                        // newest clips again each minute costs as much as the vault is large, and
                        // copies stored meanwhile would each read it again. A failed sweep, or a
                        // list not as read (a failed read's), is read again; the loop goes on.
                        if (swept.value && swept.value->empty() && publishedAsRead()) return scheduleSweep(cancelled);
                        std::vector<std::int64_t> ids = swept.value.value_or(std::vector<std::int64_t>{});
                        forgetCaptureOf(ids);
                        QFuture<void> refreshed = ids.empty() ? refresh() : refreshAfterEdit();
                        refreshed.then(this, [this, cancelled, ids = std::move(ids)] {
                            if (!ids.empty()) emit clipsDeleted(ids);
                            scheduleSweep(cancelled);
                        });
                    });
}

void ClipboardController::cancelSweep() {
    if (!sweepTask_) return;
    *sweepTask_->cancelled = true;
    if (sweepTask_->timer != 0) deps_.scheduler.cancel(sweepTask_->timer);
    sweepTask_.reset();
}

}  // namespace tovra
