#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/node.hpp"
#include "sim/match/match_companion.hpp"

namespace zorps {

class MatchController;
class ZorpActor;

// One training lesson in its match: the lesson's weapon already in hand, its tip on screen and,
// for the shooting lessons, two practice targets that take no turns.
class TrainingMode : public Node, public MatchCompanion {
public:
    struct LessonRecord {
        std::string_view id;
        std::string_view title;
        std::string_view tip;
        std::string_view weapon;  // "" for none
        int targets;
    };
    // The select screen lists the lessons in this order.
    static constexpr std::array<LessonRecord, 7> LESSONS{{
        {"aim_basics", "Aim Basics",
         "Aim up and down with W and S (or the arrow keys). Hold Space to charge, release to shoot.", "spore_bazooka",
         2},
        {"movement", "Movement",
         "Walk left and right with A and D. Press Enter to jump across the ridge, Backspace to flip backwards.", "", 0},
        {"pilus_rope", "Swing Rope",
         "Press F8 (or Tab) and choose the Swing Rope. Fire it at a ceiling, then swing across the gap with A "
         "and D.",
         "pilus_rope", 0},
        {"grenade_fuse", "Grenade Fuse",
         "Lob the grenade over the hill: it bounces and explodes when its fuse runs out, not when it lands.",
         "culture_grenade", 2},
        {"shotgun_two_shot", "Shotgun", "The shotgun fires two shots each turn: aim, press Space, then aim again.",
         "serum_shotgun", 2},
        {"blowtorch", "Blowtorch",
         "Aim first with W and S, then hold Space: the torch carves a straight tunnel in that direction.",
         "enzyme_torch", 0},
        {"girder", "Girder",
         "Choose the Girder, move the pointer where it should go, turn it with W and S and click to place it as "
         "cover.",
         "scaffold", 0},
    }};
    static constexpr std::string_view TIP_NODE = "TrainingTip";

    TrainingMode();

    // The lesson of that id; "aim_basics" for an unknown one.
    static const LessonRecord& lesson(std::string_view lesson_id);

    void setup(MatchController* controller, std::string_view lesson_id);

    // --- the match's companion (a child of the match) ---
    // The first creature of the first team alone, human, on the "training" scheme.
    bool shape_teams(std::vector<TeamRecord>& teams, std::string& scheme_id) override;
    // The game's lesson set up.
    Task<void> begin_match() override;
    bool wants_safe_layout(RandomNumberGenerator&) override { return true; }
    std::string spawn_mode(std::size_t) const override { return "sides"; }
    bool offers_elimination_card() const override { return false; }
    bool shows_results() const override { return false; }
    std::string results_exit_scene() const override { return "scenes/menus/training_select"; }

    std::string lesson_id;

private:
    void _add_tip(MatchController& mc, const LessonRecord& lesson);
    void _spawn_targets(MatchController* mc, int count);
};

}  // namespace zorps
