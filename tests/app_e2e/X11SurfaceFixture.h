#pragma once
// What a surface on the real X server needs besides the controller: the window system,
// desktop-wide clicks and the accessibility preferences (a fake the test sets).
#include <memory>

#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/linux/X11GlobalPointerClicks.h"
#include "platform/linux/X11WindowSystem.h"
#include "tests/app_e2e/X11ControllerFixture.h"

namespace tovra::test {

class X11SurfaceFixture : public X11ControllerFixture {
protected:
    void SetUp() override {
        X11ControllerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        windowSystem = std::make_unique<X11WindowSystem>(x11);
        clicks = std::make_unique<X11GlobalPointerClicks>();
    }

    // The surfaces go in the subclass's TearDown, before this.
    void TearDown() override {
        X11ControllerFixture::TearDown();
        clicks.reset();
        windowSystem.reset();
    }

    FakeAccessibilityPreferences preferences;
    std::unique_ptr<X11WindowSystem> windowSystem;
    std::unique_ptr<X11GlobalPointerClicks> clicks;
};

}  // namespace tovra::test
