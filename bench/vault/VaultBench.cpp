// Vault listing and search at 10,000 and 100,000 clips, each call beside its floor: the
// bare SQL statement of the query stepped through the same connection, without makeClip.
// Also insert throughput of 200-byte text clips, the vault's size on disk, and lists of clips
// whose previews cost more than their row to work out (60 KB of HTML, RTF or text) beside
// lists of plain texts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/vault/VaultCorpus.h"
#include "core/ClipKind.h"
#include "crypto/SymmetricKey.h"
#include "vault/Vault.h"
#include "vault/ClipListQuery.h"
#include "text/TextContent.h"

namespace tovra::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// mkdtemp overwrites the six X's of the pattern in place and creates the directory, so after the
// call the string is the finished path. Each caller deletes its directory itself, after its vault
// is closed.
fs::path makeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "tovra-vault-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// The figures of one query benchmark in milliseconds; results is the row count of the last full
// call.
struct Row {
    std::string name;
    double fullP50, fullP95, floorP50, floorP95;
    std::size_t results;
};
// Filled by measure in the order the benchmarks run and read by printTable afterwards, so a query
// left out by a filter on the command line has no row.
std::vector<Row> rows;

// The registered benchmarks hold a raw pointer to vault, so an OpenVault has to outlive
// RunSpecifiedBenchmarks. The vault is closed before dir is deleted.
struct OpenVault {
    fs::path dir;
    std::unique_ptr<Vault> vault;
    int clips = 0;
};

double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    std::size_t index = static_cast<std::size_t>(p * static_cast<double>(samples.size()) + 0.999999);
    // Clamping before the subtraction keeps the unsigned index from wrapping when the rank is 0,
    // as with p = 0.
    index = std::clamp<std::size_t>(index, 1, samples.size()) - 1;
    return samples[index];
}

template <typename F>
double timeMs(F&& f) {
    auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The list statement alone, every row stepped.
std::size_t floorRecent(Vault& vault, const ClipFilters& filters, std::int64_t limit) {
    const std::string sql = ClipListQuery::recentSQL(filters);
    return vault.dbPool()->read([&](Connection& db) {
        auto s = db.prepare(sql);
        // bindFilters is told how many placeholders are already bound, none here, and the limit
        // goes one past the index it returns. The number of filter placeholders can thus vary
        // without changes here.
        s.bind(ClipListQuery::bindFilters(s, 0, filters) + 1, limit);
        std::size_t n = 0;
        while (s.step()) ++n;
        return n;
    });
}

// Counts the rows of the search statement as floorRecent does for the list. The query must be one
// that prefixPattern turns into a pattern, since the result is dereferenced; the registered
// queries are plain words.
std::size_t floorSearch(Vault& vault, const std::string& query, const ClipFilters& filters, std::int64_t limit) {
    std::string q = trimWhitespace(query);
    auto pattern = Vault::prefixPattern(q);
    const std::string sql = ClipListQuery::searchSQL(filters);
    return vault.dbPool()->read([&](Connection& db) {
        auto s = db.prepare(sql);
        // Placeholder 1 is the pattern and 2 the trimmed query, so the filters start after 2 and
        // the limit comes last.
        s.bind(1, *pattern);
        s.bind(2, q);
        s.bind(ClipListQuery::bindFilters(s, 2, filters) + 1, limit);
        std::size_t n = 0;
        while (s.step()) ++n;
        return n;
    });
}

// Runs floor and full call alternately so both see the same cache and machine state.
template <typename Full, typename Floor>
void measure(benchmark::State& state, const std::string& name, Full full, Floor floor) {
    std::vector<double> fullSamples, floorSamples;
    std::size_t results = full();  // warm-up
    floor();
    // An iteration holds one floor call and one full call, so the time the library itself reports
    // is the sum of both. The counters set below carry the separate figures.
    for (auto _ : state) {
        floorSamples.push_back(timeMs(floor));
        fullSamples.push_back(timeMs([&] { results = full(); }));
    }
    Row row{name, percentile(fullSamples, 0.5), percentile(fullSamples, 0.95), percentile(floorSamples, 0.5),
            percentile(floorSamples, 0.95), results};
    state.counters["full_p50_ms"] = row.fullP50;
    state.counters["floor_p50_ms"] = row.floorP50;
    // A floor of 0 gives a ratio of 0 instead of a division by zero.
    state.counters["ratio_p50"] = row.floorP50 > 0 ? row.fullP50 / row.floorP50 : 0;
    state.counters["results"] = static_cast<double>(results);
    rows.push_back(row);
}

// Bytes of a file, or of the files anywhere below a directory. A path that does not exist counts
// as 0, so main can add up a log file or blob directory that may be absent.
std::uintmax_t sizeOf(const fs::path& path) {
    std::uintmax_t total = 0;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return fs::file_size(path, ec);
    if (!fs::exists(path, ec)) return 0;
    for (const auto& entry : fs::recursive_directory_iterator(path, ec)) {
        if (entry.is_regular_file(ec)) total += entry.file_size(ec);
    }
    return total;
}

struct SizeLine {
    int clips;
    double databaseMiB, blobsMiB;
};
std::vector<SizeLine> sizes;
// Stays 0 unless insertBenchmark has run, which is how printTable knows whether to print the
// FIGURE line for inserts.
double insertRate = 0;
double insertP50 = 0, insertP95 = 0;

// Only registers: two limits times five filters give ten list benchmarks, and six queries give six
// searches, 16 for each vault. They run later, from RunSpecifiedBenchmarks, when the locals here
// are gone.
void registerQueries(OpenVault& open, int iterations) {
    Vault* vault = open.vault.get();
    std::string size = std::to_string(open.clips / 1000) + "k";
    ClipFilters kind;
    kind.kind = ClipKind::code;
    ClipFilters source;
    source.sourceBundleID = VaultCorpus::sampleBundleID();
    ClipFilters pinned;
    pinned.pinnedOnly = true;
    ClipFilters collection;
    // Needs a vault that fill has already been through, since fill creates the collections; at(0)
    // throws on an empty list.
    collection.collectionID = vault->collections().at(0).id;
    const std::pair<const char*, ClipFilters> filters[] = {
        {"none", ClipFilters::none}, {"kind", kind}, {"source", source}, {"pinned", pinned}, {"collection", collection}};
    for (std::int64_t limit : {1000, 5000}) {
        for (const auto& [filterName, filter] : filters) {
            std::string name = "recent/" + size + "/limit" + std::to_string(limit) + "/" + filterName;
            // Captures by value because the closure outlives this loop: it keeps its own name,
            // filter and limit, and copies just the pointer to the vault. A name reads like
            // recent/10k/limit1000/kind.
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                measure(state, name, [&] { return vault->recent(filter, limit).size(); },
                        [&] { return floorRecent(*vault, filter, limit); });
            })->Iterations(iterations)->Unit(benchmark::kMillisecond);
        }
    }
    auto addSearch = [&](const std::string& label, const std::string& query) {
        std::string name = "search/" + size + "/" + label + "/\"" + query + "\"";
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
            measure(state, name, [&] { return vault->search(query, ClipFilters::none, 1000).size(); },
                    [&] { return floorSearch(*vault, query, ClipFilters::none, 1000); });
        })->Iterations(iterations)->Unit(benchmark::kMillisecond);
    };
    for (const auto& q : VaultCorpus::selectiveQueries()) addSearch("selective", q);
    for (const auto& q : VaultCorpus::broadQueries()) addSearch("broad", q);
}

// Measures single inserts into a fresh vault of its own, so the vaults of the query benchmarks
// keep their size.
void insertBenchmark(benchmark::State& state) {
    fs::path dir = makeTempDir();
    {
        Vault vault(dir, SymmetricKey::random());
        std::vector<double> samples;
        std::string body(200, 'x');
        int n = 0;
        for (auto _ : state) {
            // Changes eight letters, at offsets 0, 25 and so on to 175. Insert 0 writes a to h and
            // insert 1 writes b to i, so a text differs from the one before it while its length
            // stays 200.
            for (int i = 0; i < 8; ++i) body[static_cast<size_t>(i * 25)] = static_cast<char>('a' + (n + i) % 26);
            ClipDraft draft(ClipKind::text,
                            {Representation("public.utf8-plain-text", Payload::classify(Bytes(body.begin(), body.end())), 0)},
                            "com.example.editor", "Editor", std::chrono::system_clock::now(), false);
            // The draft is built before the clock starts, so the sample covers the insert alone.
            samples.push_back(timeMs([&] { vault.insert(draft, false, std::nullopt); }));
            ++n;
        }
        double totalMs = 0;
        for (double s : samples) totalMs += s;
        // The rate divides by the summed insert times, not by the elapsed time of the loop: 5,000
        // inserts that add up to 2,000 ms give 2,500 per second.
        insertRate = totalMs > 0 ? static_cast<double>(samples.size()) / (totalMs / 1000.0) : 0;
        insertP50 = percentile(samples, 0.5);
        insertP95 = percentile(samples, 0.95);
        state.SetItemsProcessed(static_cast<std::int64_t>(samples.size()));
        state.counters["inserts_per_s"] = insertRate;
    }
    // Runs after the inner block so that the vault's destructor has finished before its files go.
    fs::remove_all(dir);
}

// recent(1000) over 1,000 clips of 60 KB that hold only HTML, only RTF, or plain text. The
// first list works each clip's preview out; the later ones are measured, in rounds that list
// each vault in turn so that all see the same machine.
void previewFigures(int rounds) {
    constexpr int clips = 1000;
    constexpr std::size_t bytes = 60'000;
    struct Kind {
        const char* name;
        const char* uti;
        // Pointer to the corpus method that writes the body, called below on one shared corpus.
        std::string (VaultCorpus::*make)(std::size_t);
        fs::path dir;
        std::unique_ptr<Vault> vault;
        double firstMs = 0;
        std::vector<double> samples;
    };
    // The plain texts must stay first: kinds[0] is the reference for the ratios and is printed
    // without one.
    Kind kinds[] = {{"plain texts", "public.utf8-plain-text", &VaultCorpus::secretText, {}, {}, 0, {}},
                    {"HTML-only clips", "public.html", &VaultCorpus::htmlPage, {}, {}, 0, {}},
                    {"RTF-only clips", "public.rtf", &VaultCorpus::rtfDocument, {}, {}, 0, {}}};
    VaultCorpus corpus(11);
    for (Kind& kind : kinds) {
        kind.dir = makeTempDir();
        kind.vault = std::make_unique<Vault>(kind.dir, SymmetricKey::random());
        const Timestamp start = std::chrono::system_clock::now();
        for (int i = 0; i < clips; ++i) {
            const std::string body = (corpus.*kind.make)(bytes);
            // The three vaults get the same kind, source and spacing of one second between clips;
            // they differ in type identifier and body.
            ClipDraft draft(ClipKind::text,
                            {Representation(kind.uti, Payload::classify(Bytes(body.begin(), body.end())), 0)},
                            "com.example.editor", "Editor", start + std::chrono::seconds(i), false);
            kind.vault->insert(draft, false, std::nullopt);
        }
        // Moves the write-ahead log into the database file and empties it, so the timed lists
        // don't read through a log left by the inserts.
        kind.vault->dbPool()->writeWithoutTransaction([](Connection& c) { c.execute("PRAGMA wal_checkpoint(TRUNCATE)"); });
        kind.firstMs = timeMs([&] { kind.vault->recent(ClipFilters::none, clips); });
    }
    for (int round = 0; round < rounds; ++round) {
        for (Kind& kind : kinds) kind.samples.push_back(timeMs([&] { kind.vault->recent(ClipFilters::none, clips); }));
    }
    const Kind& plain = kinds[0];
    const double plainP50 = percentile(plain.samples, 0.5);
    for (const Kind& kind : kinds) {
        const double p50 = percentile(kind.samples, 0.5), p95 = percentile(kind.samples, 0.95);
        if (&kind == &plain) {
            std::printf("FIGURE|recent 1,000 of 1,000 plain 60 KB texts|p50 %.2f ms, p95 %.2f ms (first list %.0f ms)|-|-|-|-\n",
                        p50, p95, kind.firstMs);
            continue;
        }
        // A p50 of 6.0 ms against 5.0 ms for plain texts is 1.20 and passes; 7.0 ms is 1.40 and
        // prints NO.
        const double ratio = plainP50 > 0 ? p50 / plainP50 : 0;
        std::printf("FIGURE|recent 1,000 of 1,000 %s of 60 KB|p50 %.2f ms, p95 %.2f ms (first list %.0f ms)|the same over "
                    "plain texts p50 %.2f ms (first list %.0f ms)|%.2f|<= 1.3x|%s\n",
                    kind.name, p50, p95, kind.firstMs, plainP50, plain.firstMs, ratio, ratio <= 1.3 ? "yes" : "NO");
    }
    for (Kind& kind : kinds) {
        kind.vault.reset();
        std::error_code ec;
        fs::remove_all(kind.dir, ec);
    }
}

// Prints the results twice, as an aligned table for people and as FIGURE lines split by bars for
// the script. It reads only the globals, so it belongs after the benchmarks have run.
void printTable() {
    std::printf("\nVault figures (milliseconds; floor = the bare SQL statement on the same connection)\n");
    std::printf("%-48s %9s %9s %9s %9s %7s %7s %8s\n", "call", "p50", "floor50", "p95", "floor95", "ratio50", "ratio95",
                "results");
    int misses = 0;
    for (const auto& r : rows) {
        double ratio50 = r.floorP50 > 0 ? r.fullP50 / r.floorP50 : 0;
        double ratio95 = r.floorP95 > 0 ? r.fullP95 / r.floorP95 : 0;
        // Either percentile can cause a miss: 3.2 ms over a floor of 2.0 ms is 1.6, even if the
        // other ratio is 1.1. The FIGURE loop below repeats the test and must keep the same limit.
        bool miss = ratio50 > 1.5 || ratio95 > 1.5;
        misses += miss;
        std::printf("%-48s %9.2f %9.2f %9.2f %9.2f %7.2f %7.2f %8zu%s\n", r.name.c_str(), r.fullP50, r.floorP50, r.fullP95,
                    r.floorP95, ratio50, ratio95, r.results, miss ? "  (> 1.5x)" : "");
    }
    // The same figures for bench/run.sh's table.
    for (const auto& r : rows) {
        double ratio50 = r.floorP50 > 0 ? r.fullP50 / r.floorP50 : 0;
        double ratio95 = r.floorP95 > 0 ? r.fullP95 / r.floorP95 : 0;
        std::printf("FIGURE|%s|p50 %.2f ms, p95 %.2f ms|bare SQL p50 %.2f ms, p95 %.2f ms|%.2f, %.2f|<= 1.5x|%s\n",
                    r.name.c_str(), r.fullP50, r.fullP95, r.floorP50, r.floorP95, ratio50, ratio95,
                    ratio50 > 1.5 || ratio95 > 1.5 ? "NO" : "yes");
    }
    if (insertRate > 0)  // not run when filtered out
        std::printf("FIGURE|insert, 200-byte text clips|%.0f per second (p50 %.3f ms, p95 %.3f ms)|-|-|>= 2000/s|%s\n",
                    insertRate, insertP50, insertP95, insertRate >= 2000 ? "yes" : "NO");
    std::printf("calls within 1.5x of their floor: %zu of %zu\n", rows.size() - static_cast<std::size_t>(misses), rows.size());
    std::printf("insert of 200-byte text clips, one transaction each: %.0f per second (p50 %.3f ms, p95 %.3f ms)%s\n",
                insertRate, insertP50, insertP95, insertRate >= 2000 ? "" : "  (below 2,000/s)");
    // Where /proc does not exist, fopen returns null and the line is left out. fgets keeps the
    // newline, so the format has none.
    if (FILE* load = std::fopen("/proc/loadavg", "r")) {
        // Other work on the machine moves every figure; say how busy it was.
        char text[128] = {};
        if (std::fgets(text, sizeof text, load)) std::printf("load average at the end of the run: %s", text);
        std::fclose(load);
    }
    for (const auto& s : sizes) {
        // Scales to a common size: 0.1 for 100,000 clips, 5 for 2,000.
        double per10k = 10000.0 / s.clips;
        std::printf("size on disk at %d clips: database %.1f MiB, blob files %.1f MiB; per 10,000 clips: %.1f MiB + %.1f MiB\n",
                    s.clips, s.databaseMiB, s.blobsMiB, s.databaseMiB * per10k, s.blobsMiB * per10k);
    }
}

}  // namespace
}  // namespace tovra::bench

// Builds and fills the vaults before registering their queries, runs everything, then prints, and
// deletes the vaults last. The 60 KB lists come after the table and print their own lines.
int main(int argc, char** argv) {
    using namespace tovra;
    using namespace tovra::bench;
    benchmark::Initialize(&argc, argv);
    // Being set is enough, whatever the value.
    bool quick = std::getenv("TOVRA_BENCH_QUICK") != nullptr;
    // TOVRA_BENCH_ONLY=previews measures only the lists of 60 KB clips.
    const char* only = std::getenv("TOVRA_BENCH_ONLY");
    if (only && std::string(only) == "previews") {
        previewFigures(quick ? 10 : 30);
        return 0;
    }
    std::vector<int> sizesToBuild = quick ? std::vector<int>{2000, 10000} : std::vector<int>{10000, 100000};

    std::vector<std::unique_ptr<OpenVault>> vaults;
    for (int clips : sizesToBuild) {
        auto open = std::make_unique<OpenVault>();
        open->dir = makeTempDir();
        open->clips = clips;
        open->vault = std::make_unique<Vault>(open->dir, SymmetricKey::random());
        // Both sizes use seed 7, and fill makes the same draws for a clip whatever the count, so
        // the smaller vault holds the same clips as the start of the larger one, apart from
        // capture times.
        double ms = timeMs([&] { VaultCorpus(7).fill(*open->vault, clips); });
        // Without the checkpoint, pages could be counted twice below, once in the database file
        // and once in its log.
        open->vault->dbPool()->writeWithoutTransaction([](Connection& c) { c.execute("PRAGMA wal_checkpoint(TRUNCATE)"); });
        double db = static_cast<double>(sizeOf(open->dir / "vault.sqlite") + sizeOf(open->dir / "vault.sqlite-wal")) / 1048576.0;
        double blobs = static_cast<double>(sizeOf(open->dir / "blobs")) / 1048576.0;
        sizes.push_back({clips, db, blobs});
        std::fprintf(stderr, "generated %d clips in %.1f s\n", clips, ms / 1000.0);
        registerQueries(*open, clips >= 100000 ? 15 : 30);
        // Moves only the owning pointer; the vault stays where it is, so the pointers captured by
        // registerQueries remain valid.
        vaults.push_back(std::move(open));
    }
    benchmark::RegisterBenchmark("insert/200-byte text", insertBenchmark)->Iterations(quick ? 1000 : 5000)->Unit(benchmark::kMicrosecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    previewFigures(quick ? 10 : 30);
    for (auto& open : vaults) {
        open->vault.reset();
        std::error_code ec;
        fs::remove_all(open->dir, ec);
    }
    return 0;
}
