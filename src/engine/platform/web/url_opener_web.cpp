// The page's way to the system browser: a new tab, cut off from the game's page.
#include <emscripten.h>

#include "engine/platform/url_opener.hpp"

namespace zorps {

namespace {
EM_JS(int, zorps_open_tab, (const char* url), {
    try {
        window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
        return 1;
    } catch (e) {
        return 0;
    }
});
}  // namespace

bool UrlOpener::spawn_opener(const std::string& url) { return zorps_open_tab(url.c_str()) != 0; }

// Nothing to reap: the browser keeps its tabs.
void UrlOpener::frame_step(SceneTree&, double) {}

}  // namespace zorps
