#pragma once

#include <functional>

namespace zorps {

// Worker threads worth starting on this machine: its hardware threads, at least one.
int machine_workers();

// Runs fn(item, worker) for every item in [0, count) on up to `workers` threads, the calling
// thread among them (worker 0). Items are handed out one at a time in rising order, so uneven
// items balance; which worker runs an item is not fixed, so fn must give the same result on
// any worker and write only what its item owns. `worker` indexes per-worker scratch space.
// The first exception an item throws is rethrown here once every worker has stopped.
void parallel_for(int count, int workers, const std::function<void(int item, int worker)>& fn);

}  // namespace zorps
