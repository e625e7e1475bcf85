#pragma once
#include <memory>

#include "platform/PointerSource.h"

namespace tovra {

class X11Connection;

// The pointer through Qt (position in logical coordinates, as the screens report theirs) and
// the button state through the X server, which sees buttons held over any application's
// window. Unavailable without an X11 connection (Wayland, offscreen).
class X11PointerSource final : public PointerSource {
public:
    explicit X11PointerSource(std::shared_ptr<X11Connection> x11);

    bool isAvailable() const override;
    std::optional<PointerState> read() override;

private:
    std::shared_ptr<X11Connection> x11_;
};

}  // namespace tovra
