#pragma once
// A gallery view (or its panel owner) on the real controller over fakes, with the clip-view
// fixture's vault: a text, a picture, a file, a colour, a secret and two links.
#include <QLineEdit>
#include <QTest>

#include <deque>
#include <memory>
#include <vector>

#include "tests/ui_clip/ClipViewsFixture.h"
#include "ui/gallery/GalleryPillsRow.h"
#include "ui/gallery/GalleryStackTray.h"
#include "ui/gallery/GalleryStrip.h"
#include "ui/gallery/GalleryView.h"
#include "ui/gallery/GalleryWidgets.h"

namespace tovra::test {

// The gallery's list (a deque) as a vector, to compare with a strip's cards or a load's answer.
inline std::vector<Clip> listOf(const std::deque<Clip>& clips) { return {clips.begin(), clips.end()}; }

class GalleryViewFixture : public ClipViewsFixture {
protected:
    void SetUp() override {
        ClipViewsFixture::SetUp();
        accessibility.setReduceMotion(true);
        h.frontmost.setFrontmost(editor);
        controller->rememberPasteTarget();
    }
    void TearDown() override {
        view.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    GalleryServices services() {
        return GalleryServices{
            .controller = *controller,
            .toasts = h.toasts,
            .clipViews = context,
            .widgetsPage = widgetsPage,
            .pasteCheck = [this] { return h.keyboard.isTrusted(); },
        };
    }

    // Builds and shows the view; waits for its first load.
    void open() {
        view = std::make_unique<GalleryView>(services(), QSize(940, 348), [this] {
            closes.push_back(int(h.pasteboard.writes().size()));
        });
        view->show();
        ASSERT_TRUE(waitFor([&] { return view->state().allClips().size() == controller->recentClips().size(); }));
        QApplication::sendPostedEvents();
    }

    // Lets the controller's timed waits fall due until `condition` holds.
    bool driveUntil(const std::function<bool()>& condition) {
        return waitFor([&] {
            if (condition()) return true;
            h.scheduler.advance(std::chrono::milliseconds(10));
            return condition();
        });
    }

    // The plain text of the last clipboard write.
    std::string lastPastedText() const {
        if (h.pasteboard.writes().empty()) return {};
        for (const PasteboardItem& item : h.pasteboard.writes().back())
            for (const auto& entry : item)
                if (entry.uti == PasteAction::plainTextType) return std::string(entry.data.begin(), entry.data.end());
        return {};
    }

    GalleryPillButton* pill(const QString& title) const {
        for (GalleryPillButton* button : view->pillsRow().pillButtons()) {
            if (button->pill().title == title) return button;
        }
        return nullptr;
    }

    const RunningApplication editor = FakeFrontmostApplication::makeApplication("org.gnome.TextEditor", "Text Editor", 42, 7);
    GalleryWidgetsPageFactory widgetsPage;
    std::unique_ptr<GalleryView> view;
    // The number of pasteboard writes at each close (a paste comes after its close).
    std::vector<int> closes;
};

}  // namespace tovra::test
