#pragma once
#include <memory>

#include "ui/library/LibraryWindow.h"
#include "ui/surfaces/SurfaceOwners.h"

namespace tovra {

// Owns the library window: built on the first show(), hidden (never destroyed) when closed,
// and brought to the front on every show(). The frame is kept under "TovraLibrary".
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

private:
    void build();

    LibraryServices services_;
    std::unique_ptr<LibraryWindow> window_;
};

}  // namespace tovra
