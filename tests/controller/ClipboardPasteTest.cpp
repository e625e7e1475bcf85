/*
 * Drives the controller's copy and paste operations against a fake clipboard, keyboard and window
 * switcher, then checks what lies on the clipboard, whether a keystroke went out and which toast
 * the user saw. A paste reads the clip, writes it to the clipboard, asks the remembered target to
 * come forward, waits 150 ms and then posts the keystroke. Tests step into that sequence at a
 * chosen point to lock, switch windows, take the clipboard or damage a file. The fakes count over
 * a whole test, so tables of cases compare with counts taken at the start of a round and put
 * shared state back before the next one.
 */
#include <gtest/gtest.h>

#include "tests/controller/OperationsFixture.h"
#include "tests/support/FileDamage.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::bytesOf;
using test::itemOf;
using test::ShownToast;
using test::waitFor;
using test::withoutMarker;

// Expected when the program may not post keys: the clip is on the clipboard and the user has to
// finish the paste.
const QString kPressToPaste = QStringLiteral("Copied \u2014 press Ctrl+V to paste");
// Expected when keys may be posted but the keystroke cannot reach the target: another window is in
// front, the target quit, none was remembered, or posting failed.
const QString kSelectYourApp = QStringLiteral("Copied \u2014 select your app and press Ctrl+V");
const QString kCouldNotRead = QStringLiteral("Couldn\u2019t read that clip");
const QString kKeysHeld = QStringLiteral("Not pasted \u2014 keys were still held. Press Ctrl+V to paste");
// Unlike the texts above, this one does not suggest Ctrl+V: the clipboard holds another program's
// content by now, and pressing it would paste that.
const QString kClipboardTaken = QStringLiteral("Not pasted \u2014 the clipboard changed");

// Gives the tests the state in which a user picks a clip: permission to post keys granted, the
// editor remembered as target, and this program's own panel in front.
class ClipboardPasteTest : public test::OperationsTest {
protected:
    // The order matters: rememberPasteTarget takes the application in front at the moment of the
    // call, so the editor has to be there first and our own panel may come forward only
    // afterwards.
    void SetUp() override {
        OperationsTest::SetUp();
        keyboard.setTrusted(true);
        frontmost.setFrontmost(editor);
        controller->rememberPasteTarget();
        frontmost.setFrontmost(self);  // our own panel is in front while the user chooses
    }

    // The paste's read has come back and the target was asked to come forward.
    bool waitForActivation(std::size_t count = 1) {
        // The count is the total since the test began, not since the last paste, so a test waiting
        // for its second paste has to ask for 2.
        return waitFor([&] { return frontmost.activations().size() >= count; });
    }

    // The three applications differ in identifier, name and both numbers, so a comparison cannot
    // take one for another.
    const RunningApplication editor = FakeFrontmostApplication::makeApplication("org.gnome.TextEditor", "Text Editor", 42, 7);
    const RunningApplication browser = FakeFrontmostApplication::makeApplication("org.mozilla.firefox", "Firefox", 43, 8);
    const RunningApplication self = FakeFrontmostApplication::makeApplication("app.tovra", "Tovra", 44, 9);
};

TEST_F(ClipboardPasteTest, PasteWritesTheStoredItemsActivatesWaitsAndPostsTheKeystroke) {
    // Two separate items rather than one item in two formats, to show that a paste keeps the item
    // boundaries and their order.
    const Clip clip = storeItems({itemOf("public.html", "<b>Hi</b>"), itemOf(PasteAction::plainTextType, "second")});
    storeText("copied last");  // so that writing the clip back would not be a mere repeat
    const auto writesBefore = pasteboard.writes().size();

    controller->paste(clip);
    ASSERT_TRUE(waitForActivation());
    EXPECT_EQ(frontmost.activations().back(), editor);
    EXPECT_EQ(pasteboard.writes().size(), writesBefore + 1);
    EXPECT_EQ(keyboard.pasteAttempts(), 0) << "the keystroke waits for the window switch";

    // 149 ms and then 1 ms pin the delay at exactly 150 ms: a shorter one fails the first check, a
    // longer one the second.
    scheduler.advance(149ms);
    EXPECT_EQ(keyboard.pasteAttempts(), 0);
    scheduler.advance(1ms);
    EXPECT_EQ(keyboard.pastesPosted(), 1);
    ASSERT_EQ(toasts.shown.size(), 1u);
    EXPECT_EQ(toasts.shown[0], (ShownToast{"Pasted", "checkmark.circle.fill", std::nullopt, std::nullopt}));

    // Both items went back, each with the marker, and our write is not captured as a new clip:
    // a copy made after it is stored and published, and nothing else is.
    const auto written = withoutMarker(pasteboard.content());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1], itemOf(PasteAction::plainTextType, "second"));
    const auto clipsBefore = controller->recentClips().size();
    // Gives capture time to notice the paste's own write before the next copy replaces it. Had
    // that write been taken for a new clip, the count below would grow by more than one.
    scheduler.advance(400ms);
    storeText("copied afterwards");
    ASSERT_TRUE(test::settle(controller->prepareForTermination()));  // waits for every store accepted
    // Refreshed after the stores have finished, since a list read earlier could lack the last copy
    // and give too low a count.
    ASSERT_TRUE(test::settle(controller->refresh()));
    EXPECT_EQ(controller->recentClips().size(), clipsBefore + 1);
}

TEST_F(ClipboardPasteTest, DeliveryOutcomes) {
    struct Case {
        const char* name;
        // Runs after the target was asked to come forward and before the 150 ms have passed. The
        // case without permission skips it, because no activation happens there.
        std::function<void(const RunningApplication& target)> duringWait;
        bool trusted;
        QString toast;  // empty: no toast at all
        int posted;
        bool clipStays = true;  // on the clipboard, whatever came of the keystroke
    };
    const Case cases[] = {
        {"target in front", [](const RunningApplication&) {}, true, "Pasted", 1},
        // Its keystroke would paste the other program's content under our "Pasted".
        {"another program took the clipboard",
         [&](const RunningApplication&) { pasteboard.copyTextFromOtherApplication("theirs"); }, true, kClipboardTaken, 0,
         false},
        {"another program took the clipboard, its content not read yet",
         [&](const RunningApplication&) {
             // The clipboard has changed hands here, but its content cannot be read until
             // finishSlowCopy. The paste has to notice the change of owner without waiting for the
             // content.
             pasteboard.copySlowlyFromOtherApplication({FakePasteboard::textItem("theirs, slowly")});
         },
         true, kClipboardTaken, 0, false},
        {"user switched to another application",
         [&](const RunningApplication&) { frontmost.setFrontmost(browser); }, true, kSelectYourApp, 0},
        {"target quit", [&](const RunningApplication& target) { frontmost.terminate(target); }, true, kSelectYourApp,
         0},
        {"keystroke could not be posted", [&](const RunningApplication&) { keyboard.setPostFails(true); }, true,
         kSelectYourApp, 0},
        {"locked during the wait", [&](const RunningApplication&) { controller->lock(); }, true, "", 0},
        {"no permission to post keys", [](const RunningApplication&) {}, false, kPressToPaste, 0},
    };
    // Raised before use, so the first target gets 101 in both number fields, the next 102 and so
    // on. A new target per round is needed because one case terminates its own.
    std::uint64_t handle = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++handle;
        const RunningApplication target = FakeFrontmostApplication::makeApplication(
            "org.example.target", "Target", static_cast<std::int64_t>(handle), handle);
        // The case that locks leaves the controller locked, and the round after it could not store
        // a clip.
        unlock(*controller);
        ASSERT_TRUE(controller->isUnlocked());
        frontmost.setFrontmost(target);
        controller->rememberPasteTarget();
        frontmost.setFrontmost(self);
        keyboard.setTrusted(c.trusted);
        // Undoes the case in which posting fails, which would otherwise make the later rounds fail
        // for the wrong reason.
        keyboard.setPostFails(false);
        // The first case leaves the total at 1, so the second one's expected 0 has to be the
        // difference 1 - 1 and not the total itself.
        const int postedBefore = keyboard.pastesPosted();
        // The text names the case, so a clip left on the clipboard by an earlier round cannot pass
        // for this round's.
        const std::string text = std::string("text for ") + c.name;
        const Clip clip = storeText(text);
        const std::size_t activations = frontmost.activations().size();

        controller->paste(clip);
        // Without permission the target is not asked to come forward and no delay runs: the toast
        // follows the write, so it is the event to wait for.
        if (c.trusted) {
            ASSERT_TRUE(waitForActivation(activations + 1));
            c.duringWait(target);
            scheduler.advance(150ms);
        } else {
            ASSERT_TRUE(waitFor([&] { return !toasts.shown.empty(); }));
        }
        EXPECT_EQ(keyboard.pastesPosted() - postedBefore, c.posted);
        // Storing a copy shows a toast of its own. It is taken out so that the checks below see
        // what the paste reported and nothing else.
        std::erase_if(toasts.shown, [](const ShownToast& toast) { return toast.message == "Saved to Tovra"; });
        if (c.toast.isEmpty()) {
            EXPECT_TRUE(toasts.shown.empty());
        } else {
            ASSERT_EQ(toasts.shown.size(), 1u);
            EXPECT_EQ(toasts.shown[0].message, c.toast);
        }
        // The clip was written before the delivery began and stays whatever came of it.
        if (c.clipStays) {
            EXPECT_EQ(withoutMarker(pasteboard.content()), std::vector<PasteboardItem>{itemOf(PasteAction::plainTextType, text)});
        }
        // Ends the slow copy of the one case that starts it, so that its pending read does not
        // reach into the next round.
        pasteboard.finishSlowCopy();
        toasts.shown.clear();
    }
}

// The keystroke waits while the user still holds the shortcut's modifiers; what happens in
// that time decides whether it may still go out. Keys still down when the wait runs out, or
// another window in front, mean no keystroke: the clip waits on the clipboard, and the user
// is told it was not pasted.
TEST_F(ClipboardPasteTest, AKeystrokeWaitingForModifiersGoesOutOnlyWithKeysUpAndTheTargetInFront) {
    struct Case {
        const char* name;
        // Chooses pasteAll with a single clip instead of paste. Both have to obey the same rules
        // while the keystroke waits.
        bool stack;
        std::function<void()> duringWait;
        int posted;
        QString toast;  // empty: no toast at all
        bool clipStays = true;
    };
    // Single pastes and stacks agree except in the last pair: when another window comes forward, a
    // single paste tells the user to select the application, while a stack stops without a toast.
    const Case cases[] = {
        {"released in time", false, [] {}, 1, "Pasted"},
        {"another program took the clipboard", false, [&] { pasteboard.copyTextFromOtherApplication("theirs"); }, 0,
         kClipboardTaken, false},
        {"stack, another program took the clipboard", true, [&] { pasteboard.copyTextFromOtherApplication("theirs"); },
         0, kClipboardTaken, false},
        {"locked", false, [&] { controller->lock(); }, 0, ""},
        {"controller gone", false, [&] { controller.reset(); }, 0, ""},
        {"stack, locked", true, [&] { controller->lock(); }, 0, ""},
        {"stack, controller gone", true, [&] { controller.reset(); }, 0, ""},
        {"keys still held when the wait ran out", false, [&] { keyboard.modifierWaitRunsOut(); }, 0, kKeysHeld},
        {"stack, keys still held", true, [&] { keyboard.modifierWaitRunsOut(); }, 0, kKeysHeld},
        {"another window came to the front", false, [&] { frontmost.setFrontmost(browser); }, 0, kSelectYourApp},
        {"stack, another window came to the front", true, [&] { frontmost.setFrontmost(browser); }, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two cases destroy the controller while its keystroke waits, so the round after them
        // needs a new one. The fakes live on, which lets the clipboard still be checked after the
        // controller is gone.
        if (!controller) controller = make();
        unlock(*controller);
        ASSERT_TRUE(controller->isUnlocked());
        frontmost.setFrontmost(editor);
        controller->rememberPasteTarget();
        const Clip clip = storeText(std::string("waiting ") + c.name);
        toasts.shown.clear();
        const int postedBefore = keyboard.pastesPosted();

        // Held before the paste starts, so the keystroke is certain to stop and wait once the
        // delay after the activation is over.
        keyboard.holdModifiers();
        if (c.stack) {
            controller->pasteAll({clip});
        } else {
            controller->paste(clip);
        }
        ASSERT_TRUE(driveUntil([&] { return keyboard.keystrokesWaiting() == 1; }));
        c.duringWait();
        // Also done after the wait has run out or the controller is gone: letting go of the keys
        // then must not send the keystroke late.
        keyboard.releaseModifiers();
        // A keystroke or toast that must not come gives no event to wait for, so a fixed span lets
        // a wrong one appear before the checks.
        settleFor(400ms);

        EXPECT_EQ(keyboard.pastesPosted() - postedBefore, c.posted);
        std::erase_if(toasts.shown, [](const ShownToast& toast) { return toast.message == "Saved to Tovra"; });
        if (c.toast.isEmpty()) {
            // The toast's text is read for the message only when the check fails, which is when
            // the list has a first element.
            EXPECT_TRUE(toasts.shown.empty()) << toasts.shown.front().message.toStdString();
        } else {
            ASSERT_EQ(toasts.shown.size(), 1u);
            EXPECT_EQ(toasts.shown[0].message, c.toast);
        }
        // Whatever came of the keystroke, the clip stays on the clipboard.
        if (c.clipStays) {
            EXPECT_EQ(withoutMarker(pasteboard.content()),
                      std::vector<PasteboardItem>{itemOf(PasteAction::plainTextType, std::string("waiting ") + c.name)});
        }
    }
}

// A second paste asked for while the first waits for its keystroke (two quick-paste shortcuts
// in a row) must not write over the first one's clip: each keystroke pastes its own clip, in
// the order asked for.
TEST_F(ClipboardPasteTest, PastesAskedForTogetherGoOutOneAfterAnotherEachWithItsOwnClip) {
    const Clip first = storeText("first asked");
    const Clip second = storeText("second asked");
    const Clip third = storeText("third asked");
    std::vector<std::string> pastedTexts;
    // Records the clipboard at the very moment of the keystroke, which is what the target would
    // receive. Looking at it afterwards would show the last clip alone and hide a write that came
    // too early. The type check skips entries other than the plain text, such as the marker.
    keyboard.setOnPost([&] {
        for (const PasteboardEntry& entry : pasteboard.content().at(0)) {
            if (entry.uti == PasteAction::plainTextType) pastedTexts.emplace_back(entry.data.begin(), entry.data.end());
        }
    });
    frontmost.setFrontmost(editor);
    controller->paste(first);
    controller->pastePlain(second);
    controller->pasteAll({third, first});
    // Three toasts stand for four keystrokes: the two single pastes report one each, and the stack
    // of two reports once at its end.
    ASSERT_TRUE(driveUntil([&] { return toasts.shown.size() == 3; }));
    EXPECT_EQ(pastedTexts, (std::vector<std::string>{"first asked", "second asked", "third asked", "first asked"}));
    EXPECT_EQ(toasts.shown[0].message, "Pasted");
    EXPECT_EQ(toasts.shown[1].message, "Pasted as text");
    EXPECT_EQ(toasts.shown[2].message, "Pasted 2 clips");

    // A lock drops the pastes still waiting for their turn; later ones run again.
    keyboard.holdModifiers();
    controller->paste(first);
    // One waiting keystroke for two pastes shows that the second has not started its delivery: it
    // waits for the first to finish.
    controller->paste(second);
    ASSERT_TRUE(driveUntil([&] { return keyboard.keystrokesWaiting() == 1; }));
    controller->lock();
    keyboard.releaseModifiers();
    settleFor(400ms);
    // Still the four from above: the lock dropped the paste that was waiting for the keys as well
    // as the one behind it.
    EXPECT_EQ(pastedTexts.size(), 4u);
    unlock(*controller);
    // Shows that the lock leaves the queue usable. If a dropped paste kept its turn, this one
    // would wait behind it for good.
    controller->paste(third);
    ASSERT_TRUE(driveUntil([&] { return pastedTexts.size() == 5; }));
    EXPECT_EQ(pastedTexts.back(), "third asked");
}

// A copy the user made just before a paste, which no capture tick has seen yet, is captured
// before the paste's write replaces it, also when its content is still being read.
TEST_F(ClipboardPasteTest, ACopyMadeJustBeforeAPasteIsCapturedBeforeTheWriteReplacesIt) {
    const Clip clip = storeText("pasted over it");
    frontmost.setFrontmost(editor);
    for (const bool slow : {false, true}) {
        const std::string copied = slow ? "copied just before, read slowly" : "copied just before";
        SCOPED_TRACE(copied);
        toasts.shown.clear();
        // Copies made by other programs do not count as writes, so a higher number means that the
        // paste itself has written.
        const auto writes = pasteboard.writes().size();
        if (slow) {
            pasteboard.copySlowlyFromOtherApplication({FakePasteboard::textItem(copied)});
        } else {
            pasteboard.copyTextFromOtherApplication(copied);
        }
        // No time passes between the copy and this call, so capture has had no chance to see the
        // copy and the paste has to take care of it.
        controller->paste(clip);
        if (slow) {
            settleFor(100ms);
            EXPECT_EQ(pasteboard.writes().size(), writes) << "the write waits for the copy's content";
            pasteboard.finishSlowCopy();
        }
        ASSERT_TRUE(driveUntil([&] { return keyboard.pastesPosted() > 0 && pasteboard.writes().size() > writes; }));
        // The captured copy is stored and listed in its own time, possibly after the keystroke, so
        // its arrival is awaited rather than checked at once.
        ASSERT_TRUE(waitFor([&] {
            const auto& clips = controller->recentClips();
            return std::any_of(clips.begin(), clips.end(), [&](const Clip& c) { return c.preview == copied; });
        }));
        EXPECT_EQ(withoutMarker(pasteboard.content()),
                  std::vector<PasteboardItem>{itemOf(PasteAction::plainTextType, "pasted over it")});
    }
}

TEST_F(ClipboardPasteTest, WithoutPermissionTheSystemPromptIsShownOnceEver) {
    keyboard.setTrusted(false);
    const Clip clip = storeText("hello");
    // Both pastes copy the clip and show the toast, but only the first may bring up the system
    // prompt.
    for (int i = 0; i < 2; ++i) {
        controller->paste(clip);
        ASSERT_TRUE(waitFor([&] { return toasts.shown.size() == static_cast<std::size_t>(i + 1); }));
        EXPECT_EQ(toasts.shown.back(), (ShownToast{kPressToPaste, "command", std::nullopt, std::nullopt}));
    }
    EXPECT_EQ(keyboard.trustRequests(), 1);
    // The settings remember that the prompt was shown, which is what keeps the second paste from
    // asking again.
    EXPECT_TRUE(settings.promptedAccessibility());
    // With no keystroke to follow, raising the target would take the user away from the panel for
    // nothing.
    EXPECT_TRUE(frontmost.activations().empty());
}

TEST_F(ClipboardPasteTest, RememberingTheTarget) {
    frontmost.setFrontmost(self);
    controller->rememberPasteTarget();
    // Our own panel in front leaves the earlier target in place, whereas nothing in front, as
    // below, clears it.
    EXPECT_EQ(controller->pasteTarget(), editor) << "this program never becomes its own target";

    // With nothing in front, the window the user left earlier is neither raised nor typed into:
    // the clip is copied and the user told to pick the application.
    frontmost.setFrontmost(std::nullopt);
    controller->rememberPasteTarget();
    EXPECT_EQ(controller->pasteTarget(), std::nullopt);
    controller->paste(storeText("for nobody"));
    ASSERT_TRUE(driveUntil([&] { return !toasts.shown.empty(); }));
    EXPECT_EQ(toasts.shown.back().message, kSelectYourApp);
    EXPECT_TRUE(frontmost.activations().empty());
    EXPECT_EQ(keyboard.pastesPosted(), 0);

    // An application may lack both identifier and name. It is still a valid target, told apart by
    // its two numbers.
    const RunningApplication anonymous = FakeFrontmostApplication::makeApplication(std::nullopt, std::nullopt, 50, 11);
    frontmost.setFrontmost(anonymous);
    controller->rememberPasteTarget();
    EXPECT_EQ(controller->pasteTarget(), anonymous);
}

TEST_F(ClipboardPasteTest, AMissingOrTamperedPayloadFileIsReportedAndTheClipboardKept) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        bool copyOnly;
    };
    const Case cases[] = {
        {"missing file, paste", [](const fs::path& file) { fs::remove(file); }, false},
        {"tampered file, copy", [](const fs::path& file) { test::flipByte(file, 40); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Clip clip = storeText(std::string(70000, 'x') + c.name);  // large enough for a sealed file
        const auto files = blobFiles();
        // One file in the whole vault means files[0] belongs to this clip. That holds in the
        // second round because the first one deletes its folder at the end, and because the short
        // text stored below gets no file.
        ASSERT_EQ(files.size(), 1u);
        c.damage(files[0]);
        // Puts something else on the clipboard, so that a write of the damaged clip, even a
        // partial one, would show up in the comparison.
        storeText(std::string("what the user had, ") + c.name);
        const auto before = pasteboard.content();

        if (c.copyOnly) {
            controller->copyToClipboard(clip);
        } else {
            controller->paste(clip);
        }
        ASSERT_TRUE(waitFor([&] { return !toasts.shown.empty(); }));
        EXPECT_EQ(toasts.shown[0], (ShownToast{kCouldNotRead, "exclamationmark.triangle.fill", std::nullopt, std::nullopt}));
        EXPECT_EQ(pasteboard.content(), before);
        // The read fails before anything is written, so there must not even be an attempt at the
        // keystroke, which would paste the user's older content.
        EXPECT_EQ(keyboard.pasteAttempts(), 0);
        toasts.shown.clear();
        fs::remove_all(vaultDirectory() / "blobs" / clip.uuid);
    }
}

TEST_F(ClipboardPasteTest, ALockDuringTheReadWritesNothingAndShowsNothing) {
    const Clip clip = storeText("sensitive");
    // Content different from the clip, so that a write coming through after the lock is noticed.
    pasteboard.copyTextFromOtherApplication("untouched");
    const auto before = pasteboard.content();
    struct Case {
        const char* name;
        std::function<void()> start;
    };
    // Five ways to start a read. Each of them has to check for a lock when its read returns, not
    // just when it starts.
    const Case cases[] = {
        {"paste", [&] { controller->paste(clip); }},
        {"copy", [&] { controller->copyToClipboard(clip); }},
        {"paste as text", [&] { controller->pastePlain(clip); }},
        {"paste transformed", [&] { controller->pasteTransformed(clip, Transform::uppercase); }},
        {"paste stack", [&] { controller->pasteAll({clip, clip}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlock(*controller);
        ASSERT_TRUE(controller->isUnlocked());
        c.start();
        controller->lock();  // before the read can come back to the main thread
        settleFor(400ms);
        EXPECT_EQ(pasteboard.content(), before);
        EXPECT_TRUE(toasts.shown.empty());
        EXPECT_EQ(keyboard.pasteAttempts(), 0);
        // A read overtaken by a lock is not a failure: reporting one would put a message on the
        // locked panel.
        EXPECT_TRUE(controller->status().isEmpty());
    }
}

TEST_F(ClipboardPasteTest, CopyShowsTheSourceBadgeAndCopyTextDoesNot) {
    // The application in front while the clip is stored becomes its source, and the toast for a
    // later copy takes the badge from there.
    frontmost.setFrontmost(browser);
    const Clip clip = storeText("from the browser");
    controller->copyToClipboard(clip);
    ASSERT_TRUE(waitFor([&] { return !toasts.shown.empty(); }));
    EXPECT_EQ(toasts.shown[0], (ShownToast{"Copied", "checkmark.circle.fill", QString("org.mozilla.firefox"), QString("Firefox")}));

    // Bare text has no stored clip behind it and so no source to show. Nothing is read from the
    // vault either, so the toast is there as soon as the call returns.
    controller->copyText("#FF8800");
    EXPECT_EQ(toasts.shown.back(), (ShownToast{"Copied", "checkmark.circle.fill", std::nullopt, std::nullopt}));
    EXPECT_EQ(withoutMarker(pasteboard.content()), std::vector<PasteboardItem>{itemOf(PasteAction::plainTextType, "#FF8800")});
    EXPECT_EQ(keyboard.pasteAttempts(), 0);
    EXPECT_TRUE(frontmost.activations().empty());

    controller->lock();
    controller->copyText("while locked");
    // The clipboard still holds the colour from before the lock: a locked controller refuses even
    // text that does not come from the vault.
    EXPECT_EQ(withoutMarker(pasteboard.content()), std::vector<PasteboardItem>{itemOf(PasteAction::plainTextType, "#FF8800")});
}

TEST_F(ClipboardPasteTest, TextPastes) {
    // Stored without a plain text version, so the text has to be worked out from the RTF. The
    // spaces after \ansi and \b end those control words and vanish, while the one after Hello is
    // text, which gives "Hello world" with a single space.
    const Clip rtf = storeItems({itemOf("public.rtf", "{\\rtf1\\ansi Hello \\b world\\b0}")});
    const Clip json = storeText("{\"b\":1}");
    const Clip notBase64 = storeText("not base64 !!");
    // Holds no text in any form, so pasting it as text has nothing to write.
    const Clip image = storeItems({{{"public.png", Bytes{0x89, 'P', 'N', 'G', 0xff, 0xfe, 0x00}}}});

    controller->pastePlain(rtf);
    ASSERT_TRUE(waitForActivation(1));
    EXPECT_EQ(withoutMarker(pasteboard.content()), std::vector<PasteboardItem>{itemOf(PasteAction::plainTextType, "Hello world")});
    // Lets the first paste post its keystroke and finish. The next one would otherwise wait for
    // its turn and not reach the second activation.
    scheduler.advance(150ms);
    EXPECT_EQ(toasts.shown.back().message, "Pasted as text");

    controller->pasteTransformed(json, Transform::jsonPretty);
    ASSERT_TRUE(waitForActivation(2));
    EXPECT_EQ(withoutMarker(pasteboard.content()),
              std::vector<PasteboardItem>{itemOf(PasteAction::plainTextType, "{\n  \"b\" : 1\n}")});
    scheduler.advance(150ms);
    EXPECT_EQ(toasts.shown.back().message, "Pasted");
    EXPECT_EQ(keyboard.pastesPosted(), 2);

    // A transform that fails and an image without text leave the clipboard alone.
    const auto before = pasteboard.content();
    toasts.shown.clear();
    controller->pasteTransformed(notBase64, Transform::base64Decode);
    // A failed transform is reported in the status and not as a toast, so the status is what shows
    // that it has ended.
    ASSERT_TRUE(waitFor([&] { return controller->status() == "Transform failed"; }));
    controller->pastePlain(image);
    settleFor(300ms);
    EXPECT_EQ(pasteboard.content(), before);
    EXPECT_TRUE(toasts.shown.empty());
    // Still the two activations of the successful pastes: without text to paste, no window is
    // brought forward.
    EXPECT_EQ(frontmost.activations().size(), 2u);
}

TEST_F(ClipboardPasteTest, AStackPastesEveryReadableClipAndCountsOnlyRealPastes) {
    const Clip first = storeText("one");
    const Clip broken = storeText(std::string(70000, 'b'));
    const Clip third = storeText("three");
    // Removes the stored payload but leaves the test's Clip as it was, so the stack finds out only
    // when it tries to read this one.
    fs::remove_all(vaultDirectory() / "blobs" / broken.uuid);

    std::vector<std::string> pastedTexts;
    keyboard.setOnPost([&] {
        for (const PasteboardEntry& entry : pasteboard.content().at(0)) {
            if (entry.uti == PasteAction::plainTextType) pastedTexts.emplace_back(entry.data.begin(), entry.data.end());
        }
    });
    controller->pasteAll({first, broken, third});
    ASSERT_TRUE(driveUntil([&] { return !toasts.shown.empty(); }));
    // The unreadable clip in the middle is passed over without ending the stack, and the toast
    // counts the two keystrokes that went out, not the three clips asked for.
    EXPECT_EQ(pastedTexts, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(toasts.shown[0], (ShownToast{"Pasted 2 clips", "checkmark.circle.fill", std::nullopt, std::nullopt}));

    // Nothing pasted is never reported as pasted.
    struct Case {
        const char* name;
        std::vector<Clip> stack;
        bool postFails;
        QString toast;
    } cases[] = {
        {"keystrokes not posted", {first, third}, true, kSelectYourApp},
        {"nothing readable", {broken, broken}, false, kCouldNotRead},
    };
    for (const Case& c : cases) {
        toasts.shown.clear();
        // Set in both rounds, so the second one fails because of its unreadable clips and not
        // because posting still fails.
        keyboard.setPostFails(c.postFails);
        controller->pasteAll(c.stack);
        ASSERT_TRUE(driveUntil([&] { return !toasts.shown.empty(); })) << c.name;
        EXPECT_EQ(toasts.shown[0].message, c.toast) << c.name;
    }
}

TEST_F(ClipboardPasteTest, AStackStopsSilentlyWhenFocusMovesAndNeedsThePermission) {
    const Clip first = storeText("one");
    const Clip second = storeText("two");

    // The user clicks into another application before the first keystroke.
    frontmost.setActivationBringsToFront(false);
    // Activating the editor no longer raises it, so the browser stays in front when the stack is
    // about to post.
    frontmost.setFrontmost(browser);
    controller->pasteAll({first, second});
    ASSERT_TRUE(driveUntil([&] { return !frontmost.activations().empty(); }));
    settleFor(500ms);
    EXPECT_EQ(keyboard.pasteAttempts(), 0);
    EXPECT_TRUE(toasts.shown.empty());
    // The first clip was written before the window check stopped the stack. The second must not
    // follow, since each clip is written only when its turn comes.
    EXPECT_EQ(withoutMarker(pasteboard.content()), std::vector<PasteboardItem>{itemOf(PasteAction::plainTextType, "one")});

    keyboard.setTrusted(false);
    const auto writes = pasteboard.writes().size();
    controller->pasteAll({first, second});
    // Checked without waiting: the stack is turned down inside the call, before any clip is read.
    ASSERT_EQ(toasts.shown.size(), 1u);
    EXPECT_EQ(toasts.shown[0], (ShownToast{"Enable Accessibility to paste stacks", "command", std::nullopt, std::nullopt}));
    // A single paste without permission still copies its clip for the user to paste by hand. That
    // cannot work for a stack, because the clipboard holds one clip at a time, so nothing is
    // written.
    EXPECT_EQ(pasteboard.writes().size(), writes);
    EXPECT_EQ(keyboard.trustRequests(), 1);
}

TEST_F(ClipboardPasteTest, PasteRecentCountsByCaptureTimeAndIgnoresIndicesOutOfRange) {
    const Clip older = storeText("older");
    storeText("newer");
    ASSERT_TRUE(test::settle(controller->setPinned({older.id}, true)));
    ASSERT_EQ(controller->recentClips().at(0).preview, "older") << "pinned clips are listed first";

    frontmost.setFrontmost(editor);
    // Index 0 means the latest capture, "newer", although the pinned "older" is at position 0 of
    // the list.
    controller->pasteRecent(0);
    ASSERT_TRUE(waitForActivation());
    EXPECT_EQ(withoutMarker(pasteboard.content()), std::vector<PasteboardItem>{itemOf(PasteAction::plainTextType, "newer")});

    const auto writes = pasteboard.writes().size();
    frontmost.setFrontmost(browser);
    // With two clips stored the valid indices are 0 and 1, so 2 is the first one past the end and
    // -1 the first one before the start.
    controller->pasteRecent(2);
    controller->pasteRecent(-1);
    settleFor(300ms);
    EXPECT_EQ(pasteboard.writes().size(), writes);
    EXPECT_EQ(controller->pasteTarget(), browser) << "the target is remembered even then";
}

}  // namespace
}  // namespace tovra
