#pragma once

#include <optional>
#include <string>

#include "engine/scene/task.hpp"
#include "engine/core/vec2.hpp"
#include "services/match_config_record.hpp"
#include "sim/maps/layout_record.hpp"
#include "sim/maps/theme_record.hpp"

namespace zorps {

class MatchController;
class Node;
class ZorpActor;
struct InputEvent;

// Builds every match object in a fixed order when the match scene enters the tree, and picks
// the match's layout and weather.
class MatchStartup {
public:
    explicit MatchStartup(MatchController& mc) : _mc(mc) {}

    Task<void> _run_start_up();
    LayoutRecord _pick_match_layout();
    std::string _pick_match_weather(const ThemeRecord& theme);
    // Hides the reveal: a headless display, the web build.
    bool _reveal_allowed() const;
    // The part's state, read by the hub, the other parts and the tests.
    bool startup_done() const { return _startup_done; }

private:
    // The companion's shared configuration, asked afresh at each use as the start-up reaches it.
    std::optional<MatchConfigRecord> _shared_config() const;

    bool _startup_done = false;
    MatchController& _mc;
};

}  // namespace zorps
