#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/scene/node.hpp"

namespace zorps {

class MatchController;

// One training lesson in its match. This version selects the lesson's weapon and places the
// practice targets; the lesson tip on screen comes with the training screens.
class TrainingMode : public Node {
public:
    struct Lesson {
        std::string_view id;
        std::string_view title;
        std::string_view weapon;  // "" for none
        int targets;
    };
    static constexpr std::array<Lesson, 7> LESSONS{{
        {"aim_basics", "Aim Basics", "spore_bazooka", 2},
        {"movement", "Movement", "", 0},
        {"pilus_rope", "Swing Rope", "pilus_rope", 0},
        {"grenade_fuse", "Grenade Fuse", "culture_grenade", 2},
        {"shotgun_two_shot", "Shotgun", "serum_shotgun", 2},
        {"blowtorch", "Blowtorch", "enzyme_torch", 0},
        {"girder", "Girder", "scaffold", 0},
    }};

    TrainingMode();

    // The lesson of that id; "aim_basics" for an unknown one.
    static const Lesson& lesson(std::string_view lesson_id);

    void setup(MatchController* controller, std::string_view lesson_id);

    std::string lesson_id;
};

}  // namespace zorps
