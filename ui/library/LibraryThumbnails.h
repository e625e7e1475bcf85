#pragma once
#include <QObject>

#include <list>
#include <memory>
#include <unordered_map>

#include "core/Clip.h"

namespace tovra {

struct ClipViewContext;
class ThumbnailLoader;

// The list rows' thumbnails: one loader per clip, made when its row is first painted and
// kept for the most recently painted `capacity` clips, so a list of thousands loads only
// what is seen. `changed` tells the list which row to paint again. A lock drops them all, so
// an unlock starts every row's picture afresh. Main thread only.
class LibraryThumbnails final : public QObject {
    Q_OBJECT

public:
    static constexpr int capacity = 256;

    LibraryThumbnails(ClipViewContext& context, int size, QObject* parent = nullptr);
    ~LibraryThumbnails() override;

    // The clip's loader, starting its load the first time.
    const ThumbnailLoader& loader(const Clip& clip);
    // Drops every loader and its picture: the rows painted next load theirs anew.
    void clear();

signals:
    void changed(qint64 clipID);

private:
    struct Entry {
        std::unique_ptr<ThumbnailLoader> loader;
        std::list<qint64>::iterator used;
    };

    ClipViewContext& context_;
    int size_;
    std::unordered_map<qint64, Entry> entries_;
    std::list<qint64> order_;  // most recently painted first
};

}  // namespace tovra
