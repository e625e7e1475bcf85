// Resident memory of a process holding an open vault of 100,000 clips (10,000 with
// TOVRA_BENCH_QUICK) after library-sized reads: five threads at once, each listing 5,000
// clips under several filters, so five reader connections fill their page caches. The
// reference is the same process after opening the vault and one 1,000-clip list (what the
// program does at unlock). The vault is generated in a child process, so its writing leaves
// nothing in this one; the allocator is set up as the program sets it. Prints FIGURE lines
// (bench/app/figures_table.py).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/vault/VaultCorpus.h"
#include "core/AllocatorTuning.h"
#include "database/DatabaseLibraryTuning.h"
#include "core/ClipKind.h"
#include "crypto/SymmetricKey.h"
#include "vault/Vault.h"

namespace tovra::bench {
namespace {

namespace fs = std::filesystem;

constexpr double targetMB = 60.0;
constexpr int readers = 5;
constexpr std::int64_t libraryLimit = 5000;

long statusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size() + 1));
    }
    return -1;
}

double mb(long kib) { return static_cast<double>(kib) * 1024.0 / 1e6; }

// Fills the vault in a child process; true when it succeeded.
bool generate(const fs::path& dir, const SymmetricKey& key, int clips) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        try {
            Vault vault(dir, key);
            VaultCorpus(7).fill(vault, clips);
            vault.dbPool()->writeWithoutTransaction([](Connection& c) { c.execute("PRAGMA wal_checkpoint(TRUNCATE)"); });
        } catch (const std::exception& e) {
            std::fprintf(stderr, "generating the vault failed: %s\n", e.what());
            std::_Exit(1);
        }
        std::_Exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int run() {
    const bool quick = std::getenv("TOVRA_BENCH_QUICK") != nullptr;
    const int clips = quick ? 10000 : 100000;
    std::string pattern = (fs::temp_directory_path() / "tovra-memory-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const fs::path dir = pattern;
    const SymmetricKey key = SymmetricKey::random();
    int result = 0;
    if (!generate(dir, key, clips)) {
        result = 1;
    } else {
        Vault vault(dir, key);
        // As at unlock: the newest 1,000 clips.
        auto first = vault.recent(ClipFilters::none, 1000);
        const long opened = statusKiB("VmRSS");

        std::vector<ClipFilters> filters(4);
        filters[1].kind = ClipKind::code;
        filters[2].sourceBundleID = VaultCorpus::sampleBundleID();
        filters[3].collectionID = vault.collections().at(0).id;
        std::vector<std::thread> threads;
        for (int t = 0; t < readers; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 3; ++round) {
                    const auto& filter = filters[static_cast<std::size_t>(t + round) % filters.size()];
                    auto list = vault.recent(filter, libraryLimit);
                    auto found = vault.search("the", filter, libraryLimit);
                }
            });
        }
        for (auto& thread : threads) thread.join();
        const long after = statusKiB("VmRSS");
        const long peak = statusKiB("VmHWM");

        const std::string label = std::to_string(clips / 1000) + "k clips";
        std::printf("NOTE|vault memory: this process (no Qt) after opening the vault and one 1,000-clip list, then "
                    "%d threads at once each listing and searching %lld clips three times\n",
                    readers, static_cast<long long>(libraryLimit));
        std::printf("FIGURE|resident memory after 5,000-clip reads on %d readers at once, %s (VmRSS)|%.1f MB|"
                    "after opening and a 1,000-clip list %.1f MB|%.2fx|<= %.0f MB|%s\n",
                    readers, label.c_str(), mb(after), mb(opened), static_cast<double>(after) / static_cast<double>(opened),
                    targetMB, mb(after) <= targetMB ? "yes" : "NO");
        std::printf("FIGURE|peak resident memory, same reads, %s (VmHWM)|%.1f MB|-|-|<= %.0f MB|%s\n", label.c_str(),
                    mb(peak), targetMB, mb(peak) <= targetMB ? "yes" : "NO");
        (void)first;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return result;
}

}  // namespace
}  // namespace tovra::bench

int main() {
    tovra::tuneAllocator();  // as the program does
    tovra::tuneDatabaseLibrary();
    try {
        return tovra::bench::run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovra_vault_memory_bench: %s\n", e.what());
        return 1;
    }
}
