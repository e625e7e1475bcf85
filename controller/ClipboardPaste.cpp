// Paste delivery: writing a clip back to the clipboard and pasting it into the application
// the user was working in.
#include "controller/ClipboardController.h"
#include "controller/OptionalText.h"
#include "controller/Settings.h"
#include "controller/ToastCenter.h"
#include "platform/Pasteboard.h"

#include <QPointer>

#include <algorithm>

namespace tovra {

namespace {

using namespace std::chrono_literals;

constexpr auto kActivationWait = 150ms;
constexpr auto kStackWriteWait = 120ms;
constexpr auto kStackActivationWait = 80ms;
constexpr auto kStackPasteWait = 170ms;
// How long a paste waits for the content of a copy made just before it to be read.
constexpr auto kPendingCopyWait = 300ms;

const QString kCouldNotRead = QStringLiteral("Couldn\u2019t read that clip");
const QString kSelectYourApp = QStringLiteral("Copied \u2014 select your app and press Ctrl+V");
const QString kPressToPaste = QStringLiteral("Copied \u2014 press Ctrl+V to paste");
const QString kKeysHeld = QStringLiteral("Not pasted \u2014 keys were still held. Press Ctrl+V to paste");
const QString kClipboardTaken = QStringLiteral("Not pasted \u2014 the clipboard changed");

// The outer list is the pasteboard items, the inner one the typed forms of a single item; both
// keep their stored order. The argument is taken by value so that the payload bytes can be moved
// out of it instead of copied.
std::vector<PasteboardItem> toPasteboardItems(std::vector<std::vector<TypedBytes>> stored) {
    std::vector<PasteboardItem> items;
    items.reserve(stored.size());
    for (auto& item : stored) {
        PasteboardItem out;
        out.reserve(item.size());
        for (TypedBytes& entry : item) out.push_back({std::move(entry.uti), std::move(entry.data)});
        items.push_back(std::move(out));
    }
    return items;
}

}  // namespace

// The timer's id is known only once scheduleOnce has returned, so the callback reaches it through
// a shared cell. This relies on the callback never running inside scheduleOnce: it would erase 0,
// and the real id would then stay in pendingWaits_ for good.
void ClipboardController::waitThen(std::chrono::milliseconds delay, std::function<void()> then) {
    auto id = std::make_shared<Scheduler::TimerID>(0);
    *id = deps_.scheduler.scheduleOnce(delay, [this, id, then] {
        // Taken out before the continuation runs, because that may start waits of its own; the set
        // then holds only waits still to come.
        pendingWaits_.erase(*id);
        then();
    });
    pendingWaits_.insert(*id);
}

// Reads a clip's stored items on a background pool. The shared pointer keeps the vault object
// alive even when a lock drops vault_ meanwhile, so the handler can still be called after a lock
// and has to check isCurrent itself.
void ClipboardController::readItems(std::shared_ptr<Vault> vault, std::int64_t clipID, ItemsHandler then) {
    runInBackground(
        pools_.userInitiated, this,
        [vault, clipID] {
            return PasteAction::preparedItems(toPasteboardItems(vault->pasteboardItems(clipID)));
        },
        [then](Attempt<std::vector<PasteboardItem>> items) {
            // A missing or damaged payload reads as nothing to write.
            then(items.value.value_or(std::vector<PasteboardItem>{}));
        });
}

// Hands the handler the clip's text, transformed when a transform is given. It gets nullopt alike
// for a clip without a primary representation, content with no text form, a transform that gives
// nothing, and a read that threw.
void ClipboardController::readPlainText(std::shared_ptr<Vault> vault, std::int64_t clipID, TextHandler then,
                                        std::optional<Transform> transform) {
    // The engine is copied into the job, so the background thread does not reach into the
    // controller.
    runInBackground(
        pools_.userInitiated, this,
        [vault, clipID, transform, engine = transformEngine_]() -> std::optional<std::string> {
            const std::optional<TypedBytes> primary = vault->primaryRepresentation(clipID);
            if (!primary) return std::nullopt;
            std::optional<std::string> text = PasteAction::plainText(primary->uti, primary->data);
            if (!text || !transform) return text;
            return engine.apply(*transform, *text);
        },
        [then](Attempt<std::optional<std::string>> text) { then(text.value.value_or(std::nullopt)); });
}

// Only writes. The caller must follow it with ownWriteMade or ignoreCurrentState, so that the
// engine does not treat our own text as a new copy.
void ClipboardController::writeText(const std::string& text) {
    paster_.writeToPasteboard(PasteAction::plainTextType, Bytes(text.begin(), text.end()), false);
}

// ---- target

void ClipboardController::rememberPasteTarget() {
    std::optional<RunningApplication> front = deps_.frontmost.frontmostApplication();
    // Nothing in front (the desktop has the focus): a window the user left earlier would be
    // raised and typed into, so a paste now only copies.
    if (!front) {
        pasteTarget_.reset();
        return;
    }
    std::optional<std::string> ownID;
    if (deps_.bundleIdentifier) ownID = deps_.bundleIdentifier->toStdString();
    // Returning here keeps the earlier target, whereas the case with nothing in front clears it.
    // With our own window in front, the application used before it is still the one to paste into.
    if (front->source.bundleID == ownID) return;  // never our own target
    pasteTarget_ = std::move(front);
}

// Asks for the front application anew on each call, as it can change between two steps of a paste.
// Having no target counts as not in front, so such a paste ends as a copy with a hint.
bool ClipboardController::targetIsFrontmost() {
    if (!pasteTarget_ || deps_.frontmost.isTerminated(*pasteTarget_)) return false;
    const std::optional<RunningApplication> front = deps_.frontmost.frontmostApplication();
    if (!front) return false;
    // Without a process id (the window did not say) the window itself must be in front.
    if (pasteTarget_->processID == 0) return front->handle == pasteTarget_->handle;
    // With a process id, any window of that process will do: a dialog it opened in the meantime
    // does not stop the paste.
    return front->processID == pasteTarget_->processID;
}

// ---- delivery

void ClipboardController::promptAccessibilityOnce() {
    if (deps_.settings.promptedAccessibility()) return;
    // Recorded before the request and whatever its answer, so a refusal does not bring the prompt
    // up at the next paste.
    deps_.settings.setPromptedAccessibility(true);
    permissions_.request(Permission::accessibility);
}

// Starts a paste when its turn comes. The turn is then passed along in the captures of every later
// callback; keep it captured there even where the body does not use it, since it stands for a
// paste still under way.
void ClipboardController::inPasteTurn(const QUuid& generation, std::function<void(PasteTurns::Turn)> paste) {
    pasteTurns_.take([this, generation, paste = std::move(paste)](PasteTurns::Turn turn) {
        // The wait for the turn can outlast a lock; a paste asked for before it is then dropped
        // without a message.
        if (isCurrent(generation)) paste(std::move(turn));
    });
}

// Runs the write exactly once, at whichever comes first: the pending copy's content being read, or
// the 300 ms limit. If the read ends after 40 ms, the write runs then and the timer later finds
// nothing to do; if it takes 500 ms, the write runs at 300 and the late read is ignored. The
// session is not checked here, so each write begins with its own isCurrent test.
void ClipboardController::afterPendingCopy(std::function<void()> write) {
    auto pending = std::make_shared<std::function<void()>>(std::move(write));
    const QPointer<ClipboardController> self(this);
    auto once = [self, pending] {
        if (!self || !*pending) return;
        // Emptied before the call, so the second trigger finds nothing even if it arrives while
        // the write is running.
        const std::function<void()> due = std::exchange(*pending, nullptr);
        // Has to come before the write, which replaces the clipboard content this change refers
        // to.
        self->engine_->takeUnseenChange();
        due();
    };
    deps_.pasteboard.whenRead([once](PasteboardContent) { once(); });
    // whenRead may have called back at once; the write is then done and needs no timer.
    if (*pending) waitThen(kPendingCopyWait, once);
}

// Call directly after a write. The count returned identifies that write for later holdsWrite
// checks: if it is 41 and another program's copy moves it to 42, the write no longer holds.
std::int64_t ClipboardController::ownWriteMade() {
    engine_->ignoreCurrentState();
    return deps_.pasteboard.changeCount();
}

// The count alone is not enough: a program writing between our write and the reading of the count
// would have its own count remembered. holdsOwnWrite covers that gap.
bool ClipboardController::holdsWrite(std::int64_t written) {
    return deps_.pasteboard.changeCount() == written && deps_.pasteboard.holdsOwnWrite();
}

// Second half of a single paste; the caller has already put the clip on the clipboard. It raises
// the target, waits, checks target and clipboard again, and only then sends the keystroke. The
// message is shown only if that keystroke was posted.
void ClipboardController::deliverPaste(QString message, PasteTurns::Turn turn) {
    if (!isUnlocked_) return;
    const QUuid generation = generation_;
    const std::int64_t written = ownWriteMade();
    // Tested after the write on purpose: without the permission the clip is still on the
    // clipboard, and the user can press the keys.
    if (!permissions_.isGranted(Permission::accessibility)) {
        deps_.toasts.show(kPressToPaste, ToastSymbol::pasteHint);
        promptAccessibilityOnce();
        return;
    }
    // With no living target nothing is raised; the check after the wait then fails and the user is
    // told to select the application.
    if (pasteTarget_ && !deps_.frontmost.isTerminated(*pasteTarget_)) deps_.frontmost.activate(*pasteTarget_);
    // Another program may take the clipboard before the keystroke: the keystroke would then
    // paste its content under our "Pasted".
    auto notPasted = [this, written] {
        // The clipboard is looked at when the paste fails, not when it began, so "Copied" is
        // claimed only while the clip is still there.
        deps_.toasts.show(holdsWrite(written) ? kSelectYourApp : kClipboardTaken, ToastSymbol::pasteHint);
    };
    waitThen(kActivationWait, [this, generation, message, written, notPasted, turn] {
        if (!isCurrent(generation)) return;
        if (!targetIsFrontmost() || !holdsWrite(written)) {
            notPasted();
            return;
        }
        // The keystroke may wait up to a second for the user's modifier keys; a lock, the
        // target leaving the front, or the clipboard changing, in that time calls it off, and
        // nothing runs once the controller is gone.
        const QPointer<ClipboardController> self(this);
        paster_.synthesizePaste(
            [self, generation, message, notPasted, turn](KeystrokeOutcome outcome) {
                // Must stay ahead of notPasted, which uses the controller through a plain pointer.
                if (!self || !self->isCurrent(generation)) return;
                // Success is shown only for a keystroke that really went out; otherwise the clip
                // waits on the clipboard.
                switch (outcome) {
                    case KeystrokeOutcome::posted:
                        self->deps_.toasts.show(message, ToastSymbol::success);
                        break;
                    case KeystrokeOutcome::modifiersHeld:
                        self->deps_.toasts.show(kKeysHeld, ToastSymbol::pasteHint);
                        break;
                    // A lock has already returned above, so a call-off that gets here means the
                    // target lost the front or the clipboard changed; notPasted tells the two
                    // apart.
                    case KeystrokeOutcome::calledOff:
                    case KeystrokeOutcome::failed:
                        notPasted();
                        break;
                }
            },
            [self, generation, written] {
                return self && self->isCurrent(generation) && self->targetIsFrontmost() &&
                       self->holdsWrite(written);
            });
    });
}

// Tells a late callback whether its session still runs. The generation catches a session that was
// replaced, even if the vault is unlocked again by then.
bool ClipboardController::isCurrent(const QUuid& generation) const {
    return generation == generation_ && isUnlocked_;
}

// ---- whole-clip pastes

void ClipboardController::paste(const Clip& clip) {
    if (!vault_) return;
    const QUuid generation = generation_;
    // The vault and the id are captured now, so the read uses the vault the clip was chosen from
    // and does not depend on the caller's clip living on.
    inPasteTurn(generation, [this, generation, vault = vault_, id = clip.id](PasteTurns::Turn turn) {
        readItems(vault, id, [this, generation, turn](std::vector<PasteboardItem> items) {
            afterPendingCopy([this, generation, turn, items = std::move(items)] {
                if (!isCurrent(generation)) return;
                // Stopping here matters: a keystroke after a failed write would paste whatever the
                // clipboard held before.
                if (!paster_.writePrepared(items, deps_.pasteboard)) {
                    deps_.toasts.show(kCouldNotRead, ToastSymbol::failure);
                    return;
                }
                deliverPaste(QStringLiteral("Pasted"), turn);
            });
        });
    });
}

// Takes no paste turn and sends no keystroke. The whole clip is captured because the toast names
// its source application.
void ClipboardController::copyToClipboard(const Clip& clip) {
    if (!vault_) return;
    const QUuid generation = generation_;
    readItems(vault_, clip.id, [this, generation, clip](std::vector<PasteboardItem> items) {
        afterPendingCopy([this, generation, clip, items = std::move(items)] {
            if (!isCurrent(generation)) return;
            if (!paster_.writePrepared(items, deps_.pasteboard)) {
                deps_.toasts.show(kCouldNotRead, ToastSymbol::failure);
                return;
            }
            engine_->ignoreCurrentState();
            deps_.toasts.show(QStringLiteral("Copied"), ToastSymbol::success,
                              optionalQString(clip.sourceBundleID), optionalQString(clip.sourceAppName));
        });
    });
}

void ClipboardController::copyText(const std::string& text) {
    if (!isUnlocked_) return;
    afterPendingCopy([this, generation = generation_, text] {
        if (!isCurrent(generation)) return;
        writeText(text);
        engine_->ignoreCurrentState();
        deps_.toasts.show(QStringLiteral("Copied"), ToastSymbol::success);
    });
}

// ---- text pastes

void ClipboardController::pastePlain(const Clip& clip) {
    if (!vault_) return;
    const QUuid generation = generation_;
    inPasteTurn(generation, [this, generation, vault = vault_, id = clip.id](PasteTurns::Turn turn) {
        readPlainText(vault, id, [this, generation, turn](std::optional<std::string> text) {
            // A clip without a text form leaves the clipboard as it was.
            if (!text) return;
            afterPendingCopy([this, generation, turn, text = std::move(*text)] {
                // A lock during the read must not put the clip's text on the clipboard.
                if (!isCurrent(generation)) return;
                writeText(text);
                deliverPaste(QStringLiteral("Pasted as text"), turn);
            });
        });
    });
}

void ClipboardController::pasteTransformed(const Clip& clip, Transform transform) {
    if (!vault_) return;
    const QUuid generation = generation_;
    inPasteTurn(generation,
                [this, generation, vault = vault_, id = clip.id, transform](PasteTurns::Turn turn) {
                    readPlainText(
                        vault, id,
                        [this, generation, turn](std::optional<std::string> transformed) {
                            // Checked before the result is looked at, so a lock during the read
                            // does not lead to a failure status.
                            if (!isCurrent(generation)) return;
                            if (!transformed) {
                                setStatus(QStringLiteral("Transform failed"));
                                return;
                            }
                            afterPendingCopy([this, generation, turn, text = std::move(*transformed)] {
                                // Checked a second time because afterPendingCopy may have waited
                                // up to 300 ms since the first.
                                if (!isCurrent(generation)) return;
                                writeText(text);
                                deliverPaste(QStringLiteral("Pasted"), turn);
                            });
                        },
                        transform);
                });
}

// ---- paste stack

void ClipboardController::pasteAll(const std::vector<Clip>& clips) {
    if (!vault_ || clips.empty()) return;
    // Asked before anything is written, unlike in deliverPaste: each clip of a stack overwrites
    // the one before, so without keystrokes only the last would remain.
    if (!permissions_.isGranted(Permission::accessibility)) {
        deps_.toasts.show(QStringLiteral("Enable Accessibility to paste stacks"), ToastSymbol::pasteHint);
        promptAccessibilityOnce();
        return;
    }
    // One turn covers the whole stack, and the steps share one unchanging list instead of copying
    // the clips each time.
    inPasteTurn(generation_,
                [this, clips = std::make_shared<const std::vector<Clip>>(clips), vault = vault_](
                    PasteTurns::Turn turn) { pasteStackStep(clips, 0, StackCounts{}, vault, turn); });
}

// Pastes the clip at next, then calls itself for the following one from the last callback; the
// state travels in the arguments. With three clips of which the second is unreadable and the
// others go out, the counts end at 2 written and 2 pasted, and the toast says "Pasted 2 clips".
void ClipboardController::pasteStackStep(std::shared_ptr<const std::vector<Clip>> clips, std::size_t next,
                                         StackCounts counts, std::shared_ptr<Vault> vault,
                                         PasteTurns::Turn turn) {
    if (next == clips->size()) {
        // Only clips whose keystroke went out are counted.
        if (counts.pasted > 0) {
            deps_.toasts.show(QStringLiteral("Pasted %1 clips").arg(counts.pasted), ToastSymbol::success);
        } else if (counts.written > 0) {
            deps_.toasts.show(kSelectYourApp,
                              ToastSymbol::pasteHint);  // the last clip waits on the clipboard
        } else {
            deps_.toasts.show(kCouldNotRead, ToastSymbol::failure);
        }
        return;
    }
    // Callers reach this point only in a current session, so the value read here is the stack's
    // own; the callbacks below compare against it.
    const QUuid generation = generation_;
    auto stale = [this, generation] { return !isCurrent(generation); };
    readItems(vault, (*clips)[next].id, [=, this](std::vector<PasteboardItem> items) {
        afterPendingCopy([=, this] {
            if (stale()) return;
            if (!paster_.writePrepared(items, deps_.pasteboard)) {
                // The counts go on unchanged, and the next step starts without the three waits.
                pasteStackStep(clips, next + 1, counts, vault, turn);  // unreadable: skipped
                return;
            }
            const std::int64_t written = ownWriteMade();
            waitThen(kStackWriteWait, [=, this] {
                if (stale()) return;
                if (pasteTarget_ && !deps_.frontmost.isTerminated(*pasteTarget_))
                    deps_.frontmost.activate(*pasteTarget_);
                waitThen(kStackActivationWait, [=, this] {
                    // Focus lost or target gone: the stack stops where it is, without a summary.
                    // Another program took the clipboard: it stops, and says so.
                    if (stale() || !targetIsFrontmost()) return;
                    if (!holdsWrite(written)) {
                        deps_.toasts.show(kClipboardTaken, ToastSymbol::pasteHint);
                        return;
                    }
                    const QPointer<ClipboardController> self(this);
                    paster_.synthesizePaste(
                        [=](KeystrokeOutcome outcome) {
                            if (!self || !self->isCurrent(generation)) return;
                            // Keys still held: this clip waits on the clipboard and the stack stops
                            // there. Focus lost during the wait: it stops silently.
                            if (outcome == KeystrokeOutcome::modifiersHeld) {
                                self->deps_.toasts.show(kKeysHeld, ToastSymbol::pasteHint);
                                return;
                            }
                            if (outcome == KeystrokeOutcome::calledOff) {
                                if (!self->holdsWrite(written))
                                    self->deps_.toasts.show(kClipboardTaken, ToastSymbol::pasteHint);
                                return;
                            }
                            // A failed keystroke does not end the stack: the clip counts as
                            // written but not pasted, so counts of 2 and 1 become 3 and 1.
                            const bool posted = outcome == KeystrokeOutcome::posted;
                            // The next step overwrites the clipboard, so the application first
                            // gets time to fetch this clip.
                            self->waitThen(kStackPasteWait, [=] {
                                if (!self->isCurrent(generation)) return;
                                self->pasteStackStep(clips, next + 1,
                                                     {counts.written + 1, counts.pasted + (posted ? 1 : 0)},
                                                     vault, turn);
                            });
                        },
                        [self, generation, written] {
                            return self && self->isCurrent(generation) && self->targetIsFrontmost() &&
                                   self->holdsWrite(written);
                        });
                });
            });
        });
    });
}

// Index 0 is the newest clip. The target is remembered first, since this paste goes to whatever is
// in front at the moment of the call.
void ClipboardController::pasteRecent(int index) {
    rememberPasteTarget();
    std::vector<Clip> newestFirst = recentClips_;
    // Sorts a copy, leaving recentClips_ in its own order; clips with equal capture times keep
    // their relative places, so an index means the same clip each time.
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const Clip& a, const Clip& b) { return a.capturedAt > b.capturedAt; });
    // With three clips, 0 to 2 paste and 3 does nothing. The negative test comes before the cast,
    // which would turn -1 into a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= newestFirst.size() || !vault_) return;
    paste(newestFirst[static_cast<std::size_t>(index)]);
}

}  // namespace tovra
