#pragma once

#include "ui/menus/mode_select_screen.hpp"

namespace zorps {

// Lists the training lessons in their own order and starts the chosen one.
class TrainingSelect : public ModeSelectScreen {
public:
    static constexpr const char* SCENE_PATH = "scenes/menus/training_select";

    TrainingSelect();
    static void register_screen();

protected:
    void fill_list(ItemList& list) override;
    bool start_row(int row) override;
};

}  // namespace zorps
