/*
 * Checks the mapping between clipboard target names and pasteboard items in both directions, using
 * tables of literal offers and results. The reading side is covered step by step: targetsToRead
 * picks names out of an offer, readTargets fetches them through a callback and returns the offer
 * with data filled in, markOverLimit is run on that list, and itemsFromTargets turns such a list
 * into items. mimeDataForItems goes the other way, and the last test feeds its output back into
 * itemsFromTargets. No real clipboard is involved, since lambdas supply the data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/linux/MimeTypeMapping.h"
#include "tests/support/BytesOf.h"

namespace tovra {
namespace {

using test::b;
// An empty payload is how the tables write a type that is listed but has no data: an unread target
// still yields its entry, with no bytes in it.
PasteboardEntry e(std::string_view uti, std::string_view data) { return {std::string(uti), b(data)}; }
// Without data the target counts as offered but not read (nullopt). That differs from passing "",
// which is a target that was read and turned out empty.
OfferedTarget t(std::string_view name, std::optional<std::string_view> data = std::nullopt) {
    return {std::string(name), data ? std::optional<Bytes>(b(*data)) : std::nullopt};
}

// The result is compared as an ordered list, so a row fixes the reading order as well as the
// choice. Protocol targets such as TARGETS and TIMESTAMP drop out, and flavours of the same
// content shrink to one name, except that several picture formats may stay as fallbacks for
// readTargets.
TEST(MimeTypeMappingTest, ChoosesWhatToRead) {
    struct Case {
        const char* name;
        std::vector<std::string> offered;
        std::vector<std::string> expected;
    };
    // Order in the offer gives way to preference: image/png leads even when offered last. A
    // picture format outside the table is dropped once a table format is there, as image/webp is.
    // With no table format, the first conversion offered is kept and goes after the table types,
    // so image/x-icon follows text/plain although it was offered before it.
    const std::vector<Case> cases{
        {"xclip text", {"TARGETS", "UTF8_STRING"}, {"UTF8_STRING"}},
        {"best of the text flavours only",
         {"TIMESTAMP", "TARGETS", "MULTIPLE", "SAVE_TARGETS", "text/plain", "UTF8_STRING", "STRING", "TEXT",
          "COMPOUND_TEXT", "text/plain;charset=utf-8"},
         {"text/plain;charset=utf-8"}},
        {"password hint first, table types before others",
         {"application/x-krita", "text/html", "application/x-qt-image", "x-kde-passwordManagerHint", "image/svg+xml", "PIXMAP"},
         {"x-kde-passwordManagerHint", "text/html", "image/svg+xml", "application/x-krita"}},
        // A toolkit's one picture in every format it can write: the table's formats only, the
        // preferred first; other types still pass through.
        {"one picture of many formats",
         {"application/x-qt-image", "image/bmp", "image/cur", "image/ico", "image/jpeg", "image/jpg", "image/pbm",
          "image/pgm", "image/png", "image/ppm", "image/xbm", "image/xpm", "text/plain", "application/x-krita"},
         {"image/png", "image/jpeg", "text/plain", "application/x-krita"}},
        {"picture formats in the order they are preferred", {"image/gif", "image/tiff", "image/webp", "image/png"},
         {"image/png", "image/tiff", "image/gif"}},
        // GTK offers a copied image in every format gdk-pixbuf writes, ICO under eight names,
        // two of them outside image/ (a browser's Copy Image kept an 8 KB PNG as 323 KB).
        {"a browser's Copy Image",
         {"text/html", "text/_moz_htmlcontext", "image/png", "image/bmp", "image/x-bmp", "image/x-MS-bmp",
          "image/x-icon", "image/x-ico", "image/x-win-bitmap", "image/vnd.microsoft.icon", "application/ico",
          "image/ico", "image/icon", "text/ico", "image/jpeg", "image/tiff"},
         {"text/html", "image/png", "image/tiff", "image/jpeg", "text/_moz_htmlcontext"}},
        {"without a format of the table one picture conversion is read",
         {"image/x-icon", "application/ico", "text/ico", "image/bmp", "text/plain"}, {"text/plain", "image/x-icon"}},
        {"one RTF flavour", {"application/rtf", "text/rtf"}, {"application/rtf"}},
        {"copied files list only without a uri-list", {"x-special/gnome-copied-files", "text/uri-list"}, {"text/uri-list"}},
        {"copied files list alone", {"x-special/gnome-copied-files"}, {"x-special/gnome-copied-files"}},
        {"duplicates read once", {"text/html", "text/html"}, {"text/html"}},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports each failing row by its
    // name.
    for (const Case& c : cases) EXPECT_EQ(MimeTypeMapping::targetsToRead(c.offered), c.expected) << c.name;
}

// One picture is read once: of its formats, the first that reads, within the byte budget.
TEST(MimeTypeMappingTest, ReadsOnePictureOfManyFormats) {
    // image/bmp stands first to show that the offer's order does not decide. It is not asked for
    // in any row, nor are ppm and xpm, even when both png and jpeg fail.
    const std::vector<std::string> qtOffer{"image/bmp", "image/jpeg", "image/png", "image/ppm", "image/xpm", "text/plain"};
    struct Case {
        const char* name;
        // Names for which the callback reports a failed read, whatever the budget.
        std::vector<std::string> unreadable;
        std::size_t maxBytes;
        // Names in the order the callback should be called, failed attempts included.
        std::vector<std::string> asked;
        // Names that should end up with data, in the order of the offer and not in the order of
        // reading.
        std::vector<std::string> withData;
    };
    // The callback gives pictures 10 bytes and text 2. With a limit of 8, png and jpeg are both
    // refused, yet text/plain must still be asked for and fit, so a picture that is too big does
    // not end the reading.
    const std::vector<Case> cases{
        {"the preferred format", {}, 100, {"image/png", "text/plain"}, {"image/png", "text/plain"}},
        {"the next one when it fails", {"image/png"}, 100, {"image/png", "image/jpeg", "text/plain"},
         {"image/jpeg", "text/plain"}},
        {"none of them", {"image/png", "image/jpeg"}, 100, {"image/png", "image/jpeg", "text/plain"}, {"text/plain"}},
        {"over the budget", {}, 8, {"image/png", "image/jpeg", "text/plain"}, {"text/plain"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        const std::vector<OfferedTarget> read = MimeTypeMapping::readTargets(
            qtOffer, c.maxBytes, [&](const std::string& name, std::size_t budget, bool patiently) -> std::optional<Bytes> {
                asked.push_back(name);
                // The third argument has to be true for pictures and false for the text, so a
                // change in which reads are given patience fails here.
                EXPECT_EQ(patiently, name.starts_with("image/")) << c.name << ": " << name;
                const Bytes data(name.starts_with("image/") ? 10 : 2, 'x');
                // Both kinds of failure look the same to readTargets: a nullopt sends it on to the
                // next picture format, while a success ends the search among pictures.
                if (data.size() > budget || std::find(c.unreadable.begin(), c.unreadable.end(), name) != c.unreadable.end())
                    return std::nullopt;
                return data;
            });
        // Comparing the calls themselves catches a needless second read of the picture, which the
        // returned data alone would not show.
        EXPECT_EQ(asked, c.asked) << c.name;
        std::vector<std::string> names, withData;
        for (const OfferedTarget& target : read) {
            names.push_back(target.name);
            if (target.data) withData.push_back(target.name);
        }
        EXPECT_EQ(names, qtOffer) << c.name << ": every offered target stays listed";
        EXPECT_EQ(withData, c.withData) << c.name;
    }
}

// Each line of a file list becomes an item, which costs far more to hold than the line: a list
// is charged for its lines as well as its bytes, and one that costs more than the limit is kept
// out as over it. Other types cost their bytes.
TEST(MimeTypeMappingTest, AFileListIsChargedForItsLines) {
    const auto lines = [](int count) {
        std::string list;
        for (int i = 0; i < count; ++i) list += "file:///f" + std::to_string(i % 10) + "\n";
        return Bytes(list.begin(), list.end());
    };
    struct Case {
        const char* name;
        std::string type;
        Bytes data;
        // Decides two checks at once: a kept target has data and no overLimit flag, a rejected one
        // has the flag and no data.
        bool kept;
    };
    // The limit below is 10,000, so 1,100 bytes of file list would pass easily on size alone and
    // only the charge for 100 lines can push it over. The plain text is larger, at 1,200 bytes,
    // and stays, which shows that the charge depends on the type.
    const std::vector<Case> cases{
        {"a short file list", "text/uri-list", lines(10), true},
        {"many short lines", "text/uri-list", lines(100), false},
        {"the same in the copied-files form", "x-special/gnome-copied-files", lines(100), false},
        {"text of as many bytes", "text/plain", Bytes(1200, 'x'), true},
    };
    for (const Case& c : cases) {
        // The callback ignores the budget it is given and returns the whole payload, so the
        // refusal has to come from the mapping's own accounting.
        std::vector<OfferedTarget> read = MimeTypeMapping::readTargets(
            {c.type}, 10'000, [&](const std::string&, std::size_t, bool) -> std::optional<Bytes> { return c.data; });
        // Has to run before the checks, which look at the flags of the list as this call leaves
        // it.
        MimeTypeMapping::markOverLimit(read, {});
        // ASSERT and not EXPECT, because read[0] below would index an empty vector.
        ASSERT_EQ(read.size(), 1u) << c.name;
        EXPECT_EQ(read[0].data.has_value(), c.kept) << c.name;
        EXPECT_EQ(read[0].overLimit, !c.kept) << c.name;
    }
}

// Items and the entries inside them are compared in order. Files and links get one item each, and
// the other types join the first item, so text copied along with two files appears once.
TEST(MimeTypeMappingTest, TurnsOfferedTargetsIntoItems) {
    struct Case {
        const char* name;
        std::vector<OfferedTarget> offered;
        std::vector<PasteboardItem> expected;
    };
    // Some rows turn on single bytes. Latin-1 0xE9 becomes the UTF-8 pair C3 A9. The UTF-16 row
    // needs its explicit length of 10, since the literal holds zero bytes: two for the byte-order
    // mark, then four characters of two bytes each. In the copied-files form the first line,
    // "cut", is the operation and yields no item. When application/rtf and text/rtf are both
    // offered, the first one decides, so public.rtf is empty there although text/rtf has data.
    const std::vector<Case> cases{
        {"nothing offered", {}, {}},
        {"protocol targets only", {t("TARGETS"), t("TIMESTAMP")}, {}},
        {"xclip text", {t("TARGETS"), t("UTF8_STRING", "hello")}, {{e("public.utf8-plain-text", "hello")}}},
        {"latin-1 STRING becomes UTF-8", {t("STRING", "caf\xe9")}, {{e("public.utf8-plain-text", "caf\xc3\xa9")}}},
        {"unchosen text flavours are not types",
         {t("text/plain"), t("text/html", "<b>x</b>"), t("UTF8_STRING", "x")},
         {{e("public.html", "<b>x</b>"), e("public.utf8-plain-text", "x")}}},
        {"UTF-16 HTML becomes UTF-8",
         {t("text/html", std::string_view("\xff\xfe<\0b\0>\0\xe9\0", 10))},
         {{e("public.html", "<b>\xc3\xa9")}}},
        {"two files are two items",
         {t("x-special/gnome-copied-files"), t("text/uri-list", "file:///tmp/a.txt\r\nfile:///tmp/b%20c.txt\r\n"),
          t("UTF8_STRING", "/tmp/a.txt\n/tmp/b c.txt")},
         {{e("public.file-url", "file:///tmp/a.txt"), e("public.utf8-plain-text", "/tmp/a.txt\n/tmp/b c.txt")},
          {e("public.file-url", "file:///tmp/b%20c.txt")}}},
        {"web links, comments and blank lines",
         {t("text/uri-list", "# from a browser\nhttps://example.org/\n\nFILE:///x\n")},
         {{e("public.url", "https://example.org/")}, {e("public.file-url", "FILE:///x")}}},
        {"file list that could not be read keeps its type",
         {t("x-special/gnome-copied-files"), t("text/uri-list"), t("UTF8_STRING", "/tmp/a.txt\n/tmp/b.txt")},
         {{e("public.file-url", ""), e("public.utf8-plain-text", "/tmp/a.txt\n/tmp/b.txt")}}},
        {"copied files list alone, not read", {t("x-special/gnome-copied-files")}, {{e("public.file-url", "")}}},
        {"copied files list without uri-list", {t("x-special/gnome-copied-files", "cut\nfile:///a\nfile:///b")},
         {{e("public.file-url", "file:///a")}, {e("public.file-url", "file:///b")}}},
        {"password hint means concealed",
         {t("UTF8_STRING", "hunter2"), t("x-kde-passwordManagerHint", "secret")},
         {{e("public.utf8-plain-text", "hunter2"), e("org.nspasteboard.ConcealedType", "secret")}}},
        {"literal marker types pass through",
         {t("org.nspasteboard.TransientType", ""), t("application/x-tovra-self", "\x01")},
         {{e("org.nspasteboard.TransientType", ""), e("app.tovra.self", "\x01")}}},
        {"table and unknown types, listed without data",
         {t("image/png", "PNG"), t("application/rtf"), t("text/rtf", "{\\rtf1}"), t("image/bmp"),
          t("chromium/x-web-custom-data", "c"), t("application/x-qt-image", "q")},
         {{e("public.png", "PNG"), e("public.rtf", ""), e("image/bmp", ""), e("chromium/x-web-custom-data", "c")}}},
    };
    for (const Case& c : cases) EXPECT_EQ(MimeTypeMapping::itemsFromTargets(c.offered), c.expected) << c.name;
}

// The pairs are compared in order, and the two file formats differ in their line endings: the
// uri-list ends each line with CRLF, while the copied-files form starts with "copy", separates by
// a bare LF and has none at the end. A web link goes into the uri-list only.
TEST(MimeTypeMappingTest, PutsItemsOnTheClipboard) {
    using Pairs = std::vector<std::pair<std::string, Bytes>>;
    EXPECT_EQ(MimeTypeMapping::mimeDataForItems(
                  {{e("public.html", "<b>x</b>"), e("public.utf8-plain-text", "x"), e("app.tovra.self", "\x01")}}),
              (Pairs{{"text/html", b("<b>x</b>")}, {"text/plain", b("x")}, {"application/x-tovra-self", b("\x01")}}));
    // One RTF entry is written under two names with the same bytes, so a program that knows just
    // one of them can still paste it.
    EXPECT_EQ(MimeTypeMapping::mimeDataForItems({{e("public.rtf", "{\\rtf1}"), e("public.png", "P")}}),
              (Pairs{{"text/rtf", b("{\\rtf1}")}, {"application/rtf", b("{\\rtf1}")}, {"image/png", b("P")}}));
    // Files from several items share one uri-list; the first item's marker is the one written.
    EXPECT_EQ(MimeTypeMapping::mimeDataForItems({{e("public.file-url", "file:///a"), e("app.tovra.self", "\x01")},
                                                 {e("public.file-url", "file:///b"), e("app.tovra.self", "\x01")},
                                                 {e("public.url", "https://x.org/")}}),
              (Pairs{{"text/uri-list", b("file:///a\r\nfile:///b\r\nhttps://x.org/\r\n")},
                     {"x-special/gnome-copied-files", b("copy\nfile:///a\nfile:///b")},
                     {"application/x-tovra-self", b("\x01")}}));
}

// Guards the round trip against duplicates: RTF and file lists are each written under two names
// but must come back as one entry, or one item per file. The marker sits in the first item of the
// file row because that is where reading puts types that are not files.
TEST(MimeTypeMappingTest, WhatWeWriteReadsBackAsWritten) {
    const std::vector<std::vector<PasteboardItem>> writes{
        {{e("public.utf8-plain-text", "text"), e("app.tovra.self", "\x01")}},
        {{e("public.rtf", "{\\rtf1 x}"), e("public.utf8-plain-text", "x"), e("app.tovra.self", "\x01")}},
        {{e("public.png", "P"), e("public.jpeg", "J"), e("com.adobe.pdf", "%PDF"), e("app.tovra.clip", "7")}},
        {{e("public.file-url", "file:///a"), e("app.tovra.self", "\x01")}, {e("public.file-url", "file:///b")}},
    };
    for (const auto& items : writes) {
        std::vector<OfferedTarget> offered;
        // Each written type is offered back with its data, without targetsToRead or readTargets
        // choosing first. That is why PNG and JPEG can both return here, although a real read
        // would stop at the first picture.
        for (const auto& [mime, data] : MimeTypeMapping::mimeDataForItems(items)) offered.push_back({mime, data});
        EXPECT_EQ(MimeTypeMapping::itemsFromTargets(offered), items);
    }
}

}  // namespace
}  // namespace tovra
