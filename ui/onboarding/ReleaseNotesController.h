#pragma once
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace tovra {

class Settings;

// The what's-new window as the controller drives it: shown, and ordered out. The controller
// destroys it right after orderOut(), possibly from inside the window's own "Let’s go" action,
// so a widget-backed window releases its widget with deleteLater().
class ReleaseNotesWindow {
public:
    virtual ~ReleaseNotesWindow() = default;
    // Centre on the screen, make key and order front (the application is not activated).
    virtual void present() = 0;
    virtual void orderOut() = 0;
};

// Decides once per release whether the what's-new window opens, owns it while it is kept, and
// records the release as acknowledged the moment it opens. Main thread only.
class ReleaseNotesController : public QObject {
    Q_OBJECT
public:
    // The release this build greets.
    static constexpr const char* currentRelease = "2.1.0";

    // Builds the window; `onClose` is the window's "Let’s go" action.
    using WindowFactory = std::function<std::unique_ptr<ReleaseNotesWindow>(std::function<void()> onClose)>;

    ReleaseNotesController(Settings& settings, WindowFactory makeWindow, QString version = currentRelease,
                           QObject* parent = nullptr);
    ~ReleaseNotesController() override;

    const QString& version() const { return version_; }
    ReleaseNotesWindow* window() const { return window_.get(); }

    // Due unless the acknowledged string equals `version` exactly (no version ordering).
    static bool isDue(const std::optional<QString>& acknowledged, const QString& version);

    // Opens the window when this release was not acknowledged yet, then stores the release
    // under "lastReleaseAcknowledged".
    void showIfNeeded();
    // "Let’s go": orders the window out and drops it.
    void close();
    // The shell's panel hook: orders the window out and drops it; nothing is stored.
    void dropWindow();

    // The maker's release-notes page ("/whats-new"), absent when the build has no maker site.
    static std::optional<QUrl> releaseNotesUrl();

private:
    Settings& settings_;
    WindowFactory makeWindow_;
    QString version_;
    std::unique_ptr<ReleaseNotesWindow> window_;
};

}  // namespace tovra
