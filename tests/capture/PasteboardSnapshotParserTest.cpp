#include "capture/PasteboardSnapshotParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/BytesOf.h"

namespace tovra {
namespace {

using Parser = PasteboardSnapshotParser;
using Reason = Parser::SkipReason;

using test::b;

Parser::TypeMap text(std::string_view s) { return {{"public.utf8-plain-text", b(s)}}; }

struct KindCase {
    const char* name;
    Parser::TypeMap item;
    ClipKind expected;
};

TEST(PasteboardSnapshotParserTest, ClassifiesByTheFirstRuleThatDecides) {
    const std::string longPadding(600, 'x');
    const std::vector<KindCase> cases{
        // A file URL always decides, by its text first and then by the image types beside it.
        {"file url svg in capitals", {{"public.file-url", b("file:///Users/a/Logo.SVG")}}, ClipKind::svg},
        {"file url image suffix in capitals", {{"public.file-url", b(" file:///tmp/Photo.JPEG\n")}}, ClipKind::image},
        {"file url video extension in capitals", {{"public.file-url", b("file:///tmp/clip.MOV")}}, ClipKind::video},
        {"file url percent-encoded video name", {{"public.file-url", b("file:///tmp/My%20Trip.webm")}}, ClipKind::video},
        {"file url with a png beside it", {{"public.file-url", b("file:///tmp/doc.xyz")}, {"public.png", b("P")}}, ClipKind::image},
        {"file url beats text", {{"public.file-url", b("file:///tmp/doc.xyz")}, {"public.utf8-plain-text", b("https://x.org")}}, ClipKind::file},
        {"file url that is not UTF-8", {{"public.file-url", Bytes{0xff, 0xfe, '.', 'p', 'n', 'g'}}}, ClipKind::file},
        {"movie type before image type", {{"public.mpeg-4", b("m")}, {"public.png", b("p")}}, ClipKind::video},
        {"image type before svg type", {{"public.svg-image", b("s")}, {"public.tiff", b("t")}}, ClipKind::image},
        {"pdf is an image type", {{"com.adobe.pdf", b("%PDF")}}, ClipKind::image},
        {"svg type before text", {{"public.svg", b("s")}, {"public.utf8-plain-text", b("hello")}}, ClipKind::svg},
        {"colour type before text", {{"public.color", b("c")}, {"public.utf8-plain-text", b("a@b.co")}}, ClipKind::color},
        // Text tests, in order.
        {"address behind mailto", text("mailto:someone@example.com"), ClipKind::email},
        {"address with white space around", text("  Someone@Example.COM \n"), ClipKind::email},
        {"address with a space inside", text("mailto:some one@example.com"), ClipKind::text},
        {"url", text("https://example.com/a?b=1#c"), ClipKind::link},
        {"url with a space", text("https://exa mple.com"), ClipKind::text},
        {"no url but a url type", {{"public.url", b("hello world")}}, ClipKind::link},
        {"svg markup", text("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), ClipKind::svg},
        {"doctype in capitals then svg", text("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\">\n<svg>"), ClipKind::svg},
        {"svg only after 512 characters", text("<!DOCTYPE html>" + longPadding + "<svg>"), ClipKind::text},
        {"hex colour", text("#A1b2C3"), ClipKind::color},
        {"short hex colour", text(" #abc "), ClipKind::color},
        {"full-width hex colour", text("#\xEF\xBC\xA6\xEF\xBC\xA6\xEF\xBC\x90"), ClipKind::color},
        {"five hex digits", text("#abcde"), ClipKind::text},
        {"letter beyond f", text("#abg"), ClipKind::text},
        {"rgb function", text("RGB(255, 0, 0)"), ClipKind::color},
        {"hsla with percentages", text("hsla(120, 100%, 50%, 0.3)"), ClipKind::color},
        {"hsl with degree sign", text("hsl(120\xC2\xB0 100% 50% / 0.5)"), ClipKind::color},
        {"colour name in a function", text("rgb(red)"), ClipKind::text},
        {"colour function of 49 characters", text("rgba(" + std::string(43, '1') + ")"), ClipKind::text},
        {"only the token let", text("let x = 5"), ClipKind::text},
        {"three tokens on one line", text("let f = () => 1"), ClipKind::code},
        {"two tokens on one line", text("a -> b :: c"), ClipKind::text},
        {"two tokens across lines", text("a -> b\r\nc :: d"), ClipKind::code},
        // Rich text only when no text test decided.
        {"code with rtf beside it", {{"public.rtf", b("{\\rtf1}")}, {"public.utf8-plain-text", b("if (a) { return b(); }")}}, ClipKind::code},
        {"html with plain text", {{"public.html", b("<b>hi</b>")}, {"public.utf8-plain-text", b("hi")}}, ClipKind::richText},
        {"html alone", {{"public.html", b("<b>hi</b>")}}, ClipKind::richText},
        {"plain text", text("hello"), ClipKind::text},
        {"invalid UTF-8 text", text("\xC3\x28 \xFF"), ClipKind::text},
        {"unknown type only", {{"com.example.private", b("x")}}, ClipKind::text},
    };
    const Parser parser;
    for (const auto& c : cases) {
        EXPECT_EQ(rawValue(parser.classify(c.item)), rawValue(c.expected)) << c.name;
    }
}

TEST(PasteboardSnapshotParserTest, SkipRulesApplyInOrder) {
    const std::string self(Parser::tovraSelfMarker), concealed(Parser::concealedMarker),
        transient(Parser::transientMarker), autoGen(Parser::autoGeneratedMarker), onePw(Parser::onePasswordMarker);
    struct Case {
        std::set<std::string> types;
        std::optional<std::string> source;
        std::optional<Reason> expected;
    };
    // The second entry was stored with a no-break space pasted from a web page.
    const std::set<std::string> excluded{"com.example.vault", "org.example.Keys\u00A0", ""};
    const std::vector<Case> cases{
        {{self, concealed, "public.utf8-plain-text"}, "com.example.vault", Reason::excludedApp},
        {{}, "com.example.vault", Reason::excludedApp},
        {{"public.utf8-plain-text"}, "Com.Example.VAULT", Reason::excludedApp},  // any letter case
        {{"public.utf8-plain-text"}, "org.example.keys", Reason::excludedApp},    // spaces around an ID do not count
        {{"public.utf8-plain-text"}, "org.example.keys.extra", std::nullopt},
        {{concealed, self}, "org.example.editor", Reason::selfWrite},
        {{onePw, autoGen, transient, concealed}, std::nullopt, Reason::concealed},
        {{onePw, autoGen, transient}, std::nullopt, Reason::transient},
        {{onePw, autoGen}, std::nullopt, Reason::autoGenerated},
        {{onePw, "public.utf8-plain-text"}, std::nullopt, Reason::onePassword},
        {{}, std::nullopt, Reason::empty},
        {{"public.utf8-plain-text"}, std::nullopt, std::nullopt},   // no bundle id is never excluded
        {{"public.utf8-plain-text"}, "org.example.editor", std::nullopt},
    };
    const Parser parser;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(parser.shouldSkip(cases[i].types, excluded, cases[i].source), cases[i].expected) << "case " << i;
    }
    const std::vector<std::string_view> names{"concealed", "transient",   "autoGenerated", "onePassword",
                                              "excludedApp", "empty", "selfWrite"};
    for (int r = 0; r < 7; ++r) EXPECT_EQ(rawValue(static_cast<Reason>(r)), names[static_cast<std::size_t>(r)]);
}

TEST(PasteboardSnapshotParserTest, MakeDraftDropsEmptyDataOrdersAndSplitsPayloads) {
    const Parser parser;
    const Timestamp at{std::chrono::seconds{1'700'000'000}};
    const SourceApp source{"org.example.editor", "Editor"};

    EXPECT_FALSE(parser.makeDraft({{"public.png", {}}, {"public.utf8-plain-text", {}}}, source, at, false));
    EXPECT_FALSE(parser.makeDraft({}, source, at, false));

    auto draft = parser.makeDraft({{"public.png", Bytes(65'537, 1)},
                                   {"public.tiff", Bytes(65'536, 2)},
                                   {"public.jpeg", {}},
                                   {"com.example.b", b("x")},
                                   {"com.example.a", b("y")}},
                                  source, at, true);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->kind, ClipKind::image);
    std::vector<std::string> order;
    for (const auto& rep : draft->representations) {
        order.push_back(rep.uti());
        EXPECT_EQ(rep.itemIndex(), 0);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"public.png", "public.tiff", "com.example.a", "com.example.b"}));
    EXPECT_TRUE(draft->representations[0].payload().isBlob());
    EXPECT_TRUE(draft->representations[1].payload().isInline());
    EXPECT_EQ(draft->representations[2].payload().data(), b("y"));
    EXPECT_EQ(draft->sourceBundleID, "org.example.editor");
    EXPECT_EQ(draft->sourceAppName, "Editor");
    EXPECT_EQ(draft->capturedAt, at);
    EXPECT_TRUE(draft->isConcealedHint);
}

TEST(PasteboardSnapshotParserTest, OrderedUTIsPutPreferredTypesFirstThenCodePointOrder) {
    EXPECT_EQ(Parser::orderedUTIs({"public.utf8-plain-text", "org.z", "public.color", "com.a"}, ClipKind::color),
              (std::vector<std::string>{"public.color", "public.utf8-plain-text", "com.a", "org.z"}));
    EXPECT_EQ(Parser::orderedUTIs({"public.utf8-plain-text", "public.html", "public.rtf"}, ClipKind::richText),
              (std::vector<std::string>{"public.rtf", "public.html", "public.utf8-plain-text"}));
    // Sorting compares canonical forms: a decomposed é sorts with the precomposed one, after "z".
    EXPECT_EQ(Parser::orderedUTIs({"e\xCC\x81x", "z", "\xC3\xA9" "a"}, ClipKind::file),
              (std::vector<std::string>{"z", "\xC3\xA9" "a", "e\xCC\x81x"}));
    EXPECT_TRUE(Parser::orderedUTIs({}, ClipKind::svg).empty());
}

TEST(PasteboardSnapshotParserTest, ItemTextComesFromTheFirstUsableTextType) {
    const Parser parser;
    EXPECT_EQ(parser.string({{"public.text", b("third")}, {"public.plain-text", Bytes{0xff}},
                             {"public.utf8-plain-text", {}}}),
              "third");
    EXPECT_EQ(parser.string({{"public.url-name", b(" name ")}}), " name ");
    EXPECT_FALSE(parser.string({{"public.html", b("<p>x</p>")}}));
}

TEST(PasteboardSnapshotParserTest, TextTests) {
    EXPECT_TRUE(Parser::isURL("  https://example.com/path \n"));
    EXPECT_FALSE(Parser::isURL("https://exa mple.com"));
    EXPECT_FALSE(Parser::isURL("https://example.com/\nmore"));
    EXPECT_FALSE(Parser::isURL("example.com"));
    EXPECT_FALSE(Parser::isURL("   "));
    EXPECT_TRUE(Parser::isEmail("First.Last+tag@Sub.Example.ORG"));
    EXPECT_FALSE(Parser::isEmail(" a@b.co"));  // not trimmed
    EXPECT_FALSE(Parser::isEmail("a@b"));
    EXPECT_FALSE(Parser::isEmail("a@b@c.co"));
    EXPECT_FALSE(Parser::isEmail("a@-b.co"));
    EXPECT_TRUE(Parser::isImagePath("/Users/A/SHOT.WEBP"));
    EXPECT_FALSE(Parser::isImagePath("png"));
    EXPECT_FALSE(Parser::isColorString("#abcdef\n"));
    EXPECT_FALSE(Parser::isColorString(""));
    EXPECT_FALSE(Parser::isColorString("rgb()"));
    EXPECT_TRUE(Parser::isColorString("#12345678"));
    EXPECT_TRUE(Parser::looksLikeCode("a\tb    c()"));
    EXPECT_FALSE(Parser::looksLikeCode("{{{{}}}}"));  // two distinct tokens, one line
}

TEST(PasteboardSnapshotParserTest, HugeAndOddInputIsHandled) {
    const Parser parser;
    // 200 MB of text without any marker of another kind.
    Parser::TypeMap huge{{"public.utf8-plain-text", Bytes(200u * 1024 * 1024, 'a')}};
    auto draft = parser.makeDraft(std::move(huge), SourceApp::unknown, Timestamp{}, false);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->kind, ClipKind::text);
    EXPECT_TRUE(draft->representations.front().payload().isBlob());

    // Thousands of types with one byte each keep every type, preferred first.
    Parser::TypeMap many;
    for (int i = 0; i < 5000; ++i) many["com.example.t" + std::to_string(i)] = b("x");
    many["public.utf8-plain-text"] = b("#fff");
    draft = parser.makeDraft(std::move(many), SourceApp::unknown, Timestamp{}, false);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->kind, ClipKind::color);
    EXPECT_EQ(draft->representations.size(), 5001u);
    EXPECT_EQ(draft->representations.front().uti(), "public.utf8-plain-text");

    // A single character made of thousands of combining marks, and a lone "<".
    std::string zalgo = "<";
    for (int i = 0; i < 5000; ++i) zalgo += "\xCC\x81";
    EXPECT_EQ(parser.classify(text(zalgo)), ClipKind::text);
    EXPECT_EQ(parser.classify(text("#" + zalgo)), ClipKind::text);
    EXPECT_EQ(parser.classify(text("<")), ClipKind::text);
}

}  // namespace
}  // namespace tovra
