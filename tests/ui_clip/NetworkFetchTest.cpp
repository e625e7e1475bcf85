// Website icons and link previews against a loopback server: redirects, caps as bytes
// arrive, time-outs, the setting, and the cache's generation.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFuture>
#include <QTimer>
#include <QImage>
#include <QTest>
#include <QThreadPool>

#include "controller/Settings.h"
#include "controller/WebsitePreviewCache.h"
#include "tests/support/TempDir.h"
#include "tests/ui_clip/LoopbackServer.h"
#include "ui/clip/BoundedFetch.h"
#include "ui/clip/WebsiteIcons.h"
#include "ui/clip/WebsitePreviewLoader.h"

namespace tovra::test {
namespace {

// Runs website icon fetches, link previews and bare bounded fetches against a scripted server on
// loopback, and checks both what the caller gets and what reached the server. Each test installs a
// responder before starting a load, then awaits the future; the server lives on the test's own
// thread, so it answers only while that wait runs the event loop. The server's counts of paths,
// connections and disconnections then tell a cached answer from a fetched one and a refusal from a
// failed request. Cache and network belong to the fixture, so several loads in one test share
// them.
QByteArray png(int side) { return pngBytes(side, side, Qt::red); }

// Waits by running the event loop, because a blocking result() would stop the server on this
// thread from answering. A future that is late, or finished without a result as a cancelled one
// may be, gives T{}; only the late one also fails the test.
template <typename T>
T await(QFuture<T> future, int ms = 15000) {
    const bool finished = QTest::qWaitFor([&] { return future.isFinished(); }, ms);
    EXPECT_TRUE(finished);
    if (!finished || future.resultCount() == 0) return T{};
    return future.result();
}

// The order of the members matters: settings needs the path in dir, network needs the port the
// server is already listening on, and icons refers to network, settings and pool, so it comes last
// and is destroyed first.
class WebsiteIconsTest : public ::testing::Test {
protected:
    explicit WebsiteIconsTest(std::chrono::milliseconds timeout = std::chrono::seconds(10))
        : settings(QString::fromStdString((dir / "Tovra.conf").string())), network(server.port(), timeout) {
        // Fetching depends on this setting, so the fixture turns it on instead of relying on its
        // default.
        settings.setWebsiteIconsEnabled(true);
    }
    std::optional<QImage> icon(const QString& link = QStringLiteral("https://test.example/page")) {
        return await(icons.image(link));
    }

    TempDir dir;
    Settings settings;
    LoopbackServer server;
    LoopbackNetworkAccess network;
    QThreadPool pool;
    WebsiteIcons icons{network, settings, pool};
};

// The first link carries a port, a path, a query and a fragment, yet the only request is for
// /favicon.ico. The second link has another path and no port and still causes no request, so one
// icon serves both.
TEST_F(WebsiteIconsTest, FetchesTheFaviconOfTheHostAndCachesIt) {
    server.respond([](QTcpSocket& s, const QByteArray&) { LoopbackServer::answer(s, 200, png(16)); });
    const auto first = icon(QStringLiteral("https://test.example:8443/some/path?q=1#frag"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), QSize(16, 16));
    ASSERT_EQ(server.paths.size(), 1u);
    EXPECT_EQ(server.paths[0], QByteArray("/favicon.ico"));
    EXPECT_TRUE(icon().has_value());
    EXPECT_EQ(server.paths.size(), 1u);  // the second came from the cache
}

TEST_F(WebsiteIconsTest, RedirectGivesNothingAndOneRequest) {
    server.respond([](QTcpSocket& s, const QByteArray&) {
        LoopbackServer::answer(s, 301, {}, true, "Location: https://test.example/other.ico\r\n");
    });
    EXPECT_FALSE(icon().has_value());
    // Requests are counted only while the event loop runs; this pause gives a wrongly followed
    // redirect time to show up as a second path.
    QTest::qWait(100);
    EXPECT_EQ(server.paths.size(), 1u);
}

TEST_F(WebsiteIconsTest, DeclaredLengthOverTheCapReadsNoBody) {
    // Headers only: the body never comes, so an answer proves no byte of it was awaited.
    server.respond([](QTcpSocket& s, const QByteArray&) {
        // One byte more than the 256,000 allowed. The connection is left open, so the fetch has to
        // end on the strength of the header alone.
        s.write("HTTP/1.1 200 OK\r\nContent-Length: 256001\r\n\r\n");
        s.flush();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(icon().has_value());
    // Well below the fixture's 10 s time-out, so the answer came from the refusal and not from
    // waiting for the body.
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(WebsiteIconsTest, UnannouncedStreamPastTheCapIsCut) {
    server.respond([](QTcpSocket& s, const QByteArray&) {
        // With no declared length, the cap can only be applied to bytes as they arrive. The body
        // begins with a complete PNG, so a fetch that kept the first part would still yield an
        // icon; getting none shows that an overflow fails the whole fetch.
        LoopbackServer::answer(s, 200, png(16) + QByteArray(300'000, '\0'), false);
    });
    EXPECT_FALSE(icon().has_value());
}

TEST_F(WebsiteIconsTest, ExactlyTheCapIsAccepted) {
    QByteArray body = png(16);
    body.append(QByteArray(WebsiteIcons::maxBytes - body.size(), '\0'));  // data after IEND is ignored
    ASSERT_EQ(body.size(), 256'000);
    // The length stays undeclared, so the count of received bytes decides: 256,000 pass.
    server.respond([body](QTcpSocket& s, const QByteArray&) { LoopbackServer::answer(s, 200, body, false); });
    EXPECT_TRUE(icon().has_value());
    server.respond([body](QTcpSocket& s, const QByteArray&) { LoopbackServer::answer(s, 200, body + "x", false); });
    EXPECT_FALSE(await(icons.image(QStringLiteral("https://test.example./b"))).has_value());
}

TEST_F(WebsiteIconsTest, SettingOffMakesNoConnectionEvenForACachedHost) {
    server.respond([](QTcpSocket& s, const QByteArray&) { LoopbackServer::answer(s, 200, png(16)); });
    ASSERT_TRUE(icon().has_value());
    settings.setWebsiteIconsEnabled(false);
    // This host's icon is already cached, so the setting must win over the cache as well as over
    // the network.
    EXPECT_FALSE(icon().has_value());
    EXPECT_FALSE(icon(QStringLiteral("https://test.example/other")).has_value());
    QTest::qWait(100);
    EXPECT_EQ(server.connections, 1);
}

TEST_F(WebsiteIconsTest, TurningTheSettingOffDuringTheFetchDropsTheIcon) {
    // The responder runs once the request has arrived, so the setting goes off while the fetch is
    // certainly under way. The answer that follows is a valid icon, which leaves the setting as
    // the reason for getting nothing.
    server.respond([this](QTcpSocket& s, const QByteArray&) {
        settings.setWebsiteIconsEnabled(false);
        LoopbackServer::answer(s, 200, png(16));
    });
    EXPECT_FALSE(icon().has_value());
    settings.setWebsiteIconsEnabled(true);
    // A different size makes the source visible: a width of 16 would mean the dropped icon had
    // been cached, 8 means a new fetch.
    server.respond([](QTcpSocket& s, const QByteArray&) { LoopbackServer::answer(s, 200, png(8)); });
    const auto next = icon();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->width(), 8);  // nothing of the dropped fetch was cached
}

// A thumbnail that goes away cancels its icon: the transfer stops, the connection closes.
TEST_F(WebsiteIconsTest, CancellingTheCallerStopsTheFetch) {
    server.respond([](QTcpSocket& s, const QByteArray&) { LoopbackServer::trickle(s, png(16), std::chrono::milliseconds(50)); });
    QFuture<std::optional<QImage>> future = icons.image(QStringLiteral("https://test.example/page"));
    // Cancelling before the request is out might leave no connection to close, and the count below
    // would stay at 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.paths.empty(); }, 5000));
    future.cancel();
    // The 5 s limit is shorter than the 10 s time-out, so the closing counted here comes from the
    // cancel.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.disconnections == 1; }, 5000));
}

// Same fixture with all three time-outs at 300 ms, so that a server which never answers is given
// up on quickly.
class SilentServerTest : public WebsiteIconsTest {
protected:
    SilentServerTest() : WebsiteIconsTest(std::chrono::milliseconds(300)) {}
};

TEST_F(SilentServerTest, GivesUpAtTheTimeout) {
    server.respond([](QTcpSocket&, const QByteArray&) {});
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(icon().has_value());
    // The lower bound rules out an immediate failure and sits a little under 300 ms to allow for
    // timer inaccuracy.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 5000);
}

class WebsitePreviewLoaderTest : public ::testing::Test {
protected:
    // Uses a new loader for each call, so anything remembered between two calls comes from the
    // shared cache. The loader stays alive until the wait is over.
    std::optional<WebsitePreview> preview(const QString& link) {
        WebsitePreviewLoader loader(network, cache, pool);
        return await(loader.load(link));
    }

    LoopbackServer server;
    LoopbackNetworkAccess network{server.port()};
    WebsitePreviewCache cache;
    QThreadPool pool;
};

// The page offers two titles and the og:title wins, with its entity decoded. The picture's
// relative address is resolved against the page, and its bytes come back exactly as sent. Two
// requests in all, page and picture: the second link differs only in its fragment and is served
// from the cache.
TEST_F(WebsitePreviewLoaderTest, ReadsTitleAndImageAndCachesWithoutTheFragment) {
    const QByteArray picture = png(20);
    server.respond([picture](QTcpSocket& s, const QByteArray& path) {
        if (path == "/article") {
            LoopbackServer::answer(s, 200,
                                   "<html><head><title>Plain</title><meta property=\"og:title\" content=\"Big &amp; "
                                   "Bold\"><meta content='/img.png' property='og:image'></head></html>");
        } else {
            LoopbackServer::answer(s, 200, picture);
        }
    });
    const auto first = preview(QStringLiteral("https://test.example/article#one"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->title, QStringLiteral("Big & Bold"));
    EXPECT_EQ(first->imageData, picture);
    const auto second = preview(QStringLiteral("https://test.example/article#two"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(server.paths.size(), 2u);
}

// One link for each ground of refusal: a scheme other than https, a user name and password in the
// link, and a host the network access does not permit.
TEST_F(WebsitePreviewLoaderTest, RefusedLinksMakeNoConnection) {
    for (const char* link : {"http://test.example/", "https://user:pw@test.example/", "https://other.example/"}) {
        EXPECT_FALSE(preview(QString::fromUtf8(link)).has_value()) << link;
    }
    QTest::qWait(50);
    EXPECT_EQ(server.connections, 0);
}

// A redirect yields no preview at all, not even one named by the host as for a page without a
// title.
TEST_F(WebsitePreviewLoaderTest, RedirectedPageGivesNothing) {
    server.respond([](QTcpSocket& s, const QByteArray&) {
        LoopbackServer::answer(s, 302, {}, true, "Location: https://test.example/elsewhere\r\n");
    });
    EXPECT_FALSE(preview(QStringLiteral("https://test.example/")).has_value());
    EXPECT_EQ(server.paths.size(), 1u);
}

// The refusal concerns the host named in the markup, before route() would rewrite it to loopback.
// It costs the preview only its picture, and the single recorded path is the page.
TEST_F(WebsitePreviewLoaderTest, ImageOnARefusedHostIsNotFetchedAndTheTitleStays) {
    server.respond([](QTcpSocket& s, const QByteArray&) {
        LoopbackServer::answer(s, 200, "<title>T</title><meta property=\"og:image\" content=\"https://127.0.0.1/x.png\">");
    });
    const auto result = preview(QStringLiteral("https://test.example/"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->title, QStringLiteral("T"));
    EXPECT_FALSE(result->imageData.has_value());
    EXPECT_EQ(server.paths.size(), 1u);
}

TEST_F(WebsitePreviewLoaderTest, PageWithoutTitleIsNamedByItsHost) {
    server.respond([](QTcpSocket& s, const QByteArray&) { LoopbackServer::answer(s, 200, "<p>hello</p>"); });
    const auto result = preview(QStringLiteral("https://test.example/"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->title, QStringLiteral("test.example"));
}

// The clear happens after the request has arrived, so the load began under the earlier state of
// the cache. Its result must neither be stored nor handed to the caller.
TEST_F(WebsitePreviewLoaderTest, ClearingTheCacheDuringALoadDropsItsResult) {
    server.respond([this](QTcpSocket& s, const QByteArray&) {
        cache.clear();  // the vault locks while the page is on its way
        LoopbackServer::answer(s, 200, "<title>Late</title>");
    });
    EXPECT_FALSE(preview(QStringLiteral("https://test.example/")).has_value());
    EXPECT_EQ(cache.size(), 0);
}

TEST_F(WebsitePreviewLoaderTest, CancelledLoaderGivesNothing) {
    server.respond([](QTcpSocket&, const QByteArray&) {});
    WebsitePreviewLoader loader(network, cache, pool);
    const auto future = loader.load(QStringLiteral("https://test.example/"));
    // Makes sure the cancel meets a load that is already waiting on the server; the future must
    // still finish, or await reports a failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.paths.empty(); }, 5000));
    loader.cancel();
    EXPECT_FALSE(await(future).has_value());
    EXPECT_EQ(cache.size(), 0);
}

// A cancelled loader makes no requests but may still answer from the cache. The second half fills
// the cache through an ordinary loader first, then asks a cancelled one for the same link.
TEST_F(WebsitePreviewLoaderTest, ALoaderCancelledBeforeItsLoadAsksForNothing) {
    server.respond([](QTcpSocket& s, const QByteArray&) { LoopbackServer::answer(s, 200, "<title>P</title>"); });
    WebsitePreviewLoader loader(network, cache, pool);
    loader.cancel();
    EXPECT_FALSE(await(loader.load(QStringLiteral("https://test.example/"))).has_value());
    QTest::qWait(100);
    EXPECT_EQ(server.connections, 0);

    ASSERT_TRUE(preview(QStringLiteral("https://test.example/cached")).has_value());
    WebsitePreviewLoader late(network, cache, pool);
    late.cancel();
    EXPECT_TRUE(await(late.load(QStringLiteral("https://test.example/cached"))).has_value());  // from the cache
}

TEST_F(WebsitePreviewLoaderTest, TheFiftyFirstEntryEmptiesTheCache) {
    server.respond([](QTcpSocket& s, const QByteArray&) { LoopbackServer::answer(s, 200, "<title>P</title>"); });
    // Each number gives its own link and so its own entry. Numbers 0 to 49 fill the cache with
    // fifty; the next one empties it and remains as the only entry.
    for (int i = 0; i < 51; ++i) ASSERT_TRUE(preview(QStringLiteral("https://test.example/%1").arg(i)).has_value());
    EXPECT_EQ(cache.size(), 1);
}

TEST_F(WebsitePreviewLoaderTest, HtmlBeyondTheCapIsNotRead) {
    // The title sits after a megabyte of filler: only the first 1,000,000 bytes count.
    server.respond([](QTcpSocket& s, const QByteArray&) {
        // The title starts at offset 1,000,000, the first byte past the cap. The page still gives
        // a preview, named by its host: unlike an icon, a page that is too long is cut, not
        // failed.
        LoopbackServer::answer(s, 200, QByteArray(1'000'000, ' ') + "<title>Hidden</title>", false);
    });
    const auto result = preview(QStringLiteral("https://test.example/"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->title, QStringLiteral("test.example"));
}

// A page declaring five megabytes is read up to the cap: the preview comes from its first
// 1,000,000 bytes (the og:title placed after them is never seen).
TEST_F(WebsitePreviewLoaderTest, ALongPageDeclaringItsLengthIsReadUpToTheCap) {
    QByteArray page = "<title>From the start</title>";
    // The opening title takes 29 bytes, so 999,971 spaces follow and the og:title starts exactly
    // at offset 1,000,000. Had it been read, it would have won over the plain title.
    page += QByteArray(1'000'000 - page.size(), ' ');
    page += "<meta property=\"og:title\" content=\"Past the cap\">";
    page += QByteArray(5'000'000 - page.size(), ' ');
    server.respond([page](QTcpSocket& s, const QByteArray&) { LoopbackServer::answer(s, 200, page); });
    const auto result = preview(QStringLiteral("https://test.example/long"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->title, QStringLiteral("From the start"));
}

// The page and its picture share the metadata time-out; a server that keeps sending a byte at
// a time cannot hold the load past it.
class TimedPreviewTest : public WebsitePreviewLoaderTest {
protected:
    static constexpr std::chrono::milliseconds metadata{4000};
    // Built here because it needs the port of the base's server. The inherited network keeps its
    // 10 s time-outs, so these tests must hand *timed to their loaders.
    TimedPreviewTest() { timed = std::make_unique<LoopbackNetworkAccess>(server.port(), NetworkAccess::Timeouts{metadata, metadata, metadata}); }
    std::unique_ptr<LoopbackNetworkAccess> timed;
};

TEST_F(TimedPreviewTest, ATricklingPageEndsAtTheTimeOut) {
    server.respond([](QTcpSocket& s, const QByteArray&) {
        // A byte every 100 ms means the connection is never idle, so only a limit on the total
        // time can end this load.
        LoopbackServer::trickle(s, "<html><head>", std::chrono::milliseconds(100));
    });
    WebsitePreviewLoader loader(*timed, cache, pool);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(await(loader.load(QStringLiteral("https://test.example/slow")), 20000).has_value());
    EXPECT_GE(clock.elapsed(), metadata.count() - 100);
    EXPECT_LT(clock.elapsed(), metadata.count() + 5000);  // a margin for a loaded machine
}

TEST_F(TimedPreviewTest, APageAndItsTricklingPictureShareOneTimeOut) {
    server.respond([](QTcpSocket& s, const QByteArray& path) {
        if (path == "/picture.png") return LoopbackServer::trickle(s, png(8), std::chrono::milliseconds(100));
        // The page itself takes three quarters of the time-out.
        QTimer::singleShot(3000, &s, [&s] {
            LoopbackServer::answer(s, 200, "<title>Slow</title><meta property=\"og:image\" content=\"/picture.png\">");
        });
    });
    WebsitePreviewLoader loader(*timed, cache, pool);
    QElapsedTimer clock;
    clock.start();
    const auto result = await(loader.load(QStringLiteral("https://test.example/page")), 20000);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->title, QStringLiteral("Slow"));
    // Only about 1 s is left for the picture, which never completes; the title already read is
    // kept.
    EXPECT_FALSE(result->imageData.has_value());
    EXPECT_LT(clock.elapsed(), metadata.count() + 2000);  // not 3 s for the page plus 4 s for the picture
}

// Pages built to be slow to read: a megabyte of tags. Reading them stays within the page's
// time-out, so the load answers (and frees the shared pool) as an ordinary page would.
TEST_F(TimedPreviewTest, AMegabyteOfTagsIsReadWithinTheTimeOut) {
    // Repeats the unit while the page stays under 1,000,000 bytes, so the cap cuts nothing and the
    // reader faces all of it. The ten-byte "<title><b>" ends up as 99,999 copies, 999,990 bytes.
    const auto fill = [](QByteArray page, const QByteArray& unit, const QByteArray& end = {}) {
        while (page.size() + unit.size() + end.size() < 1'000'000) page += unit;
        return page + end;
    };
    const struct {
        const char* name;
        QByteArray page;
        QString title;
    } cases[] = {
        {"ten thousands of meta tags", fill("<title>Many metas</title>", "<meta name=\"x\" content=\"y\">"),
         QStringLiteral("Many metas")},
        {"meta tags with long attributes",
         fill("<title>Long</title>", "<meta property=\"og:description\" content=\"" + QByteArray(200, 'w') + "\">"),
         QStringLiteral("Long")},
        {"titles opened and never closed", fill({}, "<title><b>"), QStringLiteral("test.example")},
        {"meta tags never closed", fill("<title>Open</title>", "<meta a=b "), QStringLiteral("Open")},
    };
    for (const auto& c : cases) {
        server.respond([page = c.page](QTcpSocket& s, const QByteArray&) { LoopbackServer::answer(s, 200, page); });
        WebsitePreviewLoader loader(*timed, cache, pool);
        QElapsedTimer clock;
        clock.start();
        // The page's size serves as the path; it differs between the cases, so none is answered
        // from the shared cache. The long wait lets a slow read fail on the time check below, with
        // the case's name.
        const auto result = await(loader.load(QStringLiteral("https://test.example/%1").arg(c.page.size())), 60000);
        EXPECT_LT(clock.elapsed(), metadata.count() + 2000) << c.name;
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->title, c.title) << c.name;
    }
}

// A fetch keeps no connection open: the server sees each one closed once its answer is in,
// however the server would keep it, and a connection left waiting at a time-out holds back no
// later fetch of the same site.
TEST(FetchConnectionsTest, AFetchLeavesNoConnectionOpen) {
    LoopbackServer server;
    LoopbackNetworkAccess network{server.port()};
    server.respond([](QTcpSocket& s, const QByteArray& path) {
        if (path == "/silent") return;
        // Neither a "Connection: close" header nor a disconnect follows, and HTTP/1.1 keeps
        // connections by default, so any closing has to come from the fetch.
        s.write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");  // and the connection kept
    });
    const auto fetch = [&](const char* path, std::chrono::milliseconds within) {
        // The cap of 100 bytes is far above the five of "hello"; the deadline belongs to this one
        // fetch and is what ends the silent one.
        return await(BoundedFetch::get(network, {QUrl(QStringLiteral("https://test.example") + QLatin1String(path)), 100,
                                                 BoundedFetch::Overflow::fail, QDeadlineTimer(within)}));
    };
    for (const char* path : {"/a", "/b"}) {
        const BoundedFetch::Result answer = fetch(path, std::chrono::seconds(10));
        EXPECT_EQ(answer.body, QByteArray("hello")) << path;
        // The result can be ready before the server notices the closing, hence a wait and not a
        // direct comparison.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.disconnections == server.connections; }, 5000)) << path;
    }
    EXPECT_EQ(server.connections, 2);

    // The server never answers this path, so its connection is still waiting when the 300 ms run
    // out. The fetch of /c must then succeed on a connection of its own, making four opened and,
    // in the end, four closed.
    EXPECT_EQ(fetch("/silent", std::chrono::milliseconds(300)).failure, BoundedFetch::Failure::timedOut);
    EXPECT_EQ(fetch("/c", std::chrono::seconds(10)).body, QByteArray("hello"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.disconnections == server.connections; }, 5000));
    EXPECT_EQ(server.connections, 4);
}

}  // namespace
}  // namespace tovra::test
