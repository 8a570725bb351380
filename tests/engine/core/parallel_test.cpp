#include "engine/core/parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ctime>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zorps {
namespace {

TEST(ParallelFor, EveryItemRunsOnceOnASeatOfItsOwn) {
    // Many jobs in a row: the kept threads must pick up each one and leave none half done.
    for (int round = 0; round < 200; ++round) {
        const int count = 1 + round % 37, workers = 1 + round % 6;
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        std::vector<std::atomic<int>> seated(static_cast<std::size_t>(workers));
        std::atomic<bool> shared_seat{false};
        parallel_for(count, workers, [&](int item, int worker) {
            ASSERT_GE(worker, 0);
            ASSERT_LT(worker, workers);
            if (seated[static_cast<std::size_t>(worker)].fetch_add(1) != 0) shared_seat = true;
            runs[static_cast<std::size_t>(item)].fetch_add(1);
            seated[static_cast<std::size_t>(worker)].fetch_sub(1);
        });
        for (int i = 0; i < count; ++i) ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << round << " item " << i;
        EXPECT_FALSE(shared_seat) << "two threads ran on one worker's scratch at once";
    }
}

TEST(ParallelFor, AnItemsErrorReachesTheCallerAndThePoolGoesOn) {
    EXPECT_THROW(parallel_for(64, 4,
                              [](int item, int) {
                                  if (item == 17) throw std::runtime_error("item 17");
                              }),
                 std::runtime_error);
    std::atomic<int> sum{0};
    parallel_for(100, 4, [&](int item, int) { sum += item; });
    EXPECT_EQ(sum.load(), 4950);
}

TEST(ParallelFor, AJobStartedInsideAJobRunsOnItsCaller) {
    std::atomic<int> inner{0};
    parallel_for(8, 4, [&](int, int) { parallel_for(10, 4, [&](int, int worker) { inner += worker == 0 ? 1 : 100; }); });
    EXPECT_EQ(inner.load(), 80);
}

TEST(ParallelFor, CallersOnSeveralThreadsAtOnceEachGetTheirItems) {
    constexpr int CALLERS = 4;
    std::vector<std::atomic<int>> totals(CALLERS);
    std::vector<std::thread> callers;
    for (int c = 0; c < CALLERS; ++c) {
        callers.emplace_back([&, c] {
            for (int round = 0; round < 20; ++round) {
                parallel_for(50, 4, [&](int, int) { totals[static_cast<std::size_t>(c)].fetch_add(1); });
            }
        });
    }
    for (std::thread& t : callers) t.join();
    for (int c = 0; c < CALLERS; ++c) EXPECT_EQ(totals[static_cast<std::size_t>(c)].load(), 20 * 50);
}

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The caller, its own items done, sleeps until the last item on another seat finishes instead
// of spinning for it.
TEST(ParallelFor, TheCallerSleepsWhileAnotherSeatFinishes) {
    std::mutex m;
    std::condition_variable joined;
    bool other_seat = false;
    const double before = thread_cpu_seconds();
    parallel_for(2, 2, [&](int, int worker) {
        std::unique_lock lock(m);
        if (worker == 0) {
            // Holds the caller's item until the other seat has taken the second one.
            joined.wait_for(lock, std::chrono::seconds(5), [&] { return other_seat; });
            return;
        }
        other_seat = true;
        joined.notify_all();
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    const double spent = thread_cpu_seconds() - before;
    if (!other_seat) GTEST_SKIP() << "no second thread to be had";
    EXPECT_LT(spent, 0.1) << "the caller burnt its processor while it waited";
}

}  // namespace
}  // namespace zorps
