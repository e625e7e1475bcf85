#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/ScopedIcuDefaults.h"
#include "ui/clip/ClipViewText.h"

namespace tovra {
namespace {

TEST(ClipViewTextTest, ByteCounts) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {1, "1 byte"},         {2, "2 bytes"},    {1023, "1,023 bytes"}, {1024, "1 KB"},
        {1500, "2 KB"},        {999'400, "999 KB"}, {999'999, "1 MB"},   {1'500'000, "1.5 MB"},
        {2'000'000, "2 MB"},   {3'250'000'000, "3.25 GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(ClipViewText::byteCount(bytes), QString::fromUtf8(text)) << bytes;
}

TEST(ClipViewTextTest, FooterAndInformationRowsShowTheSizeOnlyFromOneByte) {
    Clip clip;
    clip.kind = ClipKind::image;
    clip.capturedAt = Timestamp::clock::now();
    clip.byteSize = 0;
    EXPECT_EQ(ClipViewText::footerParts(clip, clip.capturedAt), (QStringList{"Images", "now"}));
    clip.byteSize = 1023;
    clip.sourceAppName = "Preview";
    EXPECT_EQ(ClipViewText::footerParts(clip, clip.capturedAt), (QStringList{"Preview", "now", "1,023 bytes"}));

    QStringList labels;
    for (const auto& row : ClipViewText::informationRows(clip, std::nullopt)) labels << row.label;
    EXPECT_EQ(labels, (QStringList{"Type", "Copied", "Size"}));
    clip.kind = ClipKind::link;
    clip.byteSize = 0;
    labels.clear();
    for (const auto& row : ClipViewText::informationRows(clip, QStringLiteral("Page"))) labels << row.label;
    EXPECT_EQ(labels, (QStringList{"Type", "URL", "Title", "Copied"}));
}

TEST(ClipViewTextTest, CopiedIsTheAbbreviatedDateAndShortTimeOfTheUsersLocale) {
    // 2026-12-13 16:40 UTC.
    const Timestamp captured = Timestamp{} + std::chrono::seconds(1797180000);
    struct Row {
        const char* locale;
        const char* zone;
        const char16_t* text;
    };
    const Row table[] = {
        {"en_US", "UTC", u"Dec 13, 2026, 4:40\u202FPM"},
        {"de_DE", "Europe/Berlin", u"13. Dez. 2026, 17:40"},
        {"ja_JP", "Asia/Tokyo", u"2026\u5E7412\u670814\u65E5 1:40"},
        {"en_GB", "UTC", u"13 Dec 2026, 16:40"},
        {"fr_FR", "Europe/Paris", u"13 d\u00E9c. 2026, 17:40"},
    };
    test::ScopedIcuDefaults defaults("en_US", "UTC");
    for (const Row& row : table) {
        test::ScopedIcuDefaults::pin(row.locale, row.zone);
        Clip clip;
        clip.capturedAt = captured;
        const auto rows = ClipViewText::informationRows(clip, std::nullopt);
        const auto copied = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.label == "Copied"; });
        ASSERT_NE(copied, rows.end());
        EXPECT_EQ(copied->value, QString::fromUtf16(row.text)) << row.locale;
    }
}

// Only a leading "www." goes: stripping every one would make "awww.example.com" a name of
// another site.
TEST(ClipViewTextTest, CardHostDropsOnlyALeadingWww) {
    struct Case {
        const char* preview;
        bool masked;
        std::optional<std::string> carried;  // the host a masked link carries
        const char* host;
    };
    const Case cases[] = {
        {"https://www.example.com/a", false, {}, "example.com"},
        {"https://shop.www.example.com/", false, {}, "shop.www.example.com"},
        {"https://awww.example.com/", false, {}, "awww.example.com"},
        {"https://wwwexample.com/", false, {}, "wwwexample.com"},
        {"https://www.www.example.com/", false, {}, "www.example.com"},
        {"https://b\u00FCcher.example/", false, {}, "xn--bcher-kva.example"},
        {"not a link", false, {}, "Website"},
        {"", false, {}, "Website"},
        // A masked preview is never read as a URL.
        {"https://e\u2022\u2022\u2022\u2022\u2022\u2022", true, "www.example.com", "example.com"},
        {"https://e\u2022\u2022\u2022\u2022\u2022\u2022", true, std::nullopt, "Website"},
    };
    for (const Case& c : cases) {
        Clip clip;
        clip.kind = ClipKind::link;
        clip.preview = c.preview;
        clip.containedSecret = c.masked;
        clip.linkHost = c.carried;
        EXPECT_EQ(ClipViewText::cardHost(clip), QString::fromUtf8(c.host)) << c.preview;
    }
    EXPECT_EQ(ClipViewText::inspectorLinkTitle(QStringLiteral("https://www.example.com/a")), QStringLiteral("www.example.com"));
    EXPECT_EQ(ClipViewText::inspectorLinkTitle(QStringLiteral("words")), QStringLiteral("Saved link"));
}

TEST(ClipViewTextTest, SwatchLabelLuminanceOnEightBitComponents) {
    const std::pair<const char*, QColor> cases[] = {
        {"#FFFFFF", Qt::black}, {"#000000", Qt::white}, {"#999999", Qt::white},  // exactly 0.6: white
        {"#9A9A9A", Qt::black}, {"#D9F69D", Qt::black}, {"#1E78DC", Qt::white},
    };
    for (const auto& [hex, expected] : cases) {
        EXPECT_EQ(ClipViewText::swatchLabelColor(QColor(QString::fromUtf8(hex))), expected) << hex;
    }
}

TEST(ClipViewTextTest, PreviewButtons) {
    EXPECT_EQ(ClipViewText::inspectorPreviewButton(false, false), QStringLiteral("Load website preview"));
    EXPECT_EQ(ClipViewText::inspectorPreviewButton(true, true), QStringLiteral("Loading preview\u2026"));
    EXPECT_EQ(ClipViewText::inspectorPreviewButton(false, true), QStringLiteral("Retry preview"));
    EXPECT_EQ(ClipViewText::cardPreviewButton(false, false), QStringLiteral("Load preview"));
    EXPECT_EQ(ClipViewText::cardPreviewButton(true, false), QStringLiteral("Loading\u2026"));
    EXPECT_EQ(ClipViewText::cardPreviewButton(false, true), QStringLiteral("Try preview again"));
}

}  // namespace
}  // namespace tovra
