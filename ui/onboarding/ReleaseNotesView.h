#pragma once
#include <QWidget>

#include <functional>
#include <memory>

#include "ui/onboarding/ReleaseNotesController.h"

class QPushButton;

namespace tovra {

class AccessibilityPreferences;
class WindowSystem;

// The what's-new window's content: header, headline, the four highlights, the link to the
// full release notes (only when the build names the maker's site) and "Let’s go", which
// Return also runs. Main thread only.
class ReleaseNotesView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* titleText = "What’s new in Tovra 2.1";

    ReleaseNotesView(AccessibilityPreferences& preferences, WindowSystem& windowSystem, std::function<void()> onClose,
                     QWidget* parent = nullptr);

    QPushButton* closeButton() const { return letsGo_; }
    // Absent when the build has no maker site.
    QPushButton* releaseNotesLink() const { return link_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onClose_;
    QPushButton* letsGo_ = nullptr;
    QPushButton* link_ = nullptr;
};

// The real window for the controller: a titled, closable, fixed-size top-level window of
// ReleaseNotesView, centred and made key when presented. Closing it with its close button only
// hides it; the controller drops it.
ReleaseNotesController::WindowFactory releaseNotesWindowFactory(AccessibilityPreferences& preferences,
                                                                WindowSystem& windowSystem);
// The widget of a window that factory made; null for any other window.
QWidget* releaseNotesWidget(const ReleaseNotesWindow* window);

}  // namespace tovra
