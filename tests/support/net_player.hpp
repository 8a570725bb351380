#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "services/net.hpp"
#include "services/settings.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps::test {

// One game process's share of an online game: its own tree with Settings, Game and Net, hosting
// on loopback only, with every signal of Net written down.
struct NetPlayer {
    explicit NetPlayer(const std::string& api_base = "http://127.0.0.1:9/zorps/api") {
        settings = tree.root().add_child(std::make_unique<Settings>(dir.path() / "settings.cfg"));
        ::testing::internal::CaptureStdout();
        game = tree.root().add_child(std::make_unique<Game>());
        ::testing::internal::GetCapturedStdout();
        net = tree.root().add_child(std::make_unique<Net>());
        net->bind_address = "127.0.0.1";
        net->api_base = api_base;
        net->chat_message.connect([this](const std::string& from, const std::string& text) {
            chat.push_back(from + ": " + text);
        });
        net->connected_to_match.connect([this] { ++connected; });
        net->disconnected_from_match.connect([this] { ++disconnected; });
        net->match_started.connect([this] { ++started; });
        net->match_config_received.connect([this](const nlohmann::json& c) { configs.push_back(c); });
        net->ready_roster_changed.connect([this](int r, int c) { rosters.emplace_back(r, c); });
        net->peer_joined.connect([this](int id) { joined.push_back(id); });
        net->peer_left.connect([this](int id) { left.push_back(id); });
        net->match_state_received.connect([this](const nlohmann::json& s) { states.push_back(s); });
        net->lobby_updated.connect([this](const std::vector<RoomRecord>& r) { listings.push_back(r); });
    }

    ::zorps::testing::TempDir dir{"zorps_net"};
    SceneTree tree;
    Settings* settings = nullptr;
    Game* game = nullptr;
    Net* net = nullptr;
    std::vector<std::string> chat;
    int connected = 0, disconnected = 0, started = 0;
    std::vector<nlohmann::json> configs, states;
    std::vector<std::pair<int, int>> rosters;
    std::vector<int> joined, left;
    std::vector<std::vector<RoomRecord>> listings;
};

// A TCP port nobody listens on right now (the system's pick, released again).
inline int free_port() {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::acceptor a(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return a.local_endpoint().port();
}

// Steps every tree a frame at a time until `done` holds; false after `limit`.
inline bool pump_trees(const std::vector<SceneTree*>& trees, const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        for (SceneTree* t : trees) t->step(1);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Steps them a little longer, for checks that something did not happen.
inline void settle_trees(const std::vector<SceneTree*>& trees, int frames = 40) {
    for (int i = 0; i < frames; ++i) {
        for (SceneTree* t : trees) t->step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace zorps::test
