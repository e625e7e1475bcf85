/*
 * Carries signals from the handler to the event loop through a socket pair, one byte for each
 * signal. The pair is shared by the whole process, since a handler has no object to ask.
 * catchEarly() makes the pair and sets the handlers, and install() adds the notifier that runs
 * drain().
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace tovra {
namespace {

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
int signalSockets[2] = {-1, -1};

void onSignal(int number) {
    const int saved = errno;
    const char byte = static_cast<char>(number);
    // The socket does not block, so a full buffer drops this byte instead of hanging the handler.
    if (::write(signalSockets[1], &byte, 1) < 0) {
    }
    // The interrupted code may be about to read the errno that write() changed.
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() {
    if (notifier_) {
        struct sigaction restore {};
        restore.sa_handler = SIG_DFL;
        sigemptyset(&restore.sa_mask);
        for (int number : kSignals) ::sigaction(number, &restore, nullptr);
        // The notifier must go before the descriptor it watches is closed.
        notifier_.reset();
        ::close(signalSockets[0]);
        ::close(signalSockets[1]);
        signalSockets[0] = signalSockets[1] = -1;
    }
}

bool TerminationSignals::catchEarly() {
    if (signalSockets[0] >= 0) return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0) return false;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals) {
        if (::sigaction(number, &action, nullptr) != 0) return false;
    }
    return true;
}

bool TerminationSignals::install() {
    if (notifier_) return true;
    if (!catchEarly()) return false;
    // What came before is waiting in the socket: read at the event loop's first turn.
    notifier_ = std::make_unique<QSocketNotifier>(signalSockets[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::drain);
    return true;
}

void TerminationSignals::drain() {
    char bytes[16];
    // Bytes beyond 16 make the notifier fire again; a failed read gives -1 and emits nothing.
    const ssize_t count = ::read(signalSockets[0], bytes, sizeof bytes);
    for (ssize_t i = 0; i < count; ++i) emit requested(static_cast<unsigned char>(bytes[i]));
}

}  // namespace tovra
