#pragma once
#include <QKeySequence>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "controller/ShortcutBindings.h"
#include "platform/KeyGrabber.h"

namespace tovra {

class KeyboardHold;
class Settings;

// What each shortcut does; the shell fills these in. Unset actions do nothing.
struct ShortcutActions {
    std::function<void()> toggleQuickPaste;     // quickPaste: launcher shown ? hide : show
    std::function<void()> togglePause;          // the controller's toggleCapture()
    std::function<void()> captureScreenshot;    // the controller's captureScreenshot()
    std::function<void()> toggleShelf;          // the notch gallery, top edge, no screen given
    std::function<void()> toggleFloatingShelf;  // the floating shelf
    std::function<void()> confirmPanicWipe;     // asks first; wipes only on "Wipe Everything"
    std::function<void(int index)> pasteRecent;  // the controller's pasteRecent(index), 0…9
};

// The shortcut table: the bindings read from the settings (ShortcutBindings), the grabs that
// make them system-wide and the dispatch of a released combination to its action. A shortcut
// that opens a keyboard panel (the launcher, the gallery) holds the keyboard (`hold`) the
// moment its release is seen, so what the user types next waits for that panel instead of
// going to the program in front; the hold is let go after the action unless a panel claimed
// it. Main thread only.
class GlobalShortcutTable final : public QObject {
    Q_OBJECT
public:
    // Whether the settings window shows a recorder for the name (the first six).
    static bool hasRecorder(ShortcutName name);
    // The name as the user reads it in messages.
    static QString title(ShortcutName name);

    // Whether the name's action opens a panel that takes the keyboard.
    static bool opensKeyboardPanel(ShortcutName name);

    // `hold` may be null: keys typed before the panel's own grab then go to the program in front.
    GlobalShortcutTable(Settings& settings, KeyGrabber& grabber, KeyboardHold* hold = nullptr,
                        QObject* parent = nullptr);
    ~GlobalShortcutTable() override;

    void setActions(ShortcutActions actions) { actions_ = std::move(actions); }

    // Where system-wide shortcuts cannot exist (Wayland) the Shortcuts tab says so.
    bool isAvailable() const;

    // The binding in effect for `name`, read from the settings now. An unreadable stored value
    // counts as cleared and is reported once (problemReported).
    QKeySequence binding(ShortcutName name);

    // Another name whose binding is `sequence` (for the recorder's conflict check).
    std::optional<ShortcutName> nameUsing(const QKeySequence& sequence, ShortcutName except);

    // Grabs every bound combination, in table order, and from then on follows changes of the
    // stored bindings. Once per process; in demo mode nothing is grabbed, ever.
    void registerHotkeys(bool demoMode);
    bool isRegistered() const { return registered_; }

    // Suspended, nothing is grabbed (a shortcut recorder is listening); resuming grabs the
    // bindings stored by then.
    void setSuspended(bool suspended);
    bool isSuspended() const { return suspended_; }

    // Why a name's binding is not in effect (held by another program, unreadable, used twice);
    // absent when it is, or when it has no binding.
    std::optional<QString> problem(ShortcutName name) const;

    // Does what a release of the name's combination does (for presses that reach a panel
    // holding the keyboard grab instead of the passive grab): the keyboard is held at once for
    // a panel it opens, and the action runs from the event loop.
    void trigger(ShortcutName name);

signals:
    void problemReported(tovra::ShortcutName name, const QString& message);

private:
    void grabAll();
    void releaseAll();
    void report(ShortcutName name, const QString& message);
    void dispatch(ShortcutName name);
    void run(ShortcutName name);

    Settings& settings_;
    KeyGrabber& grabber_;
    KeyboardHold* hold_;
    ShortcutActions actions_;
    bool registered_ = false;
    bool suspended_ = false;
    std::map<ShortcutName, KeyGrabber::GrabID> grabs_;
    std::map<ShortcutName, QString> problems_;
    // (name, stored text) pairs already reported as unreadable, and grab failures already
    // reported, so a message is given once, not on every re-read.
    std::set<std::pair<ShortcutName, QString>> reported_;
};

}  // namespace tovra
