#pragma once
#include <QString>
#include <QStringList>

#include <cstdint>

namespace tovra {

// What the first-run flow shows for a step: the page, the highlighted rail row, the footer.
// Pure; the view reads it.
class OnboardingFlow {
public:
    enum class Page { welcome, quickPasteCoach, accessibility, screenRecording, importHistory, done };

    explicit OnboardingFlow(bool maccyDetected) : maccyDetected_(maccyDetected) {}

    bool maccyDetected() const { return maccyDetected_; }
    int stepCount() const { return maccyDetected_ ? 6 : 5; }
    int lastStep() const { return stepCount() - 1; }

    // Any step the buttons never produce shows the closing page.
    Page page(int step) const;
    // The highlighted rail row (0 … 4): the import and closing pages both highlight the fifth.
    static int activeRailRow(int step) { return step >= 0 && step < 5 ? step : 4; }
    bool showsBack(int step) const { return step >= 1; }
    bool finishes(int step) const { return step >= lastStep(); }
    QString primaryTitle(int step) const;

    static const QStringList& railTitles();
    // "Imported 1 clip", "Imported 12 clips", or the nothing-to-import text for 0 and below.
    static QString importResultText(std::int64_t count);

private:
    bool maccyDetected_;
};

}  // namespace tovra
