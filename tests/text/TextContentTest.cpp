/*
 * Checks how clipboard data turns into plain text: RTF is parsed, a type identifier picks the
 * reader, HTML is stripped to its words, and long text is cut to a preview. The tests run tables
 * of inputs through the free functions and compare exact UTF-8 bytes, except for broken RTF tails
 * and stray bytes, where only getting a result counts. An empty optional means the data was
 * refused, which differs from text that is empty.
 */
#include <gtest/gtest.h>

#include "tests/support/VaultTestSupport.h"
#include "text/RtfReader.h"
#include "text/TextContent.h"

namespace tovra {
namespace {

using test::bytesOf;

std::optional<std::string> rtf(const std::string& document) { return plainTextFromRtf(bytesOf(document)); }

TEST(RtfReader, ReadsTheDocumentTextWithoutFormatting) {
    struct Case {
        const char* name;
        std::string document;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"typical TextEdit document",
         "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2709\n{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n"
         "{\\colortbl;\\red255\\green255\\blue255;}\n{\\*\\expandedcolortbl;;}\n"
         "\\pard\\tx566\\pardirnatural\\partightenfactor0\n\n\\f0\\fs24 \\cf0 Hello \\b bold\\b0  world\\\n"
         "second line\\par\n\\tab tabbed}",
         "Hello bold world\nsecond line\n\ttabbed"},
        {"code page escapes", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'93q\\'94}", "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D"},
        {"cyrillic code page", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", "\xD0\x9F\xD1\x80\xD0\xB8"},
        {"double-byte font charset",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset128 MS Gothic;}}\\f0 \\'93\\'fa\\'96\\'7b}",
         "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"unicode with fallback", "{\\rtf1 x\\u8364?y\\uc2\\u20013??z}", "x\xE2\x82\xACy\xE4\xB8\xADz"},
        {"negative unicode and surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?!}", "\xF0\x9F\x98\x80!"},
        {"fallback given as an escape", "{\\rtf1 \\u233\\'e9 ok}", "\xC3\xA9 ok"},
        {"skipped destinations",
         "{\\rtf1{\\info{\\title Secret}{\\author Me}}{\\*\\generator Foo;}{\\stylesheet{\\s0 Normal;}}"
         "{\\header head}{\\pict\\pngblip 89504e47}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} body}",
         "link body"},
        {"escaped specials", "{\\rtf1 a\\{b\\}c\\\\d\\~e}", "a{b}c\\d\xC2\xA0" "e"},
        {"binary data is skipped", "{\\rtf1 a{\\*\\blob\\bin4 }{}}}b}", "ab"},
        {"empty document", "{\\rtf1}", ""},
        {"not rtf", "hello {\\rtf1 x}", std::nullopt},
        {"truncated document keeps what was read", "{\\rtf1\\ansi Hello wor", "Hello wor"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtf(c.document), c.text) << c.name;
    }
}

TEST(RtfReader, SurvivesHostileInput) {
    std::string deep(100000, '{');
    // The header was recognised, so the result is empty text and not nullopt, though no group ever
    // closes.
    EXPECT_EQ(plainTextFromRtf(bytesOf("{\\rtf1" + deep)), "");
    // Groups nested deeper than any document does still open and close in step.
    const std::string down(5000, '{'), up(5000, '}');
    // The depth count must stay exact: if the 5000 closing braces did not match the openings, "
    // after" would be lost or "ignored" would be read.
    EXPECT_EQ(plainTextFromRtf(bytesOf("{\\rtf1 " + down + "deep" + up + " after}ignored")), "deep after");
    // Each tail stops inside an escape or announces more than follows, such as \bin999999999 with
    // no data behind it. Only the presence of a result is required; the text itself is left open.
    for (const char* tail : {"\\", "\\'", "\\'4", "\\u", "\\u-", "\\bin999999999", "\\uc99999\\u65 abc"}) {
        EXPECT_TRUE(plainTextFromRtf(bytesOf(std::string("{\\rtf1 a") + tail)).has_value()) << tail;
    }
    Bytes invalid = bytesOf("{\\rtf1 ");
    invalid.insert(invalid.end(), {0xff, 0xfe, 0x80, '}'});
    EXPECT_TRUE(plainTextFromRtf(invalid).has_value());
}

TEST(SearchableText, ChoosesTheReaderByTypeIdentifier) {
    struct Case {
        const char* uti;
        Bytes data;
        std::optional<std::string> text;
    };
    // Identifiers are compared case-sensitively. An empty source text gives "", while HTML holding
    // only tags gives nullopt. In the invalid row, 0xc3 opens a two-byte sequence that 0x28 cannot
    // continue.
    const Case cases[] = {
        {"public.utf8-plain-text", bytesOf("  hello\n"), "  hello\n"},
        {"public.utf16-plain-text", bytesOf("as utf-8"), "as utf-8"},
        {"public.url", bytesOf("https://example.com"), "https://example.com"},
        {"public.source-code", bytesOf(""), ""},
        {"public.utf8-plain-text", Bytes{'a', 0xc3, 0x28}, std::nullopt},
        {"public.UTF8-PLAIN-TEXT", bytesOf("case matters"), std::nullopt},
        {"public.rtf", bytesOf("{\\rtf1 rich}"), "rich"},
        {"com.example.rtf", bytesOf("{\\rtf1 rich}"), "rich"},
        {"com.apple.flat-rtfd", bytesOf("rtfd\0\0\0"), std::nullopt},
        {"public.rtf", bytesOf("plain"), std::nullopt},
        {"public.html", bytesOf("<p>hello &amp; bye</p>"), "hello & bye"},
        {"org.example.html", bytesOf("<b>x</b>"), "x"},
        {"public.html", bytesOf("<br><hr/>"), std::nullopt},
        {"public.png", bytesOf("text-looking png"), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(searchableText(c.uti, c.data), c.text) << c.uti;
    }
}

TEST(HtmlCleaning, RemovesBlocksAndTagsThenDecodesEntities) {
    struct Case {
        const char* html;
        const char* text;
    };
    // Tags go before entities are decoded, so "&amp;lt;b&amp;gt;" becomes "&lt;b&gt;" and then
    // "<b>", which survives as text. Entities outside the small decoded set, such as &copy; and
    // &#60;, stay as written.
    const Case cases[] = {
        {"<head><title>T</title></head><body>Hi<script>x()</script> there</body>", "Hi there"},
        {"&amp;lt;b&amp;gt;", "<b>"},
        // "</style >" closes nothing: the element runs to the next "</style>" in any case.
        {"<STYLE type=x>p{}\n</style >a<Style>b</STYLE>c", "c"},
        {"<script>one</script>keep<script>two</script>", "keep"},
        {"a&nbsp;&quot;b&quot; &#39;c&#39; &copy; &#60;", "a \"b\" 'c' &copy; &#60;"},
        {"\n\t line\r\n  one \u00a0 two\n", "line one two"},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanHtml(c.html), c.text) << c.html;
}

TEST(Preview, PrefixCountsGraphemeClusters) {
    std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // one cluster
    std::string accented = "e\xCC\x81";                                                                // e + combining acute
    std::string text;
    // 150 pairs make 300 clusters, so a limit of 280 keeps 140 pairs. A pair holds seven code
    // points, so counting those instead would keep only 40.
    for (int i = 0; i < 150; ++i) text += family + accented;
    std::string cut = prefixGraphemes(text, 280);
    std::string expected;
    for (int i = 0; i < 140; ++i) expected += family + accented;
    EXPECT_EQ(cut, expected);
    EXPECT_EQ(prefixGraphemes("short", 280), "short");
}

// A letter under thousands of combining marks is one character: it stays one, with only its
// first code points, so drawing a preview never shapes a page's worth of marks.
TEST(Preview, ACharacterKeepsOnlyItsFirstCodePoints) {
    const std::string acute = "\xCC\x81", grave = "\xCC\x80";
    auto stacked = [&](std::size_t marks) {
        std::string letter = "Z";
        for (std::size_t i = 0; i < marks; ++i) letter += i % 2 ? grave : acute;
        return letter;
    };
    // The letter itself uses one of the allowed code points, hence the minus one.
    const std::string kept = stacked(maxClusterCodePoints - 1);
    struct Case {
        const char* name;
        std::string text;
        std::size_t count;
        std::string preview;
    };
    // In the second row the four characters are a, Z, b and Z, so "c" falls away. The last row has
    // 41 code points and expects a cut to kept, which holds only while maxClusterCodePoints is at
    // most 41.
    const std::vector<Case> cases{
        {"one letter under 30,000 marks", stacked(30'000), 280, kept},
        {"such letters between plain ones", "a" + stacked(5'000) + "b" + stacked(5'000) + "c", 4, "a" + kept + "b" + kept},
        {"a letter with as many code points as allowed", kept + "x", 280, kept + "x"},
        {"a short text of stacked marks", stacked(40), 280, kept},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(prefixGraphemes(c.text, c.count), c.preview) << c.name;
        EXPECT_EQ(previewOfText(c.text, c.count), c.preview) << c.name;
    }
}

}  // namespace
}  // namespace tovra
