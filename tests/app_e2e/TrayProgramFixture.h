#pragma once
// The program as a user with a tray runs it: trayer as the tray host at the top right (or the
// bottom right) of the screen, the program started in its own home until it captures, copies
// made by another program (xclip), the tray icon and the popover found on screen, and the
// vault read back with the program's own keys. Every process started here goes with the test.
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

    static QByteArray clipboardText() { return runTool("xclip", {"-o", "-selection", "clipboard"}); }

    // The program's vault, opened with its own keys (once the program has ended).
    std::unique_ptr<Vault> storedVault() {
        VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                             std::make_shared<FileSecretStore>(home.vaultFolder() / "keys"));
        return std::make_unique<Vault>(home.vaultFolder(), keys.unlock("end-to-end test").get());
    }
    // The clips in the vault, newest first, as the program stored them.
    std::vector<Clip> storedClips() { return storedVault()->recent(ClipFilters{}, 1000); }
    std::int64_t clipCount() { return static_cast<std::int64_t>(storedClips().size()); }
    std::optional<Clip> storedClip(const std::string& preview) {
        for (const Clip& clip : storedClips()) {
            if (clip.preview == preview) return clip;
        }
        return std::nullopt;
    }

    // trayer at the right of the screen's top edge (or of `edge`), once it is up.
    void startTrayHost(const QString& edge = QStringLiteral("top")) {
        trayer = std::make_unique<ChildProcess>(
            "trayer",
            QStringList{"--edge", edge, "--align", "right", "--widthtype", "request", "--height", "24",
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
        return openPopover(*icon);
    }
    std::optional<FoundWindow> openPopover(const FoundWindow& icon) {
        // The pointer comes from elsewhere, as a hand's does: resting on the icon, it shows the
        // icon's tooltip, which can take the click.
        runTool("xdotool", {"mousemove", QString::number(icon.geometry.left() - 200),
                            QString::number(icon.geometry.bottom() + 200)});
        click(icon.geometry.center());
        std::optional<FoundWindow> shown;
        waitUntil([&] { return (shown = popover()).has_value(); }, kDeadline);
        return shown;
    }

    static void moveTo(QPoint at) { pointAt(at); }
    static void keys(const QStringList& names) {
        QStringList arguments{"key", "--delay", "40"};
        arguments << names;
        runTool("xdotool", arguments);
    }

    std::unique_ptr<ChildProcess> trayer;
};

}  // namespace tovra::test
