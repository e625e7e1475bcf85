#pragma once
#include <QColor>
#include <QString>

#include <optional>
#include <vector>

#include "core/Clip.h"
#include "core/Types.h"
#include "transforms/Transform.h"

namespace tovra {

// What one popover row shows and offers, derived from its clip. Pure.
namespace ClipRowPresenter {

enum class RowAction { paste, copy, togglePin, remove, transform };

// Below the preview: the source application (when known), a middle dot, then the age.
struct SourceLine {
    std::optional<QString> appName;  // the dot is shown exactly when this is
    QString age;
    bool operator==(const SourceLine&) const = default;
};
SourceLine sourceLine(const Clip& clip, Timestamp now);

// The three circular buttons that replace the markers while the pointer is over the row.
struct HoverAction {
    RowAction action;
    QString symbol;
    QString tooltip;
    std::optional<QColor> tint;  // none: the secondary text colour
    bool operator==(const HoverAction&) const = default;
};
std::vector<HoverAction> hoverActions(const Clip& clip);

// The small markers shown while the pointer is elsewhere: secret first, then favourite.
struct Marker {
    QString symbol;
    QColor colour;
    QString tooltip;
    bool operator==(const Marker&) const = default;
};
std::vector<Marker> markers(const Clip& clip);

// Whether the clip's text can be transformed before pasting: text, rich text, links and code.
bool offersTransforms(ClipKind kind);

struct MenuItem {
    enum class Type { action, submenu, divider };
    Type type = Type::action;
    QString title;
    QString symbol;
    std::optional<RowAction> action;
    bool destructive = false;
    std::vector<Transform> transforms;  // the submenu's items, in order
    bool operator==(const MenuItem&) const = default;
};
// Paste, Copy, Favorite/Unfavorite, "Transform & Paste" (for the kinds above), a divider,
// Delete.
std::vector<MenuItem> contextMenu(const Clip& clip);

inline const QString transformMenuTitle = QStringLiteral("Transform & Paste");

}  // namespace ClipRowPresenter
}  // namespace tovra
