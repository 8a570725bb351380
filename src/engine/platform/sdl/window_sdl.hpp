/*
 * Declares the window object that owns an SDL_Window from open() until destruction.
 */
#pragma once

#include <string>

#include "engine/scene/window_control.hpp"

struct SDL_Window;

namespace zorps {

// The game's one desktop window.
class SdlWindow : public WindowControl {
public:
    SdlWindow() = default;
    ~SdlWindow() override;
    // A copy would hold the same pointer, and the second destructor would destroy the window
    // again.
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool open(const std::string& title, int width, int height, bool fullscreen);
    // Null before a successful open(). The pointer stays owned here and ends with this object.
    SDL_Window* handle() const { return _window; }

    void set_fullscreen(bool on) override;
    bool is_fullscreen() const override;
    Vec2 size() const override;
    void set_title(const char* title) override;
    std::string clipboard_text() const override;
    void set_clipboard_text(const std::string& text) override;
    void set_text_input(bool on) override;
    bool has_touchscreen() const override;

private:
    SDL_Window* _window = nullptr;
};

}  // namespace zorps
