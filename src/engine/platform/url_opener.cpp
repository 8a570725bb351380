/*
 * Checks an address and passes it to `launch` only if it is accepted.
 */
#include "engine/platform/url_opener.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/http/http_types.hpp"

namespace zorps {

UrlOpener::UrlOpener() {
    launch = [this](const std::string& url) { return spawn_opener(url); };
}

bool UrlOpener::url_may_open(const std::string& url) {
    const bool https = url.rfind("https://", 0) == 0;
    const bool http = url.rfind("http://", 0) == 0;
    if (!https && !http) return false;
    // The cast keeps bytes from 0x80 up from counting as negative, and so as control characters.
    if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
        return false;
    return https || http_url_is_loopback(url);
}

bool UrlOpener::open(const std::string& url) {
    if (!url_may_open(url)) {
        engine_log(LogLevel::Warning, "browser", "refused to open an address that is not https or this machine");
        return false;
    }
    return launch && launch(url);
}

}  // namespace zorps
