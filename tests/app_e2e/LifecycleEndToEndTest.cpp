// What the user destroys is really gone: the real program, a copy of 60 MB still being stored,
// the panic-wipe shortcut confirmed and a SIGTERM right after. The wipe is done before the
// program ends, and neither the database nor a key file remains.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "tests/app_e2e/TrayProgramFixture.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using test::runTool;
using test::waitUntil;

// The resident memory of a process in KiB; 0 when it cannot be read.
long residentKiB(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

std::vector<fs::path> filesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file()) files.push_back(it->path());
    }
    return files;
}

class LifecycleEndToEnd : public test::TrayProgramFixture {};

TEST_F(LifecycleEndToEnd, APanicWipeAndATermSignalWhileALargeCopyIsStoredLeaveNoVaultBehind) {
    home.writeSettings(test::kOnboarded);
    std::ofstream(home.settingsFile(), std::ios::app) << "[shortcuts]\npanicWipe=Ctrl+Alt+Shift+W\n";
    auto tovra = startCapturing();
    copyAndWaitForSave(*tovra, "a clip to be wiped");
    ASSERT_TRUE(fs::exists(home.vaultFolder() / "vault.sqlite"));
    ASSERT_FALSE(filesUnder(home.vaultFolder() / "keys").empty());

    // The alert is up first: a shortcut pressed while the X server carries the 60 MB copy is
    // not what this test is about.
    test::ProgramTrace trace(*tovra, kDeadline);
    runTool("xdotool", {"key", "--clearmodifiers", "ctrl+alt+shift+w"});
    const QString alert = QStringLiteral("Tovra");
    ASSERT_TRUE(trace.waitFor(alert, QStringLiteral("button"), QStringLiteral("Wipe Everything")).has_value())
        << "no panic-wipe alert\n" << tovra->standardError().right(3000).toStdString();
    ASSERT_TRUE(test::placedAsTraced(trace, alert, kDeadline));
    const std::optional<test::TracedPart> wipe =
        trace.find(alert, QStringLiteral("button"), QStringLiteral("Wipe Everything"));
    ASSERT_TRUE(wipe.has_value());

    // The store of a copy this large takes seconds. It has begun once the program holds the
    // copy twice: as read from the clipboard, and as the clip being stored.
    const long before = residentKiB(tovra->pid());
    copyElsewhere(QByteArray(60'000'000, 'w'));
    ASSERT_TRUE(waitUntil([&] { return residentKiB(tovra->pid()) > before + 100'000; }, kDeadline))
        << "the copy was never stored";
    click(wipe->rect.center());
    ASSERT_TRUE(waitUntil([&] { return trace.parts(alert).empty(); }, kDeadline))
        << "the alert stayed";

    ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), SIGTERM), 0);
    expectCleanExit(*tovra);
    for (const char* name : {"vault.sqlite", "vault.sqlite-wal", "vault.sqlite-shm", "blobs"}) {
        EXPECT_FALSE(fs::exists(home.vaultFolder() / name)) << name << " is left";
    }
    EXPECT_TRUE(filesUnder(home.vaultFolder() / "keys").empty()) << "a key file is left";
}

}  // namespace
}  // namespace tovra
