/*
 * Fills the shared select screen with one row per training lesson and starts the lesson at the
 * chosen row.
 */
#include "ui/menus/training_select.hpp"

#include <memory>
#include <string>

#include "engine/ui/item_list.hpp"
#include "modes/training_mode.hpp"
#include "services/game.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"

namespace zorps {

TrainingSelect::TrainingSelect() : ModeSelectScreen("TrainingSelect", "Training") {}

void TrainingSelect::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<TrainingSelect>(); });
}

// Clearing first keeps a repeated fill from doubling the rows. Row i must stay LESSONS[i], because
// start_row indexes the table directly.
void TrainingSelect::fill_list(ItemList& list) {
    list.clear();
    for (const TrainingMode::LessonRecord& l : TrainingMode::LESSONS)
        list.add_item(std::string(l.title.empty() ? l.id : l.title) + " \u2014 " + std::string(l.tip));
}

// The range test comes before the cast, which would turn -1 into a huge index.
bool TrainingSelect::start_row(int row) {
    Game* game = services::game(*this);
    if (game == nullptr || row < 0 || row >= static_cast<int>(TrainingMode::LESSONS.size())) return false;
    game->start_training(std::string(TrainingMode::LESSONS[static_cast<std::size_t>(row)].id));
    return true;
}

}  // namespace zorps
