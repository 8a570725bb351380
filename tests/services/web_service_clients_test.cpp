#include <gtest/gtest.h>

#include "services/debug_log.hpp"
#include "services/net.hpp"
#include "tests/support/net_player.hpp"
#include "webservice/local_web_service.hpp"

namespace zorps {
namespace {

using test::NetPlayer;

// The lobby's room list against our own web service: publish, list, player counts, expiry.
TEST(NetLobbyService, PublishListAndCountAgainstTheWebService) {
    web::LocalWebService service;
    ASSERT_TRUE(service.running());
    NetPlayer host(service.base());
    NetPlayer other(service.base());

    host.net->publish_room("Ann's culture", "lan", 7777);
    ASSERT_TRUE(test::pump_trees({&host.tree}, [&] { return !host.net->room_id.empty() && !host.listings.empty(); }));
    ASSERT_EQ(host.listings.back().size(), 1u);
    EXPECT_EQ(host.listings.back()[0].name, "Ann's culture");
    EXPECT_EQ(host.listings.back()[0].id, host.net->room_id);

    host.net->update_room_players(3);
    test::settle_trees({&host.tree});
    other.net->refresh_lobby();
    ASSERT_TRUE(test::pump_trees({&other.tree}, [&] { return !other.listings.empty(); }));
    ASSERT_EQ(other.listings.back().size(), 1u);
    EXPECT_EQ(other.listings.back()[0].players, 3);
    EXPECT_EQ(other.listings.back()[0].host, "lan");
    EXPECT_EQ(other.listings.back()[0].address, "127.0.0.1");

    // A host that stops updating its room drops out of the list.
    service.advance(web::WebService::ROOM_TTL_SEC + 1);
    other.net->refresh_lobby();
    ASSERT_TRUE(test::pump_trees({&other.tree}, [&] { return other.listings.size() == 2; }));
    EXPECT_TRUE(other.listings.back().empty());
}

// The log's upload batches reach our web service and are kept there.
TEST(DebugLogService, UploadedBatchesAreStored) {
    web::LocalWebService service;
    ASSERT_TRUE(service.running());
    NetPlayer player(service.base());
    DebugLog::Options o;
    o.file = player.dir.path() / "zorps_debug.log";
    o.remote = true;
    o.api_base = service.base();
    o.echo_stdout = false;
    auto* log = player.tree.root().add_child(std::make_unique<DebugLog>(o));
    for (int i = 0; i < static_cast<int>(DebugLog::BATCH_MAX); ++i) log->info("boot", "line " + std::to_string(i));
    // The boot line and the forty more go as one batch on the next frame.
    ASSERT_TRUE(test::pump_trees({&player.tree}, [&] { return service.storage().log_entry_count() >= 41; }));
    EXPECT_EQ(service.storage().log_entry_count(), 41);
}

}  // namespace
}  // namespace zorps
