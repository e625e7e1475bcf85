#pragma once
#include <QObject>
#include <QPointer>

#include "ui/chrome/FloatingPanel.h"
#include "ui/chrome/OutsideClickMonitor.h"
#include "ui/gallery/FloatingShelfState.h"
#include "ui/gallery/FloatingShelfView.h"
#include "ui/surfaces/SurfaceOwners.h"

namespace tovra {

struct ClipViewContext;


// Owns the pinned shelf: a fresh panel and view on every show() from hidden, at the right
// edge of the primary screen's available area, shown without activation and never taking
// the focus (the user's application stays the paste target); dropped at once on hide(), an
// outside click, the close button and a lock. Visible exactly while it holds a panel.
// Main thread only.
class FloatingShelfController final : public QObject, public PanelOwner {
    Q_OBJECT
public:
    // `loads` empty: the controller's own query.
    explicit FloatingShelfController(ClipViewContext& context, FloatingShelfLoads loads = {}, QObject* parent = nullptr);
    ~FloatingShelfController() override;

    // Remembers the paste target; raises a shelf that is up (where it was moved to, without
    // reloading), else builds one.
    void show() override;
    void hide() override;
    QWidget* panel() const override { return panel_; }
    bool isVisible() const { return panel_ != nullptr; }

    FloatingPanel* shelfPanel() const { return panel_; }
    FloatingShelfView* view() const { return view_; }
    OutsideClickMonitor& outsideClicks() { return outsideClicks_; }

private:
    ClipViewContext& context_;
    FloatingShelfLoads loads_;
    OutsideClickMonitor outsideClicks_;
    QPointer<FloatingPanel> panel_;
    QPointer<FloatingShelfView> view_;
};

}  // namespace tovra
