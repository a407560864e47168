#include "server/stop_signals.h"

#include <signal.h>

#include <csignal>
#include <cstdlib>

namespace {

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t arrived = 0;

void note_arrival(int signal_number)
{
    arrived = signal_number;
}

}  // namespace

void catch_stop_signals()
{
    struct sigaction action = {};
    action.sa_handler = note_arrival;
    sigemptyset(&action.sa_mask);
    for (int signal_number : kStopSignals)
        sigaddset(&action.sa_mask, signal_number);
    // Reads, writes and waits go on as if nothing came; the loop looks at
    // the flag between lines.
    action.sa_flags = SA_RESTART;
    for (int signal_number : kStopSignals) {
        struct sigaction before;
        if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal_number, &action, nullptr);
    }
}

bool stop_requested()
{
    return arrived != 0;
}

void end_by_stop_signal()
{
    const int signal_number = arrived;
    std::signal(signal_number, SIG_DFL);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal_number);
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    std::raise(signal_number);
    // Not reached: the signal's default action ends the process.
    std::_Exit(128 + signal_number);
}
