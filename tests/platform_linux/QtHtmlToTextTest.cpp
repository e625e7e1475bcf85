/*
 * Checks the conversion of HTML to plain text in two ways. A table compares the text of small
 * documents, including ones in other encodings, and a second test converts markup that points at
 * real files while inotify records whether one of them is opened. That second conversion runs on
 * its own thread, so a blocked open shows up as a timeout.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "platform/linux/QtHtmlToText.h"
#include "tests/support/TempDir.h"
#include "tests/support/BytesOf.h"

namespace tovra {
namespace {

using test::b;

TEST(QtHtmlToTextTest, RendersTextWithoutMarkup) {
    struct Case {
        std::string html;
        std::string expected;
    };
    // Paragraphs, line breaks and list items are separated by one newline with none at the end,
    // and style, title and images leave no trace. The charset declared in a meta tag is honoured,
    // so byte 0xE9 becomes C3 A9.
    const std::vector<Case> cases{
        {"<p>Tom &amp; Jerry</p><p>second&nbsp;line</p>", "Tom & Jerry\nsecond line"},
        {"<html><head><style>p{color:red}</style><title>t</title></head><body>a<br>b</body></html>", "a\nb"},
        {"<ul><li>one</li><li>two</li></ul>", "one\ntwo"},
        {"<img src=\"x.png\">caf\xc3\xa9", "caf\xc3\xa9"},
        {"", ""},
        {std::string("\xff\xfe<\0b\0>\0\xe9\0", 10), "\xc3\xa9"},  // UTF-16 with a byte-order mark
        {"<meta charset=\"iso-8859-1\"><p>caf\xe9</p>", "caf\xc3\xa9"},
    };
    QtHtmlToText converter;
    for (const Case& c : cases) EXPECT_EQ(converter.plainText(b(c.html)), c.expected) << c.html;
}

// Copied markup that names local files, including a FIFO that would block whoever opens it,
// converts at once and opens none of them.
TEST(QtHtmlToTextTest, NeverOpensWhatTheMarkupNames) {
    test::TempDir dir;
    const auto file = dir / "private.css";
    const auto image = dir / "photo.png";
    const auto fifo = dir / "fifo";
    std::ofstream(file) << "p { color: red }";
    std::ofstream(image) << "not really a png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // Non-blocking, because the read at the end would otherwise wait forever in the good case,
    // where there are no events.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Added only after the files have been written, so the test's own opens are not counted.
    ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_OPEN | IN_ACCESS), 0);

    const std::string html = "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"file://" + file.string() +
                             "\"><link rel=\"stylesheet\" type=\"text/css\" href=\"" + fifo.string() + "\"></head><body>" +
                             "<img src=\"file://" + fifo.string() + "\"><img src=\"" + image.string() +
                             "\" width=\"10\">" + "<img src=\"" + image.string() + "\">visible</body></html>";
    std::packaged_task<std::optional<std::string>()> task([&] { return QtHtmlToText().plainText(b(html)); });
    std::future<std::optional<std::string>> result = task.get_future();
    std::thread worker(std::move(task));
    const bool finished = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!finished) {
        // Unblock a reader stuck on the FIFO so the test can fail instead of hanging.
        const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (unblock >= 0) ::close(unblock);
    }
    // Must come before the ASSERT: returning while the thread is still joinable would terminate
    // the whole process.
    worker.join();
    ASSERT_TRUE(finished) << "conversion blocked on the FIFO";
    EXPECT_EQ(result.get(), "visible");

    char buffer[4096];
    // With no event queued this returns -1, and an open would give a positive byte count.
    const ssize_t events = ::read(watch, buffer, sizeof buffer);
    ::close(watch);
    EXPECT_LE(events, 0) << "a file named in the markup was opened";
}

}  // namespace
}  // namespace tovra
