#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/node2d.hpp"

namespace zorps {

class Button;
class Camera2D;
class CheckButton;
class Label;
class LineEdit;
class PixelTerrain;

// Map Editor: a 1280 x 720 terrain seen whole (pixel for pixel in a window of that size),
// carved or built up with a round brush, and saved as a picture in the user-data folder's maps
// folder.
class MapEditor : public Node2D {
public:
    static constexpr const char* SCENE_PATH = "scenes/editors/map_editor";
    static constexpr int MAP_W = 1280;
    static constexpr int MAP_H = 720;
    static constexpr double BRUSH_DEFAULT = 28.0;
    static constexpr double BRUSH_MIN = 2.0;
    static constexpr double BRUSH_MAX = 200.0;
    static constexpr const char* MAPS_DIR = "maps";
    static constexpr std::size_t MAX_NAME_BYTES = 64;

    MapEditor();
    static void register_screen();

    // The file a typed name stands for: blanks trimmed, "custom_map" when empty, ".png" added
    // unless present. Nothing for a name that is not a plain file name (a separator, "..", a
    // leading dot, a control character or NUL, or too long), so a save stays in the maps folder.
    static std::optional<std::string> map_file_name(std::string_view typed);
    static std::filesystem::path maps_dir();

    void enter_tree() override;
    void ready() override;
    void unhandled_input(const InputEvent& event) override;

    // What the panel and the pointer do.
    void paint_at(Vec2 world_pos);
    void generate();
    bool save();
    bool load();

    PixelTerrain* terrain() const { return _terrain; }
    bool add_mode() const { return _add_mode; }
    double brush_radius() {
        _read_brush();
        return _brush;
    }
    LineEdit* brush_field() const { return _brush_field; }
    CheckButton* mode_toggle() const { return _mode; }
    LineEdit* file_field() const { return _file; }
    Label* status_label() const { return _status; }
    Button* generate_button() const { return _generate; }
    Button* save_button() const { return _save; }
    Button* load_button() const { return _load; }
    Button* back_button() const { return _back; }

private:
    // The brush takes the field's number whenever it is one.
    void _read_brush();
    void _fit_view();

    PixelTerrain* _terrain = nullptr;
    Camera2D* _view = nullptr;
    LineEdit* _brush_field = nullptr;
    Label* _status = nullptr;
    CheckButton* _mode = nullptr;
    LineEdit* _file = nullptr;
    Button* _generate = nullptr;
    Button* _save = nullptr;
    Button* _load = nullptr;
    Button* _back = nullptr;
    bool _add_mode = false;
    double _brush = BRUSH_DEFAULT;
    bool _painting = false;
};

}  // namespace zorps
