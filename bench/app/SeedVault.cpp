// Usage: tovra_seed_vault <vault folder> <clip count>
//
// Creates a vault as tovra's first run would (software-protected key files under
// <vault folder>/keys, the database and blobs beside them) and fills it with the vault
// benchmark's realistic clips, so that tovra started with that folder as its data home
// unlocks it and runs on a large history.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/vault/VaultCorpus.h"
#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "crypto/VaultKeyManager.h"
#include "platform/UnavailableSecureEnclave.h"
#include "vault/Vault.h"

int main(int argc, char** argv) {
    using namespace tovra;
    namespace fs = std::filesystem;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <vault folder> <clip count>\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    char* end = nullptr;
    const long count = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || count < 0 || count > 10'000'000) {
        std::fprintf(stderr, "tovra_seed_vault: bad clip count '%s'\n", argv[2]);
        return 2;
    }
    std::error_code ec;
    if (fs::exists(folder / "vault.sqlite", ec) || fs::exists(folder / "keys", ec)) {
        // Never mix generated clips into a vault someone uses.
        std::fprintf(stderr, "tovra_seed_vault: %s already holds a vault\n", folder.c_str());
        return 1;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                             std::make_shared<FileSecretStore>(folder / "keys"));
        SymmetricKey key = keys.firstRunCreateVault(false).get();
        {
            Vault vault(folder, std::move(key));
            bench::VaultCorpus(7).fill(vault, static_cast<int>(count));
            // The program starts on a checkpointed file, as after any quiet period.
            vault.dbPool()->writeWithoutTransaction(
                [](Connection& db) { db.execute("PRAGMA wal_checkpoint(TRUNCATE)"); });
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("seeded %ld clips into %s in %.1f s\n", count, folder.c_str(), seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovra_seed_vault: %s\n", e.what());
        return 1;
    }
    return 0;
}
