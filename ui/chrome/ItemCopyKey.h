#pragma once
#include <QModelIndex>
#include <QObject>

#include <functional>

class QAbstractItemView;

namespace tovra {

// An item view answers the copy key by putting its current row's display text on the
// clipboard. In our windows that text is a preview, cut short, and it would come back as a
// clip of its own. Routed here, the key runs `copy` with the current row instead (it does
// nothing without one), or nothing at all when `copy` is empty. Lives as long as the view.
class ItemCopyKey final : public QObject {
public:
    ItemCopyKey(QAbstractItemView& view, std::function<void(const QModelIndex&)> copy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView& view_;
    std::function<void(const QModelIndex&)> copy_;
};

}  // namespace tovra
