#pragma once

#include "engine/scene/window_control.hpp"

namespace zorps {

// The page's canvas as the game's window: full screen through the browser, the title is the
// document's, and touch is there when the browser reports touch points.
class BrowserWindow final : public WindowControl {
public:
    void set_fullscreen(bool on) override;
    bool is_fullscreen() const override;
    Vec2 size() const override;
    void set_title(const char* title) override;
    void set_text_input(bool on) override { _text_input = on; }
    bool has_touchscreen() const override;

    bool text_input() const { return _text_input; }

private:
    bool _text_input = true;
};

}  // namespace zorps
