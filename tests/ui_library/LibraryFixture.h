#pragma once
// A library over the real controller on fakes. The reads of the reloads go through a seam
// that can hold their answers back, so that tests choose the order in which they arrive.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controller/Async.h"
#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/controller/OperationsFixture.h"
#include "ui/library/LibraryLoads.h"
#include "ui/library/LibraryState.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/library/LibraryWindow.h"
#include "app/ClipViewServices.h"

namespace tovra::test {

class HeldLoads final : public LibraryLoads {
public:
    explicit HeldLoads(ClipboardController& controller) : real_(controller) {}

    QFuture<ClipList> libraryClips(const ClipFilters& filters, const std::string& search) override {
        calls.push_back("clips:" + search);
        clipReads.push_back(pass(real_.libraryClips(filters, search)));
        return clipReads.back();
    }
    // Keeps the head asked for (the test hands it its first clips); the list as above.
    QFuture<ClipList> libraryClips(const ClipFilters& filters, const std::string& search,
                                   ClipboardController::ClipListHead head) override {
        heads.push_back(std::move(head));
        return libraryClips(filters, search);
    }
    QFuture<std::vector<Clip>> clipsAmong(std::vector<std::int64_t> ids, const std::string& search) override {
        calls.push_back("among:" + search);
        return pass(real_.clipsAmong(std::move(ids), search));
    }
    QFuture<std::vector<Collection>> loadCollections() override {
        calls.push_back("collections");
        return pass(real_.loadCollections());
    }
    QFuture<std::vector<SourceSummary>> loadSources() override {
        calls.push_back("sources");
        return pass(real_.loadSources());
    }
    QFuture<ClipItemProvider> loadItemProvider(const Clip& clip) override {
        calls.push_back("item:" + std::to_string(clip.id));
        return pass(real_.loadItemProvider(clip));
    }

    // Delivers the held answer with that number (in call order among the held ones).
    void release(std::size_t index) {
        ASSERT_LT(index, pending.size());
        auto run = std::move(pending[index]);
        pending[index] = nullptr;
        ASSERT_TRUE(run);
        run();
    }
    void releaseAll() {
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (pending[i]) release(i);
        }
    }

    bool holding = false;
    std::vector<std::string> calls;
    std::vector<ClipboardController::ClipListHead> heads;  // of every clip read with a head argument
    std::vector<QFuture<ClipList>> clipReads;              // what every clip read answered with
    std::vector<std::function<void()>> pending;
    std::vector<std::string> pendingCalls;  // the call each held answer belongs to

private:
    template <typename T>
    QFuture<T> pass(QFuture<T> answer) {
        if (!holding) return answer;
        Completion<T> held;
        pendingCalls.push_back(calls.back());
        pending.push_back([answer, held]() mutable {
            EXPECT_TRUE(settle(answer));
            held.finish(answer.result());
        });
        return held.future();
    }

    ControllerLoads real_;
};

class LibraryTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        loads = std::make_unique<HeldLoads>(*controller);
        clipViews = std::make_unique<ClipViewServices>(ClipViewServices::Dependencies{
            *controller, settings, appIcons, previewCache, accessibility, windowSystem, nullptr});
    }
    void TearDown() override {
        window.reset();
        state.reset();
        clipViews.reset();
    }

    LibraryServices services(LibraryLoads* reads) {
        return LibraryServices{*controller, settings, toasts, clipViews->context(), reads, {}};
    }

    LibraryState& makeState() {
        state = std::make_unique<LibraryState>(*controller, settings, toasts, *loads);
        return *state;
    }
    LibraryWindow& makeWindow() {
        window = std::make_unique<LibraryWindow>(services(loads.get()));
        window->resize(1040, 680);
        window->show();
        return *window;
    }

    // Runs a reload (or any state future) to its end.
    static void finish(const QFuture<void>& future) { ASSERT_TRUE(settle(future)); }

    static std::vector<std::int64_t> idsOf(const std::vector<Clip>& clips) {
        std::vector<std::int64_t> ids;
        for (const Clip& clip : clips) ids.push_back(clip.id);
        return ids;
    }

    Clip clipNamed(const std::string& preview) {
        for (const Clip& clip : controller->recentClips()) {
            if (clip.preview == preview) return clip;
        }
        ADD_FAILURE() << "no clip " << preview;
        return {};
    }

    // Application icons only from the test's own folder.
    DesktopAppIconSource iconSource{IconTheme(QStringLiteral("hicolor"), {QString::fromStdString((dir / "share").string())})};
    // Declared between the two: it finishes the lookups still running before the source goes.
    QThreadPool iconPool;
    AppIconCache appIcons{iconSource, iconPool};
    FakeAccessibilityPreferences accessibility;
    FakeWindowSystem windowSystem;
    std::unique_ptr<ClipViewServices> clipViews;
    std::unique_ptr<HeldLoads> loads;
    std::unique_ptr<LibraryState> state;
    std::unique_ptr<LibraryWindow> window;
};

}  // namespace tovra::test
