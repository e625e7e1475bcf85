#pragma once
// A launcher on an unlocked controller over fakes: the user's editor is in front, the
// launcher opens over it, and helpers send keys the way the panel receives them.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeGlobalPointerClicks.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/controller/OperationsFixture.h"
#include <QToolButton>

#include "ui/launcher/ActionPaletteOverlay.h"
#include "ui/launcher/LauncherBars.h"
#include "ui/launcher/LauncherClipViews.h"
#include "ui/launcher/LauncherRows.h"
#include "ui/launcher/QuickPasteController.h"

namespace tovra::test {

class LauncherTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        keyboard.setTrusted(true);
        frontmost.setFrontmost(editor);
        preferences.setReduceMotion(true);
        views = std::make_unique<LauncherClipViews>(*controller, settings, preferences, windowSystem, &clicks,
                                                    QString::fromStdString((dir / "thumbnails").string()));
        launcher = std::make_unique<QuickPasteController>(LauncherServices{views->context(), [this](const Clip& clip, const QWidget*) {
                                                                               quickLook.show(clip);
                                                                           }});
    }
    void TearDown() override {
        launcher.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        views.reset();
    }

    // Stores texts oldest first, so the last is the newest row.
    std::vector<Clip> storeTexts(const std::vector<std::string>& texts) {
        std::vector<Clip> out;
        for (const auto& text : texts) {
            out.push_back(storeText(text));
            clock.advance(std::chrono::seconds(1));
        }
        return out;
    }

    // Opens the launcher and waits for its first list and for its window on screen (the
    // newest clips may be there before the window is).
    void open(std::size_t expectedRows) {
        launcher->show();
        ASSERT_TRUE(launcher->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(launcher->panel()));
        ASSERT_TRUE(waitFor([&] { return state().results().size() == expectedRows; }))
            << state().results().size() << " rows instead of " << expectedRows;
    }

    QuickPasteState& state() { return launcher->view()->state(); }
    QuickPasteView& view() { return *launcher->view(); }

    // Sends a key press to whatever holds the launcher's keyboard focus.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false, QString text = {}) {
        QuickPasteView* shown = launcher->view();
        if (!shown) return false;
        QWidget* target = state().showPalette() ? static_cast<QWidget*>(&shown->palette()) : &shown->searchField();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text, autoRepeat);
        QApplication::sendEvent(target, &event);
        return shown->lastKeyConsumed();  // a closed launcher's view goes only later
    }
    void type(const QString& text) { QTest::keyClicks(&view().searchField(), text); }

    // Waits for a search answer for the current query to land.
    bool waitForRows(std::size_t rows) {
        return waitFor([&] { return launcher->isVisible() && state().results().size() == rows; });
    }

    std::vector<std::string> resultPreviews() { return previews(state().results()); }

    // Whether typing reaches the search field: it is the panel's focus widget (keys held by the
    // grab go there; the offscreen platform does not activate a window shown again).
    bool searchTakesTheKeys() { return launcher->panel() && launcher->panel()->focusWidget() == &view().searchField(); }

    const RunningApplication editor = FakeFrontmostApplication::makeApplication("org.gnome.TextEditor", "Text Editor", 42, 7);
    FakeAccessibilityPreferences preferences;
    FakeWindowSystem windowSystem{true};
    FakeGlobalPointerClicks clicks;
    std::unique_ptr<LauncherClipViews> views;
    std::unique_ptr<QuickPasteController> launcher;
};

// The text the last paste wrote to the clipboard.
inline std::string lastWrittenText(const FakePasteboard& pasteboard) {
    for (const auto& item : pasteboard.content())
        for (const auto& entry : item)
            if (entry.uti == PasteAction::plainTextType) return std::string(entry.data.begin(), entry.data.end());
    return {};
}

}  // namespace tovra::test
