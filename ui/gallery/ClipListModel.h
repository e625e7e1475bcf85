#pragma once
#include <QAbstractListModel>

#include <deque>
#include <ranges>
#include <vector>

#include "core/Clip.h"
#include "core/ClipOrder.h"

namespace tovra {

// The first clips of a list kept in a deque, as a list of their own.
using ClipWindow = std::ranges::subrange<std::deque<Clip>::const_iterator>;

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
    void setClips(const ClipWindow& clips);
    // `clips` is the list the rows hold made over by `change` (clips stored into it): the cut
    // tail's rows go, the added clips' rows come in, and no other row is compared or repaints.
    // A change that does not fit the rows (they hold another list) compares as setClips does.
    template <typename List>
    void insertClips(const List& clips, const ListedInsertion& change);
    const std::vector<Clip>& clips() const { return clips_; }
    const Clip* clipAt(const QModelIndex& index) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const final;

protected:
    virtual QVariant roleData(const Clip& clip, int role) const = 0;

private:
    // setClips for either kind of list.
    template <typename List>
    void setList(const List& clips);
    // Moves rows out and in until the ids are those of `clips`; false (nothing moved) when the
    // clips both lists hold stand in another order.
    template <typename List>
    bool alignRows(const List& clips);
    // Cuts the last `cut` rows, then puts the clips of `clips` at `rows` (ascending) in.
    template <typename List>
    void spliceRows(const List& clips, std::size_t cut, const std::vector<std::size_t>& rows);

    std::vector<Clip> clips_;
};

}  // namespace tovra
