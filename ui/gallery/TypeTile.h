#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QString>

#include "core/SmartCategory.h"
#include "ui/gallery/TileHover.h"
#include "ui/gallery/WidgetsBentoPresenter.h"

namespace tovra {

class AccessibilityPreferences;

// A "By type" tile of the dashboard: the category's symbol, title, clip count and the preview
// of its first clip, 92 high and as wide as its grid column. While hovered the count gives
// way to a chevron and the tile brightens and grows a little (snappy spring, also under
// Reduce Motion). Pressing it is the dashboard's business (`clicked`). Main thread only.
class TypeTile final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int height = 92;
    static constexpr int padding = 12;
    static constexpr qreal radius = 12;

    struct Look {
        QColor fill;
        QColor border;
        qreal scale;
        bool operator==(const Look&) const = default;
    };
    static Look look(qreal hover);
    // The count as shown: the number of clips in plain decimal.
    static QString countText(std::size_t count);

    TypeTile(const AccessibilityPreferences& preferences, const BentoTypeTile& shown, QWidget* parent = nullptr);

    SmartCategory category() const { return shown_.category; }
    // The count and the preview line (the first clip's preview; none without clips).
    const BentoTypeTile& shown() const { return shown_; }
    // The category's figures after a reload; the tile (and its hover) stays.
    void setShown(const BentoTypeTile& shown);
    bool hovering() const { return hover_.hovering(); }

    QSize sizeHint() const override { return {168, height}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    BentoTypeTile shown_;
    TileHover hover_;
};

}  // namespace tovra
