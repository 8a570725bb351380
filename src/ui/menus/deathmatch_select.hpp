#pragma once

#include <string>

#include "ui/menus/mode_select_screen.hpp"

namespace zorps {

// Lists the ten ladder ranks, the locked ones greyed out, and starts an unlocked one. The lock
// state is read from the progress file each time the screen is entered.
class DeathmatchSelect : public ModeSelectScreen {
public:
    static constexpr const char* SCENE_PATH = "scenes/menus/deathmatch_select";

    DeathmatchSelect();
    static void register_screen();

    // "Rank 2 — 1 AI teams, difficulty 1 (locked)".
    static std::string row_text(int rank, bool locked);

protected:
    void fill_list(ItemList& list) override;
    bool start_row(int row) override;
};

}  // namespace zorps
