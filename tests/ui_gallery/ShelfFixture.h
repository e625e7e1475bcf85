#pragma once
// The pinned shelf and the widgets dashboard on the real controller over platform fakes:
// clip views that never reach the network, a desktop without compositor, manual time.
#include <gtest/gtest.h>

#include <QPromise>
#include <QThreadPool>

#include <deque>
#include <memory>

#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeGlobalPointerClicks.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/controller/ControllerHarness.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/WebsiteIcons.h"

namespace tovra::test {

// Clip lists that wait until the test answers them, in any order.
struct HeldClipLoads {
    std::deque<std::shared_ptr<QPromise<std::vector<Clip>>>> calls;

    std::function<QFuture<std::vector<Clip>>()> load() {
        return [this] {
            auto promise = std::make_shared<QPromise<std::vector<Clip>>>();
            promise->start();
            calls.push_back(promise);
            return promise->future();
        };
    }
    void answer(std::size_t index, std::vector<Clip> clips) {
        calls.at(index)->addResult(std::move(clips));
        calls.at(index)->finish();
    }
};

inline Clip valueClip(std::int64_t id, ClipKind kind, std::string preview, bool pinned = false) {
    Clip clip;
    clip.id = id;
    clip.uuid = "clip-" + std::to_string(id);
    clip.kind = kind;
    clip.pinned = pinned;
    clip.preview = std::move(preview);
    return clip;
}

class ShelfFixture : public ::testing::Test {
protected:
    ShelfFixture()
        : iconSource(IconTheme(QStringLiteral("hicolor"), {})),
          appIcons(iconSource, pool),
          media(*controller, pool, IconTheme(QStringLiteral("hicolor"), {}),
                QString::fromStdString((h.dir / "thumbnails").string())),
          websiteIcons(network, h.settings, pool),
          context{*controller, h.settings,     pool,          appIcons,     media,   websiteIcons,
                  network,     h.previewCache, accessibility, windowSystem, &clicks, nullptr} {}

    ~ShelfFixture() override { pool.waitForDone(); }

    void unlock() {
        ControllerHarness::unlock(*controller);
        ASSERT_TRUE(controller->isUnlocked());
    }
    // Another application copies `text`; returns the stored clip.
    Clip store(const std::string& text) {
        h.copyAndWaitForToast(text);
        // The toast may be one an earlier action showed late: the clip itself is waited for.
        std::optional<Clip> stored;
        test::waitFor([&] {
            for (const Clip& clip : controller->recentClips()) {
                if (clip.preview == text) stored = clip;
            }
            return stored.has_value();
        });
        if (!stored) ADD_FAILURE() << "not stored: " << text;
        return stored.value_or(Clip{});
    }
    void pin(const std::vector<Clip>& clips) {
        std::vector<std::int64_t> ids;
        for (const Clip& clip : clips) ids.push_back(clip.id);
        ASSERT_TRUE(settle(controller->setPinned(ids, true)));
    }

    ControllerHarness h;
    std::unique_ptr<ClipboardController> controller = h.make();
    QThreadPool pool;
    NetworkAccess network;
    DesktopAppIconSource iconSource;
    AppIconCache appIcons;
    ClipMedia media;
    WebsiteIcons websiteIcons;
    FakeAccessibilityPreferences accessibility;
    FakeWindowSystem windowSystem{false};
    FakeGlobalPointerClicks clicks;
    ClipViewContext context;
};

}  // namespace tovra::test
