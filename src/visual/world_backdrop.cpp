/*
 * Builds and moves the scenery behind and in front of the match: sky, clouds, hills and foreground
 * in seven layers. setup drops any earlier layers and builds new ones from the theme, with a drawn
 * ridge standing in for a missing hill picture. After that update_view does the moving: it shifts
 * each layer by its share of the camera's offset, dims the near layers on far-off shots and places
 * the clouds by the clock. It runs from both process and the viewport's signal, and as it computes
 * positions outright instead of adding to them, repeated calls in a frame do no harm.
 */
#include "visual/world_backdrop.hpp"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "engine/io/paths.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/texture_loader.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/maps/map_themes.hpp"

namespace zorps {

namespace {

// A node that draws whatever its painter records.
class PaintedNode : public Node2D {
public:
    PaintedNode(std::string name, std::function<void(Canvas&)> paint)
        : Node2D(std::move(name)), _paint(std::move(paint)) {}
    void draw(Canvas& c) override {
        if (_paint) _paint(c);
    }

private:
    // Runs at some later draw, so a painter must own what it uses. The ones here capture their
    // values by copy.
    std::function<void(Canvas&)> _paint;
};

// The blast puff on the middle hills: fades out over 0.28 s, then frees itself.
class DustPuff : public Node2D {
public:
    DustPuff(Vec2 at, double radius) : Node2D("BlastDust"), _radius(radius) {
        set_position(at);
        set_z_index(2);
    }
    void process(double dt) override {
        _age += dt;
        Color m = modulate();
        // The fade goes through the node's modulate and leaves the drawn shape alone: 0.14 s in,
        // alpha is 0.5. It is held at 0 for a frame that runs past the end.
        m.a = std::max(0.0, 1.0 - _age / LIFE);
        set_modulate(m);
        if (_age >= LIFE) queue_free();
    }
    void draw(Canvas& c) override {
        std::vector<Vec2> pts;
        for (int i = 0; i < 12; ++i) {
            const double a = 2.0 * M_PI * i / 12.0;
            // A 12-sided disc with a radius of 0.45 times the given one, centred on the node, so
            // set_position alone decides where the puff appears.
            pts.push_back(Vec2{std::cos(a), std::sin(a)} * (0.45 * _radius));
        }
        c.draw_polygon(std::move(pts), {0.85, 0.75, 0.45, 0.2});
    }
    static constexpr double LIFE = 0.28;

private:
    double _radius;
    double _age = 0.0;
};

// Shared by all backdrops, so building a new one with the same theme does not load and key its
// pictures again. The entries keep their textures alive until clear_key_cache.
std::map<std::string, std::shared_ptr<const Texture>>& key_cache() {
    static std::map<std::string, std::shared_ptr<const Texture>> cache;
    return cache;
}

}  // namespace

// The order matters beyond looks: _build_layers stores the nodes in this order and update_view
// pairs them with these entries by index. The names are also used for lookup, so a renamed layer
// must be renamed at each layer() call too.
const std::vector<WorldBackdrop::LayerDef>& WorldBackdrop::LAYERS() {
    static const std::vector<LayerDef> layers = {
        {"Sky", -60, 1.0},         {"FarClouds", -55, 0.12},      {"FarHills", -50, 0.22},
        {"NearClouds", -42, 0.3},  {"MidHills", -38, 0.42},       {"ForegroundNear", -12, 0.62},
        {"ForegroundFront", 24, 0.8},
    };
    return layers;
}

WorldBackdrop::WorldBackdrop(std::string name) : Node2D(std::move(name)) { set_z_index(-30); }

// Returns null for an unknown name or a layer already freed, which is why update_view and
// kick_dust check the result.
Node2D* WorldBackdrop::layer(const std::string& name) const {
    for (const auto& l : _layers)
        if (l && l->name() == name) return l.get();
    return nullptr;
}

// Accepts a range around magenta, not one exact value, so uneven edges are caught as well. The
// second test takes a darker red if blue is stronger: (0.57, 0.45, 0.70) fails the first test but
// passes the second. Pixels that are almost transparent are left as they are.
bool WorldBackdrop::is_key_colour(double r, double g, double b, double a) {
    if (a < 0.02) return false;
    const bool test_a = r >= 0.62 && b >= 0.58 && g <= 0.43;
    const bool test_b = r >= 0.55 && b >= 0.66 && g <= 0.47 && r + b > 2.4 * g;
    return test_a || test_b;
}

void WorldBackdrop::key_out_magenta(Image& image) {
    const std::size_t n = static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height());
    std::uint8_t* px = image.data();
    // Steps four bytes a pixel over the whole image, so the data must be tightly packed RGBA.
    for (std::size_t i = 0; i < n; ++i, px += 4) {
        if (is_key_colour(px[0] / 255.0, px[1] / 255.0, px[2] / 255.0, px[3] / 255.0))
            px[0] = px[1] = px[2] = px[3] = 0;
    }
}

std::shared_ptr<const Texture> WorldBackdrop::load_keyed(const std::string& path) {
    auto& cache = key_cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<const Texture> tex = load_resource_texture(path, [](Image& img) { key_out_magenta(img); });
    // Only a successful load is remembered, so a picture that failed to load is tried again at the
    // next request.
    if (tex) cache[path] = tex;
    return tex;
}

void WorldBackdrop::clear_key_cache() { key_cache().clear(); }

// Makes a closed outline: a wavy top edge, then two corners below it. The sine swings 28 px either
// way, and as y grows downwards the bottom at base + 300 always lies under it. A full wave takes
// about 628 px, so steps of 24 px look smooth. The outline reaches 1600 px past both sides to
// leave room for the layer's shift.
std::vector<Vec2> WorldBackdrop::ridge_points(int width, double base) {
    std::vector<Vec2> pts;
    pts.push_back({-1600.0, base + 280.0});
    for (double x = -1600.0; x <= width + 1600.0; x += 24.0) pts.push_back({x, base + 28.0 * std::sin(0.01 * x)});
    pts.push_back({width + 1600.0, base + 300.0});
    pts.push_back({-1600.0, base + 300.0});
    return pts;
}

Image WorldBackdrop::make_cloud_image() {
    struct Blob {
        double x, y, r;
    };
    static constexpr Blob blobs[] = {{40, 36, 22}, {62, 28, 26}, {88, 30, 24}, {112, 36, 20},
                                     {55, 40, 18}, {95, 42, 17}, {75, 34, 20}};
    Image img(CLOUD_W, CLOUD_H);
    for (int y = 0; y < CLOUD_H; ++y) {
        for (int x = 0; x < CLOUD_W; ++x) {
            double a = 0.0;
            for (const Blob& b : blobs) {
                const double d = std::hypot(x - b.x, y - b.y) / b.r;
                // Taking the strongest blob, not the sum, keeps overlaps from turning into bright
                // spots. Halfway out from a centre this gives 0.75 * 0.95 = 0.7125, and the
                // pixel's alpha becomes about 0.61.
                if (d < 1.0) a = std::max(a, (1.0 - d * d) * 0.95);
            }
            if (a > 0.05) img.set_pixel(x, y, Color{0.97, 0.98, 1.0, a * 0.85});
        }
    }
    return img;
}

// Can be called again to change the theme or size. The old cloud entries are dropped along with
// the layers, so update_view no longer touches sprites that are about to be freed.
void WorldBackdrop::setup(int width, int height, Camera2D* camera, const std::string& map_theme) {
    _w = width;
    _h = height;
    _camera = NodeRef<Camera2D>(camera);
    _theme_id = map_theme;
    set_name("WorldBackdrop");
    set_z_index(-30);
    for (auto& l : _layers) {
        if (Node2D* n = l.get()) {
            // Freed with the frame; nameless until then, so the new layers take the same names.
            n->set_name("");
            n->hide();
            n->queue_free();
        }
    }
    _layers.clear();
    _clouds.clear();
    _build_layers();
}

void WorldBackdrop::_build_layers() {
    for (const LayerDef& def : LAYERS()) {
        auto* layer = add_child(std::make_unique<Node2D>(def.name));
        layer->set_z_index(def.depth);
        _layers.emplace_back(layer);
    }
    const Color sky = MapThemes::sky_fill_color(_theme_id);
    const double w = _w, h = _h;
    const std::string sky_path = MapThemes::sky_path(_theme_id);
    std::shared_ptr<const Texture> sky_tex = sky_path.empty() ? nullptr : load_resource_texture(sky_path);
    // The fill reaches far beyond the world, so a camera outside it still sees sky. The darker
    // band from 40 px above the world's bottom and the theme's picture, if there is one, are
    // painted over it in that order.
    layer("Sky")->add_child(std::make_unique<PaintedNode>("SkyFill", [sky, w, h, sky_tex](Canvas& c) {
        c.draw_rect(Rect2{-4200.0, -3200.0, w + 8400.0, h + 5000.0}, sky);
        const Color band{sky.r * 0.45, sky.g * 0.45, sky.b * 0.45, 1.0};
        c.draw_rect(Rect2{-4200.0, h - 40.0, w + 8400.0, 1840.0}, band);
        if (sky_tex)
            c.draw_texture_rect(sky_tex, Rect2{-2100.0, -1120.0, w + 4200.0, h + 2660.0}, colors::WHITE, false, false,
                                TextureFilter::Linear);
    }));

    _add_clouds(layer("FarClouds"), false);
    // The ridge is added only if no picture could be placed, so a theme without hill art still
    // gets hills.
    if (!_place_picture(layer("FarHills"), MapThemes::hills_far_path(_theme_id), 0.78, 180.0, false))
        _add_ridge(layer("FarHills"), 450.0, {0.4, 0.55, 0.7, 0.55});
    _add_clouds(layer("NearClouds"), true);
    if (!_place_picture(layer("MidHills"), MapThemes::hills_mid_path(_theme_id), 0.92, 280.0, false))
        _add_ridge(layer("MidHills"), 530.0, {0.28, 0.48, 0.36, 0.7});
    const std::vector<std::string> fg = MapThemes::fg_paths(_theme_id);
    if (!fg.empty()) {
        _place_picture(layer("ForegroundNear"), fg[0], 0.95, 320.0, false);
        // With a single foreground picture both layers use it. The front one is drawn as a dark
        // silhouette, and its opacity argument then has no effect.
        _place_picture(layer("ForegroundFront"), fg.size() > 1 ? fg[1] : fg[0], 0.55, 380.0, true);
    }
}

// Places three overlapping copies of a picture and reports whether it did. False means nothing was
// added, so the caller may put something else in the layer.
bool WorldBackdrop::_place_picture(Node2D* layer, const std::string& path, double opacity, double lift,
                                   bool silhouette) {
    if (!layer || path.empty() || !resource_exists(path)) return false;
    std::shared_ptr<const Texture> tex = load_keyed(path);
    if (!tex) return false;
    const double span = _w + 2400.0;
    // In a world 3600 wide the span is 6000, so a picture of 1500 by 300 is scaled by 4 to 6000 by
    // 1200. With a height of 900 and a lift of 180 its top is at -120, and its bottom lies 180 px
    // below the world's.
    const double s = span / std::max(1, tex->width());
    const double drawn_h = tex->height() * s;
    const double top = _h - drawn_h + lift;
    for (int k = 0; k < 3; ++k) {
        auto* copy = layer->add_child(std::make_unique<Sprite2D>("Copy" + std::to_string(k)));
        copy->set_texture(tex);
        copy->set_centered(false);
        copy->set_filter(TextureFilter::Nearest);
        // Copies start 0.88 of a span apart, so neighbours overlap by 12 percent and leave no gap:
        // at a span of 6000 they begin at -1200, 4080 and 9360.
        copy->set_position({-1200.0 + k * 0.88 * span, top});
        copy->set_scale({s, s});
        copy->set_flip_h(k == 1);
        copy->set_modulate(silhouette ? Color{0.12, 0.18, 0.12, 0.55} : Color{1.0, 1.0, 1.0, opacity});
    }
    return true;
}

void WorldBackdrop::_add_ridge(Node2D* layer, double base, Color color) {
    std::vector<Vec2> pts = ridge_points(_w, base);
    layer->add_child(std::make_unique<PaintedNode>("Ridge", [pts = std::move(pts), color](Canvas& c) {
        c.draw_polygon(pts, color);
    }));
}

void WorldBackdrop::_add_clouds(Node2D* layer, bool near) {
    if (!layer) return;
    // Drawn into its texture only when a cloud is first drawn.
    std::shared_ptr<const Texture> tex = std::make_shared<Texture>(CLOUD_W, CLOUD_H, [](std::uint8_t* rgba) {
        const Image img = make_cloud_image();
        // Copies four bytes a pixel, so the image must have exactly the size given to the texture
        // above.
        std::memcpy(rgba, img.data(), static_cast<std::size_t>(CLOUD_W) * CLOUD_H * 4u);
        return true;
    });
    static const Vec2 far_spots[] = {{-40, 70}, {260, 110}, {540, 55}, {820, 95}, {1100, 65}, {1380, 120}};
    static const Vec2 near_spots[] = {{120, 150}, {480, 175}, {860, 140}, {1240, 165}};
    // Must match the lengths of the two spot lists, which are indexed without a check.
    const int count = near ? 4 : 6;
    for (int k = 0; k < count; ++k) {
        const Vec2 spot = near ? near_spots[k] : far_spots[k];
        const double scale = near ? 1.05 + (k % 2) * 0.15 : 0.75 + (k % 3) * 0.12;
        const double opacity = near ? 0.45 : 0.34;
        // Speeds are in px per millisecond: near clouds drift at 4.5 px a second and up, far ones
        // at 2 and up. The small step for each k keeps them from moving as one group.
        const double speed = near ? 0.0045 + 0.0003 * k : 0.002 + 0.0002 * k;
        auto* s = layer->add_child(std::make_unique<Sprite2D>("Cloud" + std::to_string(k)));
        s->set_texture(tex);
        s->set_filter(TextureFilter::Linear);
        s->set_scale({scale, 0.82 * scale});
        s->set_modulate({1.0, 1.0, 1.0, opacity});
        s->set_flip_h(static_cast<long long>(spot.x) % 2 == 0);
        s->set_position(spot);
        // The spot is kept as the fixed starting point, since update_view works out each position
        // from it and not from where the sprite is now.
        _clouds.push_back(Cloud{NodeRef<Sprite2D>(s), spot, speed});
    }
}

void WorldBackdrop::kick_dust(Vec2 world_pos, double radius) {
    Node2D* mid = layer("MidHills");
    if (!mid) return;
    // The puff becomes a child of the hills at the point's place in their own space, so it moves
    // along with them as the camera pans.
    mid->add_child(std::make_unique<DustPuff>(mid->to_local(world_pos), radius));
}

void WorldBackdrop::ready() {
    // The flag keeps a repeated ready from connecting twice. Without a tree there is no viewport
    // to connect to, and the flag stays unset so that a later call can still do it.
    if (_connected || !tree()) return;
    _connected = true;
    Viewport::of(*tree()).view_updated.connect(handle(), [this] { update_view(); });
}

void WorldBackdrop::process(double /*dt*/) { update_view(); }

void WorldBackdrop::update_view() {
    Camera2D* cam = _camera.get();
    // The camera given to setup comes first; if it is unset or gone, the viewport's current one is
    // used.
    if (!cam && tree()) cam = Viewport::of(*tree()).current_camera();
    if (!cam) return;
    const Vec2 focus = cam->screen_center();
    const Vec2 delta = focus - Vec2{_w / 2.0, _h / 2.0};
    for (std::size_t i = 0; i < _layers.size() && i < LAYERS().size(); ++i)
        if (Node2D* l = _layers[i].get()) l->set_position(delta * LAYERS()[i].parallax);

    // True when the view's centre is near or above the world's top or well past its sides. The
    // front layer is then hidden and the other near ones faded, so they do not cover the shot.
    const bool high_chase = focus.y < 40.0 || focus.x < -120.0 || focus.x > _w + 120.0;
    if (Node2D* front = layer("ForegroundFront")) front->set_visible(!high_chase);
    if (Node2D* near = layer("ForegroundNear")) near->set_modulate({1, 1, 1, high_chase ? 0.12 : 1.0});
    if (Node2D* mid = layer("MidHills")) mid->set_modulate({1, 1, 1, high_chase ? 0.4 : 1.0});

    const double msec = tree() ? static_cast<double>(tree()->now_msec()) : 0.0;
    const double period = _w + 400.0;
    for (Cloud& c : _clouds) {
        Sprite2D* s = c.sprite.get();
        if (!s) continue;
        // Drift follows from the clock alone, so it does not depend on the frame rate. In a world
        // 3600 wide the period is 4000: a cloud starting at 1380 that has drifted 3000 would be at
        // 4380, past 3800, and so shows at 380. The jump goes from 200 px beyond the right side to
        // 200 px before the left.
        const double d = std::fmod(c.speed * msec, period);
        double x = c.spot.x + d;
        if (x > _w + 200.0) x -= period;
        s->set_position({x, c.spot.y});
    }
}

}  // namespace zorps
