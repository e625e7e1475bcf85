#pragma once
#include <QAbstractNativeEventFilter>
#include <QPoint>

#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/GlobalPointerClicks.h"
#include "platform/ObserverList.h"

struct xcb_connection_t;

namespace tovra {

// Every button press on the desktop from XInput 2 raw events (XI_RawButtonPress selected on
// the root window for the master devices). Raw events are copies: the press still goes to the
// window it was meant for, and they arrive whoever holds a grab.
// Presses are handed on as Qt's own X connection delivers them, in a native event filter, so
// each is judged before Qt hands the same press to the window it went to. Raw events carry no
// position, and a busy main thread reads them late, when the pointer may have moved on: a thread
// with a connection of its own reads the same presses and asks the server at once where the
// pointer is and which windows lie under it, and the filter takes that answer for its press.
// Without the thread (or when it has not got to a press yet), the pointer is asked for when Qt
// delivers the press.
// Unavailable without X11 or without XInput 2. Events are selected only while observed.
// Made and destroyed on the main thread; destroy it before the QGuiApplication whose
// connection it uses.
class X11GlobalPointerClicks final : public GlobalPointerClicks, private QAbstractNativeEventFilter {
public:
    X11GlobalPointerClicks();
    ~X11GlobalPointerClicks() override;

    bool available() const override { return connection_ != nullptr; }
    ObserverID addObserver(std::function<void(const GlobalButtonPress&)> pressed) override;
    void removeObserver(ObserverID id) override;

    // A position in the server's pixels as Qt's global device-independent pixels.
    static QPoint fromNativePixels(QPoint native);

private:
    // A press as the server told it, in its pixels.
    struct NativePress {
        std::uint32_t time = 0;
        int button = 0;
        QPoint position;
        std::vector<std::uint64_t> windows;
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void select(bool on);
    void startReader();
    void readPresses();
    // The press the reader saw at that server time with that button, taken out; else the
    // pointer now.
    NativePress pressAt(std::uint32_t time, int button);
    NativePress pointerNow(xcb_connection_t* connection, std::uint32_t time, int button) const;

    xcb_connection_t* connection_ = nullptr;  // Qt's
    std::uint32_t root_ = 0;
    std::uint8_t opcode_ = 0;
    bool selected_ = false;
    ObserverList<GlobalButtonPress> observers_;

    // The reader: its own connection, its thread, and an eventfd that ends it.
    xcb_connection_t* readerConnection_ = nullptr;
    std::uint8_t readerOpcode_ = 0;
    int wake_ = -1;
    std::thread reader_;
    std::mutex readMutex_;
    std::deque<NativePress> read_;  // the newest last, a few at most
};

}  // namespace tovra
