#pragma once
// An unlocked controller on fakes with helpers to store clips through the capture path and to
// drive the controller's timed waits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "tests/controller/ControllerHarness.h"

namespace tovra::test {

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline PasteboardItem itemOf(std::string_view uti, std::string_view data) { return {{std::string(uti), bytesOf(data)}}; }

// Only what the program wrote, without its own marker type.
inline std::vector<PasteboardItem> withoutMarker(std::vector<PasteboardItem> items) {
    for (PasteboardItem& item : items) {
        std::erase_if(item, [](const PasteboardEntry& e) { return e.uti == PasteAction::selfMarker; });
    }
    return items;
}

class OperationsTest : public ::testing::Test, public ControllerHarness {
protected:
    void SetUp() override {
        controller = make();
        unlock(*controller);
        ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    }

    // Another application copies `items`; returns the clip once it is stored and published.
    Clip storeItems(std::vector<PasteboardItem> items) {
        const std::size_t before = toasts.shown.size();
        pasteboard.copyFromOtherApplication(std::move(items));
        scheduler.advance(std::chrono::milliseconds(200));
        EXPECT_TRUE(waitFor([&] { return toasts.shown.size() > before; }));
        EXPECT_EQ(toasts.shown.back().message, "Saved to Tovra");
        toasts.shown.clear();
        const std::vector<Clip>& clips = controller->recentClips();
        Clip newest = clips.at(0);
        for (const Clip& clip : clips) {
            if (clip.capturedAt > newest.capturedAt) newest = clip;
        }
        return newest;
    }
    Clip storeText(std::string_view text) { return storeItems({itemOf(PasteAction::plainTextType, text)}); }

    // Lets timed waits fall due, 10 ms of clock per look, until `condition` holds.
    bool driveUntil(const std::function<bool()>& condition) {
        return waitFor([&] {
            if (condition()) return true;
            scheduler.advance(std::chrono::milliseconds(10));
            return condition();
        });
    }

    // For checks that something did NOT happen: runs the event loop for a bounded stretch of
    // real time (so background reads deliver) while `span` of clock passes (so waits run out).
    void settleFor(std::chrono::milliseconds span) {
        const int steps = static_cast<int>(span / std::chrono::milliseconds(10));
        for (int i = 0; i < steps; ++i) {
            QTest::qWait(10);
            scheduler.advance(std::chrono::milliseconds(10));
        }
    }

    // The sealed payload files of the vault.
    std::vector<std::filesystem::path> blobFiles() const {
        std::vector<std::filesystem::path> files;
        const auto blobs = vaultDirectory() / "blobs";
        if (!std::filesystem::exists(blobs)) return files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(blobs)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        return files;
    }

    std::unique_ptr<ClipboardController> controller;
};

}  // namespace tovra::test
