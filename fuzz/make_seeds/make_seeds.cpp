// Writes a seed corpus for every fuzz target into <out>/<target>/, each seed a file the game
// itself writes (settings, roster, custom schemes, ladder progress, a cached map and its side
// file, a map editor picture, a sound), so the fuzzer starts from inputs the readers accept.
#include <httplib.h>

#include <cmath>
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
#include "tests/support/match_services.hpp"
#include "modes/deathmatch_mode.hpp"
#include "services/settings.hpp"
#include "services/zorps_api.hpp"
#include "services/teams.hpp"
#include "sim/maps/map_layouts.hpp"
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
            const char* method;
            const char* path;
            std::string body;
        };
        const std::string account =
            R"({"email":"seed@example.invalid","password":"correct horse battery","display_name":"Seed"})";
        const Exchange exchanges[] = {
            {0, 0, "POST", "register.php", account},
            {1, 0, "POST", "login.php", R"({"email":"seed@example.invalid","password":"correct horse battery"})"},
            {2, 1, "GET", "me.php", ""},
            {7, 2, "GET", "matches_list.php", ""},
            {13, -1, "GET", "lobby.php", ""},
            {14, -1, "POST", "lobby.php",
             R"({"name":"Seed room","host":"127.0.0.1","port":24680,"mode":"enet","max_players":2,"players":1,"version":"0.4.14"})"},
            {16, -1, "POST", "client_log.php", R"({"entries":[{"t":"2026-12-31 10:00:00","level":"I","tag":"boot","msg":"hello"}]})"},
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
    std::printf("fuzz_seeds: %d seeds in %s\n", g_written, out.string().c_str());
    return 0;
}
