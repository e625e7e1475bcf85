// The capture-to-store pipeline, retention and the expiry sweep.
#include <QCryptographicHash>
#include <QMetaObject>

#include <array>
#include <set>

#include "controller/ClipboardController.h"
#include "controller/Settings.h"
#include "controller/ToastCenter.h"

namespace tovra {

namespace {

constexpr std::array<std::string_view, 8> kTextTypes{
    "public.utf8-plain-text", "public.utf16-plain-text", "public.plain-text", "public.text",
    "public.url",             "public.html",             "public.rtf",        "public.source-code",
};

std::optional<QString> qstring(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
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

std::optional<std::string> ClipboardController::draftText(const ClipDraft& draft, PasteAction& paster) {
    std::string joined;
    bool any = false;
    for (const Representation& representation : draft.representations) {
        if (!isTextType(representation.uti())) continue;
        const std::optional<std::string> text = paster.plainText(representation.uti(), representation.payload().data());
        if (!text) continue;
        if (any) joined.push_back('\n');
        joined += *text;
        any = true;
    }
    if (joined.empty()) return std::nullopt;
    return joined;
}

std::optional<Timestamp> ClipboardController::expiryDate(ClipKind kind, Timestamp from, std::int64_t retentionDays,
                                                         std::int64_t screenshotRetentionHours) {
    return Settings::expiryDate(kind, from, retentionDays, screenshotRetentionHours);
}

std::optional<Timestamp> ClipboardController::expiry(ClipKind kind, Timestamp from) const {
    return deps_.settings.expiry(kind, from);
}

// ---- capture

void ClipboardController::startCapture(std::shared_ptr<Vault> vault) {
    std::set<std::string> excluded;
    for (const QString& id : excludedBundleIDs_) excluded.insert(id.toStdString());
    engine_->excludedBundleIDs = std::move(excluded);

    const QUuid generation = generation_;
    engine_->onDraft = [this, generation, vault](ClipDraft draft) {
        // Never handled inside the poll tick: queued as its own unit of main-thread work,
        // which Qt drops if the controller is gone by then.
        auto shared = std::make_shared<ClipDraft>(std::move(draft));
        QMetaObject::invokeMethod(
            this, [this, shared, vault, generation] { acceptDraft(shared, vault, generation); },
            Qt::QueuedConnection);
    };
    engine_->start();
    setIsCapturing(engine_->isRunning());
    startExpirySweep();
}

void ClipboardController::acceptDraft(std::shared_ptr<ClipDraft> draft, std::shared_ptr<Vault> vault,
                                      QUuid captureGeneration) {
    if (!isUnlocked_ || isTerminating_ || generation_ != captureGeneration) return;
    const QUuid id = QUuid::createUuid();
    Completion<void> task;
    captureTasks_.emplace(id, task.future());
    handle(std::move(draft), std::move(vault), [this, id, task] {
        // The entry goes before the future completes, so whoever waits on it finds it gone.
        captureTasks_.erase(id);
        task.finish();
    });
}

void ClipboardController::handle(std::shared_ptr<ClipDraft> draft, std::shared_ptr<Vault> vault,
                                 std::function<void()> finished) {
    enum class Outcome { failed, stored, refused };
    struct Result {
        Outcome outcome;
        std::string message;
    };

    const QUuid generation = generation_;
    const QByteArray digest = captureDigest(*draft);
    if (lastCaptureDigest_ == digest) {
        finished();  // a repeat of the last stored or refused copy
        return;
    }
    const std::optional<std::string> text = draftText(*draft, paster_);
    const bool refuse = deps_.settings.refuseToStoreSecrets();
    const std::optional<Timestamp> expiresAt = expiry(draft->kind, draft->capturedAt);

    runInBackground(
        pools_.utility, this,
        [draft, vault, text, refuse, expiresAt, detector = detector_]() -> Result {
            bool containedSecret = false;
            if (text) {
                if (refuse && detector.containsRefuseWorthy(*text)) return {Outcome::refused, {}};
                containedSecret = !detector.scan(*text).empty();
            }
            try {
                vault->insert(*draft, containedSecret, expiresAt);
            } catch (const std::exception& e) {
                return {Outcome::failed, e.what()};
            }
            return {Outcome::stored, {}};
        },
        [this, generation, digest, draft, finished](Attempt<Result> attempted) {
            if (generation != generation_ || !isUnlocked_) {
                finished();  // locked meanwhile: the row stays, nothing is shown
                return;
            }
            const Result result = attempted.value.value_or(Result{Outcome::failed, attempted.error});
            switch (result.outcome) {
            case Outcome::stored:
                lastCaptureDigest_ = digest;
                refresh().then(this, [this, draft, finished] {
                    deps_.toasts.show(QStringLiteral("Saved to Tovra"), QStringLiteral("tray.and.arrow.down.fill"),
                                      qstring(draft->sourceBundleID), qstring(draft->sourceAppName));
                    finished();
                });
                return;
            case Outcome::refused:
                lastCaptureDigest_ = digest;
                deps_.toasts.show(QStringLiteral("Secret detected \u2014 not stored"), QStringLiteral("lock.fill"));
                break;
            case Outcome::failed:
                setStatus(QStringLiteral("Couldn\u2019t save clip \u2014 ") + QString::fromStdString(result.message));
                deps_.toasts.show(QStringLiteral("Couldn\u2019t save clip"), ToastSymbol::failure);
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
    runInBackground(pools_.background, this, [vault, now] { return vault->sweepExpired(now); },
                    [this, cancelled](Attempt<std::int64_t>) {
                        // Whatever the sweep did, the list is refreshed and the loop goes on.
                        refresh().then(this, [this, cancelled] { scheduleSweep(cancelled); });
                    });
}

void ClipboardController::cancelSweep() {
    if (!sweepTask_) return;
    *sweepTask_->cancelled = true;
    if (sweepTask_->timer != 0) deps_.scheduler.cancel(sweepTask_->timer);
    sweepTask_.reset();
}

}  // namespace tovra
