/*
 * Tests the filling of placeholders in a snippet's text, the keeping of snippets in the vault, and
 * the pasting of one into another program. The first part calls expandPlaceholders() directly with
 * a fixed instant, so it needs no controller, only a fixed locale and time zone. The paste tests
 * set up a trusted keyboard and a remembered target first, then check two stages: the pasteboard
 * is written, and the keystroke follows once the scheduler has moved on. Much of their weight is
 * on order, since the clipboard has to be read before the snippet replaces it.
 */
#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "tests/controller/OperationsFixture.h"

namespace tovra {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using test::itemOf;
using test::settle;
using test::waitFor;
using test::withoutMarker;

// US English in UTC for the length of a test, whatever the machine's settings.
class UsEnglishInUtc {
public:
    // The old defaults are saved in the initialiser list, before the body changes them for the
    // whole process. createDefault() returns a copy that the caller owns, while getGMT() stays
    // ICU's own and is only cloned by setDefault().
    UsEnglishInUtc() : locale_(icu::Locale::getDefault()), zone_(icu::TimeZone::createDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale::getUS(), status);
        icu::TimeZone::setDefault(*icu::TimeZone::getGMT());
    }
    ~UsEnglishInUtc() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(locale_, status);
        // adoptDefault() takes ownership of the saved zone, so it must not be deleted here as
        // well.
        icu::TimeZone::adoptDefault(zone_);
    }

private:
    icu::Locale locale_;
    // Owned until the destructor hands it to ICU. A copy of this object would hand over the same
    // pointer twice.
    icu::TimeZone* zone_;
};

TEST(ExpandPlaceholders, FillsDateTimeAndClipboardFromOneInstant) {
    UsEnglishInUtc us;
    // The 59 seconds show that the time is cut to the minute and not rounded: 14:07:59 must give
    // 2:07, not 2:08.
    const Timestamp instant = sys_days{2024y / March / 5} + 14h + 7min + 59s;
    const std::string date = "Mar 5, 2024";
    // A narrow no-break space stands before PM, as in ICU's US English format; an ordinary space
    // would not compare equal.
    const std::string time = "2:07\u202FPM";
    struct Case {
        const char* name;
        std::string body;
        // Goes in after the date and time are filled, so a copied text that itself contains
        // "{time}" is pasted as it stands.
        std::string clipboard;
        std::string expected;
    } cases[] = {
        {"date and time", "{date} at {time}", "", date + " at " + time},
        {"every occurrence", "{date}/{date}", "", date + "/" + date},
        {"only exact names", "{Date} {DATE} { date } {dates} {time", "", "{Date} {DATE} { date } {dates} {time"},
        {"clipboard inserted last", "[{clipboard}]", "{time} and {date}", "[{time} and {date}]"},
        {"empty clipboard disappears", "a{clipboard}b", "", "ab"},
        {"no placeholder", "plain body", "ignored", "plain body"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipboardController::expandPlaceholders(c.body, instant, c.clipboard), c.expected) << c.name;
    }
}

// However often "{clipboard}" stands in the body, the text never grows past the limit.
TEST(ExpandPlaceholders, NothingLargerThanTheLimitIsBuilt) {
    UsEnglishInUtc us;
    const Timestamp instant = sys_days{2024y / March / 5} + 14h;
    std::string many;
    // The body is only 11 x 2,000 = 22,000 bytes, but with a clipboard of 1 MiB it would grow to
    // about 2 GB. The limit therefore has to stop the work before the text is built.
    for (int i = 0; i < 2000; ++i) many += "{clipboard}";
    struct Case {
        const char* name;
        std::string body;
        std::string clipboard;
        // Counts the bytes of the finished text and may be reached but not passed: "<abcd>" is 6
        // and fits, "<abcde>" is 7 and does not. Two dates of 11 bytes make 22, over 15.
        std::size_t limit;
        std::optional<std::string> expected;
    } cases[] = {
        {"exactly the limit", "<{clipboard}>", "abcd", 6, "<abcd>"},
        {"one byte over", "<{clipboard}>", "abcde", 6, std::nullopt},
        {"repeats over", "{clipboard}{clipboard}", "abcd", 6, std::nullopt},
        {"dates over", "{date}{date}", "", 15, std::nullopt},
        {"body alone over", "1234567", "", 6, std::nullopt},
        {"a copy repeated 2,000 times", many, std::string(1 << 20, 'x'), ClipboardController::maxSnippetTextBytes,
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipboardController::expandPlaceholders(c.body, instant, c.clipboard, c.limit), c.expected)
            << c.name;
    }
}

class ClipboardSnippetsTest : public test::OperationsTest {};

TEST_F(ClipboardSnippetsTest, CreateListUpdateAndDelete) {
    ASSERT_TRUE(settle(controller->createSnippet("sig", "Signature", "Best,\nAda")));
    ASSERT_TRUE(settle(controller->createSnippet("Addr", "Address", "1 Main St")));
    auto snippets = controller->loadSnippets();
    ASSERT_TRUE(settle(snippets));
    ASSERT_EQ(snippets.result().size(), 2u);
    EXPECT_EQ(snippets.result()[0].keyword, "Addr") << "ordered by keyword, ignoring case";
    const Snippet sig = snippets.result()[1];

    ASSERT_TRUE(settle(controller->updateSnippet(sig.id, "sig2", "Sig", "Cheers")));
    // The list was loaded before the update, but the id in it still names the same snippet. It has
    // to be loaded again below to show either change.
    ASSERT_TRUE(settle(controller->deleteSnippet(snippets.result()[0].id)));
    snippets = controller->loadSnippets();
    ASSERT_TRUE(settle(snippets));
    ASSERT_EQ(snippets.result().size(), 1u);
    EXPECT_EQ(snippets.result()[0].keyword, "sig2");
    EXPECT_EQ(snippets.result()[0].body, "Cheers");

    // Locked: nothing happens and nothing is reported.
    controller->lock();
    EXPECT_TRUE(controller->createSnippet("x", "x", "x").isFinished());
    // The vault must be open again to look into it; the count of one then shows that the snippet
    // created under the lock was dropped and not merely delayed.
    unlock(*controller);
    snippets = controller->loadSnippets();
    ASSERT_TRUE(settle(snippets));
    EXPECT_EQ(snippets.result().size(), 1u);
    EXPECT_TRUE(toasts.shown.empty());
}

TEST_F(ClipboardSnippetsTest, PastingReadsTheClipboardFirstThenWritesAndDelivers) {
    keyboard.setTrusted(true);
    const RunningApplication mail = FakeFrontmostApplication::makeApplication("org.gnome.Evolution", "Mail", 5, 5);
    frontmost.setFrontmost(mail);
    controller->rememberPasteTarget();
    pasteboard.copyTextFromOtherApplication("order #1234");

    controller->pasteSnippet(Snippet{1, "ref", "Reference", "Re: {clipboard}", {}});
    // Checked before the clock moves: the text is on the pasteboard at once, and only the
    // keystroke waits for the 150 ms.
    EXPECT_EQ(withoutMarker(pasteboard.content()),
              std::vector<PasteboardItem>{itemOf(PasteAction::plainTextType, "Re: order #1234")});
    scheduler.advance(150ms);
    EXPECT_EQ(keyboard.pastesPosted(), 1);
    ASSERT_EQ(toasts.shown.size(), 1u);
    EXPECT_EQ(toasts.shown[0].message, "Pasted snippet");

    controller->lock();
    controller->pasteSnippet(Snippet{1, "ref", "Reference", "while locked", {}});
    // The pasteboard still holds the earlier snippet, so the locked call wrote nothing over it.
    EXPECT_EQ(withoutMarker(pasteboard.content()),
              std::vector<PasteboardItem>{itemOf(PasteAction::plainTextType, "Re: order #1234")});

    // Another program's bytes that are not UTF-8 are no text: written back as the snippet's
    // they would be offered as UTF-8.
    unlock(*controller);
    pasteboard.copyTextFromOtherApplication(std::string("Q\xff\xfeR"));
    controller->pasteSnippet(Snippet{1, "ref", "Reference", "Re: {clipboard}", {}});
    // The placeholder becomes empty while the rest of the snippet is still pasted.
    EXPECT_EQ(withoutMarker(pasteboard.content()), std::vector<PasteboardItem>{itemOf(PasteAction::plainTextType, "Re: ")});
}

// The clipboard is read only for "{clipboard}", and then only once the latest copy is in:
// another program's content is never taken on the spot (a read of it may still be under way).
TEST_F(ClipboardSnippetsTest, TheClipboardIsReadOnlyForThePlaceholderAndOnlyWhenTheLatestCopyIsIn) {
    keyboard.setTrusted(true);
    const RunningApplication mail = FakeFrontmostApplication::makeApplication("org.gnome.Evolution", "Mail", 5, 5);
    frontmost.setFrontmost(mail);
    controller->rememberPasteTarget();
    pasteboard.copyTextFromOtherApplication("older copy");
    // Lets the controller take in this copy first, so that its own read is already in the count
    // taken below.
    scheduler.advance(200ms);

    const int itemReads = pasteboard.itemReads();
    controller->pasteSnippet(Snippet{1, "hi", "Hello", "Hello {date}!", {}});
    EXPECT_EQ(pasteboard.itemReads(), itemReads) << "no placeholder, no clipboard read";
    EXPECT_EQ(withoutMarker(pasteboard.content()).at(0).at(0).uti, PasteAction::plainTextType);
    scheduler.advance(150ms);
    ASSERT_EQ(toasts.shown.size(), 1u);

    // Taken before the slow copy starts. The fake does not show that copy until it is finished, so
    // any difference before then would be the snippet written too early.
    const auto before = pasteboard.content();
    pasteboard.copySlowlyFromOtherApplication({itemOf(PasteAction::plainTextType, "order #1234")});
    controller->pasteSnippet(Snippet{2, "ref", "Reference", "Re: {clipboard}", {}});
    EXPECT_EQ(pasteboard.content(), before) << "written before the copy in progress was read";
    // The waiting snippet goes on from here without the clock moving: the end of the read is what
    // releases it.
    pasteboard.finishSlowCopy();
    EXPECT_EQ(withoutMarker(pasteboard.content()),
              std::vector<PasteboardItem>{itemOf(PasteAction::plainTextType, "Re: order #1234")});
    scheduler.advance(150ms);
    // Counts by message because the copies made in between may raise toasts of their own.
    const auto pastedSnippets = [&] {
        return std::count_if(toasts.shown.begin(), toasts.shown.end(),
                             [](const test::ShownToast& toast) { return toast.message == "Pasted snippet"; });
    };
    EXPECT_EQ(pastedSnippets(), 2);
    // The copy the snippet replaced was captured first, though no tick had seen it.
    ASSERT_TRUE(waitFor([&] {
        const auto& clips = controller->recentClips();
        return std::any_of(clips.begin(), clips.end(), [](const Clip& clip) { return clip.preview == "order #1234"; });
    }));

    // A lock while the read is under way: nothing is written or pasted.
    pasteboard.copySlowlyFromOtherApplication({itemOf(PasteAction::plainTextType, "while locking")});
    controller->pasteSnippet(Snippet{2, "ref", "Reference", "Re: {clipboard}", {}});
    controller->lock();
    pasteboard.finishSlowCopy();
    scheduler.advance(150ms);
    // What remains is the other program's copy, so the snippet that was waiting for the read was
    // given up and not written late.
    EXPECT_EQ(withoutMarker(pasteboard.content()),
              std::vector<PasteboardItem>{itemOf(PasteAction::plainTextType, "while locking")});
    EXPECT_EQ(keyboard.pastesPosted(), 2);
    EXPECT_EQ(pastedSnippets(), 2);
}

// A copy larger than the reader takes is not an empty clipboard: the snippet is not pasted
// without it, and the user is told.
TEST_F(ClipboardSnippetsTest, ACopyTooLargeToReadIsToldNotPastedAsNothing) {
    keyboard.setTrusted(true);
    frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("org.gnome.Evolution", "Mail", 5, 5));
    controller->rememberPasteTarget();
    pasteboard.copyTooLargeTextFromOtherApplication(ClipboardController::maxSnippetTextBytes);
    const auto before = pasteboard.content();

    controller->pasteSnippet(Snippet{1, "ref", "Reference", "<{clipboard}>", {}});
    // The usual delay is let pass so that a keystroke sent by mistake would have shown by now.
    scheduler.advance(150ms);
    EXPECT_EQ(pasteboard.content(), before) << "nothing written";
    EXPECT_EQ(keyboard.pastesPosted(), 0);
    ASSERT_EQ(toasts.shown.size(), 1u);
    EXPECT_EQ(toasts.shown[0].message, "Couldn\u2019t paste snippet \u2014 its text would be larger than 64 MB");

    // A snippet without the placeholder does not need the copy.
    controller->pasteSnippet(Snippet{2, "hi", "Hello", "Hello", {}});
    // The oversized copy was still on the clipboard when this snippet was asked for, so the size
    // matters only to a body that uses it.
    scheduler.advance(150ms);
    EXPECT_EQ(keyboard.pastesPosted(), 1);
}

}  // namespace
}  // namespace tovra
