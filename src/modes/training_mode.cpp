/*
 * Turns a match into one lesson for a lone human creature. shape_teams cuts the teams down and
 * picks the scheme, while begin_match takes the lesson id from the game and passes it to setup,
 * which gives the parent match its weapon, tip and targets. Without a MatchController as parent,
 * setup does nothing.
 */
#include "modes/training_mode.hpp"

#include <memory>
#include <string>

#include "modes/match_note.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/match_controller.hpp"

namespace zorps {

TrainingMode::TrainingMode() : Node("TrainingMode") {}

const TrainingMode::LessonRecord& TrainingMode::lesson(std::string_view lesson_id) {
    for (const LessonRecord& l : LESSONS)
        if (l.id == lesson_id) return l;
    return LESSONS[0];
}

void TrainingMode::setup(MatchController* mc, std::string_view id) {
    if (mc == nullptr) return;
    const LessonRecord& l = lesson(id);
    lesson_id = std::string(l.id);
    mc->set_selected_weapon_id(std::string(l.weapon));
    _add_tip(*mc, l);
    if (l.targets > 0) _spawn_targets(mc, l.targets);
}

bool TrainingMode::shape_teams(std::vector<TeamRecord>& teams, std::string& scheme_id) {
    if (teams.empty()) return false;
    // A copy, because assigning teams below destroys the element front() refers to.
    TeamRecord trainee = teams.front();
    trainee.is_ai = false;
    trainee.zorp_names = trainee.zorp_names.empty() ? std::vector<std::string>{"Trainee"}
                                                    : std::vector<std::string>{trainee.zorp_names.front()};
    teams = {trainee};
    scheme_id = "training";
    return true;
}

Task<void> TrainingMode::begin_match() {
    const Game* game = services::game(*this);
    // A parent of another type casts to null and setup returns at once; without a game the empty
    // id falls back to the first lesson.
    setup(dynamic_cast<MatchController*>(parent()), game != nullptr ? game->campaign_mission_id : std::string());
    co_return;
}

void TrainingMode::_add_tip(MatchController& mc, const LessonRecord& l) {
    const std::string title = l.title.empty() ? std::string("Training") : std::string(l.title);
    MatchNote{std::string(TIP_NODE), title + "\n" + std::string(l.tip), {620.0, 72.0}, 20, Color{0.7, 1.0, 0.7}}
        .add_to(mc);
}

void TrainingMode::_spawn_targets(MatchController* mc, int count) {
    for (int i = 0; i < count; ++i) {
        auto target = std::make_unique<ZorpActor>("Target" + std::to_string(i + 1));
        target->set_identity({.team_id = 1,
                              .zorp_name = "Target " + std::to_string(i + 1),
                              .team_color = Color{0.95, 0.35, 0.25}});
        target->exempt_from_turns();
        if (const PixelTerrain* terrain = mc->terrain()) target->set_water_line(terrain->water_line_y);
        // For i = 0 and 1 the first argument is 3 and 5.
        target->set_position(mc->mode_host().spawn_position(2 * i + 3, 7));
        // The match owns the target from here on: target is empty after the move, so the returned
        // pointer is the one to use.
        ZorpActor* t = mc->add_child(std::move(target));
        t->died.connect(mc->handle(), [mc](ZorpActor* z) { mc->mode_host().handle_death(z); });
    }
}

}  // namespace zorps
