#pragma once
#include <QFuture>

#include <string>
#include <vector>

#include "controller/ClipboardController.h"

namespace tovra {

// The reads the library makes: its reloads' three, the search among clips just stored, and a
// dragged clip's payload. The window uses the controller's; tests put a seam here that holds
// answers back so that their order can be chosen. A list of clips is answered shared: the
// state and the model show it as read.
class LibraryLoads {
public:
    virtual ~LibraryLoads() = default;
    virtual QFuture<ClipList> libraryClips(const ClipFilters& filters, const std::string& search) = 0;
    // The same list, whose first clips may come early through `head` (a seam that has no
    // early part only answers the whole).
    virtual QFuture<ClipList> libraryClips(const ClipFilters& filters, const std::string& search,
                                           ClipboardController::ClipListHead /*head*/) {
        return libraryClips(filters, search);
    }
    // Those of the clips `ids` that `search` finds, as a list would give them.
    virtual QFuture<std::vector<Clip>> clipsAmong(std::vector<std::int64_t> ids, const std::string& search) = 0;
    virtual QFuture<std::vector<Collection>> loadCollections() = 0;
    virtual QFuture<std::vector<SourceSummary>> loadSources() = 0;
    virtual QFuture<ClipItemProvider> loadItemProvider(const Clip& clip) = 0;
};

class ControllerLoads final : public LibraryLoads {
public:
    explicit ControllerLoads(ClipboardController& controller) : controller_(controller) {}
    QFuture<ClipList> libraryClips(const ClipFilters& filters, const std::string& search) override {
        return controller_.sharedLibraryClips(filters, search, {});
    }
    QFuture<ClipList> libraryClips(const ClipFilters& filters, const std::string& search,
                                   ClipboardController::ClipListHead head) override {
        return controller_.sharedLibraryClips(filters, search, std::move(head));
    }
    QFuture<std::vector<Clip>> clipsAmong(std::vector<std::int64_t> ids, const std::string& search) override {
        return controller_.libraryClipsAmong(std::move(ids), search);
    }
    QFuture<std::vector<Collection>> loadCollections() override { return controller_.loadCollections(); }
    QFuture<std::vector<SourceSummary>> loadSources() override { return controller_.loadSources(); }
    QFuture<ClipItemProvider> loadItemProvider(const Clip& clip) override { return controller_.loadItemProvider(clip); }

private:
    ClipboardController& controller_;
};

}  // namespace tovra
