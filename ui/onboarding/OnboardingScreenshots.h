#pragma once
#include <QImage>
#include <QString>
#include <QStringList>

#include "ui/onboarding/OnboardingView.h"

namespace tovra {

class ScreenshotTool;
class SyntheticKeyboard;

// Offscreen pictures of the first-run flow, the what's-new window and the feedback sheet
// (`make screenshots` and tests). The sheet talks to a scripted stand-in, never the network.
namespace OnboardingPictures {

// The flow's steps with the import step, in order: "welcome", "shortcut", "accessibility",
// "screenshots", "import", "done".
const QStringList& stepStates();
QImage step(const OnboardingServices& services, int step);
QImage whatsNew(AccessibilityPreferences& preferences, WindowSystem& windowSystem);
// "editing", "invalid-email", "sending", "sent", "failed".
const QStringList& feedbackStates();
QImage feedback(AccessibilityPreferences& preferences, WindowSystem& windowSystem, const QString& state);

}  // namespace OnboardingPictures

// Writes every picture above into `directory` as onboarding-<step>.png, whats-new-shown.png
// and feedback-<state>.png; returns the files written.
QStringList renderOnboardingScreenshots(const OnboardingServices& services, const QString& directory);

}  // namespace tovra
