#pragma once
#include <QWidget>

namespace tovra {

class AccessibilityPreferences;
class WindowSystem;

// An invisible widget placed behind an ordinary window's content (the settings window):
// each time it lands in a window it makes that window a dark frame whose content's
// FrostedSurface defines the look: the dark palette whatever the desktop theme, and a
// see-through background where a compositor blends it (set before the window is first
// shown). The title bar stays the window manager's own: X11 has no see-through title bars.
// It never restores the window's earlier settings.
class GlassWindowBacking : public QWidget {
    Q_OBJECT
public:
    GlassWindowBacking(AccessibilityPreferences& preferences, WindowSystem& windowSystem, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void applyToWindow();

    AccessibilityPreferences& preferences_;
    WindowSystem& windowSystem_;
};

}  // namespace tovra
