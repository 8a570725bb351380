/*
 * Decides which requests may go out and holds small text helpers for HTTP. http_request_refusal()
 * runs its checks in order and gives the first reason that applies, or null when the request may
 * start. The credential check splits the URL, lowercases scheme and host, and accepts https to any
 * host or http to this machine.
 */
#include "engine/http/http_types.hpp"

#include <algorithm>
#include <cctype>

namespace zorps {

namespace {

// Sizes are compared first, so std::equal cannot run past b. The casts matter because std::tolower
// is undefined for most negative char values.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

struct UrlParts {
    std::string scheme;
    std::string host;
};

// Lowercased so that later plain comparisons also match HTTPS or LocalHost.
bool split_url(const std::string& url, UrlParts& out) {
    if (!http_split_url(url, out.scheme, out.host)) return false;
    for (std::string* part : {&out.scheme, &out.host})
        std::transform(part->begin(), part->end(), part->begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return true;
}

// Judges the host as written, without a name lookup, and expects lowercase.
bool is_loopback_host(const std::string& host) {
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    // 127.0.0.0/8 written as a dotted quad.
    if (host.rfind("127.", 0) != 0) return false;
    int dots = 0;
    int digits = 0;
    for (char c : host) {
        if (c == '.') {
            if (digits == 0) return false;
            ++dots;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            if (++digits > 3) return false;
        } else {
            return false;
        }
    }
    return dots == 3 && digits > 0;
}

}  // namespace

// The first match wins. A missing header and an empty one both give an empty string.
std::string HttpResponse::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (iequals(k, name)) return v;
    return {};
}

bool http_url_is_loopback(const std::string& url) {
    UrlParts p;
    return split_url(url, p) && is_loopback_host(p.host);
}

bool http_url_may_carry_credentials(const std::string& url) {
    UrlParts p;
    if (!split_url(url, p)) return false;
    if (p.scheme == "https") return true;
    return p.scheme == "http" && is_loopback_host(p.host);
}

// Works byte by byte and escapes '/' too, so it suits a single part of a URL rather than a whole
// one. A space, 0x20, gives HEX[2] and HEX[0]: %20.
std::string url_percent_encode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

std::string http_method_upper(const std::string& method) {
    std::string m = method;
    std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return m;
}

const char* http_request_refusal(const HttpRequest& request) {
    if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0)
        return "only http and https addresses are allowed";
    if (!request.auth_headers.empty() && !http_url_may_carry_credentials(request.url))
        return "credentials are sent only over https or to this machine";
    // A line break inside a name or value would start a further header line in the request.
    const auto safe = [](const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; };
    for (const auto* list : {&request.headers, &request.auth_headers}) {
        for (const auto& [k, v] : *list)
            if (k.empty() || !safe(k) || !safe(v)) return "malformed header";
    }
    const std::string method = http_method_upper(request.method);
    if (method.empty() || method.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
        return "bad method";
    return nullptr;
}

}  // namespace zorps
