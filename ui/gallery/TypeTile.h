#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <vector>

#include "core/Clip.h"
#include "core/SmartCategory.h"
#include "ui/gallery/TileHover.h"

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
    static QString countText(const std::vector<Clip>& clips);
    // The preview line: the first clip's preview; empty without clips.
    static QString previewText(const std::vector<Clip>& clips);

    TypeTile(const AccessibilityPreferences& preferences, SmartCategory category, std::vector<Clip> clips,
             QWidget* parent = nullptr);

    SmartCategory category() const { return category_; }
    const std::vector<Clip>& clips() const { return clips_; }
    // The category's clips after a reload; the tile (and its hover) stays.
    void setClips(const std::vector<Clip>& clips);
    bool hovering() const { return hover_.hovering(); }

    QSize sizeHint() const override { return {168, height}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SmartCategory category_;
    std::vector<Clip> clips_;
    TileHover hover_;
};

}  // namespace tovra
