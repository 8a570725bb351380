/*
 * Sends JSON requests to the web service and keeps the signed-in user's session in memory and on
 * disk. The public operations build an endpoint and a body and go through `call`, which wraps
 * `send` in an awaitable. `send` files the request in `_in_flight`, and its completion turns the
 * HTTP response into an ApiResult, which an optional transform may use to update the session
 * before the waiting task resumes. `token` and `user` are shared by all of this: `send` reads the
 * token for its headers, and sign-in, sign-out and the me.php check replace them, save them and
 * emit `auth_changed`.
 */
#include "services/zorps_api.hpp"

#include <system_error>
#include <utility>

#include "engine/core/json_util.hpp"
#include "engine/core/log.hpp"
#include "engine/http/http_client.hpp"
#include "engine/io/config_file.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "modes/match_terms.hpp"
#include "modes/match_terms_record.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "services/settings.hpp"

namespace zorps {

namespace {

constexpr const char* TAG = "api";
constexpr unsigned AUTH_FILE_MODE = 0600;

void warn(const std::string& msg) { engine_log(LogLevel::Warning, TAG, msg); }

// The result's "status" value, or nothing when it is null, so a failure without a status compares
// unequal to any code in `handle_me`.
std::optional<int> status_of(const ApiResult& r) {
    const auto& s = r["status"];
    if (s.is_null()) return std::nullopt;
    return json_as<int>(s);
}

}  // namespace

ZorpsAPI::ZorpsAPI() : ZorpsAPI(Options{}) {}

// `api_base` is declared before `_options`, so it is copied from `options` before the move. When
// neither an option nor the user-data folder gives a path, `_auth_path` stays empty, and
// `load_auth` and `save_auth` do nothing: the session then lives in memory.
ZorpsAPI::ZorpsAPI(Options options) : Node(NAME), api_base(options.api_base), _options(std::move(options)) {
    if (!_options.auth_file.empty()) {
        _auth_path = _options.auth_file;
    } else if (auto p = user_data_path(AUTH_FILE)) {
        _auth_path = *p;
    }
}

ZorpsAPI::~ZorpsAPI() = default;

void ZorpsAPI::ready() {
    // An address from the options wins over the configured one. It must be settled before the
    // me.php request below, because `send` builds its URL from `api_base`.
    if (api_base.empty() && tree()) api_base = services::api_base(*tree());
    load_auth();
    if (token.empty()) return;
    // The answer goes to handle_me; nobody waits for it.
    send("GET", "me.php", nlohmann::json::object(), [this](const ApiResult& r) { handle_me(r); });
}

void ZorpsAPI::exit_tree() {
    // Emptying the map first means that a completion arriving during the cancel finds no entry and
    // returns, so no call completes twice. A callback that touches `_in_flight` also cannot
    // disturb this loop.
    auto pending = std::exchange(_in_flight, {});
    HttpClient* client = tree() ? &tree()->extension<HttpClient>() : nullptr;
    for (auto& [id, call] : pending) {
        // A transfer the HTTP client no longer holds went without a completion.
        const bool held = client && client->is_pending(call.transfer);
        if (held) client->cancel(call.transfer);
        if (held) fail(call.endpoint, "network error");
        if (call.done) call.done(ApiResult::failure(held ? "Network error" : "Cancelled"));
    }
}

// Accepts the bytes 0x21 to 0x7e. Spaces, line breaks, control characters and non-ASCII bytes are
// refused, since the token is put into header values as it stands.
bool ZorpsAPI::token_is_usable(std::string_view t) {
    if (t.empty()) return false;
    for (const char ch : t) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x21 || c > 0x7e) return false;
    }
    return true;
}

std::string ZorpsAPI::endpoint_url(std::string_view endpoint) const { return services::join_api_url(api_base, endpoint); }

// Both early returns differ in effect: a missing token leaves the current session alone, while an
// unusable one ends it through `clear_auth`.
bool ZorpsAPI::accept_session(const nlohmann::json& data) {
    const auto t = data.is_object() ? data.find("token") : data.end();
    if (!data.is_object() || t == data.end() || !t->is_string()) {
        warn("sign-in reply without a token; the sign-in is unchanged");
        return false;
    }
    if (!token_is_usable(t->get_ref<const std::string&>())) {
        warn("sign-in reply with an unusable token; signing out");
        clear_auth();
        return false;
    }
    // Token and user are both replaced and saved before the signal, so a listener sees the
    // complete new session.
    token = t->get<std::string>();
    const auto u = data.find("user");
    user = UserRecord::from_json(u != data.end() ? *u : nlohmann::json());
    save_auth();
    auth_changed.emit(user);
    return true;
}

// Signing out overwrites the saved file with an empty token and user, so the next start finds no
// token and sends no me.php request.
void ZorpsAPI::clear_auth() {
    token.clear();
    user = UserRecord{};
    save_auth();
    auth_changed.emit(user);
}

void ZorpsAPI::load_auth() {
    if (_auth_path.empty()) return;
    ConfigFile cfg;
    ConfigFile::Status status = ConfigFile::Status::Ok;
    if (!cfg.load(_auth_path, &status)) {
        // Only a file that fails to parse is reported and set aside. Other load failures, such as
        // a first start without a file, return quietly with no session.
        if (status == ConfigFile::Status::Invalid) {
            warn("zorps_auth.cfg cannot be parsed; kept as .bad, signed out");
            keep_bad_file(_auth_path);
        }
        return;
    }
    // A file another program left readable by others is narrowed to its owner.
    std::error_code ec;
    const auto perms = std::filesystem::status(_auth_path, ec).permissions();
    using std::filesystem::perms;
    // Any group or other permission bit triggers the change. For example, 0644 & 0077 is 0044, so
    // the mode becomes 0600, while 0600 & 0077 is 0 and the file is left alone.
    if (!ec && (perms & (perms::group_all | perms::others_all)) != perms::none)
        std::filesystem::permissions(_auth_path, perms::owner_read | perms::owner_write,
                                     std::filesystem::perm_options::replace, ec);

    const std::string loaded = cfg.get_value("auth", "token", "");
    // Returning here leaves both `token` and `user` as they were, so the saved user is not shown
    // without a token.
    if (!loaded.empty() && !token_is_usable(loaded)) {
        warn("the saved token holds characters a header cannot carry; signed out");
        return;
    }
    token = loaded;
    if (auto u = cfg.find_value("auth", "user"); u && u->is_object()) user = UserRecord::from_json(nlohmann::json(*u));
}

// Writes the user's `raw` JSON, which `load_auth` feeds back to `UserRecord::from_json`. The
// folder is created first because it may not exist yet, and a failed write is logged while the
// session in memory carries on.
void ZorpsAPI::save_auth() const {
    if (_auth_path.empty()) return;
    ConfigFile cfg;
    cfg.set_value("auth", "token", token);
    cfg.set_value("auth", "user", nlohmann::ordered_json(user.raw));
    make_dirs(_auth_path.parent_path());
    if (!cfg.save(_auth_path, AUTH_FILE_MODE)) warn("zorps_auth.cfg could not be written");
}

void ZorpsAPI::fail(const std::string& endpoint, const std::string& why) {
    warn(endpoint + ": " + why);
    request_failed.emit(endpoint, why);
}

// The state is shared between the returned ApiCall and the completion, so either may outlive the
// other. `send` can complete before this returns, for instance without a tree; `done` is then
// already true and `co_await` continues without suspending.
ApiCall ZorpsAPI::call(const std::string& method, const std::string& endpoint, const nlohmann::json& body,
                       Transform transform) {
    auto state = std::make_shared<ApiCall::State>();
    send(method, endpoint, body, [state, transform = std::move(transform)](const ApiResult& r) {
        state->result = transform ? transform(r) : r;
        state->done = true;
        // The result and `done` are set before resuming, because the waiter reads them at once.
        // The token is taken out of the state first, so the same waiter cannot be resumed twice.
        const ResumeToken waiter = std::exchange(state->waiter, {});
        if (waiter.handle) waiter.resume();
    });
    return ApiCall(std::move(state));
}

// `done` runs exactly once per path here: at once when the request cannot start, otherwise later
// through the `_in_flight` entry.
void ZorpsAPI::send(const std::string& method, const std::string& endpoint, const nlohmann::json& body,
                    Completion done) {
    if (!tree()) {
        fail(endpoint, "request failed not in a tree");
        done(ApiResult::failure(CANNOT_START_ERROR));
        return;
    }
    HttpRequest request;
    request.method = method;
    request.url = endpoint_url(endpoint);
    request.timeout_sec = REQUEST_TIMEOUT_SEC;
    request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    if (!token.empty()) request.auth_headers = {{"Authorization", "Bearer " + token}, {"X-API-Token", token}};
    // GET requests and empty objects go out without a body, so `start_google_session` posts none.
    if (method != "GET" && body.is_object() && !body.empty()) request.body = json_dump(body);

    // The callback needs a key before `start` has returned the transfer number, hence a separate
    // id. The entry is filed after `start` returns, so a completion must come later than that to
    // find it.
    const std::uint64_t id = _next_call++;
    std::string why;
    HttpClient& client = tree()->extension<HttpClient>();
    const auto transfer = client.start(
        std::move(request),
        [this, id](const HttpResponse& response) {
            auto it = _in_flight.find(id);
            if (it == _in_flight.end()) return;
            // The entry is moved out and erased before `done` runs, so the callback may start new
            // calls and `in_flight_count` no longer includes this one.
            InFlight call = std::move(it->second);
            _in_flight.erase(it);
            const ApiResult result = result_of(call.endpoint, response);
            if (call.done) call.done(result);
        },
        &why);
    if (transfer == 0) {
        fail(endpoint, "request failed " + why);
        done(ApiResult::failure(CANNOT_START_ERROR));
        return;
    }
    _in_flight.emplace(id, InFlight{transfer, endpoint, std::move(done)});
}

// Reports each failure through `fail` and still returns a result. A 502 with an HTML page becomes
// "Bad response" with status 502, while an error reply with a JSON object keeps its own data for
// the caller.
ApiResult ZorpsAPI::result_of(const std::string& endpoint, const HttpResponse& response) {
    if (!response.completed()) {
        fail(endpoint, "network error");
        return ApiResult::failure("Network error");
    }
    auto parsed = json_parse(response.body);
    if (!parsed || !parsed->is_object()) {
        fail(endpoint, "bad json " + std::to_string(response.status));
        ApiResult r = ApiResult::failure("Bad response");
        r.data["status"] = response.status;
        return r;
    }
    ApiResult r;
    r.data = std::move(*parsed);
    if (response.status >= 400 || !r.ok())
        fail(endpoint, r.error_or("HTTP " + std::to_string(response.status)));
    return r;
}

// A successful reply without a "user" object changes nothing.
void ZorpsAPI::handle_me(const ApiResult& r) {
    if (r.ok()) {
        const auto& u = r["user"];
        if (!u.is_object()) return;
        user = UserRecord::from_json(u);
        save_auth();
        auth_changed.emit(user);
        return;
    }
    // Only 401 signs out. A 500 or a lost connection keeps the saved session, so being offline
    // does not cost the user the sign-in.
    if (status_of(r) == 401) clear_auth();
}

// Runs as the transform of `call`, so the session is already stored when the waiting task resumes.
// A reply that was not ok passes through unreported, since `result_of` or `send` has reported it.
ApiResult ZorpsAPI::handle_sign_in(const std::string& endpoint, const ApiResult& r) {
    if (!r.ok() || accept_session(r.data)) return r;
    const std::string why = "The service's sign-in reply carried no usable token";
    fail(endpoint, why);
    return ApiResult::failure(why);
}

ApiCall ZorpsAPI::refresh_me() {
    return call("GET", "me.php", nlohmann::json::object(), [this](const ApiResult& r) {
        handle_me(r);
        return r;
    });
}

ApiCall ZorpsAPI::register_account(const std::string& email, const std::string& password,
                                   const std::string& display_name) {
    const nlohmann::json body = {{"email", email}, {"password", password}, {"display_name", display_name}};
    return call("POST", "register.php", body, [this](const ApiResult& r) { return handle_sign_in("register.php", r); });
}

ApiCall ZorpsAPI::login(const std::string& email, const std::string& password) {
    const nlohmann::json body = {{"email", email}, {"password", password}};
    return call("POST", "login.php", body, [this](const ApiResult& r) { return handle_sign_in("login.php", r); });
}

ApiCall ZorpsAPI::start_google_session() { return call("POST", "google_session_start.php", nlohmann::json::object()); }

ApiCall ZorpsAPI::poll_google_session(const std::string& code) {
    // Encoding keeps characters such as "&" or "#" in the value from changing the query.
    return call("GET", "google_session_poll.php?code=" + url_percent_encode(code), nlohmann::json::object());
}

ApiCall ZorpsAPI::list_matches() { return call("GET", "matches_list.php", nlohmann::json::object()); }

ApiCall ZorpsAPI::create_match(nlohmann::json config) {
    if (!config.is_object()) config = nlohmann::json::object();
    // "damage_scale" decides whether defaults are added at all: a configuration that has it is
    // sent as given, even if other keys are missing.
    if (!config.contains("damage_scale")) {
        // The saved default terms fill what the configuration lacks.
        MatchTermsRecord terms;
        if (const Settings* settings = tree() ? services::settings(*tree()) : nullptr)
            terms = MatchTerms::from_settings(*settings);
        nlohmann::json defaults;
        to_json(defaults, terms);
        // Keys already present win. A configuration with just "scheme_id" keeps it and gains the
        // other four.
        for (const char* key : {"scheme_id", "damage_scale", "blast_scale", "sudden_death", "zorp_health"})
            if (!config.contains(key)) config[key] = defaults[key];
    }
    const nlohmann::json body = {{"game_version", Game::VERSION}, {"config", std::move(config)}};
    return call("POST", "match_create.php", body);
}

ApiCall ZorpsAPI::join_match(const std::string& invite_code) {
    return call("POST", "match_join.php", {{"invite_code", invite_code}, {"uid", ""}});
}

ApiCall ZorpsAPI::peek_match(const std::string& invite_code) {
    return call("GET", "match_peek.php?invite_code=" + url_percent_encode(invite_code), nlohmann::json::object());
}

ApiCall ZorpsAPI::get_match(const std::string& uid) {
    return call("GET", "match_get.php?uid=" + url_percent_encode(uid), nlohmann::json::object());
}

ApiCall ZorpsAPI::submit_turn(const std::string& uid, const nlohmann::json& action, const nlohmann::json& checkpoint,
                              const std::string& terrain_b64, std::optional<int> winner_team_id) {
    nlohmann::json body = {{"uid", uid}, {"action", action}, {"checkpoint", checkpoint}, {"terrain_b64", terrain_b64}};
    // The key is left out entirely while no winner is given.
    if (winner_team_id) body["winner_team_id"] = *winner_team_id;
    return call("POST", "turn_submit.php", body);
}

}  // namespace zorps
