#pragma once

namespace tovra {

// The Quick Look preview panel, as far as the controller needs it. Main thread only.
class QuickLookCenter {
public:
    virtual ~QuickLookCenter() = default;
    // Closes the preview (and its outside-click monitor) if one is open; otherwise nothing.
    virtual void hide() = 0;
};

}  // namespace tovra
