#pragma once

namespace zorps {

class SceneTree;
struct AppOptions;

// Every screen the game has built so far, put into the screen registry once before the first
// screen opens.
void register_screens();
// The players and companions every match fields from then on: its view (the HUD), the computer
// opponent, the online link and the modes' companions. Part of register_screens.
void register_match_players();

// Opens the boot screen on a tree whose services exist. False when the game service is missing.
bool open_first_screen(SceneTree& tree);

// The whole game for parsed options: services, the first screen, the main loop. Returns the
// process's exit code. With no frame to run and a screenshot asked for, the first screen is still
// opened and pictured, or the run fails with a message.
int run_game(const AppOptions& options);

}  // namespace zorps
