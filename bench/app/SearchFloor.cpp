// Usage: tovra_search_floor [--as-met] <vault folder> <repeats> <query>...
//        tovra_search_floor [--as-met] <vault folder> <repeats> -
//
// The floor under a launcher keystroke: the vault's own answer to the search the launcher
// runs for a query, on the vault file the program used, timed without the program around
// it. For each query (already trimmed; empty = the newest clips) it makes the call the
// controller makes: `recent` for an empty query, else `search`, with no filters and the
// launcher's limit of 1,000 clips. Each query runs <repeats> times after one unmeasured run
// (so every query meets a warm page cache); prints one "floor <index> <median ms> <clips>"
// line per query, in the order given.
//
// With "-" the queries are the lines of standard input, each answered (and flushed) before
// the next is read: a benchmark asks for a text's floor right after the program met it, so
// both are timed in the same moment of a machine whose speed drifts. With --as-met no
// unmeasured run comes first: the first run meets the cache the queries before it left, as
// the program's search for that text did after the same texts, and counts like the others.
//
// Run it while no tovra uses the vault: it opens the vault as the program would (a copy
// of the program's vault will do).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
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
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool asMet = !arguments.empty() && arguments.front() == "--as-met";
    if (asMet) arguments.erase(arguments.begin());
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: %s [--as-met] <vault folder> <repeats> <query>... | -\n", argv[0]);
        return 2;
    }
    const fs::path folder = arguments[0];
    const int repeats = std::atoi(arguments[1].c_str());
    if (repeats < 1 || repeats > 1000) {
        std::fprintf(stderr, "tovra_search_floor: bad repeat count '%s'\n", arguments[1].c_str());
        return 2;
    }
    const bool fromInput = arguments.size() == 3 && arguments[2] == "-";
    // The controller's limit for the launcher's query.
    constexpr std::int64_t limit = 1000;
    tuneDatabaseLibrary();  // as the program does
    try {
        VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                             std::make_shared<FileSecretStore>(folder / "keys"));
        const Vault vault(folder, keys.unlock("search floor").get());
        const ClipFilters none;
        auto next = [&](std::size_t index) -> std::optional<std::string> {
            if (!fromInput) return index + 2 < arguments.size() ? std::optional(arguments[index + 2]) : std::nullopt;
            std::string line;
            if (!std::getline(std::cin, line)) return std::nullopt;
            return line;
        };
        for (std::size_t index = 0;; ++index) {
            const std::optional<std::string> query = next(index);
            if (!query) break;
            auto answer = [&] { return query->empty() ? vault.recent(none, limit) : vault.search(*query, none, limit); };
            std::optional<std::size_t> clips;
            if (!asMet) clips = answer().size();
            std::vector<double> samples;
            for (int i = 0; i < repeats; ++i) {
                const auto start = Clock::now();
                const auto found = answer();
                samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                if (clips && found.size() != *clips) throw std::runtime_error("the vault changed while it was measured");
                clips = found.size();
            }
            std::sort(samples.begin(), samples.end());
            std::printf("floor %zu %.3f %zu\n", index, samples[samples.size() / 2], *clips);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovra_search_floor: %s\n", e.what());
        return 1;
    }
    return 0;
}
