#pragma once
#include <QObject>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "core/Clip.h"

class QPainter;
class QRectF;

namespace tovra {

struct ClipViewContext;
class ThumbnailLoader;

// The thumbnails of the launcher's rows, painted by the list (no widget per row): one
// ThumbnailLoader per clip on screen, started when its row is first painted and kept while
// the row stays visible, so a refresh that brings the same clips back loads nothing again.
// Rows that scroll out drop theirs. What a thumbnail shows (nothing for a clip that held a
// secret or while locked) is the shared loader's rule. Main thread only.
class LauncherThumbnails final : public QObject {
    Q_OBJECT
public:
    LauncherThumbnails(ClipViewContext& context, int size, QObject* parent = nullptr);
    ~LauncherThumbnails() override;

    // Paints `clip`'s thumbnail into `square`, starting its load on the first paint.
    void paint(QPainter& painter, const QRectF& square, const Clip& clip);
    // Keeps only the loaders of these clips (the rows now visible).
    void retain(const std::unordered_set<std::int64_t>& visibleIDs);

    // The loader of a clip shown now, or null.
    const ThumbnailLoader* loader(std::int64_t clipID) const;
    std::size_t loaderCount() const { return loaders_.size(); }

signals:
    // A picture arrived or went (repaint the list).
    void changed();

private:
    ClipViewContext& context_;
    int size_;
    std::unordered_map<std::int64_t, std::unique_ptr<ThumbnailLoader>> loaders_;
};

}  // namespace tovra
