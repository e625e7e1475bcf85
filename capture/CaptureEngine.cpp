/*
 * Watches the clipboard's change counter from a repeating timer and turns each new value into at
 * most one callback. Ticks and the header's take functions meet in nextCopy(), which marks a
 * change as seen before reading it, so whichever asks first uses it up and no later call gets it
 * again. lastChangeCount_ carries that state; start() and ignoreCurrentState() also move it
 * forward to pass over changes.
 */
#include "capture/CaptureEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace tovra {
namespace {

// Seconds to a timer interval; NaN and negatives become 0, absurd values are capped so the
// conversion cannot overflow.
std::chrono::nanoseconds toInterval(double seconds) {
    // NaN fails both comparisons and ends as 0, as negative infinity does; positive infinity gets
    // the same 365 days as the cap below.
    if (!std::isfinite(seconds) || seconds <= 0) {
        return seconds > 0 ? std::chrono::hours{24 * 365} : std::chrono::nanoseconds{0};
    }
    constexpr double maxSeconds = 365.0 * 24 * 3600;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(std::min(seconds, maxSeconds)));
}

}  // namespace

CaptureEngine::CaptureEngine(Pasteboard& pasteboard, FrontmostApplication& frontmost, Scheduler& scheduler,
                             const Clock& clock, double interval)
    : pollInterval(interval),
      pasteboard_(pasteboard),
      frontmost_(frontmost),
      scheduler_(scheduler),
      clock_(clock),
      lastChangeCount_(pasteboard.changeCount()) {}

CaptureEngine::~CaptureEngine() { stop(); }

void CaptureEngine::start() {
    if (running_) return;
    running_ = true;
    // Read again here, or a change made since construction or the last stop() would come out on
    // the first tick.
    lastChangeCount_ = pasteboard_.changeCount();
    timer_ = scheduler_.scheduleRepeating(toInterval(pollInterval), [this] { poll(); });
}

void CaptureEngine::stop() {
    running_ = false;
    // 0 means no timer, so stopping twice or before start() cancels nothing.
    if (timer_ != 0) {
        scheduler_.cancel(timer_);
        timer_ = 0;
    }
}

void CaptureEngine::ignoreCurrentState() { lastChangeCount_ = pasteboard_.changeCount(); }

SourceApp CaptureEngine::currentSource() {
    // The program that copied owns the clipboard; the window in front at the tick may already
    // be another one when the user switched right after copying.
    if (const std::uint64_t owner = pasteboard_.ownerHandle()) {
        if (auto app = frontmost_.applicationOwning(owner)) return std::move(app->source);
    }
    // ownBundleID is compared only in this fallback: an owner resolved above is returned even if
    // it is this program.
    if (auto app = frontmost_.frontmostApplication(); app && !(ownBundleID && app->source.bundleID == ownBundleID)) {
        return std::move(app->source);
    }
    return SourceApp::unknown;
}

void CaptureEngine::poll() {
    if (std::optional<CapturedCopy> copy = nextCopy(); copy && onCopy) onCopy(std::move(*copy));
}

std::optional<CapturedCopy> CaptureEngine::nextCopy() {
    const std::int64_t count = pasteboard_.changeCount();
    if (count == lastChangeCount_) return std::nullopt;
    lastChangeCount_ = count;  // consumed from here on, whatever happens below

    PasteboardContent items = pasteboard_.sharedItems();
    if (!items || items->empty()) return std::nullopt;

    const SourceApp source = currentSource();

    // One marked item drops the whole change, with the items before it, and only the first reason
    // found is reported.
    for (const auto& item : *items) {
        std::set<std::string> types;
        for (const auto& entry : item) types.insert(entry.uti);
        if (const auto reason = parser_.shouldSkip(types, excludedBundleIDs, source.bundleID)) {
            if (onSkip) onSkip(*reason);
            return std::nullopt;
        }
    }

    const std::optional<std::size_t> leftOut = pasteboard_.leftOutOverLimit();
    std::optional<CapturedCopy> copy = CapturedCopy::of(std::move(items), source, clock_.now());
    // A size limit is reported only when nothing was left to capture: a change with an oversized
    // image and a short text still yields a copy, without this call.
    if (!copy && leftOut && onTooLarge) onTooLarge(*leftOut);
    return copy;
}

}  // namespace tovra
