#pragma once

#include <string>
#include <vector>

#include "ui/menus/mode_select_screen.hpp"

namespace zorps {

// Lists the campaign missions and starts the chosen one.
class CampaignSelect : public ModeSelectScreen {
public:
    static constexpr const char* SCENE_PATH = "scenes/menus/campaign_select";

    CampaignSelect();
    static void register_screen();

    const std::vector<std::string>& mission_ids() const { return _ids; }

protected:
    void fill_list(ItemList& list) override;
    bool start_row(int row) override;

private:
    std::vector<std::string> _ids;
};

}  // namespace zorps
