#pragma once
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "core/Clip.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/chrome/OutsideClickMonitor.h"
#include "ui/launcher/LauncherKeyboardLoan.h"
#include "ui/launcher/QuickPasteView.h"

class QPropertyAnimation;

namespace tovra {

class AccessibilityPreferences;
class ClipboardController;
struct ClipViewContext;
class GlobalPointerClicks;
class WindowSystem;

// What the launcher needs, handed in by the shell: the clip views' services (the controller,
// preferences, window system, outside clicks — null there: seen through focus only — and
// thumbnails) and the way to open the Quick Look preview of a clip on the screen of a widget
// (the launcher's panel).
struct LauncherServices {
    ClipViewContext& views;
    std::function<void(const Clip&, const QWidget* from)> showQuickLook;
};

// Owns the quick-paste launcher: shows its panel and view, fades it in, takes the keyboard
// while the user's application keeps the focus, closes on an outside click, and hides it on
// hide(). The window is made once and kept while closed (made again when the backdrop it was
// made for changed); every opening starts afresh all the same: empty search, all categories,
// the newest clips as the controller holds them now, the first row selected, no palette or
// menu. Visible exactly while it holds a panel. The keyboard grab is let go of on every way
// the launcher closes, before any paste starts.
// Main thread only.
class QuickPasteController final : public QObject {
    Q_OBJECT
public:
    static constexpr int fadeInMs = 160;

    explicit QuickPasteController(LauncherServices services, QObject* parent = nullptr);
    ~QuickPasteController() override;

    // Remembers the paste target; opens the launcher unless it is open already.
    void show();
    // Closes the launcher; harmless when closed.
    void hide();
    bool isVisible() const { return panel_ != nullptr; }

    // Hook run just before the panel opens (the shell closes the gallery there).
    std::function<void()> onWillShow;

    FloatingPanel* panel() const { return panel_; }
    QuickPasteView* view() const { return view_; }
    OutsideClickMonitor& outsideClicks() { return outsideClicks_; }

    // The keyboard lent to an open Quick Look preview, or null.
    const LauncherKeyboardLoan* keyboardLoan() const { return loan_.get(); }

signals:
    void visibilityChanged(bool visible);

private:
    // Opens the preview above the launcher, which stays open and gets the keyboard back when
    // the preview closes.
    void openQuickLook(const Clip& clip);
    // Makes the window and its view (closed).
    void build();

    ClipboardController& controller_;
    LauncherServices services_;
    OutsideClickMonitor outsideClicks_;
    QPointer<FloatingPanel> panel_;  // while open
    QPointer<QuickPasteView> view_;
    QPointer<FloatingPanel> built_;  // open or closed
    QPointer<QuickPasteView> builtView_;
    std::unique_ptr<LauncherKeyboardLoan> loan_;
};

}  // namespace tovra
