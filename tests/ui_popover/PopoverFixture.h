#pragma once
// An unlocked controller on fakes and a popover over it, with a query seam that can hold the
// controller's answers back and release them in any order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <deque>
#include <memory>

#include <QThreadPool>

#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeGlobalPointerClicks.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/controller/OperationsFixture.h"
#include "tests/ui_clip/LoopbackServer.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/clip/WebsiteIcons.h"
#include "ui/popover/ClipListView.h"
#include "ui/popover/TovraMenuView.h"

namespace tovra::test {

// Stands between the popover and the controller's query. While holding, each answer waits
// until the test releases it, so answers can arrive in any order.
class HeldQueries {
public:
    struct Pending {
        std::string text;
        QFuture<std::vector<Clip>> real;
        Completion<std::vector<Clip>> held;
    };

    explicit HeldQueries(ClipboardController& controller) : controller_(controller) {}

    ClipQuery query() {
        return [this](const std::string& text, std::optional<ClipKind> kind) {
            kinds.push_back(kind);
            if (!holding) return controller_.query(text, kind);
            pending.push_back({text, controller_.query(text, kind), {}});
            return pending.back().held.future();
        };
    }

    // Hands the held answer of the index-th pending query to the popover: the controller's
    // own answer, or `replacement` when given (a cancelled query's empty list, say).
    void release(std::size_t index, std::optional<std::vector<Clip>> replacement = std::nullopt) {
        Pending& p = pending.at(index);
        if (replacement) {
            p.held.finish(*replacement);
            return;
        }
        ASSERT_TRUE(settle(p.real));
        p.held.finish(p.real.results().empty() ? std::vector<Clip>{} : p.real.result());
    }

    bool holding = false;
    std::deque<Pending> pending;
    std::vector<std::optional<ClipKind>> kinds;

private:
    ClipboardController& controller_;
};

struct FooterCalls {
    int library = 0, shelf = 0, pinboard = 0, settings = 0, dismiss = 0, quit = 0, willPaste = 0;
    std::vector<std::string> order;
};

class PopoverTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        held = std::make_unique<HeldQueries>(*controller);
    }
    void TearDown() override {
        view.reset();
        OperationsTest::TearDown();
    }

    PopoverActions actions() {
        return PopoverActions{
            .onLibrary = [this] { ++calls.library; calls.order.push_back("library"); },
            .onShelf = [this] { ++calls.shelf; calls.order.push_back("shelf"); },
            .onPinboard = [this] { ++calls.pinboard; calls.order.push_back("pinboard"); },
            .openSettings = [this] { ++calls.settings; calls.order.push_back("settings"); },
            .dismiss = [this] { ++calls.dismiss; calls.order.push_back("dismiss"); },
            .quit = [this] { ++calls.quit; calls.order.push_back("quit"); },
            .willPaste = [this] { ++calls.willPaste; },
        };
    }

    // Builds the popover and brings it on screen; waits for its first list.
    TovraMenuView& open() {
        view = std::make_unique<TovraMenuView>(
            MenuViewServices{*controller, preferences, windowSystem, clock, {}, held->query(), &settings}, actions());
        view->show();
        if (!held->holding) {
            EXPECT_TRUE(settled());
        }
        return *view;
    }

    // The newest reload has landed.
    bool settled() {
        return waitFor([&] { return !view->isReloading(); });
    }

    Clip storeKind(std::string_view uti, std::string_view data) { return storeItems({itemOf(uti, data)}); }

    // The shared clip thumbnails for the rows (clipThumbnails), loading through a clip view
    // context whose network reaches only a loopback server. Built once the controller exists.
    struct Thumbnails {
        explicit Thumbnails(PopoverTest& t)
            : media(*t.controller, pool, IconTheme(QStringLiteral("hicolor"), {}),
                    QString::fromStdString((t.dir / "thumbnails").string())),
              websiteIcons(network, t.settings, pool),
              context{*t.controller, t.settings,     pool,          appIcons,        media,   websiteIcons,
                      network,       t.previewCache, t.preferences, t.windowSystem, &clicks, nullptr} {}
        ~Thumbnails() { pool.waitForDone(); }
        LoopbackServer server;
        LoopbackNetworkAccess network{server.port()};
        QThreadPool pool;
        DesktopAppIconSource iconSource{IconTheme(QStringLiteral("hicolor"), {})};
        AppIconCache appIcons{iconSource, pool};
        ClipMedia media;
        WebsiteIcons websiteIcons;
        FakeGlobalPointerClicks clicks;
        ClipViewContext context;
    };

    FakeAccessibilityPreferences preferences;
    FakeWindowSystem windowSystem{true};
    std::unique_ptr<HeldQueries> held;
    FooterCalls calls;
    std::unique_ptr<TovraMenuView> view;
};

inline std::vector<std::int64_t> ids(const std::vector<Clip>& clips) {
    std::vector<std::int64_t> out;
    for (const Clip& clip : clips) out.push_back(clip.id);
    return out;
}

}  // namespace tovra::test
