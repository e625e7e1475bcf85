#include "app/input/HoverAccessController.h"

#include <optional>
#include <string>

#include "app/input/HoverCoordinates.h"
#include "controller/Settings.h"
#include "core/DockEdge.h"
#include "core/HoverGeometry.h"
#include "platform/Clock.h"
#include "platform/PointerSource.h"

namespace tovra {
namespace {

// Equal for the same frame and edge, different otherwise; never shown.
std::string zoneName(const Rect& frame, ScreenEdge edge) {
    return std::to_string(frame.x) + "," + std::to_string(frame.y) + " " + std::to_string(frame.width) + "x" +
           std::to_string(frame.height) + "-" + std::string(rawValue(edge));
}

}  // namespace

HoverAccessController::HoverAccessController(Settings& settings, Scheduler& scheduler, const Clock& clock,
                                             PointerSource& pointer, const HoverScreens& screens, QObject* parent)
    : QObject(parent), settings_(settings), scheduler_(scheduler), clock_(clock), pointer_(pointer), screens_(screens) {}

HoverAccessController::~HoverAccessController() {
    if (timer_ != 0) scheduler_.cancel(timer_);
}

ScreenEdge HoverAccessController::dockEdge(const HoverScreen& screen) {
    const QRect& frame = screen.geometry;
    const QRect& usable = screen.availableGeometry;
    if (!usable.isValid() || !frame.contains(usable)) return ScreenEdge::bottom;
    return dockEdgeFromInsets(usable.top() - frame.top(), frame.bottom() - usable.bottom(), usable.left() - frame.left(),
                              frame.right() - usable.right());
}

void HoverAccessController::start() {
    if (started_) return;
    started_ = true;
    connect(&settings_, &Settings::changed, this, [this] { configure(); });
    configure();
}

HoverLocation HoverAccessController::location() const {
    // Where other applications' pointer cannot be read, hover access counts as off.
    return pointer_.isAvailable() ? settings_.hoverAccessLocation() : HoverLocation::off;
}

void HoverAccessController::configure() {
    if (location() == HoverLocation::off) {
        if (timer_ != 0) scheduler_.cancel(timer_);
        timer_ = 0;
        intent_.reset();
        return;
    }
    // Switching between the listening settings keeps the running timer: every poll reads
    // the setting again.
    if (timer_ == 0) timer_ = scheduler_.scheduleRepeating(pollInterval, [this] { tick(); });
}

void HoverAccessController::tick() {
    const HoverLocation where = location();
    const std::optional<PointerState> pointer = pointer_.read();
    if (where == HoverLocation::off || !pointer || pointer->anyButtonDown) {
        // A click or a drag never opens and restarts the dwell.
        intent_.reset();
        return;
    }

    // Every poll reads the screens afresh, so a screen that went away is never opened on.
    const HoverCoordinates coordinates(screens_.primaryGeometry());
    Point point;
    const std::vector<HoverScreen> screens = screens_.screens();
    const HoverScreen* screen = nullptr;
    Rect frame;
    const auto find = [&](const QPoint& qtPoint, bool scaledOnly) {
        const Point at = coordinates.point(qtPoint);
        for (const HoverScreen& candidate : screens) {
            if (scaledOnly && candidate.pixelRatio <= 1) continue;
            const Rect r = coordinates.frame(candidate.geometry);
            if (at.x >= r.minX() && at.x < r.maxX() && at.y >= r.minY() && at.y < r.maxY()) {
                screen = &candidate;
                frame = r;
                point = at;
                return true;
            }
        }
        return false;
    };
    // On a scaled screen the last device pixel of a row or column rounds to one point past the
    // screen: the pointer pushed against its right or bottom edge is still on it.
    const QPoint read(pointer->x, pointer->y);
    if (!find(read, false) && !find(read - QPoint(1, 0), true) && !find(read - QPoint(0, 1), true)) {
        find(read - QPoint(1, 1), true);
    }
    if (!screen) {
        intent_.reset();
        return;
    }

    const ScreenEdge dock = dockEdge(*screen);
    const bool listensAtDock = where == HoverLocation::dock || where == HoverLocation::both;
    const bool listensAtTop = where == HoverLocation::top || where == HoverLocation::both;
    const bool dockHit = listensAtDock && HoverGeometry::contains(point, frame, dock);
    const bool topHit = listensAtTop && HoverGeometry::contains(point, frame, ScreenEdge::top);
    std::optional<std::string> zone;
    if (dockHit) {
        zone = zoneName(frame, dock);
    } else if (topHit) {
        zone = zoneName(frame, ScreenEdge::top);
    }

    const double now = std::chrono::duration<double>(clock_.monotonicNow().time_since_epoch()).count();
    const bool allowed = canOpen_();
    if (intent_.shouldOpen(zone, now, allowed)) open_(*screen, dockHit);
}

}  // namespace tovra
