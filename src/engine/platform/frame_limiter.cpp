#include "engine/platform/frame_limiter.hpp"

#include <cmath>

namespace zorps {

FrameLimiter::FrameLimiter(double hz) : _period(1.0 / (std::isfinite(hz) && hz > 0.0 ? hz : FALLBACK_HZ)) {}

double FrameLimiter::wait_before_next(double now) {
    // The first frame, or one far behind the beat: a new beat from here.
    if (!_started || now > _next + _period) _next = now;
    _started = true;
    const double wait = _next > now ? _next - now : 0.0;
    _next += _period;
    return wait;
}

}  // namespace zorps
