#pragma once

#include <coroutine>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/scene/node.hpp"
#include "engine/scene/signal.hpp"
#include "engine/scene/task.hpp"
#include "services/api_result.hpp"

namespace zorps {

struct HttpResponse;

// One web service call in flight: `ApiResult r = co_await api.login(...)` inside a Task. The call
// starts when the operation is called and completes inside ZorpsAPI whether or not anyone still
// waits, so a waiting task that is destroyed (its screen was left) simply never hears the reply.
class ApiCall {
public:
    struct State {
        bool done = false;
        ApiResult result;
        ResumeToken waiter;
    };
    explicit ApiCall(std::shared_ptr<State> state) : _state(std::move(state)) {}

    bool done() const { return _state->done; }
    const ApiResult& result() const { return _state->result; }

    bool await_ready() const noexcept { return _state->done; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        _state->waiter = make_resume_token(h);
    }
    ApiResult await_resume() { return _state->result; }

private:
    std::shared_ptr<State> _state;
};

// The client of the web service, service node "ZorpsAPI": JSON requests over the tree's HTTP
// client, the signed-in user's token attached, every reply turned into an ApiResult, and the
// sign-in kept in zorps_auth.cfg (owner-only, written atomically) in the user-data folder.
class ZorpsAPI : public Node {
public:
    static constexpr const char* NAME = "ZorpsAPI";
    static constexpr const char* AUTH_FILE = "zorps_auth.cfg";
    static constexpr double REQUEST_TIMEOUT_SEC = 12.0;
    static constexpr const char* CANNOT_START_ERROR = "Request could not start";

    struct Options {
        std::filesystem::path auth_file;  // empty: zorps_auth.cfg in the user-data folder
        std::string api_base;             // empty: the configured web API base address
    };

    ZorpsAPI();
    explicit ZorpsAPI(Options options);
    ~ZorpsAPI() override;

    // Loads the saved sign-in and, with a token, checks it with "me.php" in the background.
    void ready() override;
    // Every call still in flight completes at once with "Network error".
    void exit_tree() override;

    std::string api_base;
    std::string token;
    UserRecord user;

    Signal<const UserRecord&> auth_changed;
    // A diagnostic for every failed call: the endpoint as requested and a short text.
    Signal<const std::string&, const std::string&> request_failed;

    bool is_logged_in() const { return !token.empty() && !user.empty(); }
    // Takes a sign-in reply. A reply whose "token" is missing or not a usable header value
    // changes nothing and returns false (an unusable token also signs out); a token without a
    // "user" object is taken with an empty user, never paired with the previous one.
    bool accept_session(const nlohmann::json& data);
    void clear_auth();

    ApiCall refresh_me();
    ApiCall register_account(const std::string& email, const std::string& password,
                             const std::string& display_name);
    ApiCall login(const std::string& email, const std::string& password);
    ApiCall start_google_session();
    ApiCall poll_google_session(const std::string& code);
    ApiCall list_matches();
    ApiCall create_match(nlohmann::json config);
    ApiCall join_match(const std::string& invite_code);
    ApiCall peek_match(const std::string& invite_code);
    ApiCall get_match(const std::string& uid);
    ApiCall submit_turn(const std::string& uid, const nlohmann::json& action, const nlohmann::json& checkpoint,
                        const std::string& terrain_b64, std::optional<int> winner_team_id = std::nullopt);

    std::size_t in_flight_count() const { return _in_flight.size(); }
    const std::filesystem::path& auth_file_path() const { return _auth_path; }
    // `api_base` and the endpoint joined by exactly one "/".
    std::string endpoint_url(std::string_view endpoint) const;
    // Whether a token can travel in a header: non-empty, printable ASCII only.
    static bool token_is_usable(std::string_view token);

private:
    using Completion = std::function<void(const ApiResult&)>;
    using Transform = std::function<ApiResult(const ApiResult&)>;
    struct InFlight {
        std::uint64_t transfer = 0;
        std::string endpoint;
        Completion done;
    };

    ApiCall call(const std::string& method, const std::string& endpoint, const nlohmann::json& body,
                 Transform transform = {});
    void send(const std::string& method, const std::string& endpoint, const nlohmann::json& body, Completion done);
    ApiResult result_of(const std::string& endpoint, const HttpResponse& response);
    void fail(const std::string& endpoint, const std::string& why);
    // The me.php answer, from start-up or refresh_me.
    void handle_me(const ApiResult& result);
    // register and login: a successful reply signs in, or becomes a failure when it cannot.
    ApiResult handle_sign_in(const std::string& endpoint, const ApiResult& result);
    void load_auth();
    void save_auth() const;

    Options _options;
    std::filesystem::path _auth_path;
    std::map<std::uint64_t, InFlight> _in_flight;
    std::uint64_t _next_call = 1;
};

}  // namespace zorps
