#include <gtest/gtest.h>

#include "net/online_companion.hpp"
#include "services/game.hpp"
#include "services/net.hpp"
#include "tests/support/net_player.hpp"

namespace zorps {
namespace {

// Leaving an online match (the pause exit, the results' continue) ends the connection as well
// as the session, so the other peers hear that this player left.
TEST(LeaveOnlineGame, ClosesTheConnectionAndTheSession) {
    test::NetPlayer host, guest;
    const int port = test::free_port();
    ASSERT_EQ(host.net->host_match(port), 0);
    ASSERT_EQ(guest.net->join_match("127.0.0.1", port), 0);
    ASSERT_TRUE(test::pump_trees({&host.tree, &guest.tree}, [&] { return guest.connected == 1; }));
    guest.game->online_match_config = nlohmann::json{{"seed", 5}};

    OnlineCompanion::leave_session(guest.tree.root(), *guest.game);
    EXPECT_EQ(guest.net->peer, nullptr);
    EXPECT_FALSE(guest.game->is_online);
    EXPECT_TRUE(guest.game->online_match_config.empty());
    ASSERT_TRUE(test::pump_trees({&host.tree}, [&] { return host.left.size() == 1; }));
    EXPECT_EQ(host.net->connected_peer_count(), 1);
}

TEST(LeaveOnlineGame, WithoutTheNetworkServiceOnlyTheSessionEnds) {
    SceneTree tree;
    ::testing::internal::CaptureStdout();
    Game* game = tree.root().add_child(std::make_unique<Game>());
    ::testing::internal::GetCapturedStdout();
    game->is_online = true;
    OnlineCompanion::leave_session(tree.root(), *game);
    EXPECT_FALSE(game->is_online);
}

}  // namespace
}  // namespace zorps
