// The engine's HttpClient in the page: every request goes through the browser's fetch (no
// redirects followed, no cookies sent), and its answer is handed over on the main loop by poll(),
// as the desktop's libcurl client does.
#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/json_util.hpp"
#include "engine/http/http_client.hpp"

namespace zorps {

namespace {

// Everything is read from the engine's memory before this returns: strings are converted and the
// body is sliced into a copy. The caller's buffers therefore need to live only for the call. The
// controller's entry in zorpsFetches marks the fetch as still wanted.
EM_JS(void, zorps_fetch_start,
      (int id, const char* method, const char* url, const char* headers_json, const std::uint8_t* body, int body_len,
       int timeout_ms),
      {
          var controller = new AbortController();
          var timedOut = false;
          var timer = setTimeout(function() {
              timedOut = true;
              controller.abort();
          }, timeout_ms);
          (Module.zorpsFetches = Module.zorpsFetches || {})[id] = controller;
          var init = {
              method: UTF8ToString(method),
              headers: JSON.parse(UTF8ToString(headers_json)),
              signal: controller.signal,
              redirect: "manual",
              credentials: "omit",
              cache: "no-store"
          };
          if (body_len > 0) init.body = HEAPU8.slice(body, body + body_len);
          function text(s) {
              // lengthBytesUTF8 leaves out the terminating zero, hence the extra byte. The buffer
              // is freed by zorps_fetch_done.
              var len = lengthBytesUTF8(s) + 1;
              var p = _malloc(len);
              stringToUTF8(s, p, len);
              return p;
          }
          function done(status, headers, bytes, error) {
              clearTimeout(timer);
              if (!Module.zorpsFetches[id]) return;  // cancelled
              // Removing the entry makes a fetch answer once: should anything throw after this,
              // the catch below calls done() again and finds no entry.
              delete Module.zorpsFetches[id];
              var b = 0;
              if (bytes && bytes.length > 0) {
                  b = _malloc(bytes.length);
                  HEAPU8.set(bytes, b);
              }
              // An empty body goes over as a null pointer with length 0, and a null error means
              // that a response arrived.
              _zorps_fetch_done(id, status, text(JSON.stringify(headers)), b, bytes ? bytes.length : 0,
                                error === null ? 0 : text(error), timedOut ? 1 : 0);
          }
          fetch(UTF8ToString(url), init)
              .then(function(r) {
                  // With manual redirects the browser hides the status and headers of a redirect,
                  // so there is nothing to pass on but an error.
                  if (r.type === "opaqueredirect") {
                      done(0, [], null, "redirect not followed");
                      return;
                  }
                  var headers = [];
                  r.headers.forEach(function(v, k) { headers.push([k, v]); });
                  // The timer is cleared only in done(), so the timeout covers reading the body as
                  // well as waiting for the headers.
                  return r.arrayBuffer().then(function(buf) { done(r.status, headers, new Uint8Array(buf), null); });
              })
              .catch(function(e) { done(0, [], null, timedOut ? "timed out" : String(e && e.message || e)); });
      });

// The entry goes before the abort, so the rejection that follows finds none and reports nothing. A
// timeout aborts but leaves the entry, which is why it does get an answer.
EM_JS(void, zorps_fetch_cancel, (int id), {
    var c = Module.zorpsFetches && Module.zorpsFetches[id];
    if (!c) return;
    delete Module.zorpsFetches[id];
    c.abort();
});

// The live clients, so an answer finds its transfer even after the client that asked is gone.
std::vector<HttpClient*>& clients() {
    static std::vector<HttpClient*> all;
    return all;
}

}  // namespace

// One request from start() until cancel() or poll() removes it. answer() fills in the response and
// sets `done`; the callback waits for poll().
struct HttpClient::Transfer {
    Id id = 0;
    std::size_t max_body = 0;
    bool done = false;
    HttpResponse response;
    Callback callback;
};

HttpClient::HttpClient() { clients().push_back(this); }

// Leaving the client list keeps late answers from reaching a dead object. Callbacks of requests
// still open are dropped without being called.
HttpClient::~HttpClient() {
    *_alive = false;
    std::erase(clients(), this);
    for (auto& [id, t] : _transfers) zorps_fetch_cancel(static_cast<int>(id));
    _transfers.clear();
}

// Returns the request's id, or 0 when it is refused; ids start at 1, so 0 is never a request. A
// refused request's callback is not called, and `why` may be null.
HttpClient::Id HttpClient::start(HttpRequest request, Callback callback, std::string* why) {
    if (const char* reason = http_request_refusal(request)) {
        if (why) *why = reason;
        return 0;
    }
    auto t = std::make_unique<Transfer>();
    // Ids are unique across every client of the page: the page's fetch table is shared.
    static Id next_id = 1;
    t->id = next_id++;
    t->max_body = request.max_body_bytes;
    t->callback = std::move(callback);
    // A JSON object holds one value per name, so a name in auth_headers replaces the same name in
    // headers, being written later.
    nlohmann::json headers = nlohmann::json::object();
    for (const auto* list : {&request.headers, &request.auth_headers})
        for (const auto& [k, v] : *list) headers[k] = v;
    // A timeout that is zero, negative or not finite becomes 30 seconds. The page takes
    // milliseconds, so 2.5 goes over as 2500.
    const double timeout = std::isfinite(request.timeout_sec) && request.timeout_sec > 0 ? request.timeout_sec : 30.0;
    const std::string method = http_method_upper(request.method);
    // fetch throws on a GET or HEAD that has a body, so for these the length is given as 0 and no
    // body is set.
    const bool has_body = method != "GET" && method != "HEAD";
    // Copied first because `t` is empty once it has been moved into the table.
    const Id id = t->id;
    _transfers.emplace(id, std::move(t));
    zorps_fetch_start(static_cast<int>(id), method.c_str(), request.url.c_str(), json_dump(headers).c_str(),
                      reinterpret_cast<const std::uint8_t*>(request.body.data()),
                      has_body ? static_cast<int>(request.body.size()) : 0, static_cast<int>(timeout * 1000.0));
    return id;
}

void HttpClient::cancel(Id id) {
    auto it = _transfers.find(id);
    if (it == _transfers.end()) return;
    zorps_fetch_cancel(static_cast<int>(id));
    _transfers.erase(it);
}

bool HttpClient::is_pending(Id id) const { return _transfers.count(id) > 0; }

void HttpClient::poll() {
    // Take every finished transfer out first: callbacks may start or cancel others.
    std::vector<std::pair<Callback, HttpResponse>> done;
    for (auto it = _transfers.begin(); it != _transfers.end();) {
        if (!it->second->done) {
            ++it;
            continue;
        }
        done.emplace_back(std::move(it->second->callback), std::move(it->second->response));
        it = _transfers.erase(it);
    }
    // A callback may destroy this client. The loop uses only local variables, and once _alive is
    // gone the weak pointer has expired and the remaining callbacks are dropped.
    const std::weak_ptr<bool> alive = _alive;
    for (auto& [cb, response] : done) {
        if (alive.expired()) return;
        if (cb) cb(response);
    }
}

void HttpClient::frame_step(SceneTree& /*tree*/, double /*dt*/) { poll(); }

struct HttpTransportAccess {
    static void answer(HttpClient& client, HttpClient::Id id, int status, const char* headers_json,
                       const std::uint8_t* body, int body_len, const char* error, bool timed_out);
};

// The page's answer to one fetch. Takes ownership of the three buffers.
extern "C" EMSCRIPTEN_KEEPALIVE void zorps_fetch_done(int id, int status, char* headers_json, std::uint8_t* body,
                                                      int body_len, char* error, int timed_out) {
    // Ids are shared out across clients, so at most one of them knows this id, and none does after
    // a cancel. No user callback runs in here, so the list cannot change during the loop.
    for (HttpClient* c : clients())
        HttpTransportAccess::answer(*c, static_cast<HttpClient::Id>(id), status, headers_json, body, body_len, error,
                                    timed_out != 0);
    std::free(headers_json);
    std::free(body);
    std::free(error);
}

void HttpTransportAccess::answer(HttpClient& client, HttpClient::Id id, int status, const char* headers_json,
                                 const std::uint8_t* body, int body_len, const char* error, bool timed_out) {
    auto it = client._transfers.find(id);
    if (it == client._transfers.end()) return;
    HttpClient::Transfer& t = *it->second;
    t.done = true;
    t.response.status = status;
    t.response.timed_out = timed_out;
    // Only a failed fetch has an error text. A status such as 404 is an ordinary answer, with its
    // headers and body.
    if (error) {
        t.response.error = error;
        return;
    }
    // A body of exactly max_body bytes is accepted. A longer one keeps its status but is handed
    // over without headers or body.
    if (body_len < 0 || static_cast<std::size_t>(body_len) > t.max_body) {
        t.response.error = "answer too long";
        return;
    }
    // Headers that do not parse leave the list empty, and the answer still counts.
    if (const auto headers = json_parse(headers_json ? headers_json : "[]"); headers && headers->is_array()) {
        for (const auto& pair : *headers)
            if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
                t.response.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
    if (body && body_len > 0) t.response.body.assign(reinterpret_cast<const char*>(body), static_cast<std::size_t>(body_len));
}

}  // namespace zorps
