#pragma once

namespace zorps {

// Paces a windowed main loop to the display's refresh rate when presenting does not wait for
// it (vsync refused or not honoured), so a fast machine does not spin the processor. When
// presenting does wait, every frame already takes a whole period and no wait is asked.
class FrameLimiter {
public:
    static constexpr double FALLBACK_HZ = 60.0;

    // A rate that is not a positive finite number (unknown) paces at FALLBACK_HZ.
    explicit FrameLimiter(double hz);

    double period() const { return _period; }
    // Called once a frame after presenting, with the clock in seconds: how long to wait before
    // the next frame starts. Frames start on a steady beat; a frame that runs more than a whole
    // period late restarts the beat instead of being followed by a rush of unpaced frames.
    double wait_before_next(double now);

private:
    double _period;
    double _next = 0.0;
    bool _started = false;
};

}  // namespace zorps
