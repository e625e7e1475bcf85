// The gallery on the real X11 services: Alt+Super+V opens it over another program's focused
// text field, typing reaches its search while that field keeps the X focus, a card click
// closes it and pastes into the field, "Paste All" pastes a stack in order, and a lock
// closes it and frees the keyboard. Waits are for conditions with a deadline; every helper
// process is killed at the end.
#include <QAbstractButton>
#include <QLineEdit>

#include "app/ClipViewServices.h"
#include "platform/linux/X11KeyGrabber.h"
#include "tests/app_e2e/X11SurfaceFixture.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/gallery/GalleryStackTray.h"
#include "ui/gallery/GalleryStrip.h"
#include "ui/gallery/NotchShelfController.h"

namespace tovra::test {
namespace {

class GalleryX11Test : public X11SurfaceFixture {
protected:
    void SetUp() override {
        X11SurfaceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        grabber = std::make_unique<X11KeyGrabber>("xcb");
        preferences.setReduceMotion(true);
        iconSource = std::make_unique<DesktopAppIconSource>(IconTheme(QStringLiteral("hicolor"), {}));
        appIcons = std::make_unique<AppIconCache>(*iconSource, pool);
        clipViews = std::make_unique<ClipViewServices>(ClipViewServices::Dependencies{
            *controller, *settings, *appIcons, previewCache, preferences, *windowSystem, clicks.get()});
        gallery = std::make_unique<NotchShelfController>(GalleryServices{
            .controller = *controller,
            .toasts = toasts,
            .clipViews = clipViews->context(),
            .pasteCheck = [this] { return keyboard->isTrusted(); },
        });
        // The shell's wiring of the toggleShelf shortcut, with its default binding.
        const KeyGrabResult grab = grabber->grab(KeyChord{Qt::Key_V, altModifier | superModifier}, [this] {
            gallery->isVisible() ? gallery->hide() : gallery->show(nullptr, false);
        });
        ASSERT_EQ(grab.error, KeyGrabError::none);
    }

    void TearDown() override {
        gallery.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clipViews.reset();
        grabber.reset();
        X11SurfaceFixture::TearDown();
        pool.waitForDone();
    }

    void click(QWidget& widget, QPoint at) {
        const QPoint global = widget.mapToGlobal(at);
        xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
        xdotool({"click", "1"});
    }

    // The editor in front, the vault unlocked with three texts copied in this order.
    ChildProcess& editorWithThreeClips() {
        ChildProcess& editor = startEditor();
        unlock();
        copyElsewhere("apple pie");
        copyElsewhere("banana split");
        copyElsewhere("cherry tart");
        return editor;
    }

    // Presses the shortcut and waits until the gallery holds the keyboard with its strip.
    void openByShortcut(std::size_t cards) {
        xdotool({"key", "--clearmodifiers", "alt+super+v"});
        ASSERT_TRUE(waitUntil([&] { return gallery->isVisible(); }, kDeadline)) << "the shortcut did not open it";
        ASSERT_TRUE(waitUntil([&] { return gallery->floatingPanel() && gallery->floatingPanel()->hasKeyboardGrab(); },
                              kDeadline))
            << "no keyboard grab";
        ASSERT_TRUE(waitUntil([&] { return gallery->view()->strip().clips().size() == cards; }, kDeadline));
    }

    std::unique_ptr<X11KeyGrabber> grabber;
    QThreadPool pool;
    std::unique_ptr<DesktopAppIconSource> iconSource;
    std::unique_ptr<AppIconCache> appIcons;
    std::unique_ptr<ClipViewServices> clipViews;
    std::unique_ptr<NotchShelfController> gallery;
};

TEST_F(GalleryX11Test, TypingReachesTheSearchAndACardClickPastesIntoTheFieldThatKeptTheFocus) {
    ASSERT_TRUE(keyboard->isTrusted()) << "the X server has no XTEST";
    ChildProcess& editor = editorWithThreeClips();
    ASSERT_FALSE(HasFailure());

    openByShortcut(3);
    EXPECT_TRUE(isFront(editor)) << "the gallery took the focus";
    EXPECT_EQ(controller->pasteTarget()->processID, editor.pid());

    xdotool({"type", "--delay", "20", "banana"});
    ASSERT_TRUE(waitUntil([&] { return gallery->view() && gallery->view()->searchField().text() == "banana"; }, kDeadline))
        << "typing did not reach the gallery";
    ASSERT_TRUE(waitUntil([&] { return gallery->view()->strip().clips().size() == 1; }, kDeadline));
    EXPECT_EQ(gallery->view()->strip().clips()[0].preview, "banana split");
    EXPECT_FALSE(editor.hasLine([](const QString& line) { return line.contains("banana"); })) << "keys leaked to the field";

    GalleryStrip& strip = gallery->view()->strip();
    click(*strip.viewport(), strip.cardRect(0).center() + QPoint(0, 30));
    ASSERT_TRUE(waitUntil([&] { return !gallery->isVisible(); }, kDeadline)) << "the click did not close it";
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line == "text banana split"; }))
        << "the field never received the paste";

    // The keyboard is free again: typing reaches the field.
    xdotool({"type", "--delay", "20", "!"});
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line == "text banana split!"; }))
        << "the keyboard stayed grabbed";
}

TEST_F(GalleryX11Test, PasteAllPastesTheStackInTheOrderItWasCollected) {
    ASSERT_TRUE(keyboard->isTrusted()) << "the X server has no XTEST";
    ChildProcess& editor = editorWithThreeClips();
    ASSERT_FALSE(HasFailure());
    openByShortcut(3);

    // Collected as the card menus' "Add to paste stack" would: banana, apple, cherry.
    GalleryState& state = gallery->view()->state();
    const std::deque<Clip> clips = gallery->view()->strip().clips();  // newest first
    for (std::size_t i : {1u, 2u, 0u}) state.addToStack(clips[i]);
    ASSERT_EQ(state.stack().size(), 3u);
    QAbstractButton& pasteAll = gallery->view()->stackTray().pasteAllButton();
    ASSERT_TRUE(waitUntil([&] { return pasteAll.isVisible(); }, kDeadline));
    click(pasteAll, pasteAll.rect().center());

    ASSERT_TRUE(waitUntil([&] { return !gallery->isVisible(); }, kDeadline)) << "Paste All did not close it";
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line == "text banana splitapple piecherry tart"; }))
        << "the stack did not arrive in order";
    ASSERT_TRUE(waitUntil([&] { return !toasts.shown.empty() && toasts.shown.back().message == "Pasted 3 clips"; },
                          kDeadline));
}

TEST_F(GalleryX11Test, ALockClosesTheGalleryAndFreesTheKeyboard) {
    ChildProcess& editor = editorWithThreeClips();
    ASSERT_FALSE(HasFailure());
    openByShortcut(3);
    gallery->view()->state().addToStack(gallery->view()->strip().clips()[0]);

    controller->lock();
    ASSERT_TRUE(waitUntil([&] { return !gallery->isVisible(); }, kDeadline)) << "the lock left the gallery open";
    xdotool({"type", "--delay", "20", "free"});
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line == "text free"; }))
        << "the keyboard stayed grabbed after the lock";
}

}  // namespace
}  // namespace tovra::test
