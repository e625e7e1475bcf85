// The link preview's page reader: which title and picture it takes from real-world markup,
// and that a caller can call a parse off.
#include <gtest/gtest.h>

#include "ui/clip/PageMetadata.h"

namespace tovra {
namespace {

// Feeds markup to PageMetadata::parse and checks which title and picture come out, how a long
// title is cut, and how a caller stops the work. The tests share this address because relative
// picture links are resolved against it. A parse that is called off returns no result at all,
// which differs from a result whose title and picture are both missing.
const QUrl page(QStringLiteral("https://news.example/a/story"));

TEST(PageMetadataTest, ReadsTheTitleAndPictureOfRealMarkup) {
    // An empty optional means the page offers no such value. Against the shared address, "/i.png"
    // resolves from the root of the host, while "pic.jpg" resolves beside the story, under /a/.
    const struct {
        const char* name;
        const char* html;
        std::optional<QString> title;
        std::optional<QString> image;
    } cases[] = {
        {"og tags in either attribute order, entities decoded",
         R"(<title>Plain</title><meta property="og:title" content="Big &amp; Bold &#x2014; &#8364;"><meta content='/i.png' property='og:image'>)",
         QStringLiteral("Big & Bold \u2014 \u20AC"), QStringLiteral("https://news.example/i.png")},
        {"name= instead of property=, bare values, upper case", R"(<META NAME=og:title CONTENT=Bare><Meta name="OG:IMAGE:URL" content="pic.jpg"/>)",
         QStringLiteral("Bare"), QStringLiteral("https://news.example/a/pic.jpg")},
        {"the first of each wins", R"(<meta property="og:title" content="One"><meta property="og:title" content="Two">)",
         QStringLiteral("One"), std::nullopt},
        {"a name inside another attribute's value is no attribute",
         R"(<meta content="a property=og:title" name="description"><title> Real
  title </title >)",
         QStringLiteral("Real title"), std::nullopt},
        {"a tag named metadata is no meta", R"(<metadata property="og:title" content="No"><title>Yes</title>)",
         QStringLiteral("Yes"), std::nullopt},
        {"an empty og:title falls back to <title>", R"(<meta property="og:title" content="  "><TITLE>Shown</TITLE>)",
         QStringLiteral("Shown"), std::nullopt},
        {"a quote left open ends the tag's attributes", R"(<meta property="og:title content=x><title>T</title>)",
         QStringLiteral("T"), std::nullopt},
        {"a meta without its '>' and a title never closed", R"(<title>Open <meta property="og:title" content="x")",
         std::nullopt, std::nullopt},
        {"an og:image without content", R"(<meta property="og:image"><title>Only</title>)", QStringLiteral("Only"),
         std::nullopt},
        {"control characters and reordering marks are dropped, emoji joiners kept",
         "<title>Ctrl\x01\x07\x1b[31m red\tend \u202Eexe.evil\u202C &#x2067;x&#x2069; \U0001F469\u200D\U0001F4BB</title>",
         QStringLiteral("Ctrl[31m red end exe.evil x \U0001F469\u200D\U0001F4BB"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = PageMetadata::parse(QByteArray(c.html), page);
        ASSERT_TRUE(parsed.has_value()) << c.name;
        EXPECT_EQ(parsed->title, c.title) << c.name;
        EXPECT_EQ(parsed->image ? std::optional(parsed->image->toString()) : std::nullopt, c.image) << c.name;
    }
}

// A page's title is shown whole in the inspector: one of a megabyte is cut to what a title
// holds, never inside a character.
TEST(PageMetadataTest, AVeryLongTitleIsCut) {
    // The second title places a two-unit emoji at units 300 and 301, so a cut after 300 units
    // would split it.
    for (const QString& title : {QString(500000, u'x'), QString(299, u'x') + QStringLiteral("\U0001F600 more")}) {
        for (const QString& html : {QStringLiteral("<meta property=\"og:title\" content=\"%1\">").arg(title),
                                    QStringLiteral("<title>%1</title>").arg(title)}) {
            const auto parsed = PageMetadata::parse(html.toUtf8(), page);
            ASSERT_TRUE(parsed.has_value() && parsed->title.has_value());
            // At most 300 units of the title plus the ellipsis that marks the cut.
            EXPECT_LE(parsed->title->size(), 301);
            EXPECT_TRUE(parsed->title->endsWith(QChar(0x2026)));
            // Without the ellipsis, what remains must be an unchanged beginning of the title and
            // must not end on the first half of a pair.
            EXPECT_TRUE(title.startsWith(parsed->title->chopped(1)));
            EXPECT_FALSE(parsed->title->chopped(1).back().isHighSurrogate());
        }
    }
}

TEST(PageMetadataTest, ACallerCanCallALongParseOff) {
    QByteArray filler;
    while (filler.size() < 1'000'000) filler += "<meta name=\"x\" content=\"y\"><p>words</p>";
    // The only title is at the very end, so finding it proves that the whole megabyte was read.
    const QByteArray html = filler + "<meta property=\"og:title\" content=\"At the end\">";

    int asked = 0;
    // The comma expression counts the question and then answers false, so the parse is never
    // called off.
    const auto never = PageMetadata::parse(html, page, [&] { return ++asked, false; });
    ASSERT_TRUE(never.has_value());
    EXPECT_EQ(never->title, QStringLiteral("At the end"));
    EXPECT_GT(asked, 10) << "asked along the way, not only at the end";

    int seen = 0;
    // Says yes at the third question. A count still at 3 afterwards shows that the parse did not
    // ask again.
    EXPECT_FALSE(PageMetadata::parse(html, page, [&] { return ++seen == 3; }).has_value());
    EXPECT_EQ(seen, 3) << "it stops at the first yes";

    // Nor does a page of title openings that never close run on once called off.
    QByteArray titles;
    while (titles.size() < 1'000'000) titles += "<title></title ";
    // Here the very first question gets a yes, so the parse must also ask while it is busy looking
    // for the end of a title.
    EXPECT_FALSE(PageMetadata::parse(titles, page, [] { return true; }).has_value());
}

}  // namespace
}  // namespace tovra
