#pragma once
#include <QWidget>

#include <functional>

#include "core/Clip.h"

namespace tovra {

class ClipboardController;

// The square picture at the start of a popover row. A seam: rows are reused while the list
// scrolls, so the picture is told each new clip; the factory decides what draws it.
class RowThumbnail : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void setClip(const Clip& clip) = 0;
};

using RowThumbnailFactory = std::function<RowThumbnail*(ClipboardController& controller, int size, QWidget* parent)>;

struct ClipViewContext;

// The kind's symbol on a rounded tile: what a thumbnail shows when it has no picture.
RowThumbnailFactory kindBadgeThumbnails();
// The shared clip thumbnail (picture, swatch or source badge), loading through `context`,
// which must outlive the rows.
RowThumbnailFactory clipThumbnails(ClipViewContext& context);

}  // namespace tovra
