#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorps {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    // Headers that carry a credential (a sign-in token). They go only over HTTPS, or over plain
    // HTTP to this machine; a request that would send them anywhere else is refused.
    HttpHeaders auth_headers;
    std::string body;
    double timeout_sec = 30.0;
    std::size_t max_body_bytes = 32u << 20;  // a longer answer fails the request
};

struct HttpResponse {
    // Empty when the exchange completed (whatever the status); otherwise why it failed.
    std::string error;
    bool timed_out = false;
    long status = 0;
    HttpHeaders headers;
    std::string body;

    bool completed() const { return error.empty(); }
    bool ok() const { return completed() && status >= 200 && status < 300; }
    // The first header of that name, case-insensitive; "" when absent.
    std::string header(std::string_view name) const;
};

// Whether a URL may carry credentials: HTTPS anywhere, plain HTTP only to a loopback host.
bool http_url_may_carry_credentials(const std::string& url);
// Whether the URL's host is this machine (localhost, 127.0.0.0/8, ::1).
bool http_url_is_loopback(const std::string& url);

// Percent-encodes every byte but RFC 3986's unreserved characters (letters, digits, "-._~"),
// for a query value.
std::string url_percent_encode(std::string_view text);

// Why a request may not start (only http and https, credentials only where they may go, no line
// breaks in headers, a method of capital letters); null when it may. Every HTTP client checks it.
const char* http_request_refusal(const HttpRequest& request);
// The method in capitals, as it goes on the wire.
std::string http_method_upper(const std::string& method);

// The scheme and host of an absolute URL, as the platform's own URL parser reads them (libcurl's
// on the desktop, the browser's in the page); false when it is no URL.
bool http_split_url(const std::string& url, std::string& scheme, std::string& host);

}  // namespace zorps
