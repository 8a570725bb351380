#pragma once

namespace zorps {

// A service's way to stop when the system asks: SIGTERM and SIGINT only set a flag, which the
// main loop reads between frames, so the tree is torn down on the main thread as on any exit.
void install_stop_signals();
bool stop_signal_received();

}  // namespace zorps
