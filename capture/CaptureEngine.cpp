#include "capture/CaptureEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace tovra {
namespace {

// Seconds to a timer interval; NaN and negatives become 0, absurd values are capped so the
// conversion cannot overflow.
std::chrono::nanoseconds toInterval(double seconds) {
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
    lastChangeCount_ = pasteboard_.changeCount();
    timer_ = scheduler_.scheduleRepeating(toInterval(pollInterval), [this] { poll(); });
}

void CaptureEngine::stop() {
    running_ = false;
    if (timer_ != 0) {
        scheduler_.cancel(timer_);
        timer_ = 0;
    }
}

void CaptureEngine::ignoreCurrentState() { lastChangeCount_ = pasteboard_.changeCount(); }

SourceApp CaptureEngine::currentSource() {
    if (auto app = frontmost_.frontmostApplication()) return std::move(app->source);
    return SourceApp::unknown;
}

void CaptureEngine::poll() {
    const std::int64_t count = pasteboard_.changeCount();
    if (count == lastChangeCount_) return;
    lastChangeCount_ = count;  // consumed from here on, whatever happens below

    auto items = pasteboard_.items();
    if (!items || items->empty()) return;

    const SourceApp source = currentSource();

    for (const auto& item : *items) {
        std::set<std::string> types;
        for (const auto& entry : item) types.insert(entry.uti);
        if (const auto reason = parser_.shouldSkip(types, excludedBundleIDs, source.bundleID)) {
            if (onSkip) onSkip(*reason);
            return;
        }
    }

    std::vector<ClipDraft> drafts;
    for (std::size_t i = 0; i < items->size(); ++i) {
        PasteboardSnapshotParser::TypeMap data;
        for (auto& entry : (*items)[i]) {
            // Empty bytes mean the owner could not provide the type: left out, so a type
            // listed twice keeps the data it does have.
            if (entry.data.empty()) continue;
            data[entry.uti] = std::move(entry.data);
        }
        auto draft = parser_.makeDraft(std::move(data), source, clock_.now(), false, static_cast<std::int64_t>(i));
        if (draft) drafts.push_back(std::move(*draft));
    }
    if (drafts.empty()) return;

    ClipDraft merged = std::move(drafts.front());
    for (std::size_t d = 1; d < drafts.size(); ++d) {
        for (auto& rep : drafts[d].representations) merged.representations.push_back(std::move(rep));
    }
    if (onDraft) onDraft(std::move(merged));
}

}  // namespace tovra
