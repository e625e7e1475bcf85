// The tovra program on a real X server: copies made with xclip land in the vault, and a
// SIGTERM ends the program cleanly.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <memory>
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

}  // namespace
}  // namespace tovra
