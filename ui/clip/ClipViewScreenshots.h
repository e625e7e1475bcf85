#pragma once
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "core/Clip.h"

namespace tovra {

struct ClipViewContext;

// The clip views set up for offscreen pictures (`make screenshots`): each function builds the
// view in the state of the given clips; the caller waits (with its own deadline) until
// `ready()` says the asynchronous loads have landed, then renders `widget`. Main thread.
struct ClipViewShot {
    std::unique_ptr<QWidget> widget;
    std::function<bool()> ready;
};

namespace ClipViewScreenshots {
// A row of list thumbnails (36 points), one per clip, on the dark window colour.
ClipViewShot thumbnails(ClipViewContext& context, const std::vector<Clip>& clips);
// The inspector pane (380 × 640) showing `clip`.
ClipViewShot inspector(ClipViewContext& context, const Clip& clip);
// The Quick Look content (600 × 480) for `clip`.
ClipViewShot quickLook(ClipViewContext& context, const Clip& clip);
// A strip of cards, one per clip, the first drawn hovered.
ClipViewShot cards(ClipViewContext& context, const std::vector<Clip>& clips);
}  // namespace ClipViewScreenshots

}  // namespace tovra
