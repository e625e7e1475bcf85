// Pictures beyond what Qt decodes at full size (its allocation limit, here lowered so that a
// small file stands in for a 7000 × 5000 one) are decoded at the size they are drawn and show
// on every clip view; a picture that cannot be decoded says so without blaming a file.
#include <QBuffer>
#include <QFile>

#include "tests/ui_clip/ClipViewsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/PngFixture.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipInspector.h"
#include "ui/clip/ClipThumbnail.h"
#include "ui/clip/PictureDecoder.h"
#include "ui/clip/QuickLookView.h"

namespace tovra::test {
namespace {

constexpr QSize kLarge(1600, 1000);  // 6.4 MB decoded, over the 1 MB allowed below
const QColor kColour(40, 160, 90);

bool near(QRgb pixel, QColor expected) {
    return std::abs(qRed(pixel) - expected.red()) <= 3 && std::abs(qGreen(pixel) - expected.green()) <= 3 &&
           std::abs(qBlue(pixel) - expected.blue()) <= 3 && qAlpha(pixel) == 255;
}

PictureDecoder::Result decode(const QByteArray& bytes, int pixels, QSize cover = {}) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return PictureDecoder::read(buffer, pixels, cover);
}

TEST(PictureDecoderTest, EveryKindOfPictureIsDecodedAtTheSizeDrawn) {
    ScopedAllocationLimit limit(1);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray jpeg;
    {
        QImage picture(kLarge, QImage::Format_RGB32);
        picture.fill(kColour);
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "JPEG", 95));
    }
    const Case cases[] = {
        {"rgb", pngOf(kLarge, PngKind::rgb, kColour)},
        {"rgba", pngOf(kLarge, PngKind::rgba, kColour)},
        {"palette", pngOf(kLarge, PngKind::palette, kColour)},
        {"16-bit", pngOf(kLarge, PngKind::rgb16, kColour)},
        {"interlaced", pngOf(kLarge, PngKind::interlaced, kColour)},
        {"jpeg", jpeg},
    };
    for (const Case& c : cases) {
        const PictureDecoder::Result fitted = decode(c.bytes, 400);
        EXPECT_TRUE(fitted.isPicture) << c.name;
        ASSERT_EQ(fitted.image.size(), QSize(400, 250)) << c.name;
        EXPECT_TRUE(near(fitted.image.pixel(200, 125), kColour)) << c.name;
        EXPECT_TRUE(near(fitted.image.pixel(0, 0), kColour) && near(fitted.image.pixel(399, 249), kColour)) << c.name;
        EXPECT_EQ(decode(c.bytes, 0, QSize(300, 300)).image.size(), QSize(480, 300)) << c.name << ": just covering";
    }
    // Grey pictures decode as grey.
    const QImage grey = decode(pngOf(kLarge, PngKind::grey, kColour), 400).image;
    ASSERT_FALSE(grey.isNull());
    EXPECT_TRUE(near(grey.pixel(10, 10), QColor(qGray(kColour.rgb()), qGray(kColour.rgb()), qGray(kColour.rgb()))));
    // A small picture stays as it is.
    EXPECT_EQ(decode(pngOf(QSize(120, 80), PngKind::palette, kColour), 400).image.size(), QSize(120, 80));
}

TEST(PictureDecoderTest, APictureThatCannotBeDecodedIsStillKnownAsAPicture) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool isPicture;
    };
    const QByteArray whole = pngOf(kLarge, PngKind::palette, kColour);
    const Case cases[] = {
        {"claims 60000 x 60000", pngOf(QSize(8, 8), PngKind::rgb, kColour, QSize(60000, 60000)), true},
        {"cut short", whole.left(whole.size() / 2), true},
        {"no picture", QByteArray("just some words"), false},
    };
    ScopedAllocationLimit limit(1);
    for (const Case& c : cases) {
        const PictureDecoder::Result result = decode(c.bytes, 400);
        EXPECT_TRUE(result.image.isNull()) << c.name;
        EXPECT_EQ(result.isPicture, c.isPicture) << c.name;
    }
}

// An SVG draws only what it carries: a picture it names on the disk is never loaded (it could
// be any file of the user's, a pipe that never answers, or gigabytes), so such an SVG is not
// decoded at all, however the name is written.
TEST(PictureDecoderTest, AnSvgThatNamesAFileIsNotDecoded) {
    TempDir dir;
    const std::string picture = (dir / "picture.png").string();
    {
        QFile file(QString::fromStdString(picture));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngOf(QSize(8, 8), PngKind::rgb, kColour));
    }
    const QByteArray path = QByteArray::fromStdString(picture);
    const QByteArray embedded = "data:image/png;base64," + pngOf(QSize(8, 8), PngKind::rgb, kColour).toBase64();
    const auto svg = [](const QByteArray& body, const QByteArray& doctype = {}) {
        return doctype + "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                         "width='40' height='40'>" + body + "</svg>";
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        bool decoded;
    } cases[] = {
        {"shapes only", svg("<rect width='40' height='20' fill='red'/>"), true},
        {"a picture it carries", svg("<image width='8' height='8' xlink:href='" + embedded + "'/>"), true},
        {"a path", svg("<image width='8' height='8' xlink:href='" + path + "'/>"), false},
        {"a path as plain href", svg("<image width='8' height='8' href='" + path + "'/>"), false},
        {"a path in an entity",
         svg("<image width='8' height='8' xlink:href='&p;'/>", "<!DOCTYPE svg [<!ENTITY p '" + path + "'>]>"), false},
        {"a file URL", svg("<image width='8' height='8' xlink:href='file://" + path + "'/>"), false},
        {"cut short", svg("<image width='8' height='8' xlink:href='" + embedded + "'/>").left(120), false},
    };
    for (const Case& c : cases) {
        const PictureDecoder::Result result = PictureDecoder::read(c.bytes, 40);
        EXPECT_TRUE(result.isPicture) << c.name;
        EXPECT_EQ(!result.image.isNull(), c.decoded) << c.name;
    }
}

class LargePictureTest : public ClipViewsFixture {
protected:
    void SetUp() override {
        ClipViewsFixture::SetUp();
        copyItems({{{"public.png", toBytes(pngOf(kLarge, PngKind::rgb16, kColour))}}});
        large = controller->recentClips().front();
    }
    ScopedAllocationLimit limit{5};  // the picture needs 6.4 MB whole, 4.1 MB as drawn
    Clip large;
};

TEST_F(LargePictureTest, ShowsInThumbnailsTheInspectorAndQuickLook) {
    ASSERT_EQ(large.kind, ClipKind::image);
    ClipThumbnail thumbnail(context, large, 64);
    ASSERT_TRUE(waitFor([&] { return thumbnail.loader().image().has_value(); }));
    EXPECT_LE(thumbnail.loader().image()->width(), 128);

    ClipInspector inspector(context);
    inspector.setClip(large);
    ASSERT_TRUE(waitFor([&] { return inspector.previewCard() == ClipInspector::PreviewCard::picture; }));
    EXPECT_EQ(inspector.image()->size(), QSize(1280, 800)) << "at most twice the size asked for";
    EXPECT_TRUE(near(inspector.image()->pixel(640, 400), kColour));

    CardPreviewStore cards(context, 464);
    ASSERT_TRUE(waitFor([&] { return cards.state(large).image.has_value(); }));
    EXPECT_EQ(cards.state(large).image->size(), cards.pictureCover());

    quickLook.show(large);
    ASSERT_TRUE(waitFor([&] { return quickLook.view()->content() == QuickLookView::Content::picture; }));
}

TEST_F(LargePictureTest, QuickLookSaysAPictureCannotBeShownWithoutBlamingAFile) {
    copyItems({{{"public.png", toBytes(pngOf(QSize(8, 8), PngKind::rgb, kColour, QSize(60000, 60000)))}}});
    quickLook.show(controller->recentClips().front());
    ASSERT_TRUE(waitFor([&] { return quickLook.view()->content() == QuickLookView::Content::unavailable; }));
    const QStringList texts = shownTexts(*quickLook.view());
    EXPECT_TRUE(texts.contains(QStringLiteral("Preview unavailable")));
    EXPECT_TRUE(texts.contains(QStringLiteral("This picture can\u2019t be shown. You can still copy it.")));
    for (const QString& text : texts) EXPECT_FALSE(text.contains(QStringLiteral("file"))) << text.toStdString();
}

}  // namespace
}  // namespace tovra::test
