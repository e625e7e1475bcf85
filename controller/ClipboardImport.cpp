// Import of another clipboard manager's history.
#include <utility>

#include "controller/ClipboardController.h"
#include "controller/Settings.h"
#include "controller/ToastCenter.h"

namespace tovra {

namespace {

struct ImportResult {
    std::int64_t stored = 0;
    std::optional<std::string> error;  // the store could not be read
    bool stopped = false;              // a lock, a quit or a wipe ended it before the last clip
};

}  // namespace

bool ClipboardController::maccyAvailable() const { return deps_.importer->detectStore().has_value(); }

QFuture<ClipboardController::ImportOutcome> ClipboardController::importFromMaccy() {
    Completion<ImportOutcome> done;
    if (!vault_) {
        done.finish(ImportOutcome{});
        return done.future();
    }
    // A second press while one runs (a double click) joins it: the store read twice would put
    // every clip in twice.
    if (importRunning_) {
        importJoiners_.push_back(done);
        return done.future();
    }
    importRunning_ = true;
    std::shared_ptr<Vault> vault = vault_;
    std::shared_ptr<const ClipImporter> importer = deps_.importer;
    const bool refuse = deps_.settings.refuseToStoreSecrets();
    std::function<void()> stored = storeTasks_.begin();
    auto stop = std::make_shared<std::atomic<ImportStop>>(ImportStop::none);
    importStops_.insert(stop);
    runInBackground(
        pools_.utility, this,
        [vault, importer, refuse, stop, detector = detector_] {
            ImportResult result;
            std::vector<ClipDraft> drafts;
            // Asked while the store is read too: a large or damaged one can take long, and a
            // quit, a wipe or a lock does not wait for it.
            const auto stopped = [stop] { return stop->load() != ImportStop::none; };
            try {
                drafts = importer->importDrafts(stopped);
            } catch (const std::exception& e) {
                // A read broken off by the stop is the stop, not a store that could not be read.
                if (stopped()) {
                    result.stopped = true;
                } else {
                    result.error = e.what();
                }
                return result;
            }
            for (const ClipDraft& draft : drafts) {
                // Between two clips, never inside one: each insert is whole or absent.
                if (stop->load() != ImportStop::none) {
                    result.stopped = true;
                    break;
                }
                // Imported clips meet the same secret rules as copied ones.
                bool containedSecret = false;
                if (const std::optional<std::string> text = draftText(draft)) {
                    if (refuse && detector.containsRefuseWorthy(*text)) continue;
                    containedSecret = !detector.scan(*text).empty();
                }
                try {
                    vault->insert(draft, containedSecret, std::nullopt);
                    ++result.stored;
                } catch (...) {
                    // That draft is skipped; the others still go in.
                }
            }
            return result;
        },
        [this, done, stored, stop](Attempt<ImportResult> attempted) {
            importStops_.erase(stop);
            stored();
            const ImportResult result = attempted.value.value_or(ImportResult{0, attempted.error});
            const ImportStop stoppedBy = result.stopped ? stop->load() : ImportStop::none;
            refresh().then(this, [this, done, result, stoppedBy] {
                const auto answer = [this, done](std::int64_t count, bool unreadable = false) {
                    importRunning_ = false;
                    done.finish(ImportOutcome{count, unreadable});
                    // Their clips are the running import's: counted once, in its own answer.
                    for (const Completion<ImportOutcome>& joined : std::exchange(importJoiners_, {}))
                        joined.finish(ImportOutcome{0, unreadable});
                };
                const QString importSymbol = QStringLiteral("square.and.arrow.down");
                if (stoppedBy == ImportStop::termination) {
                    // The quit or the wipe that stopped it speaks for itself; an "Imported"
                    // toast after a wipe would say the opposite of what happened.
                    answer(result.stored);
                    return;
                }
                if (stoppedBy == ImportStop::lock) {
                    setStatus(
                        QStringLiteral("Import from Maccy stopped by the lock after %1 clips.").arg(result.stored));
                    deps_.toasts.show(QStringLiteral("Import stopped \u2014 vault locked"), ToastSymbol::failure);
                    answer(result.stored);
                    return;
                }
                if (result.error) {
                    // A store that could not be read is not an empty one.
                    setStatus(QStringLiteral("Import from Maccy failed: ") + QString::fromStdString(*result.error));
                    deps_.toasts.show(QStringLiteral("Couldn\u2019t import from Maccy"), ToastSymbol::failure);
                    answer(0, true);
                    return;
                }
                const std::int64_t count = result.stored;
                setStatus(QStringLiteral("Imported %1 clips from Maccy.").arg(count));
                if (count < 1) {
                    deps_.toasts.show(QStringLiteral("No Maccy clips found to import"), importSymbol);
                } else {
                    deps_.toasts.show(QStringLiteral("Imported %1 clip%2 from Maccy")
                                          .arg(count)
                                          .arg(count == 1 ? QString() : QStringLiteral("s")),
                                      importSymbol);
                }
                answer(count);
            });
        });
    return done.future();
}

}  // namespace tovra
