#pragma once

#include <map>
#include <memory>
#include <string>

#include "ai/ai_pad.hpp"
#include "engine/core/random.hpp"
#include "engine/core/vec2.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/task.hpp"
#include "sim/match/match_opponent.hpp"

namespace zorps {

class AiMatchHost;
class MatchController;
class ZorpActor;

// The computer opponent: plays the turn of a computer team's creature the way a player would.
// It thinks, may run to a supply crate, picks an enemy, may step to a new spot, plans a shot,
// swings its aim over, names the weapon and fires, and fires again while the weapon still has
// shots in the turn. It walks, faces and jumps only through its pad, which the match reads as
// the team's intents like any player's, sets the creature's facing and aim, and fires only
// through the match's `fire_ai_weapon`. One per match, a child of the match controller; a turn
// is one coroutine on this node that waits on physics ticks, and it never ends a turn
// itself: the turn machine does after the shot, the retreat or the clock.
class ZorpAI : public Node, public MatchOpponent {
public:
    ZorpAI();
    ~ZorpAI() override;

    // Makes every match's computer opponent one of these: called once at start-up.
    static void register_opponent();
    // The opponent a match fields, or null.
    static ZorpAI* of(const MatchController& match);

    // --- what the match asks of it (MatchOpponent) ---
    IntentSource& opponent_intents() override { return pad; }
    // Plays the turn against the match it is a child of.
    void play_turn(ZorpActor& zorp, int level) override;
    // Switched off while held: a turn it plays waits.
    void hold(bool held) override { set_process(!held); }

    // Plays `zorp`'s turn at `difficulty` (clamped to 1..5). Ignored while a turn still runs.
    void take_turn(MatchController* match_controller, ZorpActor* zorp, int difficulty);
    // The same against any match host; the opponent keeps the host for this turn.
    void take_turn(std::unique_ptr<AiMatchHost> host, ZorpActor* zorp, int difficulty);

    bool is_running() const { return _running; }

    // What the opponent's turn asks of its creature; the match takes it as the computer teams'
    // intents, a step at a time.
    AiPad pad;
    // The weapon this opponent last fired for each team, for the whole match.
    std::map<int, std::string> _last_weapon_by_team;

private:
    Task<void> _play(NodeRef<ZorpActor> zorp, int level);
    Task<void> _run_turn(NodeRef<ZorpActor> zorp, int level);
    // Waits physics time; while the opponent is switched off (the elimination card) its turn holds.
    Task<void> _wait(double seconds);
    Task<void> _ease_aim(NodeRef<ZorpActor> zorp, double target_angle, double duration);

    bool _can_act(const ZorpActor* zorp) const;
    void _begin_ai_drive(ZorpActor& zorp);
    void _clear_ai_drive(ZorpActor* zorp);
    void _face(ZorpActor& zorp, Vec2 delta);
    void _focus_camera(ZorpActor* zorp, bool snap = false);
    void _ai_banner(ZorpActor* zorp, const std::string& text, double seconds = 1.0);
    // The target's angle in degrees from `from`, taken as (|dx|, dy).
    static double _angle_to(Vec2 from, Vec2 to, double dy_scale = 1.0);

    std::unique_ptr<AiMatchHost> _host;
    bool _running = false;
};

}  // namespace zorps
