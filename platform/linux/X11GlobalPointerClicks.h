#pragma once
#include <QObject>
#include <QPoint>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/GlobalPointerClicks.h"
#include "platform/ObserverList.h"

struct xcb_connection_t;

namespace tovra {

// Every button press on the desktop from XInput 2 raw events (XI_RawButtonPress selected on
// the root window for the master devices). Raw events are copies: the press still goes to the
// window it was meant for, and they arrive whoever holds a grab. They carry no position, so the
// pointer and the windows under it are asked of the server as soon as the press is read: on a
// thread of its own with a connection of its own, so a busy main thread does not decide where
// a press counts as made (the pointer may have moved on by the time it gets to it). Observers
// are then called on the main thread.
// Unavailable without X11 or without XInput 2. Events are selected only while observed.
// Made and destroyed on the main thread, while a QGuiApplication exists.
class X11GlobalPointerClicks final : public GlobalPointerClicks {
public:
    X11GlobalPointerClicks();
    ~X11GlobalPointerClicks() override;

    bool available() const override { return connection_ != nullptr; }
    ObserverID addObserver(std::function<void(const GlobalButtonPress&)> pressed) override;
    void removeObserver(ObserverID id) override;

    // A position in the server's pixels as Qt's global device-independent pixels.
    static QPoint fromNativePixels(QPoint native);

private:
    // What the reading thread learnt of a press, before it becomes Qt's coordinates.
    struct NativePress {
        int button = 0;
        QPoint position;
        std::vector<std::uint64_t> windows;
    };

    void select(bool on);
    void readPresses();
    NativePress pointerNow(int button) const;

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint8_t opcode_ = 0;
    bool selected_ = false;
    // Written to end the reading thread.
    int wake_ = -1;
    // Where presses are handed to the main thread; posted calls die with it.
    QObject mainThread_;
    std::thread reader_;
    ObserverList<GlobalButtonPress> observers_;
};

}  // namespace tovra
