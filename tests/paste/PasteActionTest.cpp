/*
 * Checks how PasteAction turns stored entries into clipboard content, and when it sends the paste
 * keystroke. The fixture ties one action to a fake general clipboard and a fake keyboard, and a
 * second clipboard shows that a write lands where it was sent. The table-driven tests compare the
 * resulting content whole, so the order of entries, the closing marker and any derived plain text
 * are all pinned. Writing whole items drops empty entries and may add plain text, while writing
 * one type puts out exactly one entry and the marker.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "paste/PasteAction.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSyntheticKeyboard.h"

namespace tovra {
namespace {

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
PasteboardEntry entry(std::string_view uti, std::string_view data) { return {std::string(uti), bytes(data)}; }
// Expected as the last entry of each written item. Items are compared with their data, so a change
// of type or byte in the action has to be made here too.
const PasteboardEntry kMarker{"app.tovra.self", Bytes{0x01}};
// The space after a control word belongs to it and is not text. After \b0 there are two spaces, so
// the first is swallowed and the second separates "bold" from "world"; \par gives the newline in
// "Hello bold world\n".
constexpr std::string_view kRtf = R"({\rtf1\ansi{\fonttbl\f0 Helvetica;}\f0 Hello \b bold\b0  world\par})";

class PasteActionTest : public ::testing::Test {
protected:
    FakePasteboard general;
    FakePasteboard other;
    FakeSyntheticKeyboard keyboard;
    // Declared after general and keyboard because members are initialised in declaration order and
    // the action is built from both.
    PasteAction action{general, keyboard};
};

struct WriteCase {
    // Becomes the suffix of the generated test name, so it must be unique in the list and hold
    // only letters, digits or underscores.
    const char* name;
    std::vector<PasteboardItem> given;
    std::vector<PasteboardItem> expected;  // what lands on the clipboard
};

class WriteItemsTest : public PasteActionTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteItemsTest, WritesEachKeptItemWithMarkerAndCompanion) {
    const WriteCase& c = GetParam();
    ASSERT_TRUE(action.writeItems(c.given, other));
    EXPECT_EQ(other.content(), c.expected);
    EXPECT_TRUE(general.writes().empty()) << "only the pasteboard passed in is written";
}

// Plain text is added only when an item has rich text and no plain text flavour. In
// FirstRichPairDecides the HTML precedes the RTF, so "from html" is added and not "Hello bold
// world". An empty utf16 entry is dropped from the output yet still prevents the addition, so the
// check has to look at the given entries, not the kept ones. Markup without text adds no empty
// entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteItemsTest,
    ::testing::Values(
        WriteCase{"TwoItemsStaySeparate",
                  {{entry("public.file-url", "file:///a")}, {entry("public.file-url", "file:///b")}},
                  {{entry("public.file-url", "file:///a"), kMarker}, {entry("public.file-url", "file:///b"), kMarker}}},
        WriteCase{"EmptyPairsAndEmptyItemsDropped",
                  {{entry("public.png", ""), entry("public.tiff", "")},
                   {entry("public.png", "PNG"), entry("public.jpeg", "")}},
                  {{entry("public.png", "PNG"), kMarker}}},
        WriteCase{"MarkerAmongPairsReplacedByStandardOne",
                  {{entry("app.tovra.self", "\x07\x07"), entry("public.utf8-plain-text", "hi")}},
                  {{entry("public.utf8-plain-text", "hi"), kMarker}}},
        WriteCase{"RtfOnlyGainsPlainText",
                  {{entry("public.rtf", kRtf)}},
                  {{entry("public.rtf", kRtf), entry("public.utf8-plain-text", "Hello bold world\n"), kMarker}}},
        WriteCase{"HtmlOnlyGainsPlainText",
                  {{entry("public.html", "<p>a &amp; b</p>")}},
                  {{entry("public.html", "<p>a &amp; b</p>"), entry("public.utf8-plain-text", "a & b"), kMarker}}},
        WriteCase{"RtfWithPlainTextGainsNothing",
                  {{entry("public.rtf", kRtf), entry("public.utf8-plain-text", "own")}},
                  {{entry("public.rtf", kRtf), entry("public.utf8-plain-text", "own"), kMarker}}},
        WriteCase{"EmptyPlainTextFlavourStillCounts",
                  {{entry("public.html", "<b>x</b>"), entry("public.utf16-plain-text", "")}},
                  {{entry("public.html", "<b>x</b>"), kMarker}}},
        WriteCase{"FirstRichPairDecides",
                  {{entry("public.html", "<i>from html</i>"), entry("public.rtf", kRtf)}},
                  {{entry("public.html", "<i>from html</i>"), entry("public.rtf", kRtf),
                    entry("public.utf8-plain-text", "from html"), kMarker}}},
        WriteCase{"RichTextWithoutTextGainsNothing",
                  {{entry("public.html", "<img src=x>")}},
                  {{entry("public.html", "<img src=x>"), kMarker}}}),
    [](const ::testing::TestParamInfo<WriteCase>& param) { return std::string(param.param.name); });

TEST_F(PasteActionTest, NothingToWriteLeavesClipboardUntouched) {
    general.copyTextFromOtherApplication("before");
    // Taken after the copy, which moves the count itself, so the later comparison covers only the
    // three refused writes.
    const auto count = general.currentChangeCount();
    EXPECT_FALSE(action.writeItems({}, general));
    // One item has no entries and the other only empty ones; both are dropped, which leaves as
    // little to write as the empty list above.
    EXPECT_FALSE(action.writeItems({{}, {entry("public.png", ""), entry("public.utf8-plain-text", "")}}, general));
    EXPECT_FALSE(action.writeItems({{kMarker}}, general)) << "a marker alone is no data";
    EXPECT_EQ(general.currentChangeCount(), count);
    EXPECT_EQ(general.content(), std::vector<PasteboardItem>{FakePasteboard::textItem("before")});
}

// A refusal by the clipboard has to come back as false, and a failed count of 1 shows that the
// write was tried once and not repeated.
TEST_F(PasteActionTest, RefusedWriteIsReported) {
    general.setWriteFails(true);
    EXPECT_FALSE(action.writeToPasteboard(PasteboardItem{entry("public.utf8-plain-text", "x")}));
    EXPECT_EQ(general.failedWrites(), 1);
}

TEST_F(PasteActionTest, SingleWriteGoesToGeneralClipboard) {
    EXPECT_TRUE(action.writeToPasteboard(PasteboardItem{entry("public.utf8-plain-text", "x")}));
    EXPECT_EQ(general.content(), (std::vector<PasteboardItem>{{entry("public.utf8-plain-text", "x"), kMarker}}));
}

// Unlike writeItems, this overload adds no companion: RTF written as bytes yields the RTF and the
// marker. With asPlainText the text replaces the rich type, so the bold HTML ends up as a single
// plain text entry holding "bold".
TEST_F(PasteActionTest, WriteOneTypeAsBytesOrAsPlainText) {
    struct Case {
        std::string_view uti;
        std::string data;
        bool asPlainText;
        PasteboardItem expected;
    };
    const std::string invalidUtf8 = "\xff\xfe\x00x";
    const std::vector<Case> cases{
        {"public.utf8-plain-text", "text", false, {entry("public.utf8-plain-text", "text"), kMarker}},
        {"public.rtf", std::string(kRtf), false, {entry("public.rtf", kRtf), kMarker}},
        {"public.rtf", std::string(kRtf), true, {entry("public.utf8-plain-text", "Hello bold world\n"), kMarker}},
        {"public.html", "<b>bold</b>", true, {entry("public.utf8-plain-text", "bold"), kMarker}},
        // Nothing textual to convert: the bytes go out unchanged, under their own type.
        {"public.png", invalidUtf8, true, {entry("public.png", invalidUtf8), kMarker}},
        // Written whatever their length, even empty.
        {"public.utf8-plain-text", "", false, {entry("public.utf8-plain-text", ""), kMarker}},
    };
    for (const Case& c : cases) {
        // All cases share one clipboard; each write replaces what the previous one left, so the
        // size stays 1.
        action.writeToPasteboard(c.uti, bytes(c.data), c.asPlainText);
        ASSERT_EQ(general.content().size(), 1u);
        EXPECT_EQ(general.content()[0], c.expected) << c.uti << " asPlainText=" << c.asPlainText;
    }
}

TEST_F(PasteActionTest, PlainTextOfEachType) {
    struct Case {
        std::string_view uti;
        std::string data;
        // Absent means that the data gives no text at all, which differs from an empty string.
        std::optional<std::string> expected;
    };
    // The RTF keeps the newline of its closing \par, while the HTML paragraphs are joined by one
    // newline with none at the end. In the third case 0xc3 opens a two-byte sequence and 0x28
    // cannot continue it, so the UTF-8 fallback fails too.
    const std::vector<Case> cases{
        {"public.rtf", std::string(kRtf), "Hello bold world\n"},
        // Unreadable RTF falls back to its bytes as UTF-8.
        {"public.rtf", "not rtf at all", "not rtf at all"},
        {"public.rtf", "\xc3\x28", std::nullopt},
        {"public.html", "<p>Tom &amp; Jerry</p><p>two</p>", "Tom & Jerry\ntwo"},
        {"public.utf8-plain-text", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"public.png", "\x89PNG\r\n", std::nullopt},
        {"public.utf8-plain-text", "\xed\xa0\x80", std::nullopt},  // an encoded surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(action.plainText(c.uti, bytes(c.data)), c.expected) << c.uti << ": " << c.data;
}

// Relies on the fake keyboard starting out untrusted. The refused call must still run its
// callback, with failed, so a caller is not left waiting.
TEST_F(PasteActionTest, PasteKeystrokeOnlyWhenTrusted) {
    std::vector<KeystrokeOutcome> outcomes;
    action.synthesizePaste([&](KeystrokeOutcome outcome) { outcomes.push_back(outcome); });
    EXPECT_EQ(keyboard.pasteAttempts(), 0) << "an untrusted process posts nothing";

    keyboard.setTrusted(true);
    action.synthesizePaste([&](KeystrokeOutcome outcome) { outcomes.push_back(outcome); });
    // The callback is optional. This call posts too, which is why two pastes stand against a
    // single posted outcome.
    action.synthesizePaste();
    EXPECT_EQ(keyboard.pastesPosted(), 2);
    EXPECT_EQ(outcomes, (std::vector<KeystrokeOutcome>{KeystrokeOutcome::failed, KeystrokeOutcome::posted}));
}

}  // namespace
}  // namespace tovra
