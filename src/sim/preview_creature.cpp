/*
 * Puts one playable creature into the world preview and drops a test blast at the pointer on a key
 * press. add_preview_creature() collects terrain, wind and camera and hands them to the node;
 * ready() then builds the creature as its child, which can ask for terrain and wind through the
 * match hooks.
 */
#include "sim/preview_creature.hpp"

#include <algorithm>
#include <memory>

#include "engine/input/input_map.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/input_bootstrap.hpp"
#include "services/teams.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/creature/damage_system.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/world_preview.hpp"
#include "sim/creature/zorp_actor.hpp"

namespace zorps {

PreviewCreature::PreviewCreature(PixelTerrain* terrain, WindService* wind, CameraFX* camera)
    : Node2D("PreviewCreature"), _terrain(terrain), _wind(wind), _camera(camera) {}

PixelTerrain* PreviewCreature::match_terrain() const { return _terrain.get(); }
WindService* PreviewCreature::match_wind_service() const { return _wind.get(); }
ZorpActor* PreviewCreature::zorp() const { return _zorp.get(); }

void PreviewCreature::ready() {
    PixelTerrain* terrain = _terrain.get();
    // Without a terrain no creature is made and zorp() stays null.
    if (!terrain) return;
    SceneTree* t = tree();

    // Without the services the keys are not bound yet.
    InputMap& map = t->extension<InputMap>();
    if (!map.has_action("move_left")) install_default_key_bindings(map);

    auto made = std::make_unique<ZorpActor>("PreviewZorp");
    const Teams* teams = t->root().get_node<Teams>(std::string(Teams::NAME));
    if (teams && !teams->teams.empty()) {
        const TeamRecord& team = teams->teams.front();
        made->team_id = team.id;
        // The double modulo keeps the index in 0 to 5 for negative values too: -1 gives -1, then
        // 5, then 5.
        made->team_color = Teams::TEAM_COLORS[static_cast<std::size_t>(((team.color_index % 6) + 6) % 6)];
        if (!team.zorp_names.empty()) {
            made->zorp_name = team.zorp_names.front();
            if (const auto it = team.zorp_looks.find(made->zorp_name); it != team.zorp_looks.end())
                made->apply_look(it->second);
        }
    } else {
        made->team_color = Teams::TEAM_COLORS[0];
    }
    // Team, look and water line are set before add_child(), so the creature has them when it joins
    // the tree; placing it on the ground comes after.
    made->water_line_y = terrain->water_line_y;
    ZorpActor* zorp = add_child(std::move(made));
    _zorp = NodeRef<ZorpActor>(zorp);

    // The search starts at the middle of the map and tries the columns to the right first.
    const double x = terrain->find_dry_spawn_x(terrain->width() * 0.5, true);
    zorp->place_on_surface(*terrain, x);
    zorp->set_active(true);
    zorp->input_enabled = true;
    zorp->held_weapon_id = "spore_bazooka";
}

void PreviewCreature::unhandled_input(const InputEvent& event) {
    // Echo events are dropped, so holding the key down gives one blast.
    if (event.type != InputEvent::Type::Key || !event.pressed || event.echo || event.keycode != BLAST_KEY) return;
    SceneTree* t = tree();
    if (!t) return;
    Viewport& view = Viewport::of(*t);
    drop_test_explosion(view.screen_to_world(view.pointer_position()));
    t->set_input_as_handled();
}

void PreviewCreature::drop_test_explosion(Vec2 world_point) {
    SceneTree* t = tree();
    if (!t) return;
    PixelTerrain* terrain = _terrain.get();
    Node* world = parent() ? parent() : this;
    VFX::explode(world, world_point, BLAST_RADIUS, terrain);
    // For the radius of 45 this is 18.9, inside the clamp; the limits matter only if BLAST_RADIUS
    // changes.
    if (CameraFX* cam = _camera.get()) cam->shake(std::clamp(BLAST_RADIUS * 0.42, 14.0, 34.0));
    DamageSystem::apply_explosion(world_point, BLAST_RADIUS, BLAST_DAMAGE, BLAST_KNOCKBACK,
                                  t->nodes_in_group("zorps"), terrain);
    // The carve may have buried or undercut anyone standing near it.
    for (ZorpActor* z : t->nodes_in_group_as<ZorpActor>("zorps"))
        if (z->is_alive()) z->unstick_from_terrain();
}

PreviewCreature* add_preview_creature(WorldPreview& preview) {
    PixelTerrain* terrain = preview.terrain();
    if (!terrain) return nullptr;
    WindService* wind = nullptr;
    // If several children are wind services the last one wins; with none, wind stays null and the
    // hook reports no wind.
    for (const auto& child : preview.children())
        if (auto* w = dynamic_cast<WindService*>(child.get())) wind = w;
    return preview.add_child(std::make_unique<PreviewCreature>(terrain, wind, preview.camera()));
}

}  // namespace zorps
