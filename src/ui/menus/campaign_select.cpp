/*
 * Fills a menu list with the campaign's missions and keeps their ids in the same order, so that
 * the row the player picks can be turned back into the id the game starts.
 */
#include "ui/menus/campaign_select.hpp"

#include <memory>

#include "engine/ui/item_list.hpp"
#include "modes/campaign.hpp"
#include "services/game.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"

namespace zorps {

CampaignSelect::CampaignSelect() : ModeSelectScreen("CampaignSelect", "Campaign") {}

void CampaignSelect::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<CampaignSelect>(); });
}

void CampaignSelect::fill_list(ItemList& list) {
    list.clear();
    _ids.clear();
    for (const MissionRecord& m : Campaign::list_missions()) {
        list.add_item(m.title + " \u2014 " + m.briefing);
        _ids.push_back(m.id);
    }
}

// False means nothing was started: there was no Game, or the row, such as -1, has no id.
bool CampaignSelect::start_row(int row) {
    Game* game = services::game(*this);
    if (game == nullptr || row < 0 || row >= static_cast<int>(_ids.size())) return false;
    game->start_campaign_mission(_ids[static_cast<std::size_t>(row)]);
    return true;
}

}  // namespace zorps
