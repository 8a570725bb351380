/*
 * Carries out window requests on the page's canvas and document through Emscripten's HTML5 calls.
 * Full-screen state, size and touch support are asked of the browser at each call, so changes made
 * outside the game, such as leaving full screen with Escape, are seen without any bookkeeping
 * here.
 */
#include "engine/platform/web/window_web.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace zorps {

namespace {
constexpr const char* CANVAS = "#canvas";

EM_JS(int, zorps_has_touch, (), {
    return (typeof navigator !== "undefined" && navigator.maxTouchPoints > 0) ? 1 : 0;
});
EM_JS(void, zorps_set_title, (const char* title), { document.title = UTF8ToString(title); });
}  // namespace

void BrowserWindow::set_fullscreen(bool on) {
    if (on == is_fullscreen()) return;
    // The browser grants full screen only inside a gesture; a refusal leaves the page as it is.
    if (on) emscripten_request_fullscreen(CANVAS, 1);
    else emscripten_exit_fullscreen();
}

bool BrowserWindow::is_fullscreen() const {
    EmscriptenFullscreenChangeEvent state{};
    return emscripten_get_fullscreen_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.isFullscreen;
}

Vec2 BrowserWindow::size() const {
    double w = 0.0, h = 0.0;
    // The size is in CSS pixels, which can differ from the canvas's own pixel width and height; a
    // failed query gives a zero-initialised Vec2.
    if (emscripten_get_element_css_size(CANVAS, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS) return {};
    return {w, h};
}

void BrowserWindow::set_title(const char* title) { zorps_set_title(title ? title : ""); }

bool BrowserWindow::has_touchscreen() const { return zorps_has_touch() != 0; }

}  // namespace zorps
