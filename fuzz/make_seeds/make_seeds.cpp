// Writes a seed corpus for every fuzz target into <out>/<target>/, each seed a file the game
// itself writes (settings, roster, custom schemes, ladder progress, a cached map and its side
// file, a map editor picture, a sound), so the fuzzer starts from inputs the readers accept.
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/line_edit.hpp"
#include "fuzz/fuzz_support.hpp"
#include "fuzz/running_match.hpp"
#include "modes/async_match.hpp"
#include "net/online_wire.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/world/supply_crate.hpp"
#include "engine/core/base64.hpp"
#include "tests/support/match_services.hpp"
#include "modes/deathmatch_mode.hpp"
#include "services/settings.hpp"
#include "services/zorps_api.hpp"
#include "services/game.hpp"
#include "services/net.hpp"
#include "services/net_calls.hpp"
#include "services/room_record.hpp"
#include "services/teams.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/match/player_intent.hpp"
#include "sim/maps/map_pool.hpp"
#include "tools/assetgen/audio.hpp"
#include "ui/editors/map_editor.hpp"
#include "ui/editors/scheme_editor.hpp"
#include "webservice/local_web_service.hpp"

namespace fs = std::filesystem;
using namespace zorps;

namespace {

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int g_written = 0;

// Steps the tree until the web call is answered, for at most 20 s.
ApiResult wait_for(SceneTree& tree, const ApiCall& call) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!call.done() && std::chrono::steady_clock::now() < end) {
        tree.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return call.result();
}

// The remote call a data frame of the transport carries, and its bytes: the frame's tail, after
// its header.
std::optional<std::pair<net_calls::Call, std::span<const std::uint8_t>>> call_in_frame(const NetBytes& frame) {
    const std::span<const std::uint8_t> bytes(frame);
    for (std::size_t skip = 1; skip < bytes.size() && skip <= 16; ++skip)
        if (auto call = net_calls::decode_call(bytes.subspan(skip))) return std::make_pair(std::move(*call), bytes.subspan(skip));
    return std::nullopt;
}

// A room as the network service publishes it.
std::string published_room() {
    RoomRecord room;
    room.name = "Seed room";
    room.host = "127.0.0.1";
    room.port = 24680;
    room.players = 1;
    return room.to_publish_json().dump();
}

void put(const fs::path& out, const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(out / target);
    fuzz::write_bytes(out / target / name, bytes);
    ++g_written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT_DIR\n");
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]);
    const fs::path& user = fuzz::scratch_dir();

    {
        // Settings as saved by default and after the options screen changed them.
        SceneTree tree;
        Settings* s = tree.root().add_child(std::make_unique<Settings>(user / "settings.cfg"));
        s->save_settings();
        put(out, "settings", "default.cfg", read_all(user / "settings.cfg"));
        s->master_volume = 0.5;
        s->fullscreen = true;
        s->default_scheme_id = "pro";
        s->default_ai_difficulty = 5;
        s->api_base = "http://127.0.0.1:8080";
        s->save_settings();
        put(out, "settings", "changed.cfg", read_all(user / "settings.cfg"));
    }
    {
        // The roster the game seeds on a first start.
        SceneTree tree;
        Teams* t = tree.root().add_child(std::make_unique<Teams>(user / "teams.json"));
        t->save_teams();
        put(out, "teams", "seeded.json", read_all(user / "teams.json"));
    }
    {
        // Custom schemes made in the scheme editor.
        SceneTree tree;
        testing::MatchServices::add_to(tree, fuzz::scratch_dir());
        auto* editor = static_cast<SchemeEditor*>(tree.set_current_scene(std::make_unique<SchemeEditor>()));
        tree.step(1);
        const char* names[][3] = {{"Fast Fight", "15", "2"}, {"Long Siege", "120", "10"}};
        for (const auto& n : names) {
            editor->name_field()->set_text(n[0]);
            editor->turn_field()->set_text(n[1]);
            editor->retreat_field()->set_text(n[2]);
            editor->create_scheme();
        }
        put(out, "schemes", "custom.json", read_all(user / SchemeEditor::FILE_NAME));
    }
    {
        // The ladder's progress after wins.
        for (int rank : {1, 4, 10}) {
            DeathmatchMode::complete_rank(rank);
            put(out, "ladder", "rank_" + std::to_string(rank) + ".cfg", read_all(user / DeathmatchMode::PROGRESS_FILE));
        }
    }
    {
        // The campaign's own mission files.
        const auto dir = resolve_resource("resources/missions");
        if (dir)
            for (const std::string& name : list_files(*dir, ".json")) put(out, "mission", name, read_all(*dir / name));
    }
    {
        // Command lines as the scripts and the usage text write them.
        const std::vector<std::vector<std::string>> lines = {
            {"--headless", "--quit-after", "120", "--screenshot", "frame.png"},
            {"--user-data=/tmp/zorps_user", "--", "--skip-intro"},
            {"--quit-after=600", "--server", "--ws", "--port=7782", "--bind", "127.0.0.1"},
            {"--server", "--enet", "--port", "7777"},
        };
        int n = 0;
        for (const auto& line : lines) {
            std::string bytes;
            for (const std::string& word : line) bytes += (bytes.empty() ? "" : std::string(1, '\0')) + word;
            put(out, "command_line", "line_" + std::to_string(n++), bytes);
        }
    }
    {
        // Small maps baked as the pool bakes its cache, with their side files.
        const fs::path cache = user / "seed_cache";
        int n = 0;
        for (const LayoutRecord& layout : MapLayouts::all()) {
            if (n >= 4) break;
            const MapPool::BakedMap baked = MapPool::bake_map(layout.id, 7 + n, 240, 60);
            const std::string id = "baked_seed_" + std::to_string(n++);
            if (!MapPool::save_baked(baked.image, baked.water_line_y, layout.id, cache, id)) continue;
            put(out, "map_cache", id, read_all(cache / (id + ".json")) + "\n--png--\n" + read_all(cache / (id + ".png")));
        }
    }
    {
        // A map drawn and saved by the map editor.
        SceneTree tree;
        testing::MatchServices::add_to(tree, fuzz::scratch_dir());
        auto* editor = static_cast<MapEditor*>(tree.set_current_scene(std::make_unique<MapEditor>()));
        tree.step(1);
        editor->generate();
        editor->file_field()->set_text("seed_map");
        if (editor->save()) put(out, "map_editor", "seed_map.png", read_all(MapEditor::maps_dir() / "seed_map.png"));
    }
    {
        // Sounds as the resource maker writes them: a tone, a sweep, a click.
        for (int k = 0; k < 3; ++k) {
            assetgen::Wave w;
            w.rate = k == 2 ? 22050 : assetgen::RATE;
            const int n = 200 + 300 * k;
            for (int i = 0; i < n; ++i) w.samples.push_back(static_cast<float>(std::sin(i * (0.05 + 0.02 * k * i / n))));
            const std::vector<std::uint8_t> bytes = assetgen::encode_wav(w);
            put(out, "wav", "tone_" + std::to_string(k) + ".wav", std::string(bytes.begin(), bytes.end()));
        }
    }
    {
        // What the game's client sends the web service and what the service answers: the
        // request bodies (behind the byte that picks their endpoint) seed the service's target,
        // the replies (behind the byte that picks status and call) the client's.
        web::LocalWebService service;
        httplib::Client client("127.0.0.1", service.port());
        const std::string p = web::WebService::PREFIX;
        struct Exchange {
            int route;       // index in the webservice target's table
            int call;        // index of the api_reply target's call, -1: none
            int lobby;       // the lobby_reply target's choice: 0 the listing, 1 a publish, -1: none
            const char* method;
            const char* path;
            std::string body;
        };
        const std::string account =
            R"({"email":"seed@example.invalid","password":"correct horse battery","display_name":"Seed"})";
        const Exchange exchanges[] = {
            {0, 0, -1, "POST", "register.php", account},
            {1, 0, -1, "POST", "login.php", R"({"email":"seed@example.invalid","password":"correct horse battery"})"},
            {2, 1, -1, "GET", "me.php", ""},
            {7, 2, -1, "GET", "matches_list.php", ""},
            {14, -1, 1, "POST", "lobby.php", published_room()},
            {13, -1, 0, "GET", "lobby.php", ""},
            {16, -1, -1, "POST", "client_log.php", R"({"entries":[{"t":"2026-12-31 10:00:00","level":"I","tag":"boot","msg":"hello"}]})"},
        };
        std::string token;
        for (const Exchange& e : exchanges) {
            httplib::Headers headers;
            if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
            const httplib::Result res = std::string(e.method) == "GET"
                                            ? client.Get(p + e.path, headers)
                                            : client.Post(p + e.path, headers, e.body, "application/json");
            put(out, "webservice", std::string(e.path) + "_" + std::to_string(e.route),
                std::string(1, static_cast<char>(e.route)) + e.body);
            if (!res) continue;
            if (const auto j = nlohmann::json::parse(res->body, nullptr, false); j.is_object() && j.contains("token"))
                token = j["token"].get<std::string>();
            if (e.lobby >= 0) {
                constexpr int LOBBY_STATUSES[] = {200, 201, 400, 404, 500, 502};
                int status_index = 0;
                for (int i = 0; i < 6; ++i)
                    if (LOBBY_STATUSES[i] == res->status) status_index = i;
                put(out, "lobby_reply", std::string(e.path) + "_" + e.method,
                    std::string(1, static_cast<char>(status_index + 6 * e.lobby)) + res->body);
            }
            if (e.call < 0) continue;
            constexpr int STATUSES[] = {200, 201, 400, 401, 403, 404, 409, 500};
            int status_index = 0;
            for (int i = 0; i < 8; ++i)
                if (STATUSES[i] == res->status) status_index = i;
            put(out, "api_reply", std::string(e.path) + "_reply",
                std::string(1, static_cast<char>(status_index | (e.call << 3))) + res->body);
        }
    }
    {
        // The saved sign-in as the client writes it.
        SceneTree tree;
        ZorpsAPI::Options options;
        options.auth_file = user / ZorpsAPI::AUTH_FILE;
        options.api_base = "http://127.0.0.1:9/zorps/api";
        auto* api = tree.root().add_child(std::make_unique<ZorpsAPI>(options));
        api->accept_session(nlohmann::json{{"token", "0123456789abcdef0123456789abcdef"},
                                           {"user", {{"id", 7}, {"email", "seed@example.invalid"}, {"display_name", "Seed"}}}});
        put(out, "auth", "signed_in.cfg", read_all(user / ZorpsAPI::AUTH_FILE));
        tree.root().remove_child(api);
    }
    {
        // A host and a client of an online game on scripted links, each passed what the other
        // sent until both are quiet: the host's script (all the client sent it) and the client's
        // (all the host sent) seed the network service, each remote call carried the decoders.
        SceneTree host_tree, client_tree;
        host_tree.root().add_child(std::make_unique<Game>());
        client_tree.root().add_child(std::make_unique<Game>());
        auto host_script = std::make_shared<fuzz::LinkScript>();
        auto client_script = std::make_shared<fuzz::LinkScript>();
        Net* host = host_tree.root().add_child(std::make_unique<Net>());
        Net* client = client_tree.root().add_child(std::make_unique<Net>());
        auto* host_links = new fuzz::ScriptedLinks(true, host_script, net_calls::MAX_FRAME_BYTES);
        host->peer.reset(host_links);
        host->is_server = true;
        host->set_player_name("Seed Host");
        host->peer_names[TransportPeer::SERVER_ID] = host->player_name;
        auto* client_links = new fuzz::ScriptedLinks(false, client_script, net_calls::MAX_FRAME_BYTES);
        client->peer.reset(client_links);
        client->set_player_name("Seed Guest");
        std::vector<NetBytes> frames;
        const auto exchange = [&] {
            for (int round = 0; round < 16; ++round) {
                while (!host_script->done() && host->peer) host->poll_transport();
                while (!client_script->done() && client->peer) client->poll_transport();
                if (host_links->sent.empty() && client_links->sent.empty()) return;
                for (const auto& [link, frame] : host_links->sent) {
                    if (link == 0) client_script->frame(0, frame);
                    frames.push_back(frame);
                }
                for (const auto& [link, frame] : client_links->sent) {
                    host_script->frame(0, frame);
                    frames.push_back(frame);
                }
                host_links->sent.clear();
                client_links->sent.clear();
            }
        };
        host_script->link_up(0);
        client_script->link_up(0);
        exchange();
        client->set_ready(true);
        client->broadcast_chat("hello from the guest");
        exchange();
        host->set_ready(true);
        host->broadcast_chat("welcome");
        host->begin_match(host->build_match_config());
        put(out, "match_config", "from_host", host->match_config.dump());
        exchange();
        PlayerIntent intent;
        intent.move_axis = 1.0;
        intent.weapon = "spore_bazooka";
        intent.fire_held = true;
        nlohmann::json wire_intent;
        to_json(wire_intent, intent);
        client->send_intent(wire_intent);
        host->broadcast_state(nlohmann::json{{"type", "intent"}, {"intent", wire_intent}, {"from", 2}});
        exchange();
        put(out, "net_service", "host_session", std::string(1, '\0') + host_script->bytes);
        put(out, "net_service", "client_session", std::string(1, '\1') + client_script->bytes);
        // The host's script again with a second client that comes, and the first one leaving.
        fuzz::LinkScript busier = *host_script;
        busier.link_up(1);
        busier.link_down(0);
        put(out, "net_service", "host_two_clients", std::string(1, '\0') + busier.bytes);
        int n = 0;
        for (const NetBytes& frame : frames)
            if (const auto call = call_in_frame(frame))
                put(out, "net_codec", "call_" + std::to_string(n++), std::string(call->second.begin(), call->second.end()));
    }
    {
        // Records of an asynchronous match as a visit writes them, from a match in play (last:
        // it plays without the game's resources): the checkpoint with the terrain picture as a
        // PNG and as the Base64 text it travels as, one with mines and a crate, and the local
        // turn's last action as the match's companion records a shot and a skip.
        const std::unique_ptr<fuzz::RunningMatch> m = fuzz::RunningMatch::start();
        if (m) {
            MatchController* mc = m->mc;
            const std::string state = m->start_state.dump();
            const auto png = base64_decode(m->start_terrain_b64);
            if (png) put(out, "async_checkpoint", "start_png", state + "\n--png--\n" + std::string(png->begin(), png->end()));
            put(out, "async_checkpoint", "start_b64", state + "\n--b64--\n" + m->start_terrain_b64);
            const std::vector<ZorpActor*> zorps = m->tree.nodes_in_group_as<ZorpActor>("zorps");
            if (zorps.size() >= 2) {
                mc->weapon_host().spawn_mine({120.0, 60.0}, m->services.weapons->get_weapon("mine"), zorps[1], {}, true);
                if (SupplyCrate* crate = mc->mode_host().place_crate({260.0, 40.0}, CrateType::HEALTH, 1, true))
                    crate->payload = nlohmann::json{{"health", 25}};
                zorps[0]->set_health(41.5);
                put(out, "async_checkpoint", "mines_and_crate", AsyncSnapshot::export_checkpoint(*mc).dump());
                auto* am = mc->add_child(std::make_unique<AsyncMatch>());
                am->setup(mc);
                zorps[0]->aim_at(-30.0);
                am->record_fire(zorps[0], "spore_bazooka", 0.7);
                put(out, "async_action", "fire", am->pending_action.dump());
                am->record_skip(zorps[1], "skip");
                put(out, "async_action", "skip", am->pending_action.dump());
                am->record_fire(zorps[1], "culture_grenade", 0.4);
                put(out, "async_action", "grenade", am->pending_action.dump());

                // The match's record as the web service keeps it: made by one player, joined by
                // another, the first one's turn sent with its action and checkpoint.
                web::LocalWebService service;
                SceneTree players;
                ZorpsAPI* api[2];
                const char* names[2] = {"ann", "bob"};
                for (int i = 0; i < 2; ++i) {
                    ZorpsAPI::Options o;
                    o.auth_file = user / (std::string(names[i]) + "_auth.cfg");
                    o.api_base = service.base();
                    api[i] = players.root().add_child(std::make_unique<ZorpsAPI>(o));
                    api[i]->set_name(std::string("API_") + names[i]);
                    (void)wait_for(players, api[i]->register_account(std::string(names[i]) + "@example.invalid",
                                                                     "correct horse battery", names[i]));
                }
                const nlohmann::json config = {{"seed", 4242}, {"scheme_id", "beginner"}, {"map_theme", "classic"},
                                               {"layout_id", "twin_shores"}, {"weather", "clear"}};
                const ApiResult made = wait_for(players, api[0]->create_match(config));
                if (made.ok() && made["match"].is_object()) {
                    const std::string uid = made["match"].value("uid", "");
                    (void)wait_for(players, api[1]->join_match(made["match"].value("invite_code", "")));
                    const ApiResult joined = wait_for(players, api[0]->get_match(uid));
                    put(out, "async_record", "joined", joined.data.dump());
                    if (joined["match"].is_object() && joined["match"].contains("config"))
                        put(out, "match_config", "async_terms", joined["match"]["config"].dump());
                    (void)wait_for(players, api[0]->submit_turn(uid, am->pending_action, AsyncSnapshot::export_checkpoint(*mc),
                                                                AsyncSnapshot::export_terrain_b64(*mc)));
                    const ApiResult rec = wait_for(players, api[1]->get_match(uid));
                    put(out, "async_record", "after_turn", rec.data.dump());
                    // The same reply for the client's own call (status 200, the get_match call).
                    put(out, "api_reply", "match_get.php_reply", std::string(1, static_cast<char>(3 << 3)) + rec.data.dump());
                }
            }
        }
    }
    {
        // What the host of an online match sends while it runs (snapshots, and the terrain edits
        // and blasts of a shot), taken from the frames its network service sent: each remote
        // call's argument, and the lot as one list.
        const std::unique_ptr<fuzz::RunningMatch> m = fuzz::RunningMatch::start(fuzz::RunningMatch::Side::HOST);
        if (m) {
            auto* links = static_cast<fuzz::ScriptedLinks*>(m->net->peer.get());
            links->sent.clear();
            m->tree.step(30);
            const TurnMachine* tm = m->mc->turn_machine();
            if (ZorpActor* z = tm != nullptr ? tm->active_zorp_as<ZorpActor>() : nullptr) {
                z->aim_at(-40.0);
                m->mc->fire_ai_weapon(z, "spore_bazooka", 0.8);
            }
            m->tree.step(240);
            nlohmann::json all = nlohmann::json::array();
            std::set<std::string> kinds;
            for (const auto& [link, frame] : links->sent) {
                const auto call = call_in_frame(frame);
                if (!call || call->first.name != net_calls::STATE || !call->first.args[0].is_object()) continue;
                const nlohmann::json& message = call->first.args[0];
                const std::string kind = message.value("type", "");
                if (all.size() < 24) all.push_back(message);
                if (kinds.insert(kind).second) put(out, "online_snapshot", "first_" + kind, message.dump());
            }
            if (!all.empty()) put(out, "online_snapshot", "sequence", all.dump());
        }
    }
    {
        // What a client sends its host through a turn, one intent a physics step as the bridge
        // writes them: a walk, an aim, a weapon chosen, fire held and let go; and presses after
        // the shot.
        const double dt = SceneTree::PHYSICS_DT;
        online_wire::FireHold hold;
        nlohmann::json turn = nlohmann::json::array();
        for (int step = 0; step < 70; ++step) {
            PlayerIntent in;
            in.weapon = step < 40 ? "spore_bazooka" : "culture_grenade";
            in.move_axis = step < 10 ? 1.0 : 0.0;
            in.move_held = step < 10;
            in.aim_up = step >= 10 && step < 20;
            in.aim_point_set = step == 25;
            in.aim_point = {180.0, 60.0};
            in.fire_pressed = step == 30;
            in.fire_held = step >= 30 && step < 60;
            in.fire_released = step == 60;
            turn.push_back(online_wire::intent_to_wire(in, true, hold, dt));
        }
        put(out, "online_intent", "turn", turn.dump());
        put(out, "online_intent", "walk", turn[0].dump());
        put(out, "online_intent", "charging", turn[45].dump());
        PlayerIntent after;
        after.fire_pressed = true;
        after.fire_held = true;
        after.jump = true;
        put(out, "online_intent", "after_the_shot", online_wire::intent_to_wire(after, false, hold, dt).dump());
    }
    std::printf("fuzz_seeds: %d seeds in %s\n", g_written, out.string().c_str());
    return 0;
}
