#pragma once

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.hpp"
#include "services/zorps_api.hpp"

namespace zorps::testing {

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
