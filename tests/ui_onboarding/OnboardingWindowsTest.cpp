// The what's-new window through the real window factory, the feedback sheet widget and the
// rendered pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "controller/Settings.h"
#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/ui_onboarding/OnboardingFixture.h"
#include "ui/onboarding/FeedbackSheet.h"
#include "ui/onboarding/OnboardingScreenshots.h"
#include "ui/onboarding/ReleaseNotesView.h"

namespace tovra::test {
namespace {

// Asks the application for its windows instead of the controller, so a window that the controller
// has forgotten but left open is still found. Hidden ones are skipped because a closed window can
// stay in the list until its deferred deletion.
QList<ReleaseNotesView*> releaseNotesWindows() {
    QList<ReleaseNotesView*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* view = qobject_cast<ReleaseNotesView*>(widget); view && view->isVisible()) found << view;
    return found;
}

TEST(ReleaseNotesWindowTest, ShownForEveryStoredReleaseButTheCurrentOneThroughTheRealWindow) {
    FakeAccessibilityPreferences preferences;
    FakeWindowSystem windows(false);
    struct Row {
        std::optional<QString> stored;
        bool shown;
    };
    // The stored release is compared for equality, not by version order: 2.10.0 is later than
    // 2.1.0 and still brings up the window.
    for (const Row& row : std::vector<Row>{{std::nullopt, true}, {"2.0.9", true}, {"2.10.0", true}, {"2.1.0", false}}) {
        SCOPED_TRACE(row.stored.value_or("<unset>").toStdString());
        QTemporaryDir dir;
        Settings settings(dir.filePath("Tovra.conf"));
        // The unset row writes nothing, which is how a fresh settings file looks.
        if (row.stored) settings.setLastReleaseAcknowledged(*row.stored);
        ReleaseNotesController controller(settings, releaseNotesWindowFactory(preferences, windows));
        controller.showIfNeeded();
        const QList<ReleaseNotesView*> shown = releaseNotesWindows();
        // Has to stop the test on a mismatch, since shown[0] is read below and would be out of
        // range in an empty list.
        ASSERT_EQ(shown.size(), row.shown ? 1 : 0);
        EXPECT_EQ(controller.window() != nullptr, row.shown);
        // Holds in every row: the first three have it written as the window opens, and the last
        // had it stored already.
        EXPECT_EQ(settings.lastReleaseAcknowledged(), std::optional<QString>("2.1.0"));
        if (!row.shown) continue;
        EXPECT_EQ(shown[0]->windowTitle(), "What’s new in Tovra 2.1");
        EXPECT_EQ(shown[0]->size(), QSize(560, 540));
        // Return runs "Let’s go": the window goes and the controller drops it.
        QPointer<ReleaseNotesView> view = shown[0];
        QTest::keyClick(view.data(), Qt::Key_Return);
        // The controller lets go at once, but the widget is deleted later from the event loop, so
        // its end is awaited through the QPointer, which turns null with it.
        EXPECT_EQ(controller.window(), nullptr);
        EXPECT_TRUE(waitFor([&] { return view.isNull(); }));
        // A second call in the same run shows nothing: the release is acknowledged.
        controller.showIfNeeded();
        EXPECT_TRUE(releaseNotesWindows().isEmpty());
    }
}

TEST(ReleaseNotesWindowTest, ThePanelHookClosesTheWindow) {
    FakeAccessibilityPreferences preferences;
    FakeWindowSystem windows(false);
    QTemporaryDir dir;
    Settings settings(dir.filePath("Tovra.conf"));
    ReleaseNotesController controller(settings, releaseNotesWindowFactory(preferences, windows));
    controller.showIfNeeded();
    ASSERT_EQ(releaseNotesWindows().size(), 1);
    QPointer<ReleaseNotesView> view = releaseNotesWindows()[0];
    controller.dropWindow();
    // Hidden by the time dropWindow() returns, though the object itself may live until the event
    // loop deletes it.
    EXPECT_TRUE(releaseNotesWindows().isEmpty());
    EXPECT_TRUE(waitFor([&] { return view.isNull(); }));
    EXPECT_EQ(settings.lastReleaseAcknowledged(), std::optional<QString>("2.1.0"));
}

// Holds each submission until the test answers it.
class HeldTransport final : public FeedbackTransport {
public:
    bool available() const override { return true; }
    QString base() const override { return QStringLiteral("https://feedback.example"); }
    // Never calls back, so a sheet that asks for the project gets no answer in these tests.
    void lookupProject(QObject*, std::function<void(std::optional<bool>)>) override {}
    // Keeps the report and the callback and returns at once, which leaves the sheet in its sending
    // state for as long as the test likes. A second submission would replace the held callback.
    void submit(const FeedbackReport& report, QObject*, std::function<void(FeedbackOutcome)> done) override {
        reports.push_back(report);
        pending = std::move(done);
    }
    std::vector<FeedbackReport> reports;
    // Empty until something is submitted, and calling an empty std::function throws. The tests
    // therefore assert that a report has arrived before they answer it.
    std::function<void(FeedbackOutcome)> pending;
};

TEST(FeedbackSheetTest, NothingDismissesTheSheetWhileSending) {
    FakeAccessibilityPreferences preferences;
    FakeWindowSystem windows(false);
    HeldTransport transport;
    // No owner is given here: the sheet deletes itself after it is dismissed, and the QPointer
    // shows when that has happened.
    QPointer<FeedbackSheet> sheet = new FeedbackSheet(transport, preferences, windows);
    int dismissed = 0;
    QObject::connect(sheet.data(), &FeedbackSheet::dismissed, [&] { ++dismissed; });
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.data()));

    EXPECT_FALSE(sheet->sendButton()->isEnabled());
    // The spaces and the line break around the text are there to show that the report carries the
    // trimmed message.
    sheet->messageEditor()->setPlainText(QStringLiteral("  The launcher is slow  \n"));
    ASSERT_TRUE(sheet->sendButton()->isEnabled());
    sheet->sendButton()->click();
    ASSERT_EQ(transport.reports.size(), 1u);
    EXPECT_EQ(transport.reports[0].message, "The launcher is slow");
    EXPECT_EQ(transport.reports[0].appVersion, "2.1.0");  // the program's own version, as it greets the user
    EXPECT_EQ(sheet->sendButton()->text(), "Sending…");
    EXPECT_FALSE(sheet->sendButton()->isEnabled());
    EXPECT_FALSE(sheet->closeButton()->isEnabled());

    // "Close", Escape, the window manager's close and a second send all do nothing.
    sheet->closeButton()->click();
    QTest::keyClick(sheet.data(), Qt::Key_Escape);
    sheet->close();
    sheet->sendButton()->click();
    // Lets queued events run, so that a close which was only posted would show up in the checks
    // below.
    QCoreApplication::processEvents();
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(transport.reports.size(), 1u);
    EXPECT_EQ(dismissed, 0);

    // Answers the held submission on this thread. The sheet has switched from the form to the
    // thanks by the time the call returns, so nothing is awaited.
    transport.pending(FeedbackOutcome::delivered);
    EXPECT_TRUE(sheet->thanksView()->isVisible());
    EXPECT_FALSE(sheet->formView()->isVisible());
    // The message is cleared only on delivery; after a failure it has to stay, as the next test
    // checks.
    EXPECT_TRUE(sheet->messageEditor()->toPlainText().isEmpty());
    EXPECT_TRUE(sheet->closeButton()->isEnabled());
    sheet->doneButton()->click();
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(waitFor([&] { return sheet.isNull(); }));
}

TEST(FeedbackSheetTest, FailuresKeepTheReportAndEscapeClosesWhenIdle) {
    FakeAccessibilityPreferences preferences;
    FakeWindowSystem windows(false);
    HeldTransport transport;
    QPointer<FeedbackSheet> sheet = new FeedbackSheet(transport, preferences, windows);
    sheet->show();
    sheet->messageEditor()->setPlainText(QStringLiteral("Broken"));
    // An address that fails the check stops the sending before the transport is reached, so no
    // report is recorded.
    sheet->emailField()->setText(QStringLiteral("me@example"));
    sheet->sendButton()->click();
    EXPECT_TRUE(transport.reports.empty());
    EXPECT_TRUE(sheet->errorLabel()->isVisible());
    EXPECT_EQ(sheet->errorLabel()->text(), "Enter a valid email, or leave it empty.");

    // Spaces around a valid address do not make it invalid, and the field keeps them as typed,
    // which is checked after the failure.
    sheet->emailField()->setText(QStringLiteral(" me@example.org "));
    sheet->sendButton()->click();
    ASSERT_EQ(transport.reports.size(), 1u);
    EXPECT_FALSE(sheet->errorLabel()->isVisible()) << "the message clears as the submission starts";
    // A failure brings the form back with its contents, so the user can send again without
    // retyping anything.
    transport.pending(FeedbackOutcome::failedInTransit);
    EXPECT_EQ(sheet->errorLabel()->text(),
              "Couldn’t confirm delivery. Check your connection before retrying; your message is still here.");
    EXPECT_EQ(sheet->messageEditor()->toPlainText(), "Broken");
    EXPECT_EQ(sheet->emailField()->text(), " me@example.org ");
    EXPECT_TRUE(sheet->sendButton()->isEnabled());
    // With the two-line message showing, the form still fits: nothing overlaps the editor.
    QCoreApplication::processEvents();
    EXPECT_GT(sheet->emailField()->geometry().top(), sheet->messageEditor()->geometry().bottom());
    // Both positions are mapped to the sheet because the two widgets may have different parents.
    // The label's height is added to get its bottom edge, which the button must lie below.
    EXPECT_GT(sheet->sendButton()->mapTo(sheet.data(), QPoint(0, 0)).y(),
              sheet->errorLabel()->mapTo(sheet.data(), QPoint(0, sheet->errorLabel()->height())).y());

    // The same key that did nothing while sending closes the sheet now that no submission is
    // running.
    QTest::keyClick(sheet.data(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return sheet.isNull(); }));
}

TEST_F(OnboardingFixture, PicturesOfEveryStepTheWhatsNewWindowAndEachSheetState) {
    build();
    const QString directory = QStringLiteral(TOVRA_SCREENSHOT_DIR);
    const QStringList written = renderOnboardingScreenshots(*services, directory);
    QStringList names;
    for (const QString& path : written) names << QFileInfo(path).completeBaseName();
    // Compares the order as well as the names. The import picture is expected although this test
    // places no store, so the renderer cannot depend on one being found.
    EXPECT_EQ(names, (QStringList{"onboarding-welcome", "onboarding-shortcut", "onboarding-accessibility",
                                  "onboarding-screenshots", "onboarding-import", "onboarding-done", "whats-new-shown",
                                  "feedback-editing", "feedback-invalid-email", "feedback-sending", "feedback-sent",
                                  "feedback-not-confirmed", "feedback-failed"}));
    for (const QString& path : written) {
        const QImage image(path);
        EXPECT_FALSE(image.isNull()) << path.toStdString();
    }
    // QImage gives its size in device pixels, so dividing by the ratio gives the logical window
    // size: 1640 by 1160 at a ratio of 2 is 820 by 580.
    EXPECT_EQ(QImage(directory + "/onboarding-welcome.png").size() / QImage(directory + "/onboarding-welcome.png").devicePixelRatio(),
              QSize(820, 580));
}

}  // namespace
}  // namespace tovra::test
