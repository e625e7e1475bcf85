// The vault's folder under the real program: a start on a vault whose database is gone keeps
// its payload files and says so.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/ClipDraft.h"
#include "tests/app_e2e/TrayProgramFixture.h"
#include "tests/support/VaultTestSupport.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using test::kOnboarded;
using test::waitUntil;

class VaultFilesEndToEnd : public test::TrayProgramFixture {};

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
