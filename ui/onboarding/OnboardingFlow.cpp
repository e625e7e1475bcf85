/*
 * Turns a step number into a page, a button title and the import result text. Only step 4 depends
 * on maccyDetected_: with it, step 4 is the import page titled "Continue" and step 5 closes;
 * without it, step 4 is already the last and reads "Get Started".
 */
#include "ui/onboarding/OnboardingFlow.h"

namespace tovra {

OnboardingFlow::Page OnboardingFlow::page(int step) const {
    switch (step) {
        case 0: return Page::welcome;
        case 1: return Page::quickPasteCoach;
        case 2: return Page::accessibility;
        case 3: return Page::screenRecording;
        case 4: return maccyDetected_ ? Page::importHistory : Page::done;
        default: return Page::done;
    }
}

QString OnboardingFlow::primaryTitle(int step) const {
    return finishes(step) ? QStringLiteral("Get Started") : QStringLiteral("Continue");
}

const QStringList& OnboardingFlow::railTitles() {
    // Five titles, matching the rows 0 to 4 that activeRailRow() returns.
    static const QStringList titles{"Welcome", "Your shortcut", "Quick paste", "Screenshots", "Ready to go"};
    return titles;
}

QString OnboardingFlow::importResultText(std::int64_t count) {
    if (count < 1) return QStringLiteral("Nothing to import — you're all caught up");
    return QStringLiteral("Imported %1 clip%2").arg(count).arg(count == 1 ? "" : "s");
}

}  // namespace tovra
