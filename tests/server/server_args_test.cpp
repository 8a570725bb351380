/*
 * Checks how command-line words and an optional environment value become the server's transport,
 * port and bind address. Each table row gives its words to parse_server_args and hands the result
 * to choose_server_port with the environment text, so a row covers both steps. A separate test
 * covers the bind address.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/server_main.hpp"

namespace zorps {
namespace {

struct PortCase {
    std::vector<std::string> args;
    // Null stands for a variable that is not set. An empty string is set but unusable, and the
    // port then comes from the arguments.
    const char* env_port;
    bool websocket;
    int port;
};

class ServerPortChoice : public ::testing::TestWithParam<PortCase> {};

TEST_P(ServerPortChoice, FollowsTheArgumentsAndTheEnvironment) {
    const PortCase& c = GetParam();
    const ServerArgs args = parse_server_args(c.args);
    EXPECT_EQ(args.use_websocket, c.websocket);
    EXPECT_EQ(choose_server_port(args, c.env_port), c.port);
}

// The last transport word wins and also picks the default port, 7782 for WebSocket and 7777
// otherwise. With --port followed by --enet, the second word is consumed as the port value, so
// WebSocket stays on and the port falls back to 7782.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerPortChoice,
    ::testing::Values(
        PortCase{{}, nullptr, true, 7782},
        PortCase{{"--enet"}, nullptr, false, 7777},
        PortCase{{"--enet", "--ws"}, nullptr, true, 7782},
        PortCase{{"--ws", "--enet"}, nullptr, false, 7777},
        PortCase{{"--port", "9000", "--port=9100"}, nullptr, true, 9100},
        PortCase{{"--port", "9000", "--port=9100"}, "9200", true, 9200},
        PortCase{{"--port", "9000"}, " 9300\t", true, 9300},
        PortCase{{"--port", "9000"}, "70000", true, 9000},
        PortCase{{"--port", "9000"}, "90x", true, 9000},
        PortCase{{"--port", "9000"}, "", true, 9000},
        // The word after --port is taken whether or not it is a number.
        PortCase{{"--port", "abc"}, nullptr, true, 7782},
        PortCase{{"--port", "--enet"}, nullptr, true, 7782},
        PortCase{{"--enet", "--port"}, nullptr, false, 7777},
        PortCase{{"--port=+8000"}, nullptr, true, 8000},
        PortCase{{"--port=0"}, nullptr, true, 7782},
        PortCase{{"--enet", "--port=-5"}, nullptr, false, 7777},
        PortCase{{"--port=65536"}, nullptr, true, 7782},
        PortCase{{"--port=65535"}, nullptr, true, 65535},
        PortCase{{"--port=12a"}, nullptr, true, 7782},
        PortCase{{"--fast", "loud", "--enet"}, nullptr, false, 7777}));

TEST(ServerArgs, ListensOnLoopbackUnlessTold) {
    EXPECT_EQ(parse_server_args({}).bind_address, "127.0.0.1");
    EXPECT_EQ(parse_server_args({"--bind", "127.0.0.2"}).bind_address, "127.0.0.2");
    EXPECT_EQ(parse_server_args({"--bind=::1"}).bind_address, "::1");
}

}  // namespace
}  // namespace zorps
