#pragma once
#include "platform/GlobalPointerClicks.h"
#include "platform/ObserverList.h"

namespace tovra {

// Presses the test injects with press(); unavailable on request, then it never reports.
class FakeGlobalPointerClicks final : public GlobalPointerClicks {
public:
    bool available() const override { return available_; }
    ObserverID addObserver(std::function<void(const GlobalButtonPress&)> pressed) override {
        return observers_.add(std::move(pressed));
    }
    void removeObserver(ObserverID id) override { observers_.remove(id); }

    void setAvailable(bool on) { available_ = on; }
    // `windows`: what lies under the pointer, outermost first (none: the bare desktop).
    void press(int button, int x, int y, std::vector<std::uint64_t> windows = {}) const {
        if (available_) observers_.notify(GlobalButtonPress{button, x, y, std::move(windows)});
    }
    std::size_t observerCount() const { return observers_.size(); }

private:
    bool available_ = true;
    ObserverList<GlobalButtonPress> observers_;
};

}  // namespace tovra
