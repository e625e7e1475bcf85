/*
 * Keeps the keyboard grabs of the global shortcuts in step with their stored bindings, and runs
 * the action when one is pressed. After registerHotkeys(), a changed binding or the end of a
 * suspension drops every grab and makes them all anew, since one binding can affect another. A
 * press goes from the grabber to trigger(), which queues dispatch(); that runs the action and then
 * lets go of held keys no panel claimed.
 */
#include "app/input/GlobalShortcutTable.h"

#include <QMetaObject>
#include <QStringList>
#include <QtDebug>

#include "controller/Settings.h"
#include "platform/KeyboardHold.h"

namespace tovra {
namespace {

using N = ShortcutName;

using ShortcutBindings::allNames;
using ShortcutBindings::chordFor;
using ShortcutBindings::displayText;
using ShortcutBindings::interpret;
using ShortcutBindings::recentIndex;
using ShortcutBindings::storedName;

}  // namespace

// A negative index marks a name that is not a recent clip; the recent clips get no recorder.
bool GlobalShortcutTable::hasRecorder(ShortcutName name) { return recentIndex(name) < 0; }

QString GlobalShortcutTable::title(ShortcutName name) {
    switch (name) {
    case N::quickPaste: return QStringLiteral("Quick-paste launcher");
    case N::togglePause: return QStringLiteral("Pause / resume capture");
    case N::captureScreenshot: return QStringLiteral("Capture screenshot");
    case N::toggleShelf: return QStringLiteral("Notch gallery");
    case N::toggleFloatingShelf: return QStringLiteral("Pinned shelf");
    case N::panicWipe: return QStringLiteral("Panic wipe");
    default: return QStringLiteral("Recent clip %1").arg(recentIndex(name));
    }
}

bool GlobalShortcutTable::opensKeyboardPanel(ShortcutName name) {
    return name == N::quickPaste || name == N::toggleShelf;
}

GlobalShortcutTable::GlobalShortcutTable(Settings& settings, KeyGrabber& grabber, KeyboardHold* hold, QObject* parent)
    : QObject(parent), settings_(settings), grabber_(grabber), hold_(hold) {}

// The grab callbacks capture this object, so they must not outlast it. The grabber has to be alive
// still.
GlobalShortcutTable::~GlobalShortcutTable() { releaseAll(); }

bool GlobalShortcutTable::isAvailable() const { return grabber_.isAvailable(); }

// More than a lookup: an unreadable stored value is entered in problems_ here, also when the call
// comes from nameUsing().
QKeySequence GlobalShortcutTable::binding(ShortcutName name) {
    const std::optional<QString> stored = settings_.shortcutBinding(storedName(name));
    const ShortcutBindings::Binding binding = interpret(name, stored);
    if (binding.unreadable) {
        const QString message = QStringLiteral("The shortcut stored for %1 (\u201c%2\u201d) can\u2019t be used; it is off "
                                               "until a new one is recorded.")
                                    .arg(title(name), *stored);
        problems_[name] = message;
        // Keyed by the stored text, so reading the same bad value again stays silent while a
        // different bad value is reported.
        if (reported_.insert({name, *stored}).second) report(name, message);
    }
    return binding.sequence;
}

// Compares key and modifiers rather than the sequences themselves. A sequence without a chord is
// used by no one, and `except` keeps a name from clashing with its own binding.
std::optional<ShortcutName> GlobalShortcutTable::nameUsing(const QKeySequence& sequence, ShortcutName except) {
    const std::optional<KeyChord> chord = chordFor(sequence);
    if (!chord) return std::nullopt;
    for (ShortcutName name : allNames()) {
        if (name != except && chordFor(binding(name)) == chord) return name;
    }
    return std::nullopt;
}

void GlobalShortcutTable::registerHotkeys(bool demoMode) {
    // A second call must not connect to the settings again, or one change would grab everything
    // twice.
    if (demoMode || registered_) return;
    registered_ = true;
    // When suspended, the registration is only noted, and setSuspended(false) makes the first
    // grabs.
    if (!suspended_) grabAll();
    connect(&settings_, &Settings::changed, this, [this](const QString& key) {
        // A change during a suspension can be passed over: resuming reads all bindings afresh.
        if (!ShortcutBindings::isBindingKey(key) || suspended_) return;
        // A new binding may free or take a combination another name uses: grab them all again.
        releaseAll();
        grabAll();
    });
}

void GlobalShortcutTable::setSuspended(bool suspended) {
    // Suspensions do not nest: a single false ends them, however many times true was given.
    if (suspended == suspended_) return;
    suspended_ = suspended;
    if (!registered_) return;
    releaseAll();
    if (!suspended_) grabAll();
}

std::optional<QString> GlobalShortcutTable::problem(ShortcutName name) const {
    const auto it = problems_.find(name);
    if (it == problems_.end()) return std::nullopt;
    return it->second;
}

// Expects that no grabs are held, because a new id would overwrite the old one in grabs_ and leave
// it without a release.
void GlobalShortcutTable::grabAll() {
    // Cleared before the loop, since binding() puts the unreadable ones back as it goes.
    problems_.clear();
    std::map<std::pair<int, int>, ShortcutName> taken;
    for (ShortcutName name : allNames()) {
        const QKeySequence sequence = binding(name);
        const std::optional<KeyChord> chord = chordFor(sequence);
        // A shortcut without a chord is not grabbed; a problem binding() has just noted for it
        // stays.
        if (!chord) continue;
        const QString shown = displayText(sequence);
        const auto key = std::make_pair(chord->key, int(chord->modifiers));
        // Taken by the program's own windows, or by a name grabbed before.
        std::optional<QString> holder = ShortcutBindings::programShortcutTitle(sequence);
        // The program's own shortcuts come first, then the order of allNames(): if two names store
        // the same combination, the earlier one gets the grab and the later one a message naming
        // it.
        if (const auto other = taken.find(key); !holder && other != taken.end()) holder = title(other->second);
        if (holder) {
            const QString message = QStringLiteral("%1 is already the shortcut for %2.").arg(shown, *holder);
            problems_[name] = message;
            // reported_ outlives the clearing of problems_, so grabbing again after an unrelated
            // change does not repeat a message already given.
            if (reported_.insert({name, message}).second) report(name, message);
            continue;
        }
        const KeyGrabResult result = grabber_.grab(*chord, [this, name] { trigger(name); });
        QString message;
        switch (result.error) {
        case KeyGrabError::none:
            grabs_[name] = result.id;
            // Entered only once the grab succeeded: after a failed one, a later name with the same
            // combination is still tried and gets its own result.
            taken.emplace(key, name);
            continue;
        case KeyGrabError::heldByAnotherClient:
            message = QStringLiteral("%1 is in use by another application.").arg(shown);
            break;
        case KeyGrabError::unknownKey:
            message = QStringLiteral("%1 has no key on this keyboard.").arg(shown);
            break;
        case KeyGrabError::unavailable:
            // Where no shortcut can exist, the settings window says so once for all of them.
            continue;
        }
        problems_[name] = message;
        if (reported_.insert({name, message}).second) report(name, message);
    }
}

// Leaves problems_ alone, so problem() still answers during a suspension.
void GlobalShortcutTable::releaseAll() {
    for (const auto& [name, id] : grabs_) grabber_.ungrab(id);
    grabs_.clear();
}

void GlobalShortcutTable::report(ShortcutName name, const QString& message) {
    // The settings window shows it; the log line is for a user starting the program from a shell.
    qInfo().noquote() << "tovra:" << message;
    emit problemReported(name, message);
}

void GlobalShortcutTable::trigger(ShortcutName name) {
    // At once, before anything is built or shown: from here on the keys typed wait for the
    // panel this shortcut opens.
    if (hold_ && opensKeyboardPanel(name)) hold_->hold();
    // Act from the event loop, never inside the key handling.
    QMetaObject::invokeMethod(this, [this, name] { dispatch(name); }, Qt::QueuedConnection);
}

// The action runs first, so that a panel it opens can claim the held keys before the rest are
// released.
void GlobalShortcutTable::dispatch(ShortcutName name) {
    run(name);
    // A shortcut that closed its panel, or opened nothing that takes the keyboard: the keys
    // typed meanwhile go on to the program in front, in order.
    if (hold_) hold_->releaseUnclaimed();
}

void GlobalShortcutTable::run(ShortcutName name) {
    // An action that was not set makes its shortcut do nothing.
    const auto call = [](const std::function<void()>& action) {
        if (action) action();
    };
    switch (name) {
    case N::quickPaste: return call(actions_.toggleQuickPaste);
    case N::togglePause: return call(actions_.togglePause);
    case N::captureScreenshot: return call(actions_.captureScreenshot);
    case N::toggleShelf: return call(actions_.toggleShelf);
    case N::toggleFloatingShelf: return call(actions_.toggleFloatingShelf);
    case N::panicWipe: return call(actions_.confirmPanicWipe);
    default:
        if (actions_.pasteRecent) actions_.pasteRecent(recentIndex(name));
    }
}

}  // namespace tovra
