/*
 * Turns the stored text of a global shortcut into a key sequence and a chord, and turns sequences
 * back into text for the user. interpret() chooses between default, cleared and recorded binding
 * and leaves it to chordFor() whether a recording is usable; current() applies that to the
 * settings as they are now, and the text functions build on it. Nothing is kept between calls, so
 * a changed binding shows at the next one.
 */
#include "controller/ShortcutBindings.h"

#include <QStringList>

#include "controller/Settings.h"

namespace tovra::ShortcutBindings {
namespace {

using N = ShortcutName;

constexpr std::array<ShortcutName, 10> kRecent{N::recent0, N::recent1, N::recent2, N::recent3, N::recent4,
                                               N::recent5, N::recent6, N::recent7, N::recent8, N::recent9};
// fromStoredName() searches this list, so a name left out could not be found by its stored text.
constexpr std::array<ShortcutName, 16> kAll{
    N::quickPaste, N::togglePause, N::captureScreenshot, N::toggleShelf, N::toggleFloatingShelf, N::panicWipe,
    N::recent0,    N::recent1,     N::recent2,           N::recent3,     N::recent4,             N::recent5,
    N::recent6,    N::recent7,     N::recent8,           N::recent9,
};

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

// A cleared binding and an unusable one both come out empty here; the flag that tells them apart
// is dropped.
QKeySequence current(const Settings& settings, ShortcutName name) {
    return interpret(name, settings.shortcutBinding(storedName(name))).sequence;
}

}  // namespace

const std::array<ShortcutName, 16>& allNames() { return kAll; }
const std::array<ShortcutName, 10>& recentClips() { return kRecent; }

// Relies on recent0 to recent9 being declared one after another in the enum: recent3 gives 3, a
// name outside that run gives -1.
int recentIndex(ShortcutName name) {
    const int index = static_cast<int>(name) - static_cast<int>(N::recent0);
    return index >= 0 && index < 10 ? index : -1;
}

// These texts become the settings keys, such as "shortcuts/recentClip4" for recent4. Changing one
// would leave bindings already recorded under the old key unread.
QString storedName(ShortcutName name) {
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

std::optional<ShortcutName> fromStoredName(const QString& stored) {
    for (ShortcutName name : kAll) {
        if (storedName(name) == stored) return name;
    }
    return std::nullopt;
}

QKeySequence defaultShortcut(ShortcutName name) {
    switch (name) {
    case N::quickPaste: return QKeySequence(Qt::ShiftModifier | Qt::MetaModifier | Qt::Key_V);
    case N::toggleShelf: return QKeySequence(Qt::AltModifier | Qt::MetaModifier | Qt::Key_V);
    case N::toggleFloatingShelf: return QKeySequence(Qt::AltModifier | Qt::MetaModifier | Qt::Key_S);
    case N::togglePause:
    case N::captureScreenshot:
    case N::panicWipe: return QKeySequence();
    default:
        // Qt numbers its digit keys consecutively, so recent7 gets Ctrl+Super+7.
        return QKeySequence(Qt::ControlModifier | Qt::MetaModifier | Qt::Key(Qt::Key_0 + recentIndex(name)));
    }
}

// Absent text means the default, blank text a shortcut the user cleared. Text that gives no chord,
// such as "A" or the two-step "Ctrl+K, Ctrl+C", yields an empty sequence with the flag set; it
// does not fall back to the default.
Binding interpret(ShortcutName name, const std::optional<QString>& stored) {
    if (!stored) return {defaultShortcut(name), false};
    if (stored->trimmed().isEmpty()) return {QKeySequence(), false};
    const QKeySequence sequence = QKeySequence::fromString(*stored, QKeySequence::PortableText);
    if (!chordFor(sequence)) return {QKeySequence(), true};
    return {sequence, false};
}

std::optional<KeyChord> chordFor(const QKeySequence& sequence) {
    // An empty sequence counts 0 and a multi-step one 2 or more; past this check, reading element
    // 0 is valid.
    if (sequence.count() != 1) return std::nullopt;
    const QKeyCombination combination = sequence[0];
    const int key = combination.key();
    if (key == 0 || key == Qt::Key_unknown || isModifierKey(key)) return std::nullopt;
    // Keypad and group-switch variants have no global form.
    if (combination.keyboardModifiers() & ~kChordModifiers) return std::nullopt;
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    // Grabbed from the whole desktop, a key without Ctrl, Alt or Super would never reach the
    // program it was typed in: a letter, Space or Return is typed all the time, and Shift only
    // makes a capital. A function key means nothing to most programs and may stand alone.
    const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F35;
    if (!functionKey && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return std::nullopt;
    // Translated bit by bit into the chord's own flags. F5 alone arrives here with none, Shift+F5
    // with Shift only, while Shift+A was turned down above.
    std::uint8_t flags = 0;
    if (mods & Qt::ShiftModifier) flags |= shiftModifier;
    if (mods & Qt::ControlModifier) flags |= controlModifier;
    if (mods & Qt::AltModifier) flags |= altModifier;
    if (mods & Qt::MetaModifier) flags |= superModifier;
    return KeyChord{key, flags};
}

std::optional<QString> programShortcutTitle(const QKeySequence& sequence) {
    const std::optional<KeyChord> chord = chordFor(sequence);
    // Needed before the comparison below: two absent chords would compare equal.
    if (!chord) return std::nullopt;
    for (const ProgramShortcut& own : {quitShortcut, settingsShortcut}) {
        if (chordFor(QKeySequence(own.keys)) == chord) return QString::fromUtf8(own.title);
    }
    return std::nullopt;
}

// Shows the first step only, with modifiers in a fixed order whatever order they were recorded in.
// Qt's Meta is written "Super", so the default for quickPaste reads "Shift+Super+V".
QString displayText(const QKeySequence& sequence) {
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

// The prefix has to stay the one Settings::shortcutKey() puts before a name.
bool isBindingKey(const QString& settingsKey) { return settingsKey.startsWith(QLatin1String("shortcuts/")); }

QString keysText(const Settings& settings, ShortcutName name) { return displayText(current(settings, name)); }

// Ten bindings on their own digits with the same modifiers shrink to one range, "Ctrl+Super+0–9"
// for the defaults. Otherwise the bound ones are listed with commas, and with none bound the text
// is empty.
QString recentKeysText(const Settings& settings) {
    QStringList bound;
    bool digitsInOrder = true;
    std::optional<Qt::KeyboardModifiers> shared;
    for (std::size_t i = 0; i < kRecent.size(); ++i) {
        const QKeySequence sequence = current(settings, kRecent[i]);
        if (sequence.isEmpty()) {
            digitsInOrder = false;
            continue;
        }
        bound << displayText(sequence);
        const QKeyCombination combination = sequence[0];
        if (combination.key() != Qt::Key(Qt::Key_0 + int(i)) || (shared && *shared != combination.keyboardModifiers()))
            digitsInOrder = false;
        // Comparing with the previous binding is enough, since one mismatch clears digitsInOrder
        // for good.
        shared = combination.keyboardModifiers();
    }
    // Still true only when all ten were bound, so front() exists and ends in the "0" that is cut
    // off: "Ctrl+Super+0" becomes "Ctrl+Super+" before the range is added.
    if (digitsInOrder) return bound.front().chopped(1) + QStringLiteral("0\u20139");
    return bound.join(QStringLiteral(", "));
}

}  // namespace tovra::ShortcutBindings
