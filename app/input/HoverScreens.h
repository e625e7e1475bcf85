#pragma once
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>

#include <vector>

namespace tovra {

// One screen as hover access sees it, in the windowing system's logical coordinates.
struct HoverScreen {
    QPointer<QScreen> screen;  // null for screens a test makes up
    QRect geometry;
    QRect availableGeometry;  // without the desktop's panels
    double pixelRatio = 1;     // device pixels per point
};

// The screens in the system's order, read afresh on every poll. Main thread only.
class HoverScreens {
public:
    virtual ~HoverScreens() = default;
    virtual std::vector<HoverScreen> screens() const = 0;
    // The primary screen's frame; the origin of the hover geometry sits at its bottom left.
    virtual QRect primaryGeometry() const = 0;
};

// The application's screens (QGuiApplication).
class QtHoverScreens final : public HoverScreens {
public:
    std::vector<HoverScreen> screens() const override;
    QRect primaryGeometry() const override;
};

}  // namespace tovra
