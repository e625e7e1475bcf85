/*
 * Reads Qt's screen list and primary frame anew on each call and caches nothing.
 */
#include "app/input/HoverScreens.h"

#include <QGuiApplication>

namespace tovra {

std::vector<HoverScreen> QtHoverScreens::screens() const {
    std::vector<HoverScreen> out;
    for (QScreen* screen : QGuiApplication::screens()) {
        out.push_back({screen, screen->geometry(), screen->availableGeometry(), screen->devicePixelRatio()});
    }
    return out;
}

QRect QtHoverScreens::primaryGeometry() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no primary screen the caller gets a null rectangle, 0 wide and 0 high.
    return primary ? primary->geometry() : QRect();
}

}  // namespace tovra
