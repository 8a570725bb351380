/*
 * Lets the player shape a terrain with a round brush and keep it as a PNG. The constructor builds
 * the map, the camera and the control panel; enter_tree() then makes sure there is terrain and
 * ready() fits the camera to the window. Left-button input runs from unhandled_input() through
 * paint_at() to the terrain, while the panel's buttons call generate(), save() and load(). Saving
 * and loading both pass the typed name through map_file_name() and report their outcome in the
 * status label.
 */
#include "ui/editors/map_editor.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/core/real_text.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/png_writer.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/check_button.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/v_box_container.hpp"
#include "services/game.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "ui/menu_backdrop.hpp"

namespace zorps {

namespace {

constexpr std::string_view PNG = ".png";

// Strips spaces and tabs at the ends only: "  my map " becomes "my map".
std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

// Callers set errno to 0 before the step that may fail; otherwise an error left by some earlier
// call would be shown. With errno still 0 the general text is used.
std::string error_text() {
    const int e = errno;
    return e != 0 ? std::string(std::strerror(e)) : std::string("the file could not be written");
}

}  // namespace

// Turns " hills " into "hills.png" and an empty field into "custom_map.png". The checks run on the
// finished name, extension included, so the caller can join the result to the maps folder as it
// is.
std::optional<std::string> MapEditor::map_file_name(std::string_view typed) {
    std::string name = trimmed(typed);
    if (name.empty()) name = "custom_map";
    // The comparison minds case: "hills.PNG" becomes "hills.PNG.png".
    if (name.size() < PNG.size() || name.compare(name.size() - PNG.size(), PNG.size(), PNG) != 0) name += PNG;
    const std::string_view stem(name.data(), name.size() - PNG.size());
    // The limit counts the extension, leaving 60 of the 64 bytes for the stem. Typing just ".png"
    // gives an empty stem and is refused.
    if (stem.empty() || name.size() > MAX_NAME_BYTES || name.front() == '.') return std::nullopt;
    if (name.find("..") != std::string::npos) return std::nullopt;
    for (const char c : name) {
        // Where char is signed, bytes of 0x80 and up are negative and would pass for control
        // characters; the cast keeps accented UTF-8 names usable.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '/' || c == '\\' || c == ':') return std::nullopt;
    }
    if (!is_safe_relative_path(std::string(MAPS_DIR) + "/" + name)) return std::nullopt;
    return name;
}

std::filesystem::path MapEditor::maps_dir() { return user_data_dir() / MAPS_DIR; }

MapEditor::MapEditor() : Node2D("MapEditor") {
    // The sky behind the terrain is the menus' backdrop, over the map's own rectangle.
    auto backdrop = std::make_unique<MenuBackdrop>();
    // With all anchors at 0 the offsets are plain coordinates, so the backdrop spans 0, 0 to 1280,
    // 720 and not the window.
    backdrop->set_anchors(0.0, 0.0, 0.0, 0.0);
    backdrop->set_offsets(0.0, 0.0, MAP_W, MAP_H);
    add_child(std::move(backdrop));
    auto view = std::make_unique<Camera2D>("View");
    view->set_position({MAP_W * 0.5, MAP_H * 0.5});
    _view = add_child(std::move(view));

    auto terrain = std::make_unique<PixelTerrain>("Terrain");
    // The first hills come from enter_tree(), once, and only when no picture is there yet.
    terrain->auto_generate = false;
    terrain->gen_size = {MAP_W, MAP_H};
    _terrain = add_child(std::move(terrain));

    auto layer = std::make_unique<CanvasLayer>("PanelLayer", 5);
    auto panel = std::make_unique<PanelContainer>("Panel");
    panel->set_window_pixels(true);
    panel->set_position({12.0, 12.0});
    auto column = std::make_unique<VBoxContainer>("Controls");
    column->add_child(std::make_unique<Label>("Brush size", "BrushCaption"));
    _brush_field = column->add_child(std::make_unique<LineEdit>("BrushSize"));
    _brush_field->set_max_length(5);
    _brush_field->set_custom_minimum_size({200.0, 0.0});
    _mode = column->add_child(std::make_unique<CheckButton>("Mode: Carve terrain", "Mode"));
    column->add_child(std::make_unique<Label>("File name", "FileCaption"));
    _file = column->add_child(std::make_unique<LineEdit>("FileName"));
    _file->set_placeholder("custom_map");
    _file->set_max_length(static_cast<int>(MAX_NAME_BYTES));
    _generate = column->add_child(std::make_unique<Button>("Generate", "Generate"));
    _save = column->add_child(std::make_unique<Button>("Save", "Save"));
    _load = column->add_child(std::make_unique<Button>("Load", "Load"));
    _back = column->add_child(std::make_unique<Button>("Back", "Back"));
    _status = column->add_child(std::make_unique<Label>("", "Status"));
    _status->set_custom_minimum_size({200.0, 0.0});
    _status->set_autowrap(true);
    panel->add_child(std::move(column));
    layer->add_child(std::move(panel));
    add_child(std::move(layer));

    // The flag picks between adding and carving in paint_at(); the caption has to change with it,
    // as it names the mode in force.
    _mode->toggled.connect(handle(), [this](bool on) {
        _add_mode = on;
        _mode->set_text(on ? "Mode: Add terrain" : "Mode: Carve terrain");
    });
    _brush_field->text_changed.connect(handle(), [this](const std::string&) { _read_brush(); });
    _generate->pressed.connect(handle(), [this] {
        generate();
        _status->set_text("Generated new hills.");
    });
    _save->pressed.connect(handle(), [this] { save(); });
    _load->pressed.connect(handle(), [this] { load(); });
    _back->pressed.connect(handle(), [this] {
        if (Game* game = services::game(*this)) game->open_main_menu();
    });
}

void MapEditor::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<MapEditor>(); });
}

// Entering again keeps a terrain that already has a picture, but puts the brush back to 28 in both
// the field and the member.
void MapEditor::enter_tree() {
    Node2D::enter_tree();
    if (!_terrain->has_image()) generate();
    _brush_field->set_text("28");
    _brush = BRUSH_DEFAULT;
}

void MapEditor::ready() {
    Node2D::ready();
    _view->make_current();
    _fit_view();
    if (tree() != nullptr) GuiSystem::of(*tree()).visible_area_changed.connect(handle(), [this] { _fit_view(); });
}

// The smaller of the two ratios wins, so neither side is cut off: 1920 x 1080 gives 1.5, while
// 1000 x 720 gives min(0.78, 1) = 0.78. The floor of 0.05 keeps the zoom above zero when the
// window has no area.
void MapEditor::_fit_view() {
    if (tree() == nullptr) return;
    // The whole map in view: pixel for pixel in a 1280 x 720 window, scaled to fit any other.
    const Vec2 window = Viewport::of(*tree()).size();
    _view->set_zoom(std::max(0.05, std::min(window.x / MAP_W, window.y / MAP_H)));
}

void MapEditor::generate() { _terrain->generate_hills(MAP_W, MAP_H); }

// Numbers above zero are clamped to 2..200: "500" gives 200 and "0.5" gives 2, while "0" and "-3"
// leave the brush alone.
void MapEditor::_read_brush() {
    const std::string t = trimmed(_brush_field->text());
    // Half-typed or bad text keeps the brush as it was.
    if (const std::optional<double> v = parse_real(t); v && *v > 0.0) _brush = std::clamp(*v, BRUSH_MIN, BRUSH_MAX);
}

void MapEditor::paint_at(Vec2 world_pos) {
    // Read again for each dab, so the stroke follows the field even if its text was set without
    // the change signal.
    _read_brush();
    if (_add_mode)
        _terrain->add_circle(world_pos, _brush);
    else
        _terrain->carve_circle(world_pos, _brush);
}

// A press paints one dab and starts a stroke, and each motion event adds another dab until the
// button is up. The event's position is in screen terms and must be converted first, since the
// terrain works in map coordinates.
void MapEditor::unhandled_input(const InputEvent& event) {
    if (tree() == nullptr) return;
    const Vec2 world = Viewport::of(*tree()).screen_to_world(event.position);
    if (event.type == InputEvent::Type::MouseButton && event.button == 1) {
        _painting = event.pressed;
        if (event.pressed) paint_at(world);
    } else if (event.type == InputEvent::Type::MouseMotion && _painting) {
        // A release over the panel never reaches here, so the held mask has the last word.
        if ((event.button_mask & 1) == 0) {
            _painting = false;
            return;
        }
        paint_at(world);
    }
}

// Returns true only once the file is written; each way out sets the status text.
bool MapEditor::save() {
    const std::optional<std::string> name = map_file_name(_file->text());
    if (!name) {
        _status->set_text("Save failed: use a plain file name, without folders, \"..\" or a leading dot.");
        return false;
    }
    if (!_terrain->has_image()) {
        _status->set_text("Save failed: there is no terrain to save");
        return false;
    }
    const std::filesystem::path dir = maps_dir();
    errno = 0;
    if (!make_dirs(dir)) {
        _status->set_text("Save failed: " + error_text());
        return false;
    }
    const Image& img = *_terrain->image();
    // The byte count is stride times height, not width times 4 times height, so rows with padding
    // are covered; the encoder gets the stride to step over it.
    const std::vector<std::uint8_t> png = encode_png_rgba({img.data(), img.stride() * static_cast<std::size_t>(img.height())},
                                                          img.width(), img.height(), img.stride());
    // Cleared a second time, as the folder step may have left a value behind. An empty encoding
    // then gives the general text unless something set errno.
    errno = 0;
    if (png.empty() || !write_file_atomic(dir / *name, png)) {
        _status->set_text("Save failed: " + error_text());
        return false;
    }
    _status->set_text("Saved " + *name);
    return true;
}

bool MapEditor::load() {
    const std::optional<std::string> name = map_file_name(_file->text());
    if (!name) {
        _status->set_text("Load failed: use a plain file name, without folders, \"..\" or a leading dot.");
        return false;
    }
    // Reads at most 64 << 20 = 67,108,864 bytes, so a huge file is not pulled into memory.
    const auto bytes = read_file_bytes(maps_dir() / *name, std::size_t{64} << 20);
    if (!bytes) {
        _status->set_text("Load failed: no map called " + *name);
        return false;
    }
    std::optional<Image> img = PixelTerrain::decode_terrain_png(*bytes, PixelTerrain::IntSize{MAP_W, MAP_H});
    // The order matters: the picture is dereferenced only after the decode is known to have
    // succeeded.
    if (!img || !_terrain->load_from_image(*img, PixelTerrain::IntSize{MAP_W, MAP_H})) {
        _status->set_text("Load failed: " + *name + " is not a 1280 x 720 map picture");
        return false;
    }
    _status->set_text("Loaded " + *name);
    return true;
}

}  // namespace zorps
