#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "ai/zorp_ai.hpp"
#include "engine/core/random.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "services/settings.hpp"
#include "services/teams.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "tests/support/match_probe.hpp"
#include "tests/support/match_services.hpp"

namespace zorps::testing {

class HeadlessMatch;

// How a headless match runs besides its seed and levels.
struct HeadlessMatchOptions {
    bool audio = true;
    // Seconds of the n-th drawn frame (from 0); empty: exactly one physics tick each.
    std::function<double(std::uint64_t)> frame_time;
    // Called inside the tick each turn starts in, once the turn machine has begun it.
    std::function<void(HeadlessMatch&, Node*)> on_turn_started;
};

// A whole match between two computer teams on a headless tree, through the game's own service
// set (audio included unless left out) and no window. A local match has the player's team first;
// here the computer opponent plays that team's turns too, at its own level, through the same
// public entry the turn hooks use, handed over inside the tick the turn starts in. Each drawn
// frame takes `frame_time(frame)` seconds (one physics tick unless told), so a run may play at
// any frame rate. No test framework, so benchmarks use it as well.
class HeadlessMatch {
public:
    using Options = HeadlessMatchOptions;

    // `folder` must exist and hold nothing the match should read; user data goes there.
    HeadlessMatch(const std::filesystem::path& folder, std::uint64_t seed, int first_level, int second_level,
                  Options options = {})
        : _first_level(first_level), _options(std::move(options)), _entropy(seed) {
        set_user_data_dir(folder / "user");
        std::filesystem::create_directories(folder / "user");
        std::filesystem::create_directories(folder / "res");
        set_resource_roots({folder / "res"});
        const MatchServices match_services = MatchServices::game_set(tree, folder / "user", _options.audio);
        settings = match_services.settings;
        game = match_services.game;
        teams = match_services.teams;
        match_services.set_up_local_match();
        game->local_ai_difficulty = second_level;
        game->rng.set_seed(seed);
    }
    ~HeadlessMatch() { set_resource_roots({}); }
    HeadlessMatch(const HeadlessMatch&) = delete;
    HeadlessMatch& operator=(const HeadlessMatch&) = delete;

    // Builds the match and runs its start-up; false when it did not finish.
    bool start(int max_frames = 1200) {
        auto scene = std::make_unique<MatchController>();
        MatchController* made = scene.get();
        // The turn machine is made in the start-up, before its first turn: listen from there on.
        made->_trace = [this, made](std::string_view step) {
            // The opponent steers the player's team too, through the same pad as its own teams.
            if (step == "ai" && ZorpAI::of(*made) != nullptr && !made->match_teams().empty())
                made->set_team_intent_source(made->match_teams().front().id, &ZorpAI::of(*made)->pad);
            if (step != "turn_machine" || made->turn_machine() == nullptr) return;
            made->turn_machine()->turn_started.connect(made->handle(), [this](Node* node) { _on_turn_started(node); });
        };
        mc = static_cast<MatchController*>(tree.set_current_scene(std::move(scene)));
        for (int i = 0; i < max_frames && !mc->startup_finished(); ++i) frame();
        return mc->startup_finished() && mc->turn_machine() != nullptr && ZorpAI::of(*mc) != nullptr;
    }

    bool over() const {
        const TurnMachine* tm = mc != nullptr ? mc->turn_machine() : nullptr;
        return tm == nullptr || tm->state == TurnMachine::State::MATCH_OVER;
    }
    // Steps until the match is over or `max_seconds` of match time have passed.
    void run(double max_seconds) {
        const double end = tree.physics_now() + max_seconds;
        while (!over() && tree.physics_now() < end) frame();
    }
    // One drawn frame of the run's frame time.
    void frame() {
        const double dt = _options.frame_time ? _options.frame_time(_frames) : SceneTree::PHYSICS_DT;
        ++_frames;
        tree.iteration(dt);
    }
    int winner() const { return mc != nullptr ? mc->match_winner_id() : TurnMachine::NO_RESULT; }
    int turns() const {
        const TurnMachine* tm = mc != nullptr ? mc->turn_machine() : nullptr;
        return tm != nullptr ? tm->turn_count : 0;
    }
    // The team the player's slot put first: the one `first_level` plays.
    int first_team_id() const {
        return mc != nullptr && !mc->match_teams().empty() ? mc->match_teams().front().id : -1;
    }

    SceneTree tree;
    Settings* settings = nullptr;
    Game* game = nullptr;
    Teams* teams = nullptr;
    MatchController* mc = nullptr;

private:
    void _on_turn_started(Node* node) {
        if (_options.on_turn_started) _options.on_turn_started(*this, node);
        auto* z = dynamic_cast<ZorpActor*>(node);
        if (z == nullptr || mc == nullptr || testing::MatchProbe::team_is_ai(*mc, z->team_id())) return;
        // As the turn hooks hand a computer team its turn: once the turn change has finished.
        tree.call_deferred(*mc, [this, ref = NodeRef<ZorpActor>(z)] {
            if (ZorpActor* zz = ref.get(); zz != nullptr && ZorpAI::of(*mc) != nullptr)
                ZorpAI::of(*mc)->take_turn(mc, zz, _first_level);
        });
    }

    int _first_level;
    Options _options;
    std::uint64_t _frames = 0;
    // The match start-up mixes fresh entropy into its seed; fixed here, a seed is one match.
    ScopedFixedEntropy _entropy;
};

}  // namespace zorps::testing
