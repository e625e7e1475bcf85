#pragma once
#include <QFuture>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "controller/Async.h"

namespace tovra {

// The whole-list reloads of a surface that follows the vault through the controller's recent
// clips, and the changes of those clips it has seen. The controller announces every edit made
// through it with such a change, which reloads the surface already; the reload the surface
// asks for once its edit is done joins that one when it began after the edit started and
// nothing changed since, so one edit costs one reload, not two. Main thread only.
class ReloadRuns {
public:
    // One reload: its end, for everyone who waits for it.
    class Run {
    public:
        QFuture<void> future() const { return waiting_->front().future(); }
        // Ends the reload for its caller and for every reload that joined it.
        void end() const {
            for (const Completion<void>& done : *waiting_) done.finish();
        }

    private:
        friend class ReloadRuns;
        std::shared_ptr<std::vector<Completion<void>>> waiting_ = std::make_shared<std::vector<Completion<void>>>(1);
    };

    // The vault's clips changed (called before the reload it causes begins).
    void noteChange() { ++changes_; }
    std::uint64_t changes() const { return changes_; }

    // A reload begins; it is the newest until the next one.
    Run begin() {
        newest_ = Run{};
        newestChanges_ = changes_;
        return *newest_;
    }
    // The newest reload may not be joined any more (it no longer reads what it began to: a lock).
    void forget() { newest_.reset(); }

    // The end of the newest reload, when it still runs, began after an edit that started when
    // `changesBefore` changes had been seen, and no change came after it began.
    std::optional<QFuture<void>> joinSince(std::uint64_t changesBefore) {
        if (!newest_ || newest_->future().isFinished() || newestChanges_ <= changesBefore || newestChanges_ != changes_) {
            return std::nullopt;
        }
        Completion<void> joined;
        newest_->waiting_->push_back(joined);
        return joined.future();
    }

private:
    std::uint64_t changes_ = 0;
    std::optional<Run> newest_;
    std::uint64_t newestChanges_ = 0;
};

}  // namespace tovra
