#pragma once
#include <QObject>
#include <QPointer>

#include <cstdint>

#include "controller/QuickLookCenter.h"
#include "core/Clip.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/clip/QuickLookView.h"

namespace tovra {

struct ClipViewContext;
struct GlobalButtonPress;

// The one Quick Look panel: show() replaces any open preview; hide() closes it and removes
// its click watcher; a left or right press in another application closes it on the next
// turn of the event loop (presses on our own windows leave it open). Return hides the panel
// before it pastes. A panel that held the keyboard when the preview opened (the launcher)
// gets it back when the preview is closed with Escape, Close or Copy. The preview stays above
// the other panels: while it is open, another of the program's windows that shows, activates
// or is pressed (the window manager raises what is clicked) puts it back on top on the next
// turn of the event loop. A preview of a clip deleted meanwhile closes. Main thread only.
class PanelQuickLookCenter final : public QObject, public QuickLookCenter {
    Q_OBJECT
public:
    explicit PanelQuickLookCenter(ClipViewContext& context, QObject* parent = nullptr);
    ~PanelQuickLookCenter() override;

    // Opens on the screen of `from` (the surface it was opened from: the launcher's panel, a
    // gallery card), or on the screen the user works on (ScreenChoice::keyScreen) without one.
    void show(const Clip& clip, const QWidget* from);
    void show(const Clip& clip) override { show(clip, nullptr); }
    void hide() override;

    bool isOpen() const { return panel_ != nullptr; }
    bool watchesClicks() const { return clickObserver_ != 0; }
    FloatingPanel* panel() const { return panel_; }
    QuickLookView* view() const { return view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void raiseAbove();
    void pressed(const GlobalButtonPress& press);
    // Escape, Close and Copy: hide, and hand the keyboard back.
    void dismiss();

    ClipViewContext& context_;
    QPointer<FloatingPanel> panel_;
    QPointer<QuickLookView> view_;
    std::uint64_t clickObserver_ = 0;
    QList<QPointer<FloatingPanel>> closing_;
    QPointer<FloatingPanel> returnKeyboardTo_;
    bool raiseQueued_ = false;
};

}  // namespace tovra
