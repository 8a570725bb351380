#include <emscripten.h>

#include <cstdlib>

#include "engine/http/http_types.hpp"

namespace zorps {

namespace {

// "scheme\nhost" by the browser's own URL parser; 0 when it is no URL.
EM_JS(char*, zorps_split_url, (const char* url), {
    try {
        var u = new URL(UTF8ToString(url));
        var text = u.protocol.replace(/:$/, "") + "\n" + u.hostname;
        var len = lengthBytesUTF8(text) + 1;
        var out = _malloc(len);
        stringToUTF8(text, out, len);
        return out;
    } catch (e) {
        return 0;
    }
});

}  // namespace

bool http_split_url(const std::string& url, std::string& scheme, std::string& host) {
    char* parts = zorps_split_url(url.c_str());
    if (parts == nullptr) return false;
    const std::string text(parts);
    std::free(parts);
    const auto nl = text.find('\n');
    if (nl == std::string::npos) return false;
    scheme = text.substr(0, nl);
    host = text.substr(nl + 1);
    return !scheme.empty() && !host.empty();
}

}  // namespace zorps
