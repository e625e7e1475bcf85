#pragma once
#include <QObject>

#include <memory>

class QSocketNotifier;

namespace tovra {

// SIGINT, SIGTERM and SIGHUP turned into one Qt signal on the main thread, so every way of
// ending the program goes through the same quit path. The handler only writes a byte to a
// socket pair (async-signal-safe); the event loop reads it. One object per process.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Installs the handlers; false (with errno set) when that failed.
    bool install();
    // Installs the handlers before there is an object to tell: a signal that comes while the
    // program still sets itself up waits for install() and is then told like any other, so
    // it is a quit like the others rather than an end on the spot. False as install().
    static bool catchEarly();

signals:
    void requested(int signalNumber);

private:
    void drain();

    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tovra
