// The tovra program on a real X server: copies made with xclip land in the vault, and a
// SIGTERM ends the program cleanly; without a session bus it starts none.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "crypto/VaultKeyManager.h"
#include "platform/UnavailableSecureEnclave.h"
#include "tests/app_e2e/ProgramHome.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"
#include "vault/Vault.h"

namespace tovra {
namespace {

using test::ChildProcess;
using test::waitUntil;

// The program and each xclip get this long to start, to answer and to exit.
constexpr std::chrono::milliseconds kDeadline{20000};

TEST(TovraProgram, CapturesEveryCopyIntoTheVaultUntilTerminated) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    test::ProgramHome home;
    const QProcessEnvironment environment = home.environment();

    ChildProcess tovra(TOVRA_PROGRAM, {}, environment, kDeadline);
    ASSERT_TRUE(tovra.started());
    ASSERT_TRUE(waitUntil([&] { return tovra.standardError().contains("tovra: capturing into"); }, kDeadline))
        << tovra.standardError().toStdString();

    const std::vector<std::string> texts{"first copied text", "second copied text", "third copied text"};
    std::vector<std::unique_ptr<ChildProcess>> owners;  // each xclip serves its copy until the next one
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto xclip = std::make_unique<ChildProcess>("xclip", QStringList{"-selection", "clipboard", "-quiet"},
                                                    environment, kDeadline);
        ASSERT_TRUE(xclip->started());
        xclip->process().write(QByteArray::fromStdString(texts[i]));
        xclip->process().closeWriteChannel();
        owners.push_back(std::move(xclip));
        ASSERT_TRUE(waitUntil(
            [&] { return tovra.standardOutput().count("toast: Saved to Tovra") == static_cast<qsizetype>(i + 1); },
            kDeadline))
            << texts[i] << "\n" << tovra.standardOutput().toStdString() << tovra.standardError().toStdString();
    }

    ASSERT_EQ(::kill(static_cast<pid_t>(tovra.pid()), SIGTERM), 0);
    ASSERT_TRUE(tovra.waitForExit());
    EXPECT_EQ(tovra.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tovra.process().exitCode(), 0) << tovra.standardError().toStdString();

    // Another launch's view: the key files and the vault under the fresh home.
    const std::filesystem::path folder = home.vaultFolder();
    VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                         std::make_shared<FileSecretStore>(folder / "keys"));
    Vault vault(folder, keys.unlock("end-to-end test").get());
    std::vector<std::string> previews;
    for (const Clip& clip : vault.recent(ClipFilters::none, 10)) previews.push_back(clip.preview);
    EXPECT_EQ(previews, (std::vector<std::string>{"third copied text", "second copied text", "first copied text"}));
}

// Every way a session tells the program to go (Ctrl+C, a closed terminal, the session's end)
// takes the one clean quit path: exit status 0, not death by the signal.
TEST(TovraProgram, InterruptAndHangupQuitCleanly) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    for (const int signal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        test::ProgramHome home;
        ChildProcess tovra(TOVRA_PROGRAM, {}, home.environment(), kDeadline);
        ASSERT_TRUE(tovra.started());
        ASSERT_TRUE(waitUntil([&] { return tovra.standardError().contains("tovra: capturing into"); }, kDeadline))
            << tovra.standardError().toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(tovra.pid()), signal), 0);
        ASSERT_TRUE(tovra.waitForExit());
        EXPECT_EQ(tovra.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tovra.process().exitCode(), 0) << tovra.standardError().toStdString();
    }
}

// The D-Bus programs (a bus started on demand, or its launcher) running with `home` as HOME:
// started by a program of that home. Their environment says where they come from.
std::vector<pid_t> busProcessesOf(const test::ProgramHome& home) {
    const std::string marker = "HOME=" + home.root().string();
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string command;
        std::getline(std::ifstream(entry.path() / "comm"), command);
        if (command != "dbus-daemon" && command != "dbus-launch") continue;
        std::ifstream environ(entry.path() / "environ", std::ios::binary);
        const std::string variables((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
        if (variables.find(marker + '\0') != std::string::npos) found.push_back(std::stoi(name));
    }
    return found;
}

// Without a session bus nothing in the program starts one of its own (which costs seconds
// before capture begins): no D-Bus program runs on its behalf once it captures.
TEST(TovraProgram, WithoutASessionBusItStartsNone) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    test::ProgramHome home;
    QProcessEnvironment environment = home.environment();
    environment.remove("DBUS_SESSION_BUS_ADDRESS");  // and the runtime folder holds no bus

    ChildProcess tovra(TOVRA_PROGRAM, {}, environment, kDeadline);
    ASSERT_TRUE(tovra.started());
    ASSERT_TRUE(waitUntil([&] { return tovra.standardError().contains("tovra: capturing into"); }, kDeadline))
        << tovra.standardError().toStdString();
    const std::vector<pid_t> started = busProcessesOf(home);
    for (const pid_t pid : started) ::kill(pid, SIGKILL);
    EXPECT_TRUE(started.empty()) << started.size() << " D-Bus programs were started for the program";

    ASSERT_EQ(::kill(static_cast<pid_t>(tovra.pid()), SIGTERM), 0);
    ASSERT_TRUE(tovra.waitForExit());
    EXPECT_EQ(tovra.process().exitCode(), 0) << tovra.standardError().toStdString();
}

}  // namespace
}  // namespace tovra
