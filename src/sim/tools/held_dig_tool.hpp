#pragma once

#include <string>

#include "sim/tools/zorp_tool.hpp"

namespace zorps {

// A tool that digs while "fire" is held, until its fuel runs out: the blowtorch and the drill.
// A short grace after it is picked keeps the picking press from digging at once; letting go,
// or "skip_go", ends the turn. On a turn that runs itself it digs for a set time, ending with
// one last cut.
class HeldDigTool : public ZorpTool {
public:
    static constexpr double GRACE = 0.22;

    double _grace = GRACE;
    bool _digging = false;
    double _fuel;
    double _auto_ai = 0.0;
    double _sfx_cd = 0.0;

    // Cuts this tick's piece and moves the creature along it.
    virtual void carve_step(double dt) = 0;
    void finish() { _end_channel(); }

protected:
    HeldDigTool(std::string name, double fuel, double self_run);

    // Starts the self-run when the turn runs itself; from _setup.
    void _start_self_run() { _auto_ai = turn_runs_itself() ? _self_run : 0.0; }
    // The digging creature, with the tick's timers counted down; null, and the tool ended,
    // when it is gone.
    ZorpActor* _live_digger(double dt);
    // Whether the tool digs this tick. False when it waits, and when it has just ended (the
    // self-run's last cut included).
    bool _dig_this_tick(double dt);
    // Spends the tick's fuel, ending the tool when none is left.
    void _burn_fuel(double dt);

private:
    double _self_run;
};

}  // namespace zorps
