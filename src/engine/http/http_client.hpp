#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/http/http_types.hpp"
#include "engine/scene/task.hpp"
#include "engine/scene/tree_extension.hpp"

namespace zorps {

// The one HTTP client of a tree (`tree.extension<HttpClient>()`): libcurl's multi interface on
// the desktop, the browser's fetch in the page; polled from the main loop each frame, no threads. Certificates are always checked; only http
// and https are spoken; redirects are not followed.
class HttpClient : public TreeExtension {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    using Id = std::uint64_t;

    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a transfer. The callback runs once, on the main loop from poll(), unless the transfer
    // is cancelled first. Returns 0, with `why` set, when the request cannot start (bad URL,
    // refused credentials); the callback is then never called.
    Id start(HttpRequest request, Callback callback, std::string* why = nullptr);
    // Drops a transfer; its callback is never called.
    void cancel(Id id);
    bool is_pending(Id id) const;
    std::size_t pending_count() const { return _transfers.size(); }

    // Moves every transfer on and runs the callbacks of those that ended.
    void poll();
    void frame_step(SceneTree& tree, double dt) override;

    // `HttpResponse r = co_await client.request(req);` inside a Task. A request that cannot start
    // resumes at once with its error. Destroying the waiting task cancels the transfer.
    class Awaiter;
    Awaiter request(HttpRequest request);

private:
    // A platform's transport that answers from outside the client (the page's fetch) reaches its
    // transfers through this.
    friend struct HttpTransportAccess;
    struct Transfer;
    void finish(Transfer& t, int curl_code, HttpResponse& out) const;

    void* _multi = nullptr;  // CURLM*
    std::map<Id, std::unique_ptr<Transfer>> _transfers;
    Id _next_id = 1;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

class HttpClient::Awaiter {
public:
    Awaiter(HttpClient& client, HttpRequest request)
        : _client(&client), _alive(client._alive), _request(std::move(request)) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    Awaiter(Awaiter&& o) noexcept
        : _client(o._client), _alive(std::move(o._alive)), _request(std::move(o._request)),
          _state(std::move(o._state)), _id(std::exchange(o._id, 0)) {}
    ~Awaiter() {
        if (_id != 0 && !_state->done && !_alive.expired()) _client->cancel(_id);
    }

    bool await_ready() const noexcept { return false; }
    template <typename P>
    bool await_suspend(std::coroutine_handle<P> h) {
        ResumeToken token = make_resume_token(h);
        auto state = _state;
        std::string why;
        _id = _client->start(std::move(_request),
                             [state, token](const HttpResponse& r) {
                                 state->response = r;
                                 state->done = true;
                                 token.resume();
                             },
                             &why);
        if (_id != 0) return true;
        _state->response.error = why;
        _state->done = true;
        return false;
    }
    HttpResponse await_resume() { return std::move(_state->response); }

private:
    struct State {
        HttpResponse response;
        bool done = false;
    };
    HttpClient* _client;
    std::weak_ptr<bool> _alive;
    HttpRequest _request;
    std::shared_ptr<State> _state = std::make_shared<State>();
    Id _id = 0;
};

inline HttpClient::Awaiter HttpClient::request(HttpRequest request) { return Awaiter(*this, std::move(request)); }

}  // namespace zorps
