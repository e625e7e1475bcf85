#pragma once
#include <optional>

#include "platform/PointerSource.h"

namespace tovra {

// A pointer a test moves by hand. Main thread only.
class FakePointerSource final : public PointerSource {
public:
    bool isAvailable() const override { return available_; }
    std::optional<PointerState> read() override {
        ++reads_;
        return state_;
    }

    void setAvailable(bool available) { available_ = available; }
    void moveTo(int x, int y) { state_ = PointerState{x, y, state_ ? state_->anyButtonDown : false}; }
    void setButtonDown(bool down) {
        if (state_) state_->anyButtonDown = down;
    }
    // The pointer cannot be read at all.
    void lose() { state_.reset(); }
    int reads() const { return reads_; }

private:
    bool available_ = true;
    std::optional<PointerState> state_ = PointerState{};
    int reads_ = 0;
};

}  // namespace tovra
