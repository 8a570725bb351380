#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/io/image.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

class Camera2D;
class Sprite2D;
class Texture;

// Everything behind the battlefield: the sky, two drifting cloud layers, far and middle hills
// and two foreground layers, each shifted by its own share of the camera's movement.
class WorldBackdrop : public Node2D {
public:
    struct LayerDef {
        const char* name;
        int depth;
        double parallax;
    };
    static const std::vector<LayerDef>& LAYERS();

    explicit WorldBackdrop(std::string name = "WorldBackdrop");

    void setup(int width, int height, Camera2D* camera, const std::string& map_theme = "classic");
    void kick_dust(Vec2 world_pos, double radius);

    void ready() override;
    void process(double dt) override;

    const std::string& theme_id() const { return _theme_id; }
    Node2D* layer(const std::string& name) const;

    // Applies the camera's shown centre to the layers and the clock to the clouds.
    void update_view();

    // The magenta key of hill and foreground pictures, in place.
    static void key_out_magenta(Image& image);
    static bool is_key_colour(double r, double g, double b, double a);
    // Keyed texture of a resource picture, cached by path for the life of the process.
    static std::shared_ptr<const Texture> load_keyed(const std::string& path);
    static void clear_key_cache();
    // The ridge outline that stands in for a missing hills picture.
    static std::vector<Vec2> ridge_points(int width, double base);
    // The 160 x 64 soft cloud picture.
    static constexpr int CLOUD_W = 160;
    static constexpr int CLOUD_H = 64;
    static Image make_cloud_image();

    struct Cloud {
        NodeRef<Sprite2D> sprite;
        Vec2 spot;
        double speed = 0.0;  // px per ms
    };
    const std::vector<Cloud>& clouds() const { return _clouds; }

private:
    void _build_layers();
    bool _place_picture(Node2D* layer, const std::string& path, double opacity, double lift, bool silhouette);
    void _add_ridge(Node2D* layer, double base, Color color);
    void _add_clouds(Node2D* layer, bool near);

    int _w = 3600;
    int _h = 900;
    std::string _theme_id = "classic";
    NodeRef<Camera2D> _camera;
    std::vector<NodeRef<Node2D>> _layers;
    std::vector<Cloud> _clouds;
    bool _connected = false;
};

}  // namespace zorps
