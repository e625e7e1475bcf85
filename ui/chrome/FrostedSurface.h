#pragma once
#include <QPointer>
#include <QWidget>

namespace tovra {

class AccessibilityPreferences;
class WindowSystem;

// How a surface's backdrop is drawn. X11 has no behind-window blur: with a compositor the
// backdrop is a dark translucent fill under a faint white veil; without one, or when the
// user asked for less transparency, the opaque window colour in a window cut to the
// surface's rounded shape (transparent pixels would show black there).
enum class Backdrop { translucent, opaque };

// Decides the backdrop from the current preferences and window system.
Backdrop currentBackdrop(const AccessibilityPreferences& preferences, const WindowSystem& windowSystem);

// The backdrop every surface sits on: fills its rounded rectangle (a capsule when the radius
// is at least half the height) with the backdrop of the moment and follows changes of
// Reduce Transparency while it is shown. Children draw on top.
class FrostedSurface : public QWidget {
    Q_OBJECT
public:
    // The veil laid over the translucent fill.
    static constexpr double overlayOpacity = 0.025;

    FrostedSurface(AccessibilityPreferences& preferences, WindowSystem& windowSystem, QWidget* parent = nullptr);
    ~FrostedSurface() override;

    // Corner radius in pixels; a negative value means a capsule (half the height).
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const;
    Backdrop backdrop() const { return backdrop_; }

    // The rounded outline in this widget's coordinates.
    QPainterPath shape() const;

    // Prepares a top-level window before it is first shown: translucent windows get an alpha
    // channel only where a compositor blends them. Call again after showing to refresh the
    // window's rounded mask when the backdrop is opaque.
    static void prepareWindow(QWidget& window, Backdrop backdrop);

    // Draws the backdrop into `shape` (for views that paint themselves).
    static void paintBackdrop(QPainter& painter, const QPainterPath& shape, Backdrop backdrop);

signals:
    void backdropChanged(tovra::Backdrop backdrop);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void updateWindowMask();
    // The corners' radius as drawn: the one set, at most half the shorter side.
    qreal shapeRadius() const;

    AccessibilityPreferences& preferences_;
    WindowSystem& windowSystem_;
    std::uint64_t observer_ = 0;
    qreal radius_ = 12;
    Backdrop backdrop_;
    QPointer<QWidget> shapedWindow_;  // the window this surface shapes, when it is not one itself
};

}  // namespace tovra
