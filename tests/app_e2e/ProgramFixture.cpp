#include "tests/app_e2e/ProgramFixture.h"

#include "tests/support/qt/WaitUntil.h"

namespace tovra::test {

std::unique_ptr<ChildProcess> ProgramFixture::startEditor(const QString& title) {
    QProcessEnvironment environment = home.environment();
    environment.insert("RESOURCE_NAME", "editor");
    auto editor = std::make_unique<ChildProcess>(TOVRA_HELPER_WINDOW, QStringList{"--class", "TovraEditor", "--title", title},
                                                 environment, kDeadline);
    EXPECT_TRUE(editor->started());
    EXPECT_TRUE(editor->waitForLine([](const QString& line) { return line.startsWith("ready "); }));
    EXPECT_TRUE(waitUntil([&] { return hasFocus(*editor); }, kDeadline)) << "the editor never got the focus";
    return editor;
}

bool ProgramFixture::hasFocus(ChildProcess& program) {
    const QByteArray pid = runTool("xdotool", {"getwindowfocus", "getwindowpid"}).trimmed();
    return pid == QByteArray::number(program.pid());
}

void ProgramFixture::copyAndWaitForSave(ChildProcess& tovra, const QByteArray& text) {
    const qsizetype before = tovra.standardOutput().count("toast: Saved to Tovra");
    auto xclip = std::make_unique<ChildProcess>("xclip", QStringList{"-selection", "clipboard", "-quiet"},
                                                home.environment(), kDeadline);
    ASSERT_TRUE(xclip->started());
    xclip->process().write(text);
    xclip->process().closeWriteChannel();
    ASSERT_TRUE(waitUntil([&] { return tovra.standardOutput().count("toast: Saved to Tovra") > before; }, kDeadline))
        << tovra.standardOutput().toStdString() << tovra.standardError().toStdString();
    clipboardOwners.push_back(std::move(xclip));
}

std::unique_ptr<ChildProcess> ProgramFixture::startTrayHost() {
    auto trayer = std::make_unique<ChildProcess>(
        "trayer",
        QStringList{"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24", "--SetDockType",
                    "true"},
        home.environment(), kDeadline);
    EXPECT_TRUE(trayer->started());
    EXPECT_TRUE(waitUntil([] { return !runTool("xdotool", {"search", "--class", "trayer"}).trimmed().isEmpty(); },
                          kDeadline))
        << "no tray host";
    return trayer;
}

std::optional<FoundWindow> ProgramFixture::trayIcon() {
    std::optional<FoundWindow> icon;
    waitUntil(
        [&] {
            for (const FoundWindow& window : visibleWindows("Tovra")) {
                if (window.geometry.width() <= 64 && window.geometry.height() <= 64) icon = window;
            }
            return icon.has_value();
        },
        kDeadline);
    return icon;
}

std::optional<FoundWindow> ProgramFixture::popover() {
    for (const FoundWindow& window : visibleWindows("Tovra")) {
        if (window.geometry.width() == 372) return window;
    }
    return std::nullopt;
}

std::optional<FoundWindow> ProgramFixture::openPopover(const FoundWindow& icon) {
    // The pointer comes from elsewhere, as a hand's does: resting on the icon, it shows the
    // icon's tooltip, which can take the click.
    runTool("xdotool", {"mousemove", QString::number(icon.geometry.left() - 200), QString::number(icon.geometry.bottom() + 200)});
    click(icon.geometry.center());
    std::optional<FoundWindow> shown;
    waitUntil([&] { return (shown = popover()).has_value(); }, kDeadline);
    return shown;
}

void ProgramFixture::click(const QPoint& point, int button) {
    // A synchronous move to where the pointer already is waits for a motion that never comes:
    // it comes from one pixel away.
    runTool("xdotool", {"mousemove", QString::number(point.x() + 1), QString::number(point.y() + 1)});
    runTool("xdotool", {"mousemove", "--sync", QString::number(point.x()), QString::number(point.y()), "click",
                        QString::number(button)});
}

}  // namespace tovra::test
