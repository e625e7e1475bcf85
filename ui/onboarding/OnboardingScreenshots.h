#pragma once
#include <QString>
#include <QStringList>

#include "ui/onboarding/OnboardingView.h"

namespace tovra {

// Renders the first-run flow's every step (onboarding-<step>.png, with the import step), the
// what's-new window (whats-new-shown.png) and the feedback sheet in each state
// (feedback-editing, -invalid-email, -sending, -sent, -failed) into `directory`, offscreen.
// The sheet talks to a scripted stand-in, never the network. Returns the files written.
QStringList renderOnboardingScreenshots(const OnboardingServices& services, const QString& directory);

}  // namespace tovra
