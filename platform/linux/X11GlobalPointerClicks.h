#pragma once
#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <vector>

#include "platform/GlobalPointerClicks.h"
#include "platform/ObserverList.h"

struct xcb_connection_t;

namespace tovra {

// Every button press on the desktop from XInput 2 raw events (XI_RawButtonPress selected on
// the root window for the master devices) on Qt's own X connection, read in a native event
// filter. Raw events are copies: the press still goes to the window it was meant for, and
// they arrive whoever holds a grab. The pointer position, and the windows under it (asked of
// the server), are taken when the event is read.
// Unavailable without X11 or without XInput 2. Events are selected only while observed.
// Destroy it before the QGuiApplication whose connection it uses.
class X11GlobalPointerClicks final : public GlobalPointerClicks, private QAbstractNativeEventFilter {
public:
    X11GlobalPointerClicks();
    ~X11GlobalPointerClicks() override;

    bool available() const override { return connection_ != nullptr; }
    ObserverID addObserver(std::function<void(const GlobalButtonPress&)> pressed) override;
    void removeObserver(ObserverID id) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void select(bool on);
    std::vector<std::uint64_t> windowsUnderPointer() const;

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint8_t opcode_ = 0;
    bool selected_ = false;
    ObserverList<GlobalButtonPress> observers_;
};

}  // namespace tovra
