#pragma once

#include <memory>

#include "engine/ui/control.hpp"

namespace zorps {

class Texture;

// A picture in a control. Its minimum size is the picture's unless `expand` is set; the
// picture is stretched to the rectangle, kept in proportion inside it, centred, or kept in
// proportion covering it, centred, with what sticks out cut off.
class TextureRect : public Control {
public:
    enum class Stretch : unsigned char { SCALE, KEEP_ASPECT_CENTERED, KEEP_CENTERED, KEEP_ASPECT_COVERED };

    explicit TextureRect(std::string name = {});

    const std::shared_ptr<const Texture>& texture() const { return _texture; }
    void set_texture(std::shared_ptr<const Texture> t);
    Stretch stretch_mode() const { return _stretch; }
    void set_stretch_mode(Stretch s);
    bool expand() const { return _expand; }
    void set_expand(bool on);
    // Where the picture lands inside the control (past its edges when covering).
    Rect2 picture_rect() const;

    Vec2 get_minimum_size() const override;
    void draw(Canvas& canvas) override;
    std::vector<std::string_view> theme_types() const override { return {"TextureRect"}; }

private:
    std::shared_ptr<const Texture> _texture;
    Stretch _stretch = Stretch::SCALE;
    bool _expand = false;
};

}  // namespace zorps
