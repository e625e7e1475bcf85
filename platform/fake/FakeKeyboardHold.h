#pragma once
#include <string>
#include <vector>

#include "platform/KeyboardHold.h"

namespace tovra {

// A keyboard hold in memory: it records each step ("hold", "claim", "takenOver", "release"),
// and refuses to hold while another program "has" the keyboard (setRefused).
class FakeKeyboardHold final : public KeyboardHold {
public:
    State state() const override { return state_; }
    bool hold() override {
        if (state_ != State::free) return true;
        if (refused_) return false;
        state_ = State::held;
        steps_.push_back("hold");
        return true;
    }
    bool claim() override {
        if (state_ != State::held) return false;
        state_ = State::claimed;
        steps_.push_back("claim");
        return true;
    }
    void takenOver() override {
        if (state_ == State::free) return;
        state_ = State::free;
        steps_.push_back("takenOver");
    }
    void release() override {
        if (state_ == State::free) return;
        state_ = State::free;
        steps_.push_back("release");
    }

    void setRefused(bool refused) { refused_ = refused; }
    const std::vector<std::string>& steps() const { return steps_; }
    void clearSteps() { steps_.clear(); }

private:
    State state_ = State::free;
    bool refused_ = false;
    std::vector<std::string> steps_;
};

}  // namespace tovra
