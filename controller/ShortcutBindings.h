#pragma once
#include <QKeySequence>
#include <QString>

#include <array>
#include <optional>

#include "platform/KeyGrabber.h"

namespace tovra {

class Settings;

// The sixteen system-wide shortcuts, in registration order.
enum class ShortcutName {
    quickPaste,
    togglePause,
    captureScreenshot,
    toggleShelf,
    toggleFloatingShelf,
    panicWipe,
    recent0,
    recent1,
    recent2,
    recent3,
    recent4,
    recent5,
    recent6,
    recent7,
    recent8,
    recent9,
};

// What binds each system-wide shortcut: stored under "shortcuts/<stored name>" as QKeySequence
// portable text, "" when the user cleared it, missing for the default. The shell grabs these
// bindings; every text that names a shortcut reads them here, so it names the keys that work.
// Pure functions of their arguments and the settings; main thread.
namespace ShortcutBindings {

// Every name, in registration order.
const std::array<ShortcutName, 16>& allNames();
// recentClips()[i] pastes the i-th newest clip.
const std::array<ShortcutName, 10>& recentClips();
// Which newest clip a recent-clip name pastes (0…9); -1 for every other name.
int recentIndex(ShortcutName name);

QString storedName(ShortcutName name);
std::optional<ShortcutName> fromStoredName(const QString& storedName);
// Empty when the name has no default.
QKeySequence defaultShortcut(ShortcutName name);

// What a stored value means: absent gives the default, "" nothing, text that is not one
// usable combination (unparsable, several chords, a modifier alone, a key without Ctrl, Alt
// or Super) nothing and unreadable.
struct Binding {
    QKeySequence sequence;
    bool unreadable = false;
};
Binding interpret(ShortcutName name, const std::optional<QString>& stored);
// The grab for a sequence of exactly one chord with a real key held with Ctrl, Alt or Super
// (Shift may be added), or a function key F1…F35 with any of them or none; absent otherwise.
std::optional<KeyChord> chordFor(const QKeySequence& sequence);
// The keys Tovra's own windows answer, with the titles its tray menu gives them. No
// system-wide shortcut may take them: a user quitting with Ctrl+Q would run that shortcut.
struct ProgramShortcut {
    QKeyCombination keys;
    const char* title;
};
inline constexpr ProgramShortcut quitShortcut{QKeyCombination(Qt::ControlModifier, Qt::Key_Q), "Quit Tovra"};
inline constexpr ProgramShortcut settingsShortcut{QKeyCombination(Qt::ControlModifier, Qt::Key_Comma), "Settings"};
// The title of the program's own shortcut that `sequence` is, if it is one.
std::optional<QString> programShortcutTitle(const QKeySequence& sequence);
// A combination as the user reads it, Linux key names: "Shift+Super+V".
QString displayText(const QKeySequence& sequence);

// Whether a change of this settings key changes a binding (Settings::changed).
bool isBindingKey(const QString& settingsKey);
// The keys that run `name` now, as texts name them ("Shift+Super+V"); empty when it has no
// binding (cleared, or stored unreadable).
QString keysText(const Settings& settings, ShortcutName name);
// The ten recent-clip shortcuts in one phrase: "Ctrl+Super+0–9" while they are the digits in
// order under one set of modifiers, else the bound ones one after the other ("Ctrl+Super+1,
// Alt+F2"); empty when none is bound.
QString recentKeysText(const Settings& settings);

}  // namespace ShortcutBindings
}  // namespace tovra
