#pragma once
#include <QKeySequence>
#include <QString>

#include <optional>

namespace tovra {

// What the Shortcuts tab needs of the system-wide shortcut layer. The shell implements it
// over its shortcut table; the layer re-grabs every binding as soon as a stored binding
// ("shortcuts/<name>" in Settings) changes. Names are the stored names ("quickPaste", …).
// Main thread only.
class GlobalShortcutLayer {
public:
    virtual ~GlobalShortcutLayer() = default;

    // False where system-wide shortcuts cannot exist (Wayland).
    virtual bool isAvailable() const = 0;
    // The binding in effect for `name`, read from the settings now; a stored value that is
    // not one usable combination counts as cleared (empty).
    virtual QKeySequence binding(const QString& name) = 0;
    // Why the name's binding is not in effect (held by another program, …), if it is not.
    virtual std::optional<QString> problem(const QString& name) const = 0;
    // The title of another name bound to `sequence`, if one is.
    virtual std::optional<QString> titleUsing(const QKeySequence& sequence, const QString& except) = 0;
    // Whether `sequence` is one chord that can be grabbed system-wide: a real key with Ctrl,
    // Alt or Super, or a function key.
    virtual bool isUsable(const QKeySequence& sequence) const = 0;
    // The combination as the user reads it: "Shift+Super+V".
    virtual QString displayText(const QKeySequence& sequence) const = 0;
    // While a recorder listens, every combination must reach it, its own included: suspended,
    // the layer lets go of every system-wide grab until it is resumed (with the bindings
    // stored meanwhile).
    virtual void setSuspended(bool suspended) = 0;
};

}  // namespace tovra
