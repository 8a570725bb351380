#include <string>

#include "engine/core/json_util.hpp"
#include "engine/http/http_types.hpp"
#include "engine/platform/web/page_scripts_web.hpp"

namespace zorps {

// The browser's own URL parser, asked through the page; the address goes in as a JSON string,
// which is also a safe script literal.
bool http_split_url(const std::string& url, std::string& scheme, std::string& host) {
    BrowserPageScripts page;
    const auto parts = page.eval("(function(){try{var u=new URL(" + json_dump(nlohmann::json(url)) +
                                 ");return u.protocol.replace(/:$/,'')+'\\n'+u.hostname;}catch(e){return '';}})()");
    if (!parts) return false;
    const auto nl = parts->find('\n');
    if (nl == std::string::npos) return false;
    scheme = parts->substr(0, nl);
    host = parts->substr(nl + 1);
    return !scheme.empty() && !host.empty();
}

}  // namespace zorps
