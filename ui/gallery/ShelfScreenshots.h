#pragma once
#include <QFuture>
#include <QImage>

#include <vector>

#include "core/Clip.h"
#include "ui/gallery/FloatingShelfState.h"

namespace tovra {

struct ClipViewContext;

// Offscreen pictures of the pinned shelf and the widgets dashboard (`make screenshots`).
// Each builds the surface, waits (with its own deadline) until its loads and the pictures in
// view have landed, and renders it. Main thread; `context` must outlive the future.
namespace ShelfScreenshots {

// The shelf panel as the program shows it; `loads` empty: the controller's pinned clips.
QFuture<QImage> shelf(ClipViewContext& context, FloatingShelfLoads loads = {});
// The dashboard over `allClips` and `collections` on the gallery's backdrop, 904 × 640.
QFuture<QImage> widgets(ClipViewContext& context, std::vector<Clip> allClips, std::vector<Collection> collections);
// `count` pinned text, link and code clips that exist only as values: a shelf of thousands.
std::vector<Clip> manyPinned(int count);

}  // namespace ShelfScreenshots
}  // namespace tovra
