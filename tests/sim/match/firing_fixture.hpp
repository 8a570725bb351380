#pragma once

#include <memory>
#include <string>

#include "ai/zorp_ai.hpp"
#include "match_fixture.hpp"
#include "services/audio_bus.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"

namespace zorps::testing {

// A started local match whose computer opponent holds still, so a test fires by hand.
class FiringMatch : public MatchWorld {
protected:
    void SetUp() override {
        MatchWorld::SetUp();
        audio = tree.root().add_child(std::make_unique<AudioBus>());
    }

    MatchController* start() {
        MatchController* made = start_local(2);
        run_start_up(made);
        if (ZorpAI* ai = ZorpAI::of(*made)) ai->set_process(false);
        mc = made;
        return made;
    }

    ZorpActor* active() const { return mc->active_creature(); }
    TurnMachine::State state() const { return mc->turn_machine()->state; }

    // Fires `weapon_id` with the active creature as a release of the fire key would.
    bool fire(const std::string& weapon_id, double charge = 1.0) {
        mc->set_selected_weapon_id(weapon_id);
        return testing::MatchProbe::fire_selected(*mc, active(), charge);
    }

    // Steps until the turn has passed to another creature (or the match is over), at most `frames`.
    bool run_until_next_turn(int frames = 60 * 30) {
        const int turns = mc->turn_machine()->turn_count;
        for (int i = 0; i < frames; ++i) {
            tree.step(1);
            if (mc->turn_machine()->state == TurnMachine::State::MATCH_OVER) return true;
            if (mc->turn_machine()->turn_count != turns) return true;
        }
        return false;
    }

    AudioBus* audio = nullptr;
    MatchController* mc = nullptr;
};

}  // namespace zorps::testing
