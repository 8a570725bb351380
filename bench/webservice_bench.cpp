/*
 * Times two GET requests, each through a real HTTP client to a service in the same process. Both
 * use one shared fixture, whose constructor signs up two players, opens and joins a match and
 * submits its terrain. Those steps depend on each other: the host's token opens the match, and the
 * reply to that supplies the uid and invite code the later calls send. The timed loop then asks
 * with the host's token and reports the size of the last reply beside the time.
 */
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/base64.hpp"
#include "engine/core/random.hpp"
#include "engine/io/png_writer.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "webservice/local_web_service.hpp"

namespace {

using namespace zorps;
using json = nlohmann::json;

// The web service on loopback with one signed-in player and one match in play whose checkpoint
// carries a generated 3600 x 900 terrain, as real turn submissions leave it.
struct Fixture {
    Fixture() {
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);  // as libcurl in the game
        token = sign_up("host@bench.test");
        const std::string guest = sign_up("guest@bench.test");
        auto r = post("match_create.php", R"({"game_version":"bench","config":{"seed":1}})", token);
        const json match = json::parse(r)["match"];
        uid = match["uid"];
        post("match_join.php", json{{"invite_code", match["invite_code"]}, {"uid", ""}}.dump(), guest);

        PixelTerrain terrain;
        terrain.auto_generate = false;
        terrain.layout_profile = MapLayouts::get_layout("twin_shores");
        terrain.water_line_y = 840;
        RandomNumberGenerator rng(7);
        terrain.generate_hills(3600, 900, rng);
        // Refers to the image inside terrain, so terrain must stay alive until the PNG is encoded.
        const Image& img = *terrain.image();
        // The span covers stride times height, including any padding at the row ends; the stride
        // is passed as well so the encoder can find where each row starts.
        terrain_b64 = base64_encode(encode_png_rgba({img.data(), img.stride() * img.height()}, img.width(),
                                                    img.height(), img.stride()));
        json checkpoint = {{"wind", 0.3}, {"water", 840.0}, {"turn_count", 1}, {"zorps", json::array()}};
        for (int i = 0; i < 8; ++i)
            checkpoint["zorps"].push_back({{"team", i % 2}, {"name", "Zorp " + std::to_string(i)}, {"x", 100.0 * i},
                                           {"y", 400.0}, {"hp", 100.0}, {"alive", true}, {"state", 0}});
        const json submit = {{"uid", uid}, {"action", {{"type", ""}}}, {"checkpoint", checkpoint},
                             {"terrain_b64", terrain_b64}};
        // The opening checkpoint, then the first turn: the match then holds the terrain twice,
        // in its checkpoint and in the base checkpoint the replay starts from.
        post("turn_submit.php", submit.dump(), token);
        post("turn_submit.php", submit.dump(), token);
    }
    std::string sign_up(const std::string& email) {
        return json::parse(post("register.php", json{{"email", email}, {"password", "benchmark"}}.dump(), ""))["token"];
    }
    // Returns the reply body whatever its status, or an empty string when no reply came. Parsing
    // that empty string throws, so a sign-up or match creation that gets no reply stops the setup.
    // The token header is left out for an empty token, as in registration.
    std::string post(const std::string& ep, const std::string& body, const std::string& tok) {
        httplib::Headers h;
        if (!tok.empty()) h.emplace("X-API-Token", tok);
        auto r = client.Post("/zorps/api/" + ep, h, body, "application/json");
        return r ? r->body : std::string();
    }

    // Must stay above client, whose initialiser reads service.port(): members are built in the
    // order declared. They are destroyed in reverse, so the client goes before the service.
    web::LocalWebService service;
    httplib::Client client{"127.0.0.1", service.port()};
    std::string token, uid, terrain_b64;
};

// Built on first use and then shared, so the sign-ups and terrain generation happen once,
// whichever benchmark runs first.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void get(benchmark::State& state, const std::string& path) {
    // Fetched before the loop, so building the fixture is not counted in the request time.
    Fixture& f = fixture();
    const httplib::Headers h = {{"X-API-Token", f.token}};
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto r = f.client.Get(path, h);
        // The result is tested before its status, since a failed transfer has no response to read.
        // After SkipWithError the loop has to be left by hand.
        if (!r || r->status != 200) {
            state.SkipWithError("request failed");
            break;
        }
        bytes = r->body.size();
        benchmark::DoNotOptimize(r->body.data());
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}

void BM_Me(benchmark::State& s) { get(s, "/zorps/api/me.php"); }
void BM_MatchGetWithTerrainCheckpoint(benchmark::State& s) {
    // Reported next to reply_bytes to show how much of the reply the terrain text accounts for.
    s.counters["terrain_b64_bytes"] = static_cast<double>(fixture().terrain_b64.size());
    get(s, "/zorps/api/match_get.php?uid=" + fixture().uid);
}

BENCHMARK(BM_Me)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_MatchGetWithTerrainCheckpoint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
