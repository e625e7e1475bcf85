#pragma once
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "ui/chrome/FloatingPanel.h"
#include "ui/surfaces/SurfaceOwners.h"

namespace tovra {

class AccessibilityPreferences;
class ClipboardController;
class GlobalPointerClicks;
class Settings;
class WindowSystem;

// What every floating surface is built with. The references must outlive the surfaces;
// `clicks` may be null (no desktop-wide presses: dismissal by focus instead).
struct ChromeServices {
    AccessibilityPreferences& preferences;
    WindowSystem& windowSystem;
    GlobalPointerClicks* clicks;
};

// The frame of a panel that is not built yet: the frosted panel showing only its title.
// Escape asks its owner to hide it.
class PlaceholderPanel final : public FloatingPanel {
    Q_OBJECT

public:
    PlaceholderPanel(ChromeServices chrome, Role role, const QString& title, QSize size);
    std::function<void()> onEscape;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The frame of a window that is not built yet: the dark window showing only its title.
class PlaceholderWindow final : public QWidget {
    Q_OBJECT

public:
    PlaceholderWindow(const QString& title, QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The titles of the placeholder surfaces.
namespace PlaceholderTitles {
inline const QString popover = QStringLiteral("Tovra");
inline const QString launcher = QStringLiteral("Quick Paste");
inline const QString gallery = QStringLiteral("Gallery");
inline const QString library = QStringLiteral("Tovra Library");
inline const QString settings = QStringLiteral("Tovra Settings");
inline const QString onboarding = QStringLiteral("Welcome to Tovra");
inline const QString whatsNew = QStringLiteral("What\u2019s New in Tovra");
}  // namespace PlaceholderTitles

// The owners, each of the shape the real surface's owner will have: panels close on a click
// outside them; owners that open a surface for pasting remember the paste target first.
std::unique_ptr<PopoverOwner> makePlaceholderPopover(ChromeServices chrome);
std::unique_ptr<PanelOwner> makePlaceholderLauncher(ChromeServices chrome, ClipboardController& controller);
std::unique_ptr<GalleryOwner> makePlaceholderGallery(ChromeServices chrome, ClipboardController& controller);
std::unique_ptr<WindowOwner> makePlaceholderLibrary(ClipboardController& controller);
std::unique_ptr<WindowOwner> makePlaceholderSettings();
std::unique_ptr<OnboardingOwner> makePlaceholderOnboarding();
// `version` is the release the what's-new window describes.
std::unique_ptr<ReleaseNotesOwner> makePlaceholderReleaseNotes(Settings& settings, QString version);

}  // namespace tovra
