#pragma once
#include "controller/QuickLookCenter.h"

namespace tovra {

// The controller is built before the panel that shows previews (which needs the controller),
// so the controller gets this forwarder and the composition root points it at the panel once
// that exists. Without a target there is no panel: show() and hide() do nothing. Whoever sets a
// target clears it before the target is destroyed. Main thread only.
class ForwardingQuickLookCenter final : public QuickLookCenter {
public:
    void setTarget(QuickLookCenter* target) { target_ = target; }
    QuickLookCenter* target() const { return target_; }

    void show(const Clip& clip) override {
        if (target_ != nullptr) target_->show(clip);
    }
    void hide() override {
        if (target_ != nullptr) target_->hide();
    }

private:
    QuickLookCenter* target_ = nullptr;
};

}  // namespace tovra
