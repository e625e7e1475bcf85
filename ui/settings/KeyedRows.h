#pragma once
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace tovra {

// The rows of a list that a reload keeps in place: one widget per key, in the keys' order,
// stacked `spacing` apart in a column widget of their own that the owner places in its form.
// A sync keeps the row of every key still listed (updating it), makes rows for new keys and
// lets the others go only once control is back in the event loop, since a row may leave
// from inside its own button's click.
template <typename Key>
class KeyedRows {
public:
    explicit KeyedRows(int spacing) : column_(new QWidget), layout_(new QVBoxLayout(column_)) {
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(spacing);
    }
    KeyedRows(const KeyedRows&) = delete;
    KeyedRows& operator=(const KeyedRows&) = delete;

    // The column; whoever it is added to owns it.
    QWidget* column() const { return column_; }

    // `make(key)` builds a new row; `update(row, key)` brings a kept or new row up to date.
    template <typename Make, typename Update>
    void sync(const std::vector<Key>& keys, Make make, Update update) {
        std::vector<std::pair<Key, QWidget*>> kept;
        kept.reserve(keys.size());
        for (const Key& key : keys) {
            QWidget* row = take(key);
            if (!row) row = make(key);
            update(row, key);
            kept.emplace_back(key, row);
        }
        for (auto& [key, row] : rows_) {
            layout_->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        rows_ = std::move(kept);
        for (int i = 0; i < int(rows_.size()); ++i) {
            QWidget* row = rows_[std::size_t(i)].second;
            if (layout_->indexOf(row) == i) continue;
            layout_->removeWidget(row);
            layout_->insertWidget(i, row);
        }
        for (auto& [key, row] : rows_) row->show();
    }

    QWidget* row(const Key& key) const {
        const auto it = std::find_if(rows_.begin(), rows_.end(), [&](const auto& entry) { return entry.first == key; });
        return it == rows_.end() ? nullptr : it->second;
    }
    bool empty() const { return rows_.empty(); }
    std::size_t size() const { return rows_.size(); }

private:
    QWidget* take(const Key& key) {
        const auto it = std::find_if(rows_.begin(), rows_.end(), [&](const auto& entry) { return entry.first == key; });
        if (it == rows_.end()) return nullptr;
        QWidget* row = it->second;
        rows_.erase(it);
        return row;
    }

    QWidget* column_;
    QVBoxLayout* layout_;
    std::vector<std::pair<Key, QWidget*>> rows_;
};

}  // namespace tovra
