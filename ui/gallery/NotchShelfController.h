#pragma once
#include <QObject>
#include <QList>
#include <QPointer>

#include "ui/chrome/FloatingPanel.h"
#include "ui/chrome/OutsideClickMonitor.h"
#include "ui/gallery/GalleryView.h"
#include "ui/surfaces/SurfaceOwners.h"

class QScreen;

namespace tovra {

// Owns the gallery panel: builds a fresh panel and view on every show from hidden, places it
// against the top edge of the screen (or the edge where the panels sit), fades it in, takes
// the keyboard while the user's application keeps the focus, closes on an outside click, and
// fades it out and drops it on hide(). Visible exactly while it holds a panel. The keyboard
// grab is let go of on every way the gallery closes, before any paste starts. Main thread.
class NotchShelfController final : public QObject, public GalleryOwner {
    Q_OBJECT
public:
    static constexpr int fadeInMs = 180;
    static constexpr int fadeOutMs = 130;

    explicit NotchShelfController(GalleryServices services, QObject* parent = nullptr);
    ~NotchShelfController() override;

    // Remembers the paste target; raises the panel when it is up, else builds one on
    // `screen` (null: the screen under the pointer, else the primary one).
    void show(QScreen* screen, bool nearDock) override;
    // Harmless when hidden.
    void hide() override;
    QWidget* panel() const override { return panel_; }
    bool isVisible() const { return panel_ != nullptr; }

    FloatingPanel* floatingPanel() const { return panel_; }
    GalleryView* view() const { return view_; }
    OutsideClickMonitor& outsideClicks() { return outsideClicks_; }

signals:
    void visibilityChanged(bool visible);

private:
    GalleryServices services_;
    OutsideClickMonitor outsideClicks_;
    QPointer<FloatingPanel> panel_;
    QPointer<GalleryView> view_;
    QList<QPointer<FloatingPanel>> closing_;
};

}  // namespace tovra
