/*
 * Checks the pasteboard built on Qt's clipboard: it maps MIME types to its own type names, counts
 * changes and holds the content it has read. The tests play another application by setting the
 * clipboard directly, then compare items and changeCount, while writeItems covers the program's
 * own copies. Content can be shared without copying, or forgotten and read again, and neither may
 * count as a change. Because all tests use the one application clipboard, those that depend on
 * earlier content set it before constructing the pasteboard.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <tuple>

#include "platform/linux/LinuxPasteboard.h"
#include "tests/support/BytesOf.h"

namespace tovra {
namespace {

using test::b;

// Another application's copy, as the in-process clipboard of the offscreen platform sees it.
void copyElsewhere(const std::vector<std::pair<QString, QByteArray>>& formats) {
    // setMimeData takes ownership of this object, so it is not deleted here.
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : formats) data->setData(format, bytes);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

TEST(LinuxPasteboardTest, ExternalCopyCountsOnceAndMapsTypes) {
    copyElsewhere({{"text/plain", "before"}});
    LinuxPasteboard pasteboard(QGuiApplication::clipboard(), LinuxPasteboard::ReadMode::inProcess);
    EXPECT_EQ(pasteboard.changeCount(), 0) << "what was there before is no change";
    EXPECT_EQ(pasteboard.items(), (std::vector<PasteboardItem>{{{"public.utf8-plain-text", b("before")}}}));

    // Three formats of one copy become one item with three types, in the order offered, and the
    // count goes up by one, not by three. The password hint is renamed to the concealed type and
    // keeps its bytes.
    copyElsewhere({{"text/html", "<b>x</b>"}, {"text/plain", "x"}, {"x-kde-passwordManagerHint", "secret"}});
    EXPECT_EQ(pasteboard.changeCount(), 1);
    EXPECT_EQ(pasteboard.items(), (std::vector<PasteboardItem>{{{"public.html", b("<b>x</b>")},
                                                                 {"public.utf8-plain-text", b("x")},
                                                                 {"org.nspasteboard.ConcealedType", b("secret")}}}));
    // Emptying the clipboard is a change too; it leaves no items at all, not one empty item.
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    EXPECT_EQ(pasteboard.changeCount(), 2);
    EXPECT_EQ(pasteboard.items(), std::vector<PasteboardItem>{});
}

// A capture takes the content to another thread: handing it out copies nothing, and what was
// handed out stays as it was when the clipboard moves on.
TEST(LinuxPasteboardTest, ContentIsSharedAndKeptAsItWasAfterAChange) {
    copyElsewhere({{"text/plain", "first"}});
    LinuxPasteboard pasteboard(QGuiApplication::clipboard(), LinuxPasteboard::ReadMode::inProcess);
    const PasteboardContent first = pasteboard.sharedItems();
    ASSERT_TRUE(first);
    EXPECT_EQ(pasteboard.sharedItems(), first) << "the same content, not a copy";
    PasteboardContent heard;
    // The content is already held, so the callback has run by the time whenRead returns.
    pasteboard.whenRead([&](PasteboardContent content) { heard = std::move(content); });
    EXPECT_EQ(heard, first);

    // Two changes follow, one from elsewhere and one of our own. The handle taken before them must
    // still show the first text.
    copyElsewhere({{"text/plain", "second"}});
    ASSERT_TRUE(pasteboard.writeItems({{{"public.utf8-plain-text", b("ours")}}}));
    EXPECT_EQ(*first, (std::vector<PasteboardItem>{{{"public.utf8-plain-text", b("first")}}}));
    EXPECT_NE(pasteboard.sharedItems(), first);
}

// At a lock the copy held of the clipboard goes; nothing changed, so nothing counts, and a read
// asked for afterwards (a snippet's clipboard text) reads it again, ours as well as another's.
TEST(LinuxPasteboardTest, ForgottenContentIsReadAgainWhenAskedAndCountsNoChange) {
    copyElsewhere({{"text/plain", "copied before the lock"}});
    LinuxPasteboard pasteboard(QGuiApplication::clipboard(), LinuxPasteboard::ReadMode::inProcess);
    const std::int64_t count = pasteboard.changeCount();
    const std::vector<PasteboardItem> theirs{{{"public.utf8-plain-text", b("copied before the lock")}}};
    const std::vector<PasteboardItem> ours{{{"public.utf8-plain-text", b("pasted by us")}}};
    // The order matters: the first round works on the copy made above, and the second replaces it
    // with our own write.
    for (const auto& [name, write, content] :
         {std::tuple{"another's", false, theirs}, std::tuple{"ours", true, ours}}) {
        SCOPED_TRACE(name);
        if (write) {
            ASSERT_TRUE(pasteboard.writeItems(ours));
        }
        // Taken after the write, so the comparisons below cover only forgetting and reading again.
        const std::int64_t before = pasteboard.changeCount();
        pasteboard.forgetContent();
        // items() does not trigger a new read; it stays empty until whenRead asks for the content.
        EXPECT_EQ(pasteboard.items(), std::vector<PasteboardItem>{});
        EXPECT_EQ(pasteboard.changeCount(), before);
        PasteboardContent heard;
        pasteboard.whenRead([&](PasteboardContent read) { heard = std::move(read); });
        ASSERT_TRUE(heard);
        EXPECT_EQ(*heard, content);
        EXPECT_EQ(pasteboard.changeCount(), before);
    }
    EXPECT_EQ(pasteboard.changeCount(), count + 1) << "only our write counted";

    // A new copy must be noticed and read even while no content is held: one write and this copy
    // make count + 2.
    pasteboard.forgetContent();
    copyElsewhere({{"text/plain", "copied after"}});
    EXPECT_EQ(pasteboard.changeCount(), count + 2);
    EXPECT_EQ(pasteboard.items(), (std::vector<PasteboardItem>{{{"public.utf8-plain-text", b("copied after")}}}));
}

TEST(LinuxPasteboardTest, OwnWriteCountsOnceAndIsOnTheClipboard) {
    LinuxPasteboard pasteboard(QGuiApplication::clipboard(), LinuxPasteboard::ReadMode::inProcess);
    const std::int64_t before = pasteboard.changeCount();
    // Both items carry the same marker type, so the item boundaries matter when they are read
    // back.
    const std::vector<PasteboardItem> items{
        {{"public.utf8-plain-text", b("hello")}, {"app.tovra.self", Bytes{0x01}}},
        {{"public.png", b("PNG")}, {"app.tovra.self", Bytes{0x01}}},
    };
    ASSERT_TRUE(pasteboard.writeItems(items));
    EXPECT_EQ(pasteboard.changeCount(), before + 1);
    // The two items come back as they were written, although the QMimeData checked below is a
    // single flat set of formats.
    EXPECT_EQ(pasteboard.items(), items);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "hello");
    // The length is given explicitly, so the comparison is with exactly one byte.
    EXPECT_EQ(data->data("application/x-tovra-self"), QByteArray("\x01", 1));
    EXPECT_EQ(data->data("image/png"), QByteArray("PNG"));

    // The next copy by someone else replaces ours and counts again.
    copyElsewhere({{"text/plain", "theirs"}});
    EXPECT_EQ(pasteboard.changeCount(), before + 2);
    EXPECT_EQ(pasteboard.items(), (std::vector<PasteboardItem>{{{"public.utf8-plain-text", b("theirs")}}}));
}

TEST(LinuxPasteboardTest, OversizedTypeIsListedWithoutData) {
    X11SelectionReader::Limits limits;
    limits.maxBytes = 16;
    LinuxPasteboard pasteboard(QGuiApplication::clipboard(), LinuxPasteboard::ReadMode::inProcess, limits);
    // 17 bytes is one over the limit of 16, so the picture keeps its place in the list with no
    // data, while the 5-byte text is read in full.
    copyElsewhere({{"image/png", QByteArray(17, 'x')}, {"text/plain", "small"}});
    EXPECT_EQ(pasteboard.items(), (std::vector<PasteboardItem>{{{"public.png", Bytes{}},
                                                                 {"public.utf8-plain-text", b("small")}}}));
    EXPECT_EQ(pasteboard.leftOutOverLimit(), std::optional<std::size_t>(16)) << "the size says why";

    // The value describes the latest content only: a copy that fits resets it, and the next one
    // that is too large sets it again.
    copyElsewhere({{"text/plain", "fits"}});
    EXPECT_EQ(pasteboard.leftOutOverLimit(), std::nullopt);
    copyElsewhere({{"text/plain", QByteArray(17, 'x')}});
    EXPECT_EQ(pasteboard.leftOutOverLimit(), std::optional<std::size_t>(16));
    ASSERT_TRUE(pasteboard.writeItems({{{"public.utf8-plain-text", b("ours")}}}));
    EXPECT_EQ(pasteboard.leftOutOverLimit(), std::nullopt) << "our own write is whole";
}

// A picture a toolkit offers in every format it can write is read in the preferred one only;
// other types are still read.
TEST(LinuxPasteboardTest, OnePictureOfManyFormatsIsReadOnce) {
    LinuxPasteboard pasteboard(QGuiApplication::clipboard(), LinuxPasteboard::ReadMode::inProcess);
    copyElsewhere({{"image/bmp", "BMP"}, {"image/jpeg", "JPEG"}, {"image/png", "PNG"}, {"image/x-icon", "ICO"},
                   {"application/x-krita", "KRA"}});
    // PNG wins although it is offered third. The other pictures stay listed without bytes, and
    // application/x-krita is read because it is not an image type.
    EXPECT_EQ(pasteboard.items(), (std::vector<PasteboardItem>{{{"image/bmp", Bytes{}},
                                                                 {"public.jpeg", Bytes{}},
                                                                 {"public.png", b("PNG")},
                                                                 {"image/x-icon", Bytes{}},
                                                                 {"application/x-krita", b("KRA")}}}));
}

}  // namespace
}  // namespace tovra
