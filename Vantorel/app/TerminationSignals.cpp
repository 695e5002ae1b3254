/*
 * Turns termination signals into an ordinary callback on the Qt event loop: the handler writes a
 * byte to one end of a socket pair, and a notifier on the other end runs the callback.
 */
#include "app/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorel {

namespace {

int wakeSockets[2] = {-1, -1};

// Only what is safe in a signal handler: one byte down a socket the event loop watches.
void wakeEventLoop(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakeSockets[0], &byte, 1);
}

} // namespace

void TerminationSignals::install(std::function<void()> onSignal) {
    // A repeated call changes nothing, so the first callback stays in force.
    if (wakeSockets[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeSockets) != 0) return;
    auto* notifier = new QSocketNotifier(wakeSockets[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal = std::move(onSignal)] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(wakeSockets[1], &byte, 1);
        onSignal();
    });
    struct sigaction action = {};
    action.sa_handler = wakeEventLoop;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls that can be restarted resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

} // namespace vantorel
