#pragma once

#include <string>

#include "engine/core/vec2.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/node_ref.hpp"
#include "sim/match/player_intent.hpp"

namespace zorps {

class PixelTerrain;
class ToolHost;
class ZorpActor;
struct WeaponRecord;

// What a "utility" weapon gives its creature instead of a shot: a small match object that
// reads the player's input at the physics rate and moves, carves or builds for the creature.
//
// The contract:
// - The host adds the tool as its own child (after the creatures, so a tool's tick follows its
//   creature's in the same tick), then calls setup() once. At most one tool is live.
// - After setup the host may still set the creature's input_enabled and clear its charging,
//   so a tool that wants charging on turns it on in its first tick.
// - A tool ends through its host (ToolHost: release_tool or on_channel_tool_finished), frees
//   itself, or is freed by the host. However it goes, leaving the match switches off every
//   creature flag the tool set and frees its busy marker, so no creature stays roped, jetting,
//   parachuting or tunnelling after its tool.
// - A tool reads only its creature's intent of the step (fire, skip, aim keys, the aim point),
//   which the creature took before its own tick, and the walking axis through the creature's
//   read_move_axis; whoever steers the team, the tool sees the same.
class ZorpTool : public Node2D {
public:
    NodeRef<ZorpActor> zorp;
    NodeRef<PixelTerrain> terrain;

    explicit ZorpTool(std::string name);
    ~ZorpTool() override;

    // Called once by the host right after adding the tool under its node. No tool reads the record.
    void setup(ZorpActor* creature, PixelTerrain* match_terrain, ToolHost* host, const WeaponRecord& weapon);

    // The host, null once its node is gone (or before setup).
    ToolHost* controller() const;
    // True once the tool has told its host it is done (or has freed itself).
    bool is_finished() const { return _finished; }
    // The turn was a computer's or another machine's when the tool was set up.
    bool turn_runs_itself() const { return _turn_runs_itself; }
    // The busy marker that holds the settle while the tool lives, null when none.
    Node* busy_marker() const { return _busy_marker.get(); }

    void exit_tree() override;

protected:
    // The tool's own set-up, after the fields above are set.
    virtual void _setup() = 0;
    // Switches off the creature flags this tool set. Runs once: when the tool ends, or when it
    // leaves the match without ending.
    virtual void _restore_creature(ZorpActor& creature) { (void)creature; }

    // The creature when it still exists and lives, else null.
    ZorpActor* _live_zorp() const;

    // Ends the tool through release_tool(end_turn).
    void _end_released(bool end_turn);
    // Ends the tool through on_channel_tool_finished().
    void _end_channel();
    // Ends the tool without telling the host (the host treats a freed tool as none).
    void _end_silently();

    // A plain node of that name under the host, in "fuses", for as long as the tool lives.
    void _make_busy_marker(const char* marker_name);
    void _free_busy_marker();

    void _banner(const std::string& text, double seconds) const;
    void _sfx(const std::string& key, double pitch = 1.0) const;
    // A uniform draw from the match's gameplay stream (spreads, carve chances); the middle of
    // the range while the tool has no host.
    double _rand_range(double a, double b) const;
    // A uniform draw for a sound's pitch, from the cosmetic stream.
    static double _sfx_pitch(double a, double b);

    // The creature's intent of this step; a still intent when the creature is gone.
    const PlayerIntent& _intent() const;

    // The camera follows the creature.
    void _follow_zorp(double zoom, bool snap = false) const;

    // Turns the creature toward `v` when |v.x| exceeds `face_margin` and aims it at
    // the angle of (v.y, |v.x|), kept in the aim range.
    static void _aim_along(ZorpActor& z, Vec2 v, double face_margin);
    // Aims the creature at the step's aim point as seen from `from`; a point nearer than
    // `min_length` changes nothing. Not on a turn the tool runs itself, nor while the aim keys are
    // held (those aim through the creature's own step).
    void _mouse_aim(ZorpActor& z, Vec2 from, double min_length) const;

private:
    void _restore_once();

    NodeRef<Node> _host_node;
    ToolHost* _host = nullptr;
    NodeRef<Node> _busy_marker;
    bool _turn_runs_itself = false;
    bool _finished = false;
    bool _restored = false;
};

}  // namespace zorps
