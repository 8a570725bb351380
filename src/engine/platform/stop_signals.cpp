/*
 * Turns SIGTERM and SIGINT into a flag that is set once and never cleared, so repeated signals
 * change nothing.
 */
#include "engine/platform/stop_signals.hpp"

#include <csignal>

namespace zorps {

namespace {
volatile std::sig_atomic_t g_stop = 0;

extern "C" void on_stop_signal(int /*signal*/) { g_stop = 1; }
}  // namespace

void install_stop_signals() {
    // Zeroed flags leave out SA_RESTART, so a blocked system call may return early with EINTR.
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool stop_signal_received() { return g_stop != 0; }

}  // namespace zorps
