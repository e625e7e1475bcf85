#include "ui/onboarding/OnboardingScreenshots.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/chrome/WidgetRender.h"
#include "ui/onboarding/FeedbackSheet.h"
#include "ui/onboarding/ReleaseNotesView.h"

namespace tovra {
namespace {

// Answers the sheet's exchanges as the picture needs: the lookup asks for the attribution link;
// a submission is held until answered.
class ScriptedFeedbackTransport final : public FeedbackTransport {
public:
    bool available() const override { return true; }
    QString base() const override { return QStringLiteral("https://feedback.example"); }
    void lookupProject(QObject*, std::function<void(std::optional<bool>)> done) override { done(true); }
    void submit(const FeedbackReport&, QObject*, std::function<void(FeedbackOutcome)> done) override {
        pending = std::move(done);
    }
    std::function<void(FeedbackOutcome)> pending;
};

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace

QStringList renderOnboardingScreenshots(const OnboardingServices& services, const QString& directory) {
    QStringList written;
    auto save = [&](QWidget& widget, const QString& name) {
        // Shown off screen so every nested layout takes its final geometry.
        widget.setAttribute(Qt::WA_DontShowOnScreen);
        widget.show();
        settle();
        const QString path = directory + '/' + name + QStringLiteral(".png");
        if (saveWidgetRender(widget, path)) written << path;
    };

    {
        OnboardingView view(services, [] {}, true);
        const char* names[] = {"welcome", "shortcut", "accessibility", "screenshots", "import", "done"};
        for (int step = 0; step < view.flow().stepCount(); ++step) {
            save(view, QStringLiteral("onboarding-") + QString::fromUtf8(names[step]));
            view.goForward();
            // Let the slide come to rest before the next picture.
            QElapsedTimer waited;
            waited.start();
            while (view.isTransitioning() && waited.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    {
        ReleaseNotesView view(services.preferences, services.windowSystem, [] {});
        save(view, QStringLiteral("whats-new-shown"));
    }

    ScriptedFeedbackTransport transport;
    auto sheetIn = [&](const std::function<void(FeedbackSheet&)>& prepare, const QString& state) {
        FeedbackSheet sheet(transport, services.preferences, services.windowSystem);
        sheet.model().start();
        prepare(sheet);
        save(sheet, QStringLiteral("feedback-") + state);
        transport.pending = nullptr;
    };
    const QString report = QStringLiteral("The launcher opens on the wrong screen when two monitors are attached.");
    auto type = [&](FeedbackSheet& sheet, const QString& email) {
        sheet.messageEditor()->setPlainText(report);
        sheet.emailField()->setText(email);
    };
    sheetIn([&](FeedbackSheet& sheet) { type(sheet, QString()); }, QStringLiteral("editing"));
    sheetIn(
        [&](FeedbackSheet& sheet) {
            type(sheet, QStringLiteral("me@example"));
            sheet.model().submit();
        },
        QStringLiteral("invalid-email"));
    sheetIn(
        [&](FeedbackSheet& sheet) {
            type(sheet, QStringLiteral("me@example.org"));
            sheet.model().setRating(3);
            sheet.model().submit();
        },
        QStringLiteral("sending"));
    sheetIn(
        [&](FeedbackSheet& sheet) {
            type(sheet, QString());
            sheet.model().submit();
            if (transport.pending) transport.pending(FeedbackOutcome::delivered);
        },
        QStringLiteral("sent"));
    sheetIn(
        [&](FeedbackSheet& sheet) {
            type(sheet, QString());
            sheet.model().submit();
            if (transport.pending) transport.pending(FeedbackOutcome::failedInTransit);
        },
        QStringLiteral("failed"));
    return written;
}

}  // namespace tovra
