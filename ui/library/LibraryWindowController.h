#pragma once
#include <functional>
#include <memory>

#include "ui/library/LibraryWindow.h"
#include "ui/surfaces/SurfaceOwners.h"

namespace tovra {

// Owns the library window: built on the first show(), hidden (never destroyed) when closed,
// and brought to the front (un-minimised) on every show(). The frame is kept under
// "TovraLibrary" when the window hides or is still open at quit; each time the window
// appears it is fitted into the free area of its screen (1040 × 680 where that fits, else as
// much as fits but never below the window's minimum).
class LibraryWindowController final : public WindowOwner {
public:
    static constexpr int defaultWidth = 1040;
    static constexpr int defaultHeight = 680;
    static inline const char* const frameKey = "TovraLibrary";

    explicit LibraryWindowController(LibraryServices services);
    ~LibraryWindowController() override;
    LibraryWindowController(const LibraryWindowController&) = delete;
    LibraryWindowController& operator=(const LibraryWindowController&) = delete;

    void show() override;
    LibraryWindow* window() const override { return window_.get(); }
    void letGoWhileClosed() override;

private:
    void build(const std::function<void(LibraryState&)>& beforeWidgets);
    void place();
    void saveFrame();

    LibraryServices services_;
    std::unique_ptr<LibraryWindow> window_;
    // Whether the window has a frame of its own (kept by a run before, or shown before).
    bool placed_ = false;
};

}  // namespace tovra
