#pragma once
#include <QFuture>

#include <string>
#include <vector>

#include "controller/ClipboardController.h"

namespace tovra {

// The three reads the library's reloads make. The window uses the controller's; tests put a
// seam here that holds answers back so that their order can be chosen.
class LibraryLoads {
public:
    virtual ~LibraryLoads() = default;
    virtual QFuture<std::vector<Clip>> libraryClips(const ClipFilters& filters, const std::string& search) = 0;
    // The same list, whose first clips may come early through `head` (a seam that has no
    // early part only answers the whole).
    virtual QFuture<std::vector<Clip>> libraryClips(const ClipFilters& filters, const std::string& search,
                                                    ClipboardController::ClipListHead /*head*/) {
        return libraryClips(filters, search);
    }
    virtual QFuture<std::vector<Collection>> loadCollections() = 0;
    virtual QFuture<std::vector<SourceSummary>> loadSources() = 0;
};

class ControllerLoads final : public LibraryLoads {
public:
    explicit ControllerLoads(ClipboardController& controller) : controller_(controller) {}
    QFuture<std::vector<Clip>> libraryClips(const ClipFilters& filters, const std::string& search) override {
        return controller_.libraryClips(filters, search);
    }
    QFuture<std::vector<Clip>> libraryClips(const ClipFilters& filters, const std::string& search,
                                            ClipboardController::ClipListHead head) override {
        return controller_.libraryClips(filters, search, std::move(head));
    }
    QFuture<std::vector<Collection>> loadCollections() override { return controller_.loadCollections(); }
    QFuture<std::vector<SourceSummary>> loadSources() override { return controller_.loadSources(); }

private:
    ClipboardController& controller_;
};

}  // namespace tovra
