#pragma once
#include <QFuture>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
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
// A row of list thumbnails, one per clip and size, on the dark window colour.
ClipViewShot thumbnails(ClipViewContext& context, const std::vector<Clip>& clips, const std::vector<int>& sizes = {36});
// The source badge of each clip at each size, on the dark window colour.
ClipViewShot badges(ClipViewContext& context, const std::vector<Clip>& clips, const std::vector<int>& sizes);
// The inspector pane (380 × 640) showing `clip`.
ClipViewShot inspector(ClipViewContext& context, const Clip& clip);
// The Quick Look content (600 × 480) for `clip`.
ClipViewShot quickLook(ClipViewContext& context, const Clip& clip);
// The same before its load has landed (a picture clip: the progress spinner).
ClipViewShot quickLookLoading(ClipViewContext& context, const Clip& clip);
// A strip of cards, one per clip, the first drawn hovered.
ClipViewShot cards(ClipViewContext& context, const std::vector<Clip>& clips);
// The card previews alone (a card's upper part), one per clip.
ClipViewShot cardPreviews(ClipViewContext& context, const std::vector<Clip>& clips);

// The pictures of one kind group ("text", "link", …): every view above, as
// "<view>-<group>.png"; for "image" also "quicklook-loading.png".
QStringList fileNames(const QString& group);
// Renders fileNames() of each (group, clip) into `folder`, one picture after another from the
// event loop, each once its loads landed (or after a deadline). The future gives the paths
// written. `context` must outlive the future.
QFuture<QStringList> renderAll(ClipViewContext& context, const std::vector<std::pair<QString, Clip>>& groups,
                               const QString& folder);
}  // namespace ClipViewScreenshots

}  // namespace tovra
