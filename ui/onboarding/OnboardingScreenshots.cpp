/*
 * Builds each widget afresh, drives it into a named state through its ordinary methods, and
 * renders it to an image that is saved as a PNG. The feedback exchanges are answered by direct
 * calls, and pending layout requests are delivered by hand before rendering, so no event loop has
 * to run in between. The state lists supply both the loop over the pictures and the file names, so
 * a new state needs an entry in its list and a way to reach it in step() or feedback().
 */
#include "ui/onboarding/OnboardingScreenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/chrome/WidgetRender.h"
#include "ui/onboarding/FeedbackSheet.h"
#include "ui/onboarding/ReleaseNotesView.h"

namespace tovra::OnboardingPictures {
namespace {

// Answers the sheet's exchanges as the picture needs: the lookup asks for the attribution link;
// a submission is held until answered.
class ScriptedFeedbackTransport final : public FeedbackTransport {
public:
    bool available() const override { return true; }
    QString base() const override { return QStringLiteral("https://feedback.example"); }
    void lookupProject(QObject*, std::function<void(std::optional<bool>)> done) override { done(true); }
    void submit(const FeedbackReport&, QObject*, std::function<void(FeedbackOutcome)> done) override {
        // Kept rather than called, so the exchange stays open until feedback() plays an outcome.
        pending = std::move(done);
    }
    // Empty until submit() is called, which is why feedback() tests it before each use.
    std::function<void(FeedbackOutcome)> pending;
};

// Shown off screen so every nested layout takes its final geometry. Only layout requests are
// delivered here: the caller's own queued work stays queued.
QImage picture(QWidget& widget) {
    // Has to precede show(), or the widget would appear on the screen.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    // A picture closing is no reason for the program to end.
    widget.setAttribute(Qt::WA_QuitOnClose, false);
    widget.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return renderWidget(widget);
}

}  // namespace

const QStringList& stepStates() {
    static const QStringList states{"welcome", "shortcut", "accessibility", "screenshots", "import", "done"};
    return states;
}

QImage step(const OnboardingServices& services, int step) {
    // The explicit true forces the import step, so the index matches stepStates() whatever is
    // installed: step 2 takes two forward moves and gives "accessibility".
    OnboardingView view(services, [] {}, true);
    // Stepped while hidden, the pages swap without sliding.
    for (int i = 0; i < step; ++i) view.goForward();
    return picture(view);
}

QImage whatsNew(AccessibilityPreferences& preferences, WindowSystem& windowSystem) {
    ReleaseNotesView view(preferences, windowSystem, [] {});
    return picture(view);
}

const QStringList& feedbackStates() {
    static const QStringList states{"editing", "invalid-email", "sending", "sent", "not-confirmed", "failed"};
    return states;
}

QImage feedback(AccessibilityPreferences& preferences, WindowSystem& windowSystem, const QString& state) {
    ScriptedFeedbackTransport transport;
    FeedbackSheet sheet(transport, preferences, windowSystem, QStringLiteral("support@tovra.example"));
    sheet.model().start();
    sheet.messageEditor()->setPlainText(
        QStringLiteral("The launcher opens on the wrong screen when two monitors are attached."));
    if (state == "invalid-email") sheet.emailField()->setText(QStringLiteral("me@example"));
    if (state == "sending") {
        sheet.emailField()->setText(QStringLiteral("me@example.org"));
        sheet.model().setRating(3);
    }
    // The form is filled in before this point, so the submission meets its final contents.
    // "sending" gets no answer below and is pictured with its exchange still open.
    if (state != "editing") sheet.model().submit();
    if (transport.pending && state == "sent") transport.pending(FeedbackOutcome::delivered);
    if (transport.pending && state == "not-confirmed") transport.pending(FeedbackOutcome::notConfirmed);
    if (transport.pending && state == "failed") transport.pending(FeedbackOutcome::failedInTransit);
    return picture(sheet);
}

}  // namespace tovra::OnboardingPictures

namespace tovra {

QStringList renderOnboardingScreenshots(const OnboardingServices& services, const QString& directory) {
    QStringList written;
    auto save = [&](const QImage& image, const QString& name) {
        const QString path = directory + '/' + name + QStringLiteral(".png");
        // A directory that cannot be made or an image that cannot be written leaves its path out
        // of the returned list; the remaining pictures are still tried.
        if (QDir().mkpath(directory) && image.save(path, "PNG")) written << path;
    };
    const QStringList& steps = OnboardingPictures::stepStates();
    for (int i = 0; i < steps.size(); ++i) save(OnboardingPictures::step(services, i), "onboarding-" + steps[i]);
    save(OnboardingPictures::whatsNew(services.preferences, services.windowSystem), QStringLiteral("whats-new-shown"));
    for (const QString& state : OnboardingPictures::feedbackStates())
        save(OnboardingPictures::feedback(services.preferences, services.windowSystem, state), "feedback-" + state);
    return written;
}

}  // namespace tovra
