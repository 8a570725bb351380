#pragma once

#include "engine/core/vec2.hpp"

namespace zorps {

class CameraFX;
class MatchView;
class RandomSource;
class Node;
class WeaponRuntime;
class WindService;
class ZorpActor;

// What a tool may ask of the match that hosts it (the match controller). A tool is a child of
// its host's node, so the host outlives it; any getter may answer null while the match lacks
// that object (early in the build, or a test's small stage).
//
// Ending a tool is one of two calls, and after either the tool does nothing more:
// - release_tool(end_turn): the host frees the live tool and hides the aim reticle; with
//   end_turn in the ACTIVE state it also locks the firer and begins the settle.
// - on_channel_tool_finished(): the host forgets the live tool (which frees itself); in ACTIVE it
//   locks the firer and begins the settle, so the turn always ends.
// The host frees a live tool whenever it likes (a weapon change, a new tool, the turn's end);
// a tool puts its creature's flags back when it leaves the match, however it goes.
class ToolHost {
public:
    virtual ~ToolHost() = default;

    // The node tools, their busy markers and their effects are added under.
    virtual Node& tool_host_node() = 0;
    virtual CameraFX* tool_camera() const = 0;
    virtual WindService* tool_wind() const = 0;
    virtual WeaponRuntime* tool_weapon_runtime() = 0;
    virtual MatchView* tool_view() const = 0;
    // The match's seeded gameplay stream, for every draw that decides the match.
    virtual RandomSource& tool_random() = 0;

    // The turn is played by the computer or by another machine: tools that can run themselves do.
    virtual bool tool_turn_runs_itself() const = 0;

    // Kill credit for damage a tool deals.
    virtual void tool_note_attacker(ZorpActor* target, int team_id, ZorpActor* source) = 0;
    // A burning patch near a world point (set on the floor below it when that lies above water).
    virtual void tool_spawn_fire_patch(Vec2 world_pos, double burn_seconds, double patch_radius) = 0;
    // The weapon panel, when there is one, relabels its ammo counts.
    virtual void tool_refresh_ammo() = 0;

    virtual void release_tool(bool end_turn) = 0;
    virtual void on_channel_tool_finished() = 0;
};

}  // namespace zorps
