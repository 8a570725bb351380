/*
 * Lists the ladder ranks from 1 to the maximum, marks the locked ones, and starts the chosen rank
 * if it is unlocked. Rows and ranks are tied by position alone, row 0 being rank 1, so the list
 * has to stay in rank order without gaps.
 */
#include "ui/menus/deathmatch_select.hpp"

#include <memory>

#include "engine/ui/item_list.hpp"
#include "modes/deathmatch_mode.hpp"
#include "services/game.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"

namespace zorps {

DeathmatchSelect::DeathmatchSelect() : ModeSelectScreen("DeathmatchSelect", "Ladder") {}

void DeathmatchSelect::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<DeathmatchSelect>(); });
}

std::string DeathmatchSelect::row_text(int rank, bool locked) {
    const LadderRank cfg = DeathmatchMode::rank_config(rank);
    return cfg.title + " \u2014 " + std::to_string(cfg.enemy_count) + " AI teams, difficulty " +
           std::to_string(cfg.ai_difficulty) + (locked ? " (locked)" : "");
}

void DeathmatchSelect::fill_list(ItemList& list) {
    list.clear();
    const int highest = DeathmatchMode::highest_unlocked();
    for (int rank = 1; rank <= DeathmatchMode::MAX_RANK; ++rank) {
        // With 3 as the highest unlocked, rank 3 is open and rank 4 is locked.
        const bool locked = rank > highest;
        list.add_item(row_text(rank, locked), locked);
    }
}

bool DeathmatchSelect::start_row(int row) {
    const int rank = row + 1;
    Game* game = services::game(*this);
    // Asks for the lock state again instead of relying on the list.
    if (game == nullptr || !DeathmatchMode::is_unlocked(rank)) return false;
    game->start_deathmatch(rank);
    return true;
}

}  // namespace zorps
