/*
 * Carries the shared life of a tool: setup() binds it to a creature, terrain and host, the
 * subclass works through the helpers, and one of three endings closes it. Each ending latches
 * _finished, restores the creature, drops the busy marker, tells the host where that applies and
 * queues the node for deletion. exit_tree() covers a tool removed without ending, and _restored
 * keeps the subclass hook from running twice. Helpers that need the host ask controller() for it
 * and do nothing, or fall back, when it is null.
 */
#include "sim/tools/zorp_tool.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/core/det_math.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/services.hpp"
#include "services/weapon_record.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/tools/tool_host.hpp"
#include "sim/match/match_view.hpp"

namespace zorps {

ZorpTool::ZorpTool(std::string name) : Node2D(std::move(name)) {}

ZorpTool::~ZorpTool() = default;

void ZorpTool::setup(ZorpActor* creature, PixelTerrain* match_terrain, ToolHost* host, const WeaponRecord& weapon) {
    (void)weapon;
    zorp = creature;
    terrain = match_terrain;
    _host = host;
    _host_node = host ? &host->tool_host_node() : nullptr;
    _turn_runs_itself = host != nullptr && host->tool_turn_runs_itself();
    _setup();
}

// _host is a raw pointer and cannot show that its target is gone. The node reference empties with
// the host's node, so it decides whether _host may still be used.
ToolHost* ZorpTool::controller() const { return _host_node ? _host : nullptr; }

ZorpActor* ZorpTool::_live_zorp() const {
    ZorpActor* z = zorp.get();
    return z != nullptr && z->is_alive() ? z : nullptr;
}

void ZorpTool::exit_tree() {
    _restore_once();
    _free_busy_marker();
    Node2D::exit_tree();
}

void ZorpTool::_restore_once() {
    if (_restored) return;
    _restored = true;
    // Takes the plain reference, not _live_zorp(), so a dead creature that still exists also loses
    // its flags.
    if (ZorpActor* z = zorp.get()) _restore_creature(*z);
}

void ZorpTool::_end_released(bool end_turn) {
    if (_finished) return;
    _finished = true;
    _restore_once();
    _free_busy_marker();
    // Comes after the restore and the marker, so a settle begun inside this call meets neither
    // leftover flags nor this tool's marker. The latch set above turns a nested ending into a
    // no-op.
    if (ToolHost* host = controller()) host->release_tool(end_turn);
    queue_free();
}

void ZorpTool::_end_channel() {
    if (_finished) return;
    _finished = true;
    _restore_once();
    _free_busy_marker();
    if (ToolHost* host = controller()) host->on_channel_tool_finished();
    queue_free();
}

void ZorpTool::_end_silently() {
    if (_finished) return;
    _finished = true;
    _restore_once();
    _free_busy_marker();
    queue_free();
}

void ZorpTool::_make_busy_marker(const char* marker_name) {
    ToolHost* host = controller();
    if (host == nullptr || _busy_marker) return;
    Node* marker = host->tool_host_node().add_child(std::make_unique<Node>(marker_name));
    marker->add_to_group("fuses");
    _busy_marker = marker;
}

void ZorpTool::_free_busy_marker() {
    Node* marker = _busy_marker.get();
    _busy_marker.reset();
    if (marker == nullptr) return;
    // Out of the group at once, so a settle tested later this frame no longer waits for it.
    marker->remove_from_group("fuses");
    marker->queue_free();
}

void ZorpTool::_banner(const std::string& text, double seconds) const {
    if (ToolHost* host = controller())
        if (MatchView* view = host->tool_view()) view->flash_banner(text, seconds);
}

void ZorpTool::_sfx(const std::string& key, double pitch) const {
    if (AudioBus* bus = services::audio_bus(*this)) bus->play_sfx(key, pitch);
}

// With a host, each call advances the match's seeded stream, so adding, dropping or reordering
// calls shifts every later draw.
double ZorpTool::_rand_range(double a, double b) const {
    ToolHost* host = controller();
    return host != nullptr ? host->tool_random().randf_range(a, b) : 0.5 * (a + b);
}

double ZorpTool::_sfx_pitch(double a, double b) { return cosmetic_random().randf_range(a, b); }

const PlayerIntent& ZorpTool::_intent() const {
    static const PlayerIntent STILL;
    const ZorpActor* z = zorp.get();
    return z != nullptr ? z->intent() : STILL;
}

void ZorpTool::_follow_zorp(double zoom, bool snap) const {
    ToolHost* host = controller();
    ZorpActor* z = zorp.get();
    if (host == nullptr || z == nullptr) return;
    if (CameraFX* cam = host->tool_camera()) cam->follow(z, zoom, CameraFX::FollowMode::FULL, snap);
}

void ZorpTool::_aim_along(ZorpActor& z, Vec2 v, double face_margin) {
    if (std::abs(v.x) > face_margin) z.face(v.x > 0.0 ? 1 : -1);
    // Taking |v.x| makes the angle the same on both sides: (10, 10) and (-10, 10) both give 45
    // degrees, and only the facing differs.
    const double deg = det_math::det_atan2(v.y, std::abs(v.x)) * 180.0 / std::numbers::pi;
    z.aim_at(deg);
}

void ZorpTool::_mouse_aim(ZorpActor& z, Vec2 from, double min_length) const {
    if (controller() == nullptr || _turn_runs_itself) return;
    const PlayerIntent& in = z.intent();
    if (!in.aim_point_set || in.aim_up || in.aim_down) return;
    const Vec2 v = in.aim_point - from;
    if (v.length() < min_length) return;
    _aim_along(z, v, 6.0);
}

}  // namespace zorps
