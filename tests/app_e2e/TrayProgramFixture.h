#pragma once
// The program as a user with a tray runs it: trayer as the tray host at the top right of the
// screen, the program started in its own home until it captures, copies made by another
// program (xclip), the tray icon and the popover found on screen, and the vault read back
// with the program's own keys. Every process started here goes with the test.
#include <QPoint>
#include <QRect>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "crypto/VaultKeyManager.h"
#include "platform/UnavailableSecureEnclave.h"
#include "tests/app_e2e/ProgramFixture.h"
#include "tests/app_e2e/ProgramWindows.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"
#include "vault/Vault.h"

namespace tovra::test {

// Settings of a user who finished the first-run flow and saw this release's notes, so no
// window is up after the launch.
inline const std::map<std::string, std::string> kOnboarded{{"didOnboard", "true"},
                                                           {"lastReleaseAcknowledged", "2.1.0"}};

class TrayProgramFixture : public ProgramFixture {
protected:
    // Starts the program and waits until it has unlocked and captures.
    std::unique_ptr<ChildProcess> startCapturing() {
        auto tovra = start();
        EXPECT_TRUE(waitUntil([&] { return capturing(*tovra); }, kDeadline)) << tovra->standardError().toStdString();
        return tovra;
    }

    // Copies `text` with xclip and waits for the running copy's "Saved" toast line.
    void copyAndWaitForSave(ChildProcess& tovra, const QByteArray& text) {
        const qsizetype before = tovra.standardOutput().count("toast: Saved to Tovra");
        copyElsewhere(text);
        ASSERT_TRUE(waitUntil([&] { return tovra.standardOutput().count("toast: Saved to Tovra") > before; },
                              kDeadline))
            << tovra.standardOutput().toStdString() << tovra.standardError().toStdString();
    }

    // Another program (xclip) takes the clipboard with `text` and keeps it.
    void copyElsewhere(const QByteArray& text) {
        auto xclip = std::make_unique<ChildProcess>("xclip", QStringList{"-selection", "clipboard", "-quiet"},
                                                    home.environment(), kDeadline);
        ASSERT_TRUE(xclip->started());
        xclip->process().write(text);
        xclip->process().closeWriteChannel();
        clipboardOwners.push_back(std::move(xclip));
    }

    static QByteArray clipboardText() { return runTool("xclip", {"-o", "-selection", "clipboard"}); }

    // The clips in the vault, newest first, as the program stored them.
    std::vector<Clip> storedClips() {
        VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                             std::make_shared<FileSecretStore>(home.vaultFolder() / "keys"));
        Vault vault(home.vaultFolder(), keys.unlock("end-to-end test").get());
        return vault.recent(ClipFilters{}, 1000);
    }
    std::int64_t clipCount() { return static_cast<std::int64_t>(storedClips().size()); }
    std::optional<Clip> storedClip(const std::string& preview) {
        for (const Clip& clip : storedClips()) {
            if (clip.preview == preview) return clip;
        }
        return std::nullopt;
    }

    // trayer at the top right of the screen, once it is up.
    void startTrayHost() {
        trayer = std::make_unique<ChildProcess>(
            "trayer",
            QStringList{"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                        "--SetDockType", "true"},
            home.environment(), kDeadline);
        ASSERT_TRUE(trayer->started());
        ASSERT_TRUE(waitUntil([] { return !runTool("xdotool", {"search", "--class", "trayer"}).trimmed().isEmpty(); },
                              kDeadline));
    }

    // The program's tray icon: its small window named "Tovra" inside the tray.
    std::optional<FoundWindow> trayIcon() {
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

    // The popover (the 372-wide window named "Tovra") when it is on screen.
    static std::optional<FoundWindow> popover() {
        for (const FoundWindow& window : visibleWindows("Tovra")) {
            if (window.geometry.width() == 372) return window;
        }
        return std::nullopt;
    }

    // Clicks the tray icon and waits for the popover; empty when it never came.
    std::optional<FoundWindow> openPopover() {
        const std::optional<FoundWindow> icon = trayIcon();
        if (!icon) return std::nullopt;
        click(icon->geometry.center());
        std::optional<FoundWindow> shown;
        waitUntil([&] { return (shown = popover()).has_value(); }, kDeadline);
        return shown;
    }

    static void moveTo(QPoint at) {
        runTool("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    }
    static void click(QPoint at, int button = 1) {
        moveTo(at);
        runTool("xdotool", {"click", QString::number(button)});
    }
    static void keys(const QStringList& names) {
        QStringList arguments{"key", "--delay", "40"};
        arguments << names;
        runTool("xdotool", arguments);
    }

    std::unique_ptr<ChildProcess> trayer;
    std::vector<std::unique_ptr<ChildProcess>> clipboardOwners;
};

}  // namespace tovra::test
