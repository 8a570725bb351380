#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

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
#include "tests/support/match_services.hpp"

namespace zorps::testing {

// A whole match between two computer teams on a headless tree: no window, no sound device,
// every wait on the tree's own clock. A local match has the player's team first; here the
// computer opponent plays that team's turns too, at its own level, through the same public
// entry the turn hooks use. No test framework, so benchmarks use it as well.
class HeadlessMatch {
public:
    // `folder` must exist and hold nothing the match should read; user data goes there.
    HeadlessMatch(const std::filesystem::path& folder, std::uint64_t seed, int first_level, int second_level)
        : _seed(seed), _first_level(first_level), _entropy(seed) {
        set_user_data_dir(folder / "user");
        std::filesystem::create_directories(folder / "user");
        std::filesystem::create_directories(folder / "res");
        set_resource_roots({folder / "res"});
        _previous_random = set_default_random(std::make_unique<RandomNumberGenerator>(seed ^ 0x9e3779b97f4a7c15ull));
        const MatchServices match_services = MatchServices::add_to(tree, folder / "user");
        settings = match_services.settings;
        game = match_services.game;
        teams = match_services.teams;
        match_services.set_up_local_match();
        game->local_ai_difficulty = second_level;
        game->rng.set_seed(seed);
    }
    ~HeadlessMatch() {
        set_default_random(std::move(_previous_random));
        set_resource_roots({});
    }
    HeadlessMatch(const HeadlessMatch&) = delete;
    HeadlessMatch& operator=(const HeadlessMatch&) = delete;

    // Builds the match and runs its start-up; false when it did not finish.
    bool start(int max_frames = 1200) {
        mc = static_cast<MatchController*>(tree.set_current_scene(std::make_unique<MatchController>()));
        for (int i = 0; i < max_frames && !mc->startup_finished(); ++i) tree.step(1);
        TurnMachine* tm = mc->turn_machine();
        if (!mc->startup_finished() || tm == nullptr || mc->ai_controller() == nullptr) return false;
        mc->ai_controller()->rng.set_seed(_seed * 2654435761u + 17);
        tm->turn_started.connect(mc->handle(), [this](Node* node) { _hand_to_computer(node); });
        // The opening turn started inside the start-up.
        if (Node* first = tm->active_zorp.get()) _hand_to_computer(first);
        return true;
    }

    bool over() const {
        const TurnMachine* tm = mc != nullptr ? mc->turn_machine() : nullptr;
        return tm == nullptr || tm->state == TurnMachine::State::MATCH_OVER;
    }
    // Steps until the match is over or `max_seconds` of match time have passed.
    void run(double max_seconds) {
        const double end = tree.now() + max_seconds;
        while (!over() && tree.now() < end) tree.step(1);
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
    void _hand_to_computer(Node* node) {
        auto* z = dynamic_cast<ZorpActor*>(node);
        if (z == nullptr || mc == nullptr || mc->_team_is_ai(z->team_id)) return;
        tree.call_deferred(*mc, [this, ref = NodeRef<ZorpActor>(z)] {
            if (ZorpActor* zz = ref.get(); zz != nullptr && mc->ai_controller() != nullptr)
                mc->ai_controller()->take_turn(mc, zz, _first_level);
        });
    }

    std::uint64_t _seed;
    int _first_level;
    // The match start-up mixes fresh entropy into its seed; fixed here, a seed is one match.
    ScopedFixedEntropy _entropy;
    std::unique_ptr<RandomSource> _previous_random;
};

}  // namespace zorps::testing
