#include "app/input/GlobalShortcutTable.h"

#include <QMetaObject>
#include <QStringList>
#include <QtDebug>

#include "controller/Settings.h"

namespace tovra {
namespace {

using N = ShortcutName;

constexpr std::array<ShortcutName, GlobalShortcutTable::count> kAll{
    N::quickPaste, N::togglePause, N::captureScreenshot, N::toggleShelf, N::toggleFloatingShelf, N::panicWipe,
    N::recent0,    N::recent1,     N::recent2,           N::recent3,     N::recent4,             N::recent5,
    N::recent6,    N::recent7,     N::recent8,           N::recent9,
};
constexpr std::array<ShortcutName, 10> kRecent{N::recent0, N::recent1, N::recent2, N::recent3, N::recent4,
                                               N::recent5, N::recent6, N::recent7, N::recent8, N::recent9};

int recentIndex(ShortcutName name) {
    const int index = static_cast<int>(name) - static_cast<int>(N::recent0);
    return index >= 0 && index < 10 ? index : -1;
}

constexpr Qt::KeyboardModifiers kChordModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_Super_L:
    case Qt::Key_Super_R: case Qt::Key_Hyper_L: case Qt::Key_Hyper_R: case Qt::Key_AltGr: case Qt::Key_CapsLock:
    case Qt::Key_NumLock: case Qt::Key_ScrollLock: return true;
    default: return false;
    }
}

}  // namespace

const std::array<ShortcutName, GlobalShortcutTable::count>& GlobalShortcutTable::allNames() { return kAll; }
const std::array<ShortcutName, 10>& GlobalShortcutTable::recentClips() { return kRecent; }

QString GlobalShortcutTable::storedName(ShortcutName name) {
    switch (name) {
    case N::quickPaste: return QStringLiteral("quickPaste");
    case N::togglePause: return QStringLiteral("togglePause");
    case N::captureScreenshot: return QStringLiteral("captureScreenshot");
    case N::toggleShelf: return QStringLiteral("toggleShelf");
    case N::toggleFloatingShelf: return QStringLiteral("toggleFloatingShelf");
    case N::panicWipe: return QStringLiteral("panicWipe");
    default: return QStringLiteral("recentClip%1").arg(recentIndex(name));
    }
}

std::optional<ShortcutName> GlobalShortcutTable::fromStoredName(const QString& stored) {
    for (ShortcutName name : kAll) {
        if (storedName(name) == stored) return name;
    }
    return std::nullopt;
}

QKeySequence GlobalShortcutTable::defaultShortcut(ShortcutName name) {
    switch (name) {
    case N::quickPaste: return QKeySequence(Qt::ShiftModifier | Qt::MetaModifier | Qt::Key_V);
    case N::toggleShelf: return QKeySequence(Qt::AltModifier | Qt::MetaModifier | Qt::Key_V);
    case N::toggleFloatingShelf: return QKeySequence(Qt::AltModifier | Qt::MetaModifier | Qt::Key_S);
    case N::togglePause:
    case N::captureScreenshot:
    case N::panicWipe: return QKeySequence();
    default:
        return QKeySequence(Qt::ControlModifier | Qt::MetaModifier | Qt::Key(Qt::Key_0 + recentIndex(name)));
    }
}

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

GlobalShortcutTable::Binding GlobalShortcutTable::interpret(ShortcutName name, const std::optional<QString>& stored) {
    if (!stored) return {defaultShortcut(name), false};
    if (stored->trimmed().isEmpty()) return {QKeySequence(), false};
    const QKeySequence sequence = QKeySequence::fromString(*stored, QKeySequence::PortableText);
    if (!chordFor(sequence)) return {QKeySequence(), true};
    return {sequence, false};
}

std::optional<KeyChord> GlobalShortcutTable::chordFor(const QKeySequence& sequence) {
    if (sequence.count() != 1) return std::nullopt;
    const QKeyCombination combination = sequence[0];
    const int key = combination.key();
    if (key == 0 || key == Qt::Key_unknown || isModifierKey(key)) return std::nullopt;
    // Keypad and group-switch variants have no global form.
    if (combination.keyboardModifiers() & ~kChordModifiers) return std::nullopt;
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    std::uint8_t flags = 0;
    if (mods & Qt::ShiftModifier) flags |= shiftModifier;
    if (mods & Qt::ControlModifier) flags |= controlModifier;
    if (mods & Qt::AltModifier) flags |= altModifier;
    if (mods & Qt::MetaModifier) flags |= superModifier;
    return KeyChord{key, flags};
}

QString GlobalShortcutTable::displayText(const QKeySequence& sequence) {
    if (sequence.isEmpty()) return {};
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    QStringList parts;
    if (mods & Qt::ControlModifier) parts << QStringLiteral("Ctrl");
    if (mods & Qt::AltModifier) parts << QStringLiteral("Alt");
    if (mods & Qt::ShiftModifier) parts << QStringLiteral("Shift");
    if (mods & Qt::MetaModifier) parts << QStringLiteral("Super");
    parts << QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    return parts.join(QLatin1Char('+'));
}

GlobalShortcutTable::GlobalShortcutTable(Settings& settings, KeyGrabber& grabber, QObject* parent)
    : QObject(parent), settings_(settings), grabber_(grabber) {}

GlobalShortcutTable::~GlobalShortcutTable() { releaseAll(); }

bool GlobalShortcutTable::isAvailable() const { return grabber_.isAvailable(); }

QKeySequence GlobalShortcutTable::binding(ShortcutName name) {
    const std::optional<QString> stored = settings_.shortcutBinding(storedName(name));
    const Binding binding = interpret(name, stored);
    if (binding.unreadable) {
        const QString message = QStringLiteral("The shortcut stored for %1 (\u201c%2\u201d) can\u2019t be used; it is off "
                                               "until a new one is recorded.")
                                    .arg(title(name), *stored);
        problems_[name] = message;
        if (reported_.insert({name, *stored}).second) report(name, message);
    }
    return binding.sequence;
}

std::optional<ShortcutName> GlobalShortcutTable::nameUsing(const QKeySequence& sequence, ShortcutName except) {
    const std::optional<KeyChord> chord = chordFor(sequence);
    if (!chord) return std::nullopt;
    for (ShortcutName name : kAll) {
        if (name != except && chordFor(binding(name)) == chord) return name;
    }
    return std::nullopt;
}

void GlobalShortcutTable::registerHotkeys(bool demoMode) {
    if (demoMode || registered_) return;
    registered_ = true;
    grabAll();
    connect(&settings_, &Settings::changed, this, [this](const QString& key) {
        if (!key.startsWith(QLatin1String("shortcuts/"))) return;
        // A new binding may free or take a combination another name uses: grab them all again.
        releaseAll();
        grabAll();
    });
}

std::optional<QString> GlobalShortcutTable::problem(ShortcutName name) const {
    const auto it = problems_.find(name);
    if (it == problems_.end()) return std::nullopt;
    return it->second;
}

void GlobalShortcutTable::grabAll() {
    problems_.clear();
    std::map<std::pair<int, int>, ShortcutName> taken;
    for (ShortcutName name : kAll) {
        const QKeySequence sequence = binding(name);
        const std::optional<KeyChord> chord = chordFor(sequence);
        if (!chord) continue;
        const QString shown = displayText(sequence);
        const auto key = std::make_pair(chord->key, int(chord->modifiers));
        if (const auto other = taken.find(key); other != taken.end()) {
            const QString message =
                QStringLiteral("%1 is already the shortcut for %2.").arg(shown, title(other->second));
            problems_[name] = message;
            if (reported_.insert({name, message}).second) report(name, message);
            continue;
        }
        const KeyGrabResult result = grabber_.grab(*chord, [this, name] {
            // Act from the event loop, never inside the key handling.
            QMetaObject::invokeMethod(this, [this, name] { dispatch(name); }, Qt::QueuedConnection);
        });
        QString message;
        switch (result.error) {
        case KeyGrabError::none:
            grabs_[name] = result.id;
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

void GlobalShortcutTable::releaseAll() {
    for (const auto& [name, id] : grabs_) grabber_.ungrab(id);
    grabs_.clear();
}

void GlobalShortcutTable::report(ShortcutName name, const QString& message) {
    // The settings window shows it; the log line is for a user starting the program from a shell.
    qInfo().noquote() << "tovra:" << message;
    emit problemReported(name, message);
}

void GlobalShortcutTable::dispatch(ShortcutName name) {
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
