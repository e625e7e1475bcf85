#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

#include "ui/chrome/OutsideClickMonitor.h"
#include "ui/surfaces/SurfaceOwners.h"
#include "ui/popover/TovraMenuView.h"

namespace tovra {

class FloatingPanel;
class GlobalPointerClicks;
class Settings;

// Where the popover goes for a tray icon's global geometry (empty when unknown).
using PopoverPlacement = std::function<QPoint(const QRect& iconGeometry, const QSize& size)>;

struct MenuBarPopoverServices {
    ClipboardController& controller;
    AccessibilityPreferences& preferences;
    WindowSystem& windowSystem;
    GlobalPointerClicks* clicks;  // null: dismissed when focus leaves
    const Clock& clock;
    PopoverPlacement placement = {};  // empty: under the icon, or at the top right when unknown
    RowThumbnailFactory thumbnails = {};
    Settings* settings = nullptr;  // the shortcuts the footer names (see MenuViewServices)
};

// The tray's popover: a keyboard panel holding TovraMenuView, built when shown under the
// tray icon and dropped when hidden; whenever its height changes (an unlock, a lock) it is
// placed against the icon again. A click outside it, Escape and the footer's links close it.
// The tray click whose press already closed it (as a click outside) does not reopen it.
// Main thread only.
class MenuBarPopover final : public PopoverOwner {
public:
    // A tray click arrives this soon after the press of the same click dismissed the popover.
    static constexpr qint64 clickAfterDismissMs = 400;

    // `actions.dismiss` is this popover's own hide, and so is `actions.willPaste`: a paste
    // brings the target application forward, which closes the popover as any click
    // elsewhere would, and the panel lets go of the keyboard before the keystroke is posted.
    // The other actions are the shell's.
    MenuBarPopover(MenuBarPopoverServices services, PopoverActions actions);
    ~MenuBarPopover() override;

    void show(const QRect& iconGeometry) override;
    // Opens the popover, or closes it when it is open.
    void toggle(const QRect& iconGeometry) override;
    // Harmless when nothing is shown. The panel is deleted once control is back in the event
    // loop: the popover may be closed from inside one of its own handlers.
    void hide() override;

    QWidget* panel() const override;
    TovraMenuView* view() const { return view_; }

private:
    struct PanelEvents : QObject {
        MenuBarPopover* owner = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override;
    };

    // Puts the panel where the placement gives for its icon and its size now.
    void place();

    MenuBarPopoverServices services_;
    PopoverActions actions_;
    std::unique_ptr<FloatingPanel> panel_;
    TovraMenuView* view_ = nullptr;
    QRect iconGeometry_;  // of the click that showed it
    OutsideClickMonitor outsideClicks_;
    QElapsedTimer dismissed_;
    PanelEvents panelEvents_;
    // Hidden panels waiting for the event loop to delete them; deleted with the owner at the
    // latest (they use services that may not outlive it).
    std::vector<QPointer<QWidget>> dropped_;
};

}  // namespace tovra
