#include "engine/core/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zorps {

namespace {

// One parallel_for in flight: its items, who has joined it and how many items are finished.
struct Job {
    int count = 0;
    int workers = 0;
    const std::function<void(int, int)>* fn = nullptr;
    std::atomic<int> next{0};
    std::atomic<int> seats{1};  // worker 0 is the caller
    std::atomic<int> done{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex error_mutex;

    // Runs items until none are left; called by every thread that has a seat.
    void run(int worker) {
        for (;;) {
            const int i = next.fetch_add(1);
            if (i >= count) return;
            if (!failed.load(std::memory_order_relaxed)) {
                try {
                    (*fn)(i, worker);
                } catch (...) {
                    std::lock_guard lock(error_mutex);
                    if (!error) error = std::current_exception();
                    failed.store(true);
                }
            }
            // The last item wakes the caller, who sleeps until then.
            if (done.fetch_add(1, std::memory_order_release) + 1 == count) done.notify_all();
        }
    }

    // Sleeps until every item has finished.
    void wait_done() {
        for (int d = done.load(std::memory_order_acquire); d < count; d = done.load(std::memory_order_acquire))
            done.wait(d, std::memory_order_acquire);
    }
};

thread_local bool t_in_pool = false;

// Threads kept for the whole run: a frame hands out several jobs, and starting threads for
// each costs more than the work of a small one. One job at a time; a job started from inside
// a job runs on its caller alone. Idle threads and a caller waiting for the last items sleep
// (a condition variable, a futex) rather than spin: between frames nothing may burn a core.
class Pool {
public:
    static Pool& get() {
        // Never destroyed: its threads wait for work until the process ends.
        static Pool* pool = new Pool();
        return *pool;
    }

    void run(Job& job) {
        std::lock_guard one_job(_submit);
        grow(job.workers - 1);
        {
            std::lock_guard lock(_mutex);
            _job = &job;
            ++_generation;
        }
        // Only as many threads as the job has seats are woken; the rest sleep on.
        for (int i = 1; i < job.workers; ++i) _wake.notify_one();
        t_in_pool = true;
        job.run(0);
        t_in_pool = false;
        // Items may still be running on other seats.
        job.wait_done();
        std::unique_lock lock(_mutex);
        _job = nullptr;
        // No thread may still be holding a seat on the job when it leaves this frame.
        _idle.wait(lock, [&] { return _busy == 0; });
    }

private:
    void grow(int wanted) {
        while (static_cast<int>(_threads.size()) < wanted) {
            try {
                _threads.emplace_back([this] { loop(); });
            } catch (const std::system_error&) {
                return;  // no more threads to be had: the ones running share the items
            }
        }
    }

    void loop() {
        t_in_pool = true;
        std::uint64_t seen = 0;
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [&] { return _generation.load() != seen; });
            seen = _generation.load();
            Job* job = _job;
            if (!job) continue;
            const int seat = job->seats.fetch_add(1);
            if (seat >= job->workers) continue;
            ++_busy;
            lock.unlock();
            job->run(seat);
            lock.lock();
            if (--_busy == 0) _idle.notify_all();
        }
    }

    std::mutex _submit;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::vector<std::thread> _threads;
    Job* _job = nullptr;
    std::atomic<std::uint64_t> _generation{0};
    int _busy = 0;
};

}  // namespace

int machine_workers() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 1;  // a page without shared memory has no threads to start, whatever the cores
#else
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
#endif
}

void parallel_for(int count, int workers, const std::function<void(int item, int worker)>& fn) {
    if (count <= 0) return;
    workers = std::clamp(workers, 1, count);
    if (workers == 1 || t_in_pool) {
        for (int i = 0; i < count; ++i) fn(i, 0);
        return;
    }
    Job job;
    job.count = count;
    job.workers = workers;
    job.fn = &fn;
    Pool::get().run(job);
    if (job.error) std::rethrow_exception(job.error);
}

}  // namespace zorps
