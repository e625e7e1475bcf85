#pragma once
// The clip views on the real controller over fakes: a vault filled with one clip of each
// kind group, network access that reaches only the loopback server, and desktop fakes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTextBlock>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <fstream>

#include "controller/ForwardingQuickLookCenter.h"
#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeGlobalPointerClicks.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/controller/ControllerHarness.h"
#include "tests/ui_clip/LoopbackServer.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/clip/PanelQuickLookCenter.h"
#include "ui/clip/WebsiteIcons.h"

namespace tovra::test {

inline Bytes toBytes(const QByteArray& data) { return Bytes(data.begin(), data.end()); }

// Every label and text view's text under a widget, to prove what a view shows (and what it
// never shows).
inline QStringList shownTexts(const QWidget& root) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) texts << label->text();
    for (const QPlainTextEdit* view : root.findChildren<QPlainTextEdit*>()) texts << view->toPlainText();
    for (const QTextEdit* view : root.findChildren<QTextEdit*>()) texts << view->toPlainText();
    return texts;
}

// The widget under `root` that shows exactly `text` (a label or a text view), or null.
inline QWidget* widgetShowing(const QWidget& root, const QString& text) {
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (label->text() == text) return label;
    }
    for (QPlainTextEdit* view : root.findChildren<QPlainTextEdit*>()) {
        if (view->toPlainText() == text) return view;
    }
    for (QTextEdit* view : root.findChildren<QTextEdit*>()) {
        if (view->toPlainText() == text) return view;
    }
    return nullptr;
}

// The most characters any one label or text view under `root` holds: what it may lay out.
inline qsizetype longestShownText(const QWidget& root) {
    qsizetype longest = 0;
    for (const QString& text : shownTexts(root)) longest = std::max(longest, text.size());
    return longest;
}

// How many paragraphs the text views under `root` have laid out.
inline int laidOutParagraphs(const QWidget& root) {
    int count = 0;
    for (const QPlainTextEdit* view : root.findChildren<QPlainTextEdit*>()) {
        for (QTextBlock block = view->document()->firstBlock(); block.isValid(); block = block.next()) {
            if (block.layout() && block.layout()->lineCount() > 0) ++count;
        }
    }
    return count;
}

// 4 MiB of lines of words, as a long log or document would be.
inline std::string fourMebibytesOfText() {
    std::string text;
    text.reserve((4u << 20) + 100);
    for (int line = 0; text.size() < (4u << 20); ++line) {
        text += "Line " + std::to_string(line) + " of a very long document, with enough plain words to wrap once or twice.\n";
    }
    return text;
}

class ClipViewsFixture : public ::testing::Test {
protected:
    static constexpr const char* secretText = "AKIAQW3RTZ8UV5XY2BND";

    ClipViewsFixture()
        : network(server.port()),
          iconSource(IconTheme(QStringLiteral("hicolor"), {QString::fromStdString((h.dir / "share").string())})),
          appIcons(iconSource, pool),
          media(*controller, pool, IconTheme(QStringLiteral("hicolor"), {}),
                QString::fromStdString((h.dir / "thumbnails").string())),
          websiteIcons(network, h.settings, pool),
          context{*controller, h.settings, pool,          appIcons,       media,  websiteIcons,
                  network,     h.previewCache, accessibility, windowSystem, &clicks, nullptr},
          quickLook(context) {
        context.quickLook = &quickLook;
        // As in the program: the controller reaches the panel through the forwarder.
        forwarder.setTarget(&quickLook);
    }
    ~ClipViewsFixture() override { forwarder.setTarget(nullptr); }

    void SetUp() override {
        ControllerHarness::unlock(*controller);
        ASSERT_TRUE(controller->isUnlocked());
        copyText("Plain words to read");
        copyItems({{{"public.png", toBytes(pngBytes(64, 40, QColor(30, 120, 220)))}}});
        // A document whose picture is the desktop's cached thumbnail.
        const std::string file = (h.dir / "notes.txt").string();
        std::ofstream(file) << "some notes";
        const QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(file)).toEncoded();
        const QString thumbnail = QString::fromStdString((h.dir / "thumbnails" / "normal").string()) + '/' +
                                  QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
        std::filesystem::create_directories(h.dir / "thumbnails" / "normal");
        QImage cached(128, 96, QImage::Format_ARGB32);
        cached.fill(QColor(200, 120, 40));
        cached.save(thumbnail, "PNG");
        copyItems({{{"public.file-url", toBytes(QUrl::fromLocalFile(QString::fromStdString(file)).toEncoded())}}});
        copyText("#999999");
        copyText(std::string("key ") + secretText);
        copyText("https://test.example/article");
        copyText("https://test.example/second");
    }

    void copyText(const std::string& text) { h.copyAndWaitForToast(text); }
    void copyItems(std::vector<PasteboardItem> items) {
        const std::size_t before = h.toasts.shown.size();
        h.pasteboard.copyFromOtherApplication(std::move(items));
        h.scheduler.advance(std::chrono::milliseconds(200));
        ASSERT_TRUE(waitFor([&] { return h.toasts.shown.size() > before; }));
    }

    // The stored clip of a kind (the newest when there are several).
    Clip clipOf(ClipKind kind, bool secret = false) const {
        for (const Clip& clip : controller->recentClips()) {
            if (clip.kind == kind && clip.containedSecret == secret) return clip;
        }
        ADD_FAILURE() << "no clip of kind " << rawValue(kind);
        return {};
    }
    // A link that carries a key: stored as a secret-bearing link.
    Clip secretLink() {
        copyText(std::string("https://test.example/?token=") + secretText);
        for (const Clip& clip : controller->recentClips()) {
            if (clip.containedSecret && clip.kind == ClipKind::link) return clip;
        }
        ADD_FAILURE() << "the link with a key was not stored as a secret-bearing link";
        return {};
    }
    Clip linkClip(const std::string& text) const {
        for (const Clip& clip : controller->recentClips()) {
            if (clip.preview == text) return clip;
        }
        ADD_FAILURE() << "no clip " << text;
        return {};
    }

    ControllerHarness h;
    ForwardingQuickLookCenter forwarder;
    std::unique_ptr<ClipboardController> controller = [this] {
        h.quickLookOverride = &forwarder;
        return h.make();
    }();
    LoopbackServer server;
    LoopbackNetworkAccess network;
    QThreadPool pool;
    DesktopAppIconSource iconSource;
    AppIconCache appIcons;
    ClipMedia media;
    WebsiteIcons websiteIcons;
    FakeAccessibilityPreferences accessibility;
    FakeWindowSystem windowSystem;
    FakeGlobalPointerClicks clicks;
    ClipViewContext context;
    PanelQuickLookCenter quickLook;
};

}  // namespace tovra::test
