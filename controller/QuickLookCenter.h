#pragma once

#include "core/Clip.h"

namespace tovra {

// The Quick Look preview panel, as the controller and the shell use it. Main thread only.
class QuickLookCenter {
public:
    virtual ~QuickLookCenter() = default;
    // Closes any open preview and opens one of `clip` above the other floating panels.
    virtual void show(const Clip& clip) = 0;
    // Closes the preview (and its outside-click monitor) if one is open; otherwise nothing.
    virtual void hide() = 0;
};

}  // namespace tovra
