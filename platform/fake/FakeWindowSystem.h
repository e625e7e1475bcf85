#pragma once
#include <vector>

#include "platform/WindowSystem.h"
#include "platform/fake/FakeKeyboardHold.h"

namespace tovra {

// A window system whose compositor the test switches on and off; records the windows put
// on every workspace; the active window is where the test says; its keyboard hold is a fake.
class FakeWindowSystem final : public WindowSystem {
public:
    explicit FakeWindowSystem(bool compositor = true) : compositor_(compositor) {}

    bool hasCompositor() const override { return compositor_; }
    void showOnAllWorkspaces(NativeWindow window) override { allWorkspaces_.push_back(window); }
    std::optional<Frame> activeWindowFrame() const override { return activeWindow_; }
    KeyboardHold* keyboardHold() override { return &hold_; }

    void setCompositor(bool on) { compositor_ = on; }
    const std::vector<NativeWindow>& allWorkspaceWindows() const { return allWorkspaces_; }
    void setActiveWindowFrame(std::optional<Frame> frame) { activeWindow_ = frame; }
    FakeKeyboardHold& hold() { return hold_; }

private:
    bool compositor_;
    std::vector<NativeWindow> allWorkspaces_;
    std::optional<Frame> activeWindow_;
    FakeKeyboardHold hold_;
};

}  // namespace tovra
