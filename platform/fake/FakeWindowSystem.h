#pragma once
#include <vector>

#include "platform/WindowSystem.h"

namespace tovra {

// A window system whose compositor the test switches on and off; records the windows put
// on every workspace.
class FakeWindowSystem final : public WindowSystem {
public:
    explicit FakeWindowSystem(bool compositor = true) : compositor_(compositor) {}

    bool hasCompositor() const override { return compositor_; }
    void showOnAllWorkspaces(NativeWindow window) override { allWorkspaces_.push_back(window); }

    void setCompositor(bool on) { compositor_ = on; }
    const std::vector<NativeWindow>& allWorkspaceWindows() const { return allWorkspaces_; }

private:
    bool compositor_;
    std::vector<NativeWindow> allWorkspaces_;
};

}  // namespace tovra
