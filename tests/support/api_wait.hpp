#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.hpp"
#include "services/zorps_api.hpp"

namespace zorps::testing {

// Steps the tree (60 frames a second of game time) until `done` holds, giving loopback servers
// real time to answer; at most `max_frames` frames and `limit` of real time.
inline bool step_until(SceneTree& tree, const std::function<bool()>& done, int max_frames = 2000,
                       std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (int i = 0; i < max_frames && std::chrono::steady_clock::now() < end; ++i) {
        if (done()) return true;
        tree.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Steps the tree until the web call completes, giving a loopback server real time to answer;
// at most `limit` of real time.
inline ApiResult wait_for_call(SceneTree& tree, const ApiCall& call,
                               std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!call.done() && std::chrono::steady_clock::now() < end) {
        tree.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(call.done());
    return call.result();
}

}  // namespace zorps::testing
