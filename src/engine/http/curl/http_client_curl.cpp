/*
 * Runs HTTP transfers on libcurl's multi interface, without threads. start() checks a request,
 * sets up an easy handle and queues it; poll(), called from the frame step, lets curl move data,
 * and curl hands body and headers to the static functions of Transfer. Ended transfers become
 * responses in finish() and leave the map before their callbacks run. _transfers owns each queued
 * Transfer, whose handle must leave the multi handle before it is destroyed.
 */
#include "engine/http/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace zorps {

namespace {

// curl's global setup must come before its other calls, and call_once keeps a second client from
// repeating it.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct HttpClient::Transfer {
    Id id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body_out;
    std::size_t max_body = 0;
    bool too_long = false;
    HttpResponse response;
    Callback callback;

    // The easy handle goes first because it still refers to the header list, which curl does not
    // copy.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    static size_t on_body(char* data, size_t size, size_t n, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t len = size * n;
        // A body of exactly max_body passes. With a limit of 10 and 8 bytes held, a chunk of 2
        // fits and one of 3 does not; too_long lets finish() name the cause.
        if (t->response.body.size() + len > t->max_body) {
            t->too_long = true;
            return 0;  // aborts the transfer
        }
        t->response.body.append(data, len);
        return len;
    }

    static size_t on_header(char* data, size_t size, size_t n, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t len = size * n;
        std::string line(data, len);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) {
            t->response.headers.clear();  // a new status line (after 100 Continue or the like)
            return len;
        }
        // Splits at the first colon, so a value may hold more of them. The blank line that ends
        // the headers has none and is skipped.
        const auto colon = line.find(':');
        if (colon == std::string::npos) return len;
        std::string value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(" \t");
        value = first == std::string::npos ? std::string() : value.substr(first);
        t->response.headers.emplace_back(line.substr(0, colon), std::move(value));
        return len;
    }
};

HttpClient::HttpClient() {
    global_init();
    _multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    *_alive = false;
    // Handles must leave the multi handle before clear() frees them, and the multi handle goes
    // last. Callbacks of these transfers are dropped unrun.
    for (auto& [id, t] : _transfers) curl_multi_remove_handle(static_cast<CURLM*>(_multi), t->easy);
    _transfers.clear();
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

HttpClient::Id HttpClient::start(HttpRequest request, Callback callback, std::string* why) {
    auto refuse = [&](const char* reason) -> Id {
        if (why) *why = reason;
        return 0;
    };
    if (!_multi) return refuse("no HTTP client");
    if (const char* reason = http_request_refusal(request)) return refuse(reason);

    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy) return refuse("cannot make a transfer");
    CURL* e = t->easy;
    t->max_body = request.max_body_bytes;
    t->callback = std::move(callback);

    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect arrives as an ordinary 3xx response, so the request's headers are not carried on
    // to another address.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A request to this machine never goes through a proxy from the environment (http_proxy and
    // the like), so nothing meant for loopback leaves the machine.
    if (http_url_is_loopback(request.url)) curl_easy_setopt(e, CURLOPT_PROXY, "");
    // curl reads a timeout of 0 as no limit, so zero, negative and non-finite values become 30
    // seconds; 2.5 becomes 2500 ms.
    const double timeout = std::isfinite(request.timeout_sec) && request.timeout_sec > 0 ? request.timeout_sec : 30.0;
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout * 1000.0));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());

    const std::string method = http_method_upper(request.method);
    if (method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes; otherwise the
        // body would end at its first zero byte. The copy is needed because request is gone once
        // start() returns.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    }

    // No "Expect: 100-continue" pause before larger bodies.
    t->headers = curl_slist_append(t->headers, "Expect:");
    for (const auto* list : {&request.headers, &request.auth_headers}) {
        for (const auto& [k, v] : *list) t->headers = curl_slist_append(t->headers, (k + ": " + v).c_str());
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    t->id = _next_id++;
    // Lets poll() get from curl's handle back to the Transfer. The pointer stays good when t moves
    // into the map, since only the unique_ptr moves.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(static_cast<CURLM*>(_multi), e) != CURLM_OK) return refuse("cannot queue the transfer");
    const Id id = t->id;
    _transfers.emplace(id, std::move(t));
    return id;
}

void HttpClient::cancel(Id id) {
    auto it = _transfers.find(id);
    if (it == _transfers.end()) return;
    curl_multi_remove_handle(static_cast<CURLM*>(_multi), it->second->easy);
    _transfers.erase(it);
}

// Already false inside a transfer's own callback, because poll() erases first.
bool HttpClient::is_pending(Id id) const { return _transfers.count(id) > 0; }

void HttpClient::finish(Transfer& t, int code, HttpResponse& out) const {
    out = std::move(t.response);
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    out.status = status;
    if (code == CURLE_OK) return;
    out.timed_out = code == CURLE_OPERATION_TIMEDOUT;
    // curl would report an over-long body only as a write error, so too_long is asked first.
    out.error = t.too_long ? "answer too long" : curl_easy_strerror(static_cast<CURLcode>(code));
}

void HttpClient::poll() {
    if (!_multi || _transfers.empty()) return;
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(_multi), &running);

    // Take every finished transfer out first: callbacks may start or cancel others.
    std::vector<std::pair<Callback, HttpResponse>> done;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(_multi), &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        // Read before curl_multi_remove_handle, which invalidates msg.
        const int code = msg->data.result;
        if (!raw) continue;
        auto it = _transfers.find(raw->id);
        if (it == _transfers.end()) continue;
        curl_multi_remove_handle(static_cast<CURLM*>(_multi), raw->easy);
        HttpResponse response;
        finish(*raw, code, response);
        done.emplace_back(std::move(raw->callback), std::move(response));
        _transfers.erase(it);
    }
    // A callback may destroy the client, which expires alive; the loop then stops, and done is a
    // local that outlives the client.
    const std::weak_ptr<bool> alive = _alive;
    for (auto& [cb, response] : done) {
        if (alive.expired()) return;
        if (cb) cb(response);
    }
}

void HttpClient::frame_step(SceneTree& /*tree*/, double /*dt*/) { poll(); }

}  // namespace zorps
