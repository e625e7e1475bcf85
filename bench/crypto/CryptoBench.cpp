// Blob seal and open throughput at 4 KB, 64 KB and 10 MB, each printed beside the raw
// AES-256-GCM speed of `openssl speed` at its nearest block size, measured in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "crypto/BlobCipher.h"

namespace tovra::bench {
namespace {

// BENCHMARK registers during static initialisation, which runs top to bottom within a file, so
// this vector has to stay above the registrations that index it. Those name three entries by
// position, while main loops over the whole vector: a size added here also needs its own Arg, or
// main finds no result and skips it.
const std::vector<std::int64_t> kSizes = {4 * 1024, 64 * 1024, 10 * 1024 * 1024};

// The byte at i is (i * 131 + 7) mod 256, giving 7, 138, 13 and so on. As 131 is odd, all 256
// values appear before the pattern repeats.
Bytes plaintextOf(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return bytes;
}

// Key and plaintext are made before the loop, so only seal is timed.
void BM_Seal(benchmark::State& state) {
    const BlobCipher cipher;
    const SymmetricKey key = SymmetricKey::random();
    const Bytes plain = plaintextOf(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(cipher.seal(plain, key));
    // This call produces the bytes_per_second counter that RecordingReporter picks up. Without it
    // the run would have no row in main's summary.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// One blob is sealed up front and opened again on each iteration. The rate counts plaintext bytes,
// not the length of the sealed blob, so it compares directly with BM_Seal.
void BM_Open(benchmark::State& state) {
    const BlobCipher cipher;
    const SymmetricKey key = SymmetricKey::random();
    const Bytes sealed = cipher.seal(plaintextOf(static_cast<std::size_t>(state.range(0))), key);
    for (auto _ : state) benchmark::DoNotOptimize(cipher.open(sealed, key));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// UseRealTime bases the rates on wall-clock time and also adds "/real_time" to each benchmark's
// name. main looks results up by that full name, so the two must change together.
BENCHMARK(BM_Seal)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->UseRealTime();
BENCHMARK(BM_Open)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->UseRealTime();

// Keeps each run's bytes per second for the summary.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the full benchmark name, such as "BM_Seal/4096/real_time". A name reported again
    // overwrites the earlier value.
    std::map<std::string, double> bytesPerSecond;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) bytesPerSecond[run.benchmark_name()] = it->second.value;
        }
        // The base class prints the usual console table, so recording takes nothing away from the
        // normal output.
        ConsoleReporter::ReportRuns(runs);
    }
};

// Block size → bytes per second, from `openssl speed -mr`: "+H:16:64:..." then "+F:n:NAME:v1:v2:...".
std::vector<std::pair<double, double>> opensslSpeed(bool decrypt) {
    // With -elapsed, openssl also measures wall-clock time, matching UseRealTime above. Its stderr
    // is dropped, so only the machine-readable lines are parsed.
    const std::string command = std::string("openssl speed -evp aes-256-gcm -seconds 1 -elapsed -mr") +
                                (decrypt ? " -decrypt" : "") + " 2>/dev/null";
    std::vector<std::pair<double, double>> out;
    FILE* pipe = ::popen(command.c_str(), "r");
    // An empty table means no reference. A shell that can't find openssl ends the same way, since
    // the pipe then yields no lines.
    if (pipe == nullptr) return out;
    std::vector<double> sizes;
    std::vector<double> rates;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::stringstream fields(line);
        std::string field;
        std::vector<std::string> parts;
        while (std::getline(fields, field, ':')) parts.push_back(field);
        // Sizes start at field 1, but rates start at field 3, after the tag, a number and the
        // cipher name. The last field still carries its newline, which stod ignores, though it
        // throws on a field that doesn't begin with a number.
        if (parts.size() > 1 && parts[0] == "+H") {
            for (std::size_t i = 1; i < parts.size(); ++i) sizes.push_back(std::stod(parts[i]));
        } else if (parts.size() > 3 && parts[0] == "+F") {
            for (std::size_t i = 3; i < parts.size(); ++i) rates.push_back(std::stod(parts[i]));
        }
    }
    ::pclose(pipe);
    // Sizes and rates are paired by position, and surplus entries on either side are dropped.
    for (std::size_t i = 0; i < sizes.size() && i < rates.size(); ++i) out.emplace_back(sizes[i], rates[i]);
    return out;
}

// Nearest on a log scale: block sizes double, so 4 KB sits between 1 KB and 8 KB closer to 8 KB.
std::pair<double, double> nearest(const std::vector<std::pair<double, double>>& table, double size) {
    // An empty table leaves this {0, 0} in place, and main reads a rate of 0 as "unavailable".
    std::pair<double, double> best{0, 0};
    double bestDistance = INFINITY;
    for (const auto& entry : table) {
        const double distance = std::fabs(std::log2(entry.first) - std::log2(size));
        // The strict comparison keeps the earlier entry on a tie. With blocks up to 16384, 10 MB
        // is about 9.3 doublings away from the largest, which therefore wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = entry;
        }
    }
    return best;
}

// Integer division drops any remainder: 1.5 MB would be labelled "1 MB". The sizes in kSizes
// divide evenly.
std::string sizeLabel(std::int64_t size) {
    if (size >= 1024 * 1024) return std::to_string(size / (1024 * 1024)) + " MB";
    return std::to_string(size / 1024) + " KB";
}

}  // namespace
}  // namespace tovra::bench

int main(int argc, char** argv) {
    using namespace tovra::bench;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto encrypt = opensslSpeed(false);
    const auto decrypt = opensslSpeed(true);
    std::printf("\nBlob cipher beside `openssl speed -evp aes-256-gcm` (same run, MB/s = 10^6 bytes/s)\n");
    std::printf("%-6s %-8s %12s %22s %8s\n", "op", "size", "ours MB/s", "openssl MB/s @ block", "ratio");
    struct Figure {
        const char* op;
        std::int64_t size;
        double rate, reference, block;
    };
    std::vector<Figure> figures;
    for (const char* op : {"seal", "open"}) {
        const bool isSeal = std::string(op) == "seal";
        for (std::int64_t size : kSizes) {
            const std::string name = std::string(isSeal ? "BM_Seal/" : "BM_Open/") + std::to_string(size) +
                                     "/real_time";
            const auto it = reporter.bytesPerSecond.find(name);
            // A benchmark left out by a command-line filter has no entry, so its row is skipped.
            if (it == reporter.bytesPerSecond.end()) continue;
            const auto [block, rate] = nearest(isSeal ? encrypt : decrypt, static_cast<double>(size));
            if (rate <= 0) {
                std::printf("%-6s %-8s %12.1f %22s %8s\n", op, sizeLabel(size).c_str(), it->second / 1e6,
                            "unavailable", "-");
                figures.push_back({op, size, it->second, 0, 0});
                continue;
            }
            char reference[64];
            std::snprintf(reference, sizeof reference, "%.1f @ %.0f B", rate / 1e6, block);
            std::printf("%-6s %-8s %12.1f %22s %8.2f\n", op, sizeLabel(size).c_str(), it->second / 1e6, reference,
                        it->second / rate);
            figures.push_back({op, size, it->second, rate, block});
        }
    }
    // The same figures for bench/run.sh's table; the target holds from 64 KB up.
    for (const Figure& f : figures) {
        const bool targeted = f.size >= 64 * 1024;
        // Without a reference, a targeted size reports NO, so a failed openssl run can't pass as a
        // met target.
        if (f.reference <= 0) {
            std::printf("FIGURE|blob %s %s|%.1f MB/s|openssl speed unavailable|-|%s|%s\n", f.op,
                        sizeLabel(f.size).c_str(), f.rate / 1e6, targeted ? ">= 0.50" : "-", targeted ? "NO" : "-");
            continue;
        }
        const double ratio = f.rate / f.reference;
        // The verdict uses the unrounded ratio: 0.497 prints as 0.50 and still gets NO.
        std::printf("FIGURE|blob %s %s|%.1f MB/s|openssl aes-256-gcm %.1f MB/s @ %.0f B|%.2f|%s|%s\n", f.op,
                    sizeLabel(f.size).c_str(), f.rate / 1e6, f.reference / 1e6, f.block, ratio,
                    targeted ? ">= 0.50" : "-", targeted ? (ratio >= 0.5 ? "yes" : "NO") : "-");
    }
    return 0;
}
