#pragma once
#include <QAbstractListModel>

#include <vector>

#include "core/Clip.h"

namespace tovra {

// Clips as the rows of the gallery's painted lists (the strip's cards, the shelf's tiles, the
// dashboard's favourites); a delegate reads the clip at a row, and each list says what its
// rows answer for the item roles. Main thread only.
class ClipListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // Clips that joined or left an otherwise unchanged list are inserted or removed as rows;
    // any other change of the ids resets; otherwise the rows only repaint (a pin or a preview
    // changed). Taken by reference: a list that changed by a card copies that card, and the
    // rows it keeps take their fields over in place.
    void setClips(const std::vector<Clip>& clips);
    const std::vector<Clip>& clips() const { return clips_; }
    const Clip* clipAt(const QModelIndex& index) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const final;

protected:
    virtual QVariant roleData(const Clip& clip, int role) const = 0;

private:
    // Moves rows out and in until the ids are those of `clips`; false (nothing moved) when the
    // clips both lists hold stand in another order.
    bool alignRows(const std::vector<Clip>& clips);

    std::vector<Clip> clips_;
};

}  // namespace tovra
