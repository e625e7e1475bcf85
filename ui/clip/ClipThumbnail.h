#pragma once
#include <QWidget>

#include "core/Clip.h"
#include "ui/clip/ThumbnailLoader.h"

namespace tovra {

struct ClipViewContext;

// The small square beside a clip in lists: its picture (cropped to fill, corners of 6), a
// colour swatch with a separator border, or else its source badge. Loads itself through a
// ThumbnailLoader. Main thread only.
class ClipThumbnail final : public QWidget {
    Q_OBJECT
public:
    ClipThumbnail(ClipViewContext& context, const Clip& clip, int size, QWidget* parent = nullptr);

    void setClip(const Clip& clip);
    const ThumbnailLoader& loader() const { return loader_; }

    // Paints a thumbnail's state into `square` (also used by painted lists).
    static void paintState(QPainter& painter, const QRectF& square, ClipViewContext& context, const Clip& clip,
                           const std::optional<QImage>& image, const std::optional<QColor>& swatch);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClipViewContext& context_;
    ThumbnailLoader loader_;
};

}  // namespace tovra
