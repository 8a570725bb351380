/*
 * Runs a script in the hosting page and carries its result back to C++ as text copied through the
 * Emscripten heap.
 */
#include "engine/platform/web/page_scripts_web.hpp"

#include <emscripten.h>

#include <cstdlib>

namespace zorps {

namespace {

// Indirect eval: the script sees the page's global scope, not this function's.
EM_JS(char*, zorps_page_eval, (const char* script), {
    try {
        var v = (0, eval)(UTF8ToString(script));
        var text = (v === undefined || v === null) ? "" : String(v);
        var len = lengthBytesUTF8(text) + 1;
        // The caller frees this buffer. Zero is left to mean that the script threw, so undefined
        // and null become an empty text.
        var out = _malloc(len);
        stringToUTF8(text, out, len);
        return out;
    } catch (e) {
        return 0;
    }
});

}  // namespace

std::optional<std::string> BrowserPageScripts::eval(const std::string& script) {
    char* out = zorps_page_eval(script.c_str());
    if (out == nullptr) return std::nullopt;
    std::string text(out);
    std::free(out);
    return text;
}

}  // namespace zorps
