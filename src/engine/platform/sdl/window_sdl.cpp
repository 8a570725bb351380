/*
 * Wraps one SDL window behind the WindowControl interface. open() has to succeed first: until then
 * _window is null, changes to the window are skipped, and size() and is_fullscreen() answer zero
 * and false. The clipboard, text input and touchscreen calls go to SDL as a whole and need no
 * window.
 */
#include "engine/platform/sdl/window_sdl.hpp"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "engine/core/log.hpp"

namespace zorps {

SdlWindow::~SdlWindow() {
    if (_window) SDL_DestroyWindow(_window);
}

bool SdlWindow::open(const std::string& title, int width, int height, bool fullscreen) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // The desktop variant covers the screen at its current resolution, so width and height matter
    // only once the window is windowed.
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!_window) engine_log(LogLevel::Error, "window", "cannot open: " + std::string(SDL_GetError()));
    return _window != nullptr;
}

void SdlWindow::set_fullscreen(bool on) {
    if (_window) SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool SdlWindow::is_fullscreen() const {
    return _window && (SDL_GetWindowFlags(_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

Vec2 SdlWindow::size() const {
    int w = 0, h = 0;
    // SDL answers in window units, which on a high-DPI display can be fewer than the pixels drawn.
    if (_window) SDL_GetWindowSize(_window, &w, &h);
    return {static_cast<double>(w), static_cast<double>(h)};
}

void SdlWindow::set_title(const char* title) {
    if (_window && title) SDL_SetWindowTitle(_window, title);
}

std::string SdlWindow::clipboard_text() const {
    if (!SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return {};
    std::string out(text);
    // SDL hands over its own allocation, so it is released with SDL_free after the copy.
    SDL_free(text);
    return out;
}

void SdlWindow::set_clipboard_text(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

void SdlWindow::set_text_input(bool on) {
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

bool SdlWindow::has_touchscreen() const { return SDL_GetNumTouchDevices() > 0; }

}  // namespace zorps
