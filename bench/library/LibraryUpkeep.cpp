/*
 * Measures what the library window adds to the program's CPU time, in two runs that print FIGURE
 * lines with a ratio and, where there is a limit, a yes or NO. Both runs route the window's reads
 * through a CountedLoads, so a wait can tell when reloads have ended and not just when the vault
 * call has. One run compares batches of copies before, during and after a window's life; the other
 * files and then deletes the same clips, round by round. The order of the steps matters in both,
 * as each figure is relative to an earlier state of the same program.
 */
#include "bench/library/LibraryUpkeep.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "bench/support/CopyCost.h"
#include "bench/support/UiBench.h"
#include "ui/library/LibraryLoads.h"
#include "ui/library/LibraryWindowController.h"

namespace tovra::bench {

namespace {

constexpr std::size_t listed = 5000;

// Copies `count` texts from another application, each to its clip stored and published; the
// program's CPU time for all of them, up to the end of every library read they started.
double copies(LibraryBenchProgram& program, const CountedLoads& loads, const std::string& tag, int count) {
    return copiesCpuMs(program, tag, count, [&] { return loads.running() == 0; });
}

}  // namespace

LibraryServices countedServices(LibraryBenchProgram& program, CountedLoads& loads) {
    LibraryServices services = program.services();
    // Only a pointer is kept, so `loads` must outlive each window built from these services; the
    // callers declare it before the window's owner, which is therefore destroyed first.
    services.loads = &loads;
    return services;
}

void measureClosedLibrary(LibraryBenchProgram& program) {
    constexpr int count = 20;
    CountedLoads loads(*program.controller);
    copies(program, loads, "to warm up", 5);
    // No window has been given `loads` yet, so its running count stays zero and this baseline
    // holds no library reads.
    const double never = copies(program, loads, "with the library never opened", count);
    LibraryWindowController owner(countedServices(program, loads));
    owner.show();
    LibraryWindow& window = *owner.window();
    // Waits out the opening's own reads, which would otherwise be charged to the copies that
    // follow.
    spinUntil([&] { return window.state().clips().size() == listed && loads.running() == 0; });
    const int openBefore = loads.started();
    const double open = copies(program, loads, "with the library open", count);
    const int openReads = loads.started() - openBefore;
    window.close();
    const int readsBefore = loads.started();
    const double closed = copies(program, loads, "with the library closed", count);
    // With 60 ms never opened and 66 ms closed this is 1.10, within the limit; 75 ms would give
    // 1.25 and print NO.
    const double ratio = never > 0 ? closed / never : 0;
    std::printf("closed library: %d reads while closed\n", loads.started() - readsBefore);
    std::printf("FIGURE|program CPU for %d copies with the library open on %zu rows, and the reads they started|%.0f ms, "
                "%d reads|%d copies with it never opened %.0f ms|%.2f|-|-\n",
                count, listed, open, openReads, count, never, never > 0 ? open / never : 0);
    std::printf("FIGURE|program CPU for %d copies with the library opened and closed before|%.0f ms|%d copies with it "
                "never opened %.0f ms|%.2f|<= 1.2x never opened|%s\n",
                count, closed, count, never, ratio, ratio <= 1.2 ? "yes" : "NO");
}

void measureFiling(LibraryBenchProgram& program) {
    constexpr std::size_t selected = 100;
    constexpr int rounds = 5;
    CountedLoads loads(*program.controller);
    for (const char* name : {"Bench A", "Bench B"}) {
        auto created = program.controller->createCollection(name);
        spinUntil([&] { return created.isFinished(); });
    }
    LibraryWindowController owner(countedServices(program, loads));
    owner.show();
    LibraryState& state = owner.window()->state();
    // Two collections must be listed because the rounds below index entries 0 and 1 in turn.
    spinUntil([&] { return state.clips().size() == listed && state.collections().size() >= 2 && loads.running() == 0; });
    std::vector<double> filing;
    std::vector<double> deleting;
    for (int round = 0; round < rounds; ++round) {
        // A hundred clips a screen or two down the list, as a user selects them.
        std::set<std::int64_t> ids;
        // Taken afresh each round, since the round before deleted the clips it picked here.
        for (std::size_t i = 100; i < 100 + selected; ++i) ids.insert(state.clips()[i].id);
        const std::int64_t collection = state.collections()[static_cast<std::size_t>(round % 2)].id;

        state.setSelected(ids);
        double before = processCpuMs();
        const QFuture<void> filed = state.assignSelected(collection);
        spinUntil([&] { return filed.isFinished() && loads.running() == 0; });
        filing.push_back(processCpuMs() - before);

        // Selected again so that the delete covers exactly the clips just filed; like the first
        // selection, it happens before the CPU reading and is not counted.
        state.setSelected(ids);
        before = processCpuMs();
        const QFuture<void> deleted = state.deleteSelected();
        // To the list reloaded without them, as the filing's ends with its list reloaded.
        spinUntil([&] {
            // No running reads can also mean that the reload has not begun, so the list itself is
            // then searched for the deleted ids.
            if (!deleted.isFinished() || loads.running() != 0) return false;
            return std::none_of(state.clips().begin(), state.clips().end(),
                                [&](const Clip& clip) { return ids.count(clip.id) > 0; });
        });
        deleting.push_back(processCpuMs() - before);
    }
    const double file = percentile(filing, 0.5);
    const double remove = percentile(deleting, 0.5);
    const double ratio = remove > 0 ? file / remove : 0;
    std::printf("FIGURE|library Add to Collection for %zu selected clips to its list reloaded, program CPU|p50 %.0f ms|delete "
                "of the same %zu p50 %.0f ms|%.2f|<= 1.5x the delete|%s\n",
                selected, file, selected, remove, ratio, ratio <= 1.5 ? "yes" : "NO");
}

}  // namespace tovra::bench
