#pragma once
// What the library costs besides its opening and scrolling, over the library benchmark's
// 100,000-clip vault: copies made while it is closed, and filing many clips at once.
#include "bench/support/CopyCost.h"
#include "bench/support/LibraryBenchProgram.h"
#include "ui/library/LibraryLoads.h"

namespace tovra::bench {

// The library's reads, counted while they run.
class CountedLoads final : public LibraryLoads {
public:
    explicit CountedLoads(ClipboardController& controller) : real_(controller) {}

    QFuture<ClipList> libraryClips(const ClipFilters& filters, const std::string& search) override {
        return reads_.track(real_.libraryClips(filters, search));
    }
    QFuture<ClipList> libraryClips(const ClipFilters& filters, const std::string& search,
                                   ClipboardController::ClipListHead head) override {
        return reads_.track(real_.libraryClips(filters, search, std::move(head)));
    }
    QFuture<std::vector<Clip>> clipsAmong(std::vector<std::int64_t> ids, const std::string& search) override {
        return reads_.track(real_.clipsAmong(std::move(ids), search));
    }
    QFuture<std::vector<Collection>> loadCollections() override { return reads_.track(real_.loadCollections()); }
    QFuture<std::vector<SourceSummary>> loadSources() override { return reads_.track(real_.loadSources()); }
    QFuture<ClipItemProvider> loadItemProvider(const Clip& clip) override { return reads_.track(real_.loadItemProvider(clip)); }

    int running() const { return reads_.running(); }
    int started() const { return reads_.started(); }

private:
    ControllerLoads real_;
    RunningReads reads_;
};

// The program's services with the library's reads counted by `loads`.
LibraryServices countedServices(LibraryBenchProgram& program, CountedLoads& loads);

// The CPU time of the whole program for 20 copies (each stored and published) with the
// library never opened, then with it open, and again once it was closed. Needs capture running and
// no library window opened before.
void measureClosedLibrary(LibraryBenchProgram& program);

// Add to Collection for 100 selected clips, to the library's list reloaded, beside deleting
// the same 100 clips (one vault call, then the reload its refresh starts): the CPU time of
// the whole program, median of five rounds.
void measureFiling(LibraryBenchProgram& program);

}  // namespace tovra::bench
