// The pinned shelf on a real X server with openbox: it never takes the focus, a tile click
// pastes into whichever application is in front at that moment, and a lock hides it. Waits
// are for conditions with a deadline; every helper process is killed at the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThreadPool>
#include <QPointer>
#include <QWindow>

#include <unistd.h>

#include "tests/app_e2e/X11SurfaceFixture.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/WebsiteIcons.h"
#include "ui/gallery/FloatingShelfController.h"
#include "ui/gallery/FloatingShelfList.h"

namespace tovra {
namespace {

using test::ChildProcess;
using test::waitUntil;

// The controller and the window system on the real X11 services (the shared fixture) plus
// what the shelf's clip views need: pictures and icons.
class FloatingShelfX11Test : public test::X11SurfaceFixture {
protected:
    void SetUp() override {
        X11SurfaceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        media = std::make_unique<ClipMedia>(*controller, pool, IconTheme(QStringLiteral("hicolor"), {}),
                                            QString::fromStdString((dir / "thumbnails").string()));
        websiteIcons = std::make_unique<WebsiteIcons>(network, *settings, pool);
        context = std::make_unique<ClipViewContext>(ClipViewContext{
            *controller, *settings, pool, appIcons, *media, *websiteIcons, network, previewCache, preferences,
            *windowSystem, clicks.get(), nullptr});
        shelf = std::make_unique<FloatingShelfController>(*context);
    }

    void TearDown() override {
        shelf.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pool.waitForDone();
        context.reset();
        websiteIcons.reset();
        media.reset();
        X11SurfaceFixture::TearDown();
    }

    bool weAreFront() {
        const auto front = frontmost->frontmostApplication();
        return front && front->processID == ::getpid();
    }

    QThreadPool pool;
    NetworkAccess network;
    DesktopAppIconSource iconSource{IconTheme(QStringLiteral("hicolor"), {})};
    AppIconCache appIcons{iconSource, pool};
    std::unique_ptr<ClipMedia> media;
    std::unique_ptr<WebsiteIcons> websiteIcons;
    std::unique_ptr<ClipViewContext> context;
    std::unique_ptr<FloatingShelfController> shelf;
};

TEST_F(FloatingShelfX11Test, ATileClickPastesIntoTheApplicationInFrontThenAndTheShelfNeverTakesTheFocus) {
    ASSERT_TRUE(keyboard->isTrusted()) << "the X server has no XTEST";
    ChildProcess& editor = startEditor("TovraEditor", "editor");
    const QFuture<void> unlocked = controller->unlockAndStart();
    ASSERT_TRUE(waitUntil([&] { return unlocked.isFinished(); }, kDeadline));
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    copyElsewhere("from the shelf");
    const QFuture<void> pinned = controller->setPinned({controller->recentClips().at(0).id}, true);
    ASSERT_TRUE(waitUntil([&] { return pinned.isFinished(); }, kDeadline));

    shelf->show();
    ASSERT_TRUE(waitUntil([&] { return shelf->panel() && shelf->panel()->windowHandle() && shelf->panel()->windowHandle()->isExposed(); }, kDeadline));
    FloatingShelfList& list = shelf->view()->list();
    ASSERT_TRUE(waitUntil([&] { return list.clips().size() == 1; }, kDeadline));
    EXPECT_TRUE(isFront(editor)) << "showing the shelf took the focus";
    EXPECT_EQ(controller->pasteTarget()->processID, editor.pid());

    // The user moves on to another application; the shelf stays up beside it.
    ChildProcess& notes = startEditor("TovraNotes", "notes");
    ASSERT_TRUE(shelf->isVisible());

    const QPoint tile = list.viewport()->mapToGlobal(list.tileRect(0).center());
    xdotool({"mousemove", "--sync", QString::number(tile.x()), QString::number(tile.y()), "click", "1"});
    ASSERT_TRUE(notes.waitForLine([](const QString& line) { return line == "text from the shelf"; }))
        << "the application in front never received the paste";
    EXPECT_FALSE(editor.hasLine([](const QString& line) { return line.contains("from the shelf"); }))
        << "the paste went to the application in front when the shelf opened";
    EXPECT_TRUE(isFront(notes));
    EXPECT_FALSE(weAreFront()) << "clicking the shelf activated it";
    EXPECT_FALSE(shelf->panel()->isActiveWindow());
    EXPECT_TRUE(shelf->isVisible()) << "a click inside the shelf closed it";

    // Clicking its background (the header) does not give it the focus either.
    const QPoint header = shelf->panel()->mapToGlobal(QPoint(60, 12));
    xdotool({"mousemove", "--sync", QString::number(header.x()), QString::number(header.y()), "click", "1"});
    EXPECT_FALSE(waitUntil([&] { return weAreFront() || !isFront(notes); }, std::chrono::milliseconds(500)));
    EXPECT_TRUE(shelf->isVisible());

    // A lock hides it: the window is unmapped and dropped.
    const QPointer<QWidget> panel = shelf->panel();
    controller->lock();
    EXPECT_FALSE(shelf->isVisible());
    EXPECT_TRUE(waitUntil([&] { return panel.isNull(); }, kDeadline));
}

}  // namespace
}  // namespace tovra
