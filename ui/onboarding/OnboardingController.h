#pragma once
#include <QObject>
#include <QPointer>

#include <functional>

#include "ui/onboarding/OnboardingView.h"

namespace tovra {

class Settings;

// Owns the first-run window. Closing the window only hides it (the next show() brings it
// back unchanged); finishing with "Get Started" or the shell's panel hook drops it, and the
// next show() starts over. Main thread only.
class OnboardingController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* windowTitle = "Welcome to Tovra";

    OnboardingController(const OnboardingServices& services, Settings& settings, QObject* parent = nullptr);
    ~OnboardingController() override;

    // Called once each time the flow is finished with "Get Started".
    std::function<void()> onFinish;

    // Builds the window when there is none, else brings it back; makes it key and front.
    void show();
    // The shell's panel hook: orders the window out and drops it; nothing is marked done.
    void dropWindow();

    OnboardingView* window() const { return window_; }

private:
    void finish();

    OnboardingServices services_;
    Settings& settings_;
    QPointer<OnboardingView> window_;
};

}  // namespace tovra
