// Usage: tovra_search_floor <vault folder> <repeats> <query>...
//
// The floor under a launcher keystroke: the vault's own answer to the search the launcher
// runs for a query, on the vault file the program used, timed without the program around
// it. For each query (already trimmed; empty = the newest clips) it makes the call the
// controller makes: `recent` for an empty query, else `search`, with
// no filters and the launcher's limit of 1,000 clips. Each query runs <repeats> times after
// one unmeasured run (so every query meets a warm page cache, as the program's did); prints
// one "floor <index> <median ms> <clips>" line per query, in the order given.
// Run it while no tovra uses the vault: it opens the vault as the program would.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "crypto/VaultKeyManager.h"
#include "database/DatabaseLibraryTuning.h"
#include "platform/UnavailableSecureEnclave.h"
#include "vault/Vault.h"

int main(int argc, char** argv) {
    using namespace tovra;
    using Clock = std::chrono::steady_clock;
    namespace fs = std::filesystem;
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <vault folder> <repeats> <query>...\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    const int repeats = std::atoi(argv[2]);
    if (repeats < 1 || repeats > 1000) {
        std::fprintf(stderr, "tovra_search_floor: bad repeat count '%s'\n", argv[2]);
        return 2;
    }
    // The controller's limit for the launcher's query.
    constexpr std::int64_t limit = 1000;
    tuneDatabaseLibrary();  // as the program does
    try {
        VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                             std::make_shared<FileSecretStore>(folder / "keys"));
        const Vault vault(folder, keys.unlock("search floor").get());
        const ClipFilters none;
        for (int index = 3; index < argc; ++index) {
            const std::string query = argv[index];
            auto answer = [&] { return query.empty() ? vault.recent(none, limit) : vault.search(query, none, limit); };
            const std::size_t clips = answer().size();
            std::vector<double> samples;
            for (int i = 0; i < repeats; ++i) {
                const auto start = Clock::now();
                const auto found = answer();
                samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                if (found.size() != clips) throw std::runtime_error("the vault changed while it was measured");
            }
            std::sort(samples.begin(), samples.end());
            std::printf("floor %d %.3f %zu\n", index - 3, samples[samples.size() / 2], clips);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovra_search_floor: %s\n", e.what());
        return 1;
    }
    return 0;
}
