#pragma once
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/SyntheticKeyboard.h"
#include "platform/linux/X11Connection.h"

namespace tovra {

// Posts Ctrl+V through XTest, or Ctrl+Shift+V when the focused window belongs to a terminal
// emulator (where Ctrl+V is a control character). The user usually still holds the modifiers
// of the shortcut that started the paste; those would turn Ctrl+V into something else, so the
// keystroke waits (on a timer, never blocking the event loop) until they are released, for
// at most modifierWait, and is posted then regardless.
//
// Trusted exactly when there is an X11 connection with the XTEST extension; request and
// settings do nothing (X11 has no such permission).
class X11SyntheticKeyboard final : public QObject, public SyntheticKeyboard {
public:
    static constexpr std::chrono::milliseconds modifierWait{1000};
    static constexpr std::chrono::milliseconds modifierPoll{10};

    explicit X11SyntheticKeyboard(std::shared_ptr<X11Connection> x11, QObject* parent = nullptr);

    bool isTrusted() override;
    void requestTrust() override {}
    void openTrustSettings() override {}
    void postPaste(std::function<void(bool posted)> done = {}, std::function<bool()> stillWanted = {}) override;

    // Whether a WM_CLASS (instance or class name) belongs to a terminal emulator.
    static bool isTerminalClass(std::string_view wmClassName);
    // Whether any key bound to a modifier is held down now.
    bool modifiersHeld();

private:
    bool postKeystroke();

    std::shared_ptr<X11Connection> x11_;
};

}  // namespace tovra
