#pragma once

namespace zorps {

class SceneTree;

// Every screen the game has built so far, put into the screen registry once before the first
// screen opens.
void register_screens();

// Opens the first screen on a tree whose services exist: until the menus are built, a quick
// game against the computer. False when the game service is missing.
bool open_first_screen(SceneTree& tree);

}  // namespace zorps
