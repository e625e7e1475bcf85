#pragma once
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "ui/chrome/BackgroundDrag.h"
#include "ui/chrome/RepeatClickGuard.h"
#include "ui/onboarding/OnboardingFlow.h"
#include "ui/onboarding/OnboardingPages.h"

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace tovra {

class AccessibilityPreferences;
class ClipboardController;
class LoginItem;
class OnboardingStepDots;
class PageSlide;
class Permissions;
class Settings;
class WindowSystem;

// What the first-run flow works with; all outlive the flow.
struct OnboardingServices {
    ClipboardController& controller;
    Permissions& permissions;
    LoginItem& loginItem;
    AccessibilityPreferences& preferences;
    WindowSystem& windowSystem;
    // Where the pages read the global shortcuts they name (and follow their changes); null:
    // they name the defaults.
    Settings* settings = nullptr;
};

// The first-run flow's content: the rail, the page of the current step sliding in the right
// pane, and the footer with Back, the step dots and Continue / Get Started. It owns the
// flow's state. Main thread only.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    // `onClose` is the finish handler, run by "Get Started".
    OnboardingView(const OnboardingServices& services, std::function<void()> onClose, QWidget* parent = nullptr);
    // Pictures: a flow with or without the import step whatever the disk holds.
    OnboardingView(const OnboardingServices& services, std::function<void()> onClose, bool maccyDetected,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;

    const OnboardingFlow& flow() const { return flow_; }
    int step() const { return step_; }
    int previousStep() const { return previousStep_; }
    const OnboardingPageState& state() const { return state_; }
    QWidget* currentPage() const { return page_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* primaryButton() const { return primary_; }
    const OnboardingStepDots& dots() const { return *dots_; }
    // The slide between pages is still running.
    bool isTransitioning() const;
    // While it runs: where the incoming page's picture stands, from the pane's leading edge.
    int slideOffset() const;

    // "Back", "Continue", and "Continue" or "Get Started" as Return runs it.
    void goBack();
    void goForward();
    void primaryAction();
    // Reads both permissions again (the program became active).
    void refreshPermissions();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The window moves when its background (anything that is no control) is dragged.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void changeStep(int to);
    void finish();
    void startImport();
    void showPage(bool slide);
    void updateChrome();
    // The global shortcuts the pages name, from the settings.
    void readShortcutKeys();
    QWidget* buildRail();

    const OnboardingServices services_;
    std::function<void()> onClose_;
    OnboardingFlow flow_;
    int step_ = 0;
    int previousStep_ = 0;
    OnboardingPageState state_;

    QWidget* pane_ = nullptr;
    QPointer<QWidget> page_;
    QVariantAnimation* slide_ = nullptr;
    PageSlide* slidePictures_ = nullptr;
    QList<QLabel*> railNumbers_;
    QList<QLabel*> railTitles_;
    QPushButton* back_ = nullptr;
    RepeatClickGuard clickGuard_;  // Back and the primary button
    QPushButton* primary_ = nullptr;
    OnboardingStepDots* dots_ = nullptr;
    BackgroundDrag drag_;
};

// One capsule per step, the current one wide and in the accent colour.
class OnboardingStepDots : public QWidget {
    Q_OBJECT
public:
    OnboardingStepDots(const AccessibilityPreferences& preferences, int count, QWidget* parent = nullptr);
    int count() const { return count_; }
    int current() const { return current_; }
    void setCurrent(int step);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const AccessibilityPreferences& preferences_;
    int count_;
    int current_ = 0;
    int from_ = 0;
    qreal progress_ = 1;
    QVariantAnimation* animation_;
};

}  // namespace tovra
