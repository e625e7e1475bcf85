// The vault's folder under the real program: two copies started at once from two sessions
// (each with a runtime folder of its own) leave one vault that stores every copy once, and a
// start on a vault whose database is gone keeps its payload files and says so.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/ClipDraft.h"
#include "tests/app_e2e/TrayProgramFixture.h"
#include "tests/support/VaultTestSupport.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::kOnboarded;
using test::waitUntil;

class VaultFilesEndToEnd : public test::TrayProgramFixture {};

TEST_F(VaultFilesEndToEnd, TwoCopiesStartedAtOnceFromTwoSessionsLeaveOneVaultThatStoresACopyOnce) {
    home.writeSettings(kOnboarded);
    // The desktop's autostart and an ssh session, say: the socket of one is not where the
    // other looks for it.
    auto first = start();
    const fs::path otherRuntime = home.root() / "runtime-of-another-session";
    fs::create_directories(otherRuntime);
    fs::permissions(otherRuntime, fs::perms::owner_all, fs::perm_options::replace);
    home.setVariable("XDG_RUNTIME_DIR", QString::fromStdString(otherRuntime.string()));
    auto second = start();

    ASSERT_TRUE(waitUntil([&] { return first->finished() || second->finished(); }, kDeadline))
        << "both run:\n" << first->standardError().toStdString() << second->standardError().toStdString();
    ChildProcess& stopped = first->finished() ? *first : *second;
    ChildProcess& running = first->finished() ? *second : *first;
    expectCleanExit(stopped);
    EXPECT_TRUE(stopped.standardError().contains("already runs on the vault")) << stopped.standardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return capturing(running); }, kDeadline)) << running.standardError().toStdString();

    copyAndWaitForSave(running, "copied once");
    ASSERT_EQ(::kill(static_cast<pid_t>(running.pid()), SIGTERM), 0);
    expectCleanExit(running);
    // The vault opens with the keys on disk, and holds the copy once.
    EXPECT_EQ(clipCount(), 1);
}

TEST_F(VaultFilesEndToEnd, AStartOnAVaultWhoseDatabaseIsGoneKeepsItsPayloadFilesAndSaysSo) {
    home.writeSettings(kOnboarded);
    const fs::path folder = home.vaultFolder();
    {
        // An earlier start's vault, with one copy large enough for a payload file of its own.
        VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                             std::make_shared<FileSecretStore>(folder / "keys"));
        Vault vault(folder, keys.firstRunCreateVault(false).get());
        const Bytes large(100'000, 'P');
        vault.insert(ClipDraft(ClipKind::text, {Representation("public.utf8-plain-text", Payload::classify(large), 0)},
                               std::nullopt, std::nullopt, Timestamp(std::chrono::seconds(1'700'000'000)), false),
                     false, std::nullopt);
    }
    std::map<fs::path, Bytes> payloads;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "blobs")) {
        if (entry.is_regular_file()) payloads[fs::relative(entry.path(), folder)] = test::readFile(entry.path());
    }
    ASSERT_EQ(payloads.size(), 1u);
    fs::remove(folder / "vault.sqlite");

    auto tovra = startCapturing();
    EXPECT_TRUE(waitUntil([&] { return tovra->standardOutput().contains("toast: Vault database missing"); }, kDeadline))
        << tovra->standardOutput().toStdString();
    fs::path aside;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("orphaned-")) aside = entry.path();
    }
    ASSERT_FALSE(aside.empty()) << "nothing was moved aside";
    for (const auto& [path, bytes] : payloads) EXPECT_EQ(test::readFile(aside / path), bytes) << path;
    ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), SIGTERM), 0);
    expectCleanExit(*tovra);
}

}  // namespace
}  // namespace tovra
