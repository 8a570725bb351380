/*
 * Splits a URL with libcurl's own parser, so the host checks see the same host that a curl
 * transfer would contact.
 */
#include <curl/curl.h>

#include "engine/http/http_types.hpp"

namespace zorps {

bool http_split_url(const std::string& url, std::string& scheme, std::string& host) {
    CURLU* u = curl_url();
    if (!u) return false;
    bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* s = nullptr;
    char* h = nullptr;
    ok = ok && curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK;
    ok = ok && curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK;
    // Written only when both parts were read; a failure leaves the caller's strings alone.
    if (ok) {
        scheme = s;
        host = h;
    }
    curl_free(s);
    curl_free(h);
    curl_url_cleanup(u);
    return ok;
}

}  // namespace zorps
