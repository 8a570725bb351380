/*
 * Serves the game's accounts, browser sign-in, matches, lobby rooms and client logs as JSON over
 * HTTP, with one small HTML form for signing in from a browser. The constructor fills the route
 * table, bind() takes the port, and run() then serves until stop(). A handler reads its input
 * through helpers that send the error reply themselves and return nullopt, so the caller has only
 * to return. State that outlives a request is kept in Storage, and a handler writes there after
 * its checks have passed. Matches are stored partly as ready JSON texts, which match_json joins
 * without parsing them again.
 */
#include "webservice/web_service.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "webservice/web_crypto.hpp"

namespace zorps::web {

namespace {

using json = nlohmann::json;

constexpr const char* INVITE_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr std::size_t INVITE_LENGTH = 6;
constexpr std::size_t MAX_EMAIL = 254;
// Counted in bytes. The refusal text in do_register repeats the number 6, so the two change
// together.
constexpr std::size_t MIN_PASSWORD = 6;
constexpr std::size_t MAX_PASSWORD = 1024;
constexpr std::size_t MAX_NAME = 40;
constexpr const char* ZORP_NAMES[] = {"Alpha", "Beta", "Gamma"};

// Compact, on one line. The replace handler writes U+FFFD for invalid UTF-8, where the library's
// default would throw in the middle of a reply.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

void reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(dump(body), "application/json");
}
// For text that is already JSON: it is sent as it stands, so the caller answers for its syntax.
void reply_raw(httplib::Response& res, int status, std::string body) {
    res.status = status;
    res.set_content(std::move(body), "application/json");
}
void refuse(httplib::Response& res, int status, const std::string& error) {
    reply(res, status, json{{"ok", false}, {"error", error}});
}

// How deep lists and objects nest, strings skipped; deep text is refused before it is parsed, as
// writing it out again would recurse that deep.
constexpr int MAX_NESTING = 48;
// Counts open brackets in one pass without recursion. A stray closing bracket takes the count
// below zero, but the parser turns such text down afterwards.
bool nests_too_deep(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Steps over the escaped character too, so the quote in \" does not end the string and
            // a bracket after it is still skipped as text.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Raised before the comparison: the 48th open level passes, the 49th refuses the text.
            if (++depth > MAX_NESTING) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// A body that is a JSON object; otherwise a 400 has been sent.
std::optional<json> body_object(const httplib::Request& req, httplib::Response& res) {
    // Has to come before the parse, since the limit is there to keep deep values from ever being
    // built.
    if (nests_too_deep(req.body)) {
        refuse(res, 400, "The request body nests too deep");
        return std::nullopt;
    }
    // With exceptions turned off, bad text gives a discarded value, and so does an empty body;
    // both end in the 400 below.
    json j = json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        refuse(res, 400, "The request body must be a JSON object");
        return std::nullopt;
    }
    return j;
}

// A text field: absent gives the fallback, any other type is refused (nullopt, 400 sent).
std::optional<std::string> text_field(const json& body, const char* key, httplib::Response& res,
                                      const std::string& fallback = {}) {
    const auto it = body.find(key);
    // An explicit null counts as absent, so a client may send the key without a value.
    if (it == body.end() || it->is_null()) return fallback;
    if (!it->is_string()) {
        refuse(res, 400, std::string("\"") + key + "\" must be text");
        return std::nullopt;
    }
    return it->get<std::string>();
}

// Reads a whole number within lo to hi, both included. Absent or null gives the fallback, which is
// not held against the range; nullopt means a 400 has been sent.
std::optional<std::int64_t> integer_field(const json& body, const char* key, httplib::Response& res,
                                          std::int64_t fallback, std::int64_t lo, std::int64_t hi) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return fallback;
    // A number written with a fraction or exponent is stored as floating point, so 5.0 is refused
    // although its value is whole.
    if (!it->is_number_integer() && !it->is_number_unsigned()) {
        refuse(res, 400, std::string("\"") + key + "\" must be a whole number");
        return std::nullopt;
    }
    // An unsigned value above hi becomes hi + 1 instead of being converted, as a large one would
    // wrap to a negative number. With hi = 65535, 18446744073709551615 turns into 65536 and is
    // refused, where the conversion would give -1. This needs hi to be at least 0 and below the
    // largest int64.
    const auto v = it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(hi)
                       ? hi + 1
                       : it->get<std::int64_t>();
    if (v < lo || v > hi) {
        refuse(res, 400, std::string("\"") + key + "\" is out of range");
        return std::nullopt;
    }
    return v;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks gives an empty string; without this return, npos would reach
    // substr as a start and throw.
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool has_control(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        // Where char is signed, the bytes of non-ASCII letters are negative and would pass as
        // below 0x20; the cast keeps such letters allowed.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

// Whole UTF-8 characters, so cutting a name never leaves half of one.
std::size_t utf8_length(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        // Bytes of the form 10xxxxxx continue a character and are not counted: é is C3 A9 and
        // counts as one, since only C3 passes the test.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string lower(std::string s) {
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF. Registration and both sign-in paths fold the email this way, so they must keep using
    // the same function to find the same account.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Accepts lowercase digits only, the form random_hex writes, and the exact length: n random bytes
// make 2n characters. Handlers use it to turn malformed ids away before storage is asked.
bool is_hex(std::string_view s, std::size_t length) {
    return s.size() == length && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The account as clients see it. The password hash is left out on purpose of this list, so a new
// UserRow field is not sent until it is added here.
json user_json(const UserRow& u) {
    return json{{"id", u.id}, {"email", u.email}, {"display_name", u.display_name}, {"role", u.role}};
}

// Escapes both kinds of quote, so the result fits inside attribute values as well as text. Each
// input character is handled once, so the & of an entity just written is not escaped again.
std::string html_escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// The title is escaped here, but body_html goes in as it is: callers must pass every outside value
// in it through html_escape.
void page(httplib::Response& res, int status, const std::string& title, const std::string& body_html) {
    res.status = status;
    // Blocks scripts and outside content. Inline styles stay allowed because the page carries its
    // own style block, and the form may post only to the page's own origin.
    res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    res.set_header("X-Frame-Options", "DENY");
    // The sign-in page holds a one-time code, so it must not stay in a cache.
    res.set_header("Cache-Control", "no-store");
    res.set_content("<!doctype html><html><head><meta charset=\"utf-8\"><title>" + html_escape(title) +
                        "</title><style>body{font-family:sans-serif;background:#12261a;color:#e8f5dc;"
                        "max-width:28em;margin:4em auto;font-size:18px}input,button{font-size:18px;width:100%;"
                        "margin:.3em 0;padding:.4em;box-sizing:border-box}button{background:#9be564;border:0}"
                        "</style></head><body><h1>" +
                        html_escape(title) + "</h1>" + body_html + "</body></html>",
                    "text/html; charset=utf-8");
}

// The PNG width and height at the start of Base64 text; nullopt when it is not a PNG.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size_of_b64(std::string_view b64) {
    static constexpr std::string_view ALPHA = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // 32 Base64 characters carry 192 bits, exactly the 24 bytes up to the end of the height: 8 of
    // signature, 4 of chunk length, 4 of chunk type, 4 of width and 4 of height.
    if (b64.size() < 32) return std::nullopt;
    std::string bytes;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : b64.substr(0, 32)) {
        const auto v = ALPHA.find(c);
        // This also refuses '=', so padding within the first 32 characters means the text is too
        // short to hold a size.
        if (v == std::string_view::npos) return std::nullopt;
        // Six bits come in at a time and a byte leaves once eight are there. For "iV", 34 and 21
        // give 34 * 64 + 21 = 2197 with 12 bits held; shifting right by 4 gives 137, or 0x89, the
        // first signature byte. Older bits run off the top of the unsigned accumulator, which is
        // well defined and does not touch the bits still needed.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    static constexpr unsigned char SIG[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 24 || !std::equal(std::begin(SIG), std::end(SIG), bytes.begin(),
                                         [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }))
        return std::nullopt;
    // PNG stores numbers with the highest byte first: 00 00 02 00 is 512. The cast through
    // unsigned char keeps a byte of 0x80 or more from filling the higher bits with ones.
    auto be32 = [&](std::size_t at) {
        return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
    };
    return std::make_pair(be32(16), be32(20));
}

// Rules out quotes, backslashes and control characters, which is what lets match_json paste the
// terrain between quotes unescaped. Widening this set would break that.
bool base64_alphabet_only(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
               c == '=';
    });
}

// Compares the whole path; any path not named here gets the general limit.
std::size_t body_limit_for(const std::string& path) {
    if (path == std::string(WebService::PREFIX) + "turn_submit.php") return WebService::MAX_TURN_BODY;
    if (path == std::string(WebService::PREFIX) + "client_log.php") return WebService::MAX_LOG_BODY;
    return WebService::MAX_BODY;
}

// The id serves as the colour index too. The host's team gets 0 and the guest's 1, and user_id is
// what later ties a turn to its player.
json team_for(int id, const UserRow& u) {
    return json{{"id", id},
                {"name", u.display_name},
                {"color_index", id},
                {"zorp_names", ZORP_NAMES},
                {"is_ai", false},
                {"user_id", u.id}};
}

// The user owning the team, 0 when no team has that id.
std::int64_t owner_of_team(const std::string& teams_json, int team_id) {
    const json teams = json::parse(teams_json, nullptr, false);
    if (!teams.is_array()) return 0;
    // The default -999 keeps an entry without an id from matching a real team id or the -1 that
    // do_turn_submit accepts as a winner.
    for (const auto& t : teams)
        if (t.is_object() && t.value("id", -999) == team_id) return t.value("user_id", std::int64_t{0});
    return 0;
}

// The reverse of owner_of_team: the first team listed for the user. It gives nullopt when there is
// none or the text is not a list.
std::optional<int> team_of_user(const std::string& teams_json, std::int64_t user_id) {
    const json teams = json::parse(teams_json, nullptr, false);
    if (!teams.is_array()) return std::nullopt;
    for (const auto& t : teams)
        if (t.is_object() && t.value("user_id", std::int64_t{0}) == user_id) return t.value("id", 0);
    return std::nullopt;
}

bool is_member(const MatchRow& m, std::int64_t user_id) {
    // Zero is refused first, so a match whose guest id is still 0 does not count user 0 as a
    // member.
    return user_id != 0 && (m.host_user_id == user_id || m.guest_user_id == user_id);
}

bool in_play(const MatchRow& m) { return m.status != "open" && m.status != "finished"; }

}  // namespace

WebService::WebService(Storage& storage, Options options)
    : _storage(storage), _options(std::move(options)), _server(std::make_unique<httplib::Server>()) {
    // Both password checks fall back on this hash when no account has the email, so an unknown
    // address costs a hash run like a known one and the reply time does not tell them apart.
    if (auto h = hash_password("not a password of anyone")) _dummy_hash = *h;
    route();
}

WebService::~WebService() { stop(); }

// The one source of time for expiry and update stamps, in seconds. A clock given in the options
// replaces the system's, so expiry can be driven without waiting.
std::int64_t WebService::now() const {
    if (_options.clock) return _options.clock();
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Must be called before run(). Port 0 lets the system choose a free one; the result is the port in
// use, or -1 on failure, and _port keeps it for run() and the URLs.
int WebService::bind() {
    if (_options.port == 0) {
        _port = _server->bind_to_any_port(_options.host);
    } else {
        _port = _server->bind_to_port(_options.host, _options.port) ? _options.port : -1;
    }
    return _port;
}

// Blocks while serving. It returns false at once when bind() has not given a usable port.
bool WebService::run() { return _port > 0 && _server->listen_after_bind(); }
void WebService::stop() {
    if (_server) _server->stop();
}
bool WebService::is_running() const { return _server->is_running(); }

// Meaningful after bind(), since with port 0 in the options the real number is known only then.
std::string WebService::base_url() const {
    return "http://" + _options.host + ":" + std::to_string(_port) + "/zorps/api";
}

void WebService::route() {
    httplib::Server& s = *_server;
    // The server has a single limit for all paths, so it is set to what a turn needs; the
    // pre-routing handler below narrows it by path.
    s.set_payload_max_length(MAX_TURN_BODY);
    s.set_read_timeout(10, 0);
    s.set_write_timeout(10, 0);
    s.set_keep_alive_timeout(_options.keep_alive_sec);
    // Small replies go out at once instead of waiting on the peer's delayed acknowledgement.
    s.set_tcp_nodelay(true);
    // Bodies larger than their endpoint takes are refused before they are read.
    s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        const std::string len = req.get_header_value("Content-Length");
        if (!len.empty()) {
            // Text that is no number gives 0 and passes this test, while one too large for the
            // type gives the highest value and is refused.
            const auto n = std::strtoull(len.c_str(), nullptr, 10);
            if (n > body_limit_for(req.path)) {
                refuse(res, 413, "The request body is too large");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Catches what a handler throws, for example when stored JSON has a field of another type, and
    // answers without the exception's text.
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        refuse(res, 500, "Internal error");
    });
    // The library calls this for error statuses that handlers set as well, so a body already
    // written must be left alone; only the server's own bare errors, such as an unknown path, are
    // filled in.
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            refuse(res, res.status, res.status == 404 ? "Not found" : "Request refused");
    });
    if (_options.log_requests) {
        // The path only: queries carry sign-in codes, and bodies passwords.
        s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::printf("webservice: %s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
            std::fflush(stdout);
        });
    }

    const std::string p = PREFIX;
    // Turns a member function into the callable the server wants. The lambdas keep a bare this,
    // which holds because the object owns the server that stores them.
    auto bind = [this](void (WebService::*fn)(const httplib::Request&, httplib::Response&)) {
        return [this, fn](const httplib::Request& req, httplib::Response& res) { (this->*fn)(req, res); };
    };
    s.Post(p + "register.php", bind(&WebService::do_register));
    s.Post(p + "login.php", bind(&WebService::do_login));
    s.Get(p + "me.php", bind(&WebService::do_me));
    s.Post(p + "google_session_start.php", bind(&WebService::do_signin_start));
    s.Get(p + "google_session_poll.php", bind(&WebService::do_signin_poll));
    s.Get(p + "browser_signin.php", bind(&WebService::do_signin_page));
    s.Post(p + "browser_signin.php", bind(&WebService::do_signin_confirm));
    s.Get(p + "matches_list.php", bind(&WebService::do_matches_list));
    s.Post(p + "match_create.php", bind(&WebService::do_match_create));
    s.Get(p + "match_peek.php", bind(&WebService::do_match_peek));
    s.Post(p + "match_join.php", bind(&WebService::do_match_join));
    s.Get(p + "match_get.php", bind(&WebService::do_match_get));
    s.Post(p + "turn_submit.php", bind(&WebService::do_turn_submit));
    s.Get(p + "lobby.php", bind(&WebService::do_lobby_list));
    s.Post(p + "lobby.php", bind(&WebService::do_lobby_publish));
    s.Patch(p + "lobby.php", bind(&WebService::do_lobby_update));
    s.Post(p + "client_log.php", bind(&WebService::do_client_log));
}

// Finds the user behind a request. On nullopt the 401 has already been sent, so callers return
// without writing a reply.
std::optional<UserRow> WebService::signed_in(const httplib::Request& req, httplib::Response& res) {
    std::string token = req.get_header_value("X-API-Token");
    const std::string auth = req.get_header_value("Authorization");
    // X-API-Token wins when both headers are present. The prefix with its blank is 7 characters
    // long and is matched with exactly this capitalisation.
    if (token.empty() && auth.rfind("Bearer ", 0) == 0) token = auth.substr(7);
    std::optional<UserRow> user;
    if (is_hex(token, 64)) {
        // Storage knows digests only, so the token is hashed before the lookup. The user is then
        // loaded as well: a token whose account no longer exists counts as not signed in.
        if (auto id = _storage.user_for_token(token_digest(token))) user = _storage.user_by_id(*id);
    }
    if (!user) reply(res, 401, json{{"ok", false}, {"status", 401}, {"error", "Not signed in"}});
    return user;
}

// The plain token exists only in the return value and must reach the client in this reply, because
// it cannot be recovered from the stored digest. 32 bytes give the 64 characters signed_in
// expects.
std::string WebService::issue_token(std::int64_t user_id) {
    const std::string token = random_hex(32);
    _storage.add_token(token_digest(token), user_id, now());
    return token;
}

void WebService::do_register(const httplib::Request& req, httplib::Response& res) {
    const auto body = body_object(req, res);
    if (!body) return;
    const auto email_in = text_field(*body, "email", res);
    if (!email_in) return;
    const auto password = text_field(*body, "password", res);
    if (!password) return;
    const auto name_in = text_field(*body, "display_name", res);
    if (!name_in) return;

    // Trimmed and lowercased before the checks, so the limits apply to the text that is stored and
    // later looked up.
    const std::string email = lower(trim(*email_in));
    if (email.size() < 3 || email.size() > MAX_EMAIL || email.find('@') == std::string::npos ||
        email.find_first_of(" \t") != std::string::npos || has_control(email))
        return refuse(res, 400, "Enter a valid email address");
    if (password->size() < MIN_PASSWORD) return refuse(res, 400, "Password must have at least 6 characters");
    // Refused before hashing, so no request can make the hash run over an unbounded password.
    if (password->size() > MAX_PASSWORD) return refuse(res, 400, "Password is too long");
    std::string name = trim(*name_in);
    // Without a name, the part of the email before the @ is used. It goes through the same checks,
    // so a long one can still be refused as a display name.
    if (name.empty()) name = email.substr(0, email.find('@'));
    if (utf8_length(name) > MAX_NAME || has_control(name))
        return refuse(res, 400, "Display name must be at most 40 characters, without control characters");

    // A missing hash means memory ran out, which is passing, hence 503 and not a fault of the
    // request.
    const auto hash = hash_password(*password);
    if (!hash) return refuse(res, 503, "The service is busy, try again");
    UserRow u;
    u.email = email;
    u.display_name = name;
    u.password_hash = *hash;
    // No lookup comes first: the insert itself tells whether the email is taken, which leaves no
    // gap between a check and the write.
    const auto id = _storage.add_user(u);
    if (!id) return refuse(res, 409, "An account with this email already exists");
    // The new id has to be set before the reply is built, as both the token and the user object
    // use it.
    u.id = *id;
    reply(res, 200, json{{"ok", true}, {"token", issue_token(u.id)}, {"user", user_json(u)}});
}

void WebService::do_login(const httplib::Request& req, httplib::Response& res) {
    const auto body = body_object(req, res);
    if (!body) return;
    const auto email = text_field(*body, "email", res);
    if (!email) return;
    const auto password = text_field(*body, "password", res);
    if (!password) return;
    // An email over the limit is not looked up and is handled like an unknown one.
    const auto user = email->size() <= MAX_EMAIL ? _storage.user_by_email(lower(trim(*email))) : std::nullopt;
    // The check runs whether or not the account exists; only an overlong password skips it, and
    // that counts as wrong.
    const bool match = password->size() <= MAX_PASSWORD && verify_password(user ? user->password_hash : _dummy_hash, *password);
    // One message covers both cases, so the reply does not tell which emails have accounts. The
    // test for user is needed besides match, since the dummy hash has a matching password too.
    if (!user || !match) return refuse(res, 401, "Wrong email or password");
    reply(res, 200, json{{"ok", true}, {"token", issue_token(user->id)}, {"user", user_json(*user)}});
}

void WebService::do_me(const httplib::Request& req, httplib::Response& res) {
    const auto user = signed_in(req, res);
    if (!user) return;
    reply(res, 200, json{{"ok", true}, {"user", user_json(*user)}});
}

// First step of the browser sign-in. The game receives a code, sends the player to auth_url and
// asks do_signin_poll until do_signin_confirm has tied an account to that code.
void WebService::do_signin_start(const httplib::Request&, httplib::Response& res) {
    _storage.remove_expired_signins(now());
    SigninRow row;
    // 16 bytes make 32 characters, the length the later steps demand from is_hex.
    row.code = random_hex(16);
    row.expires_at = now() + SIGNIN_TTL_SEC;
    _storage.add_signin(row);
    // A configured public address takes the place of the bound host and port. Trailing slashes are
    // dropped below, so the join with PREFIX does not double them.
    std::string base = _options.public_url.empty() ? "http://" + _options.host + ":" + std::to_string(_port)
                                                   : _options.public_url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    reply(res, 200, json{{"ok", true},
                         {"code", row.code},
                         {"auth_url", base + PREFIX + "browser_signin.php?code=" + row.code},
                         {"expires_in", SIGNIN_TTL_SEC}});
}

void WebService::do_signin_poll(const httplib::Request& req, httplib::Response& res) {
    const std::string code = req.get_param_value("code");
    const auto row = is_hex(code, 32) ? _storage.signin(code) : std::nullopt;
    // A code ends in the very second expires_at names. Expiry is answered with status 200, so a
    // polling client reads "status" and not the HTTP code.
    if (!row || row->expires_at <= now()) {
        if (row) _storage.remove_signin(code);
        return reply(res, 200, json{{"ok", false}, {"status", "expired"}, {"error", "Sign-in expired"}});
    }
    // User id 0 marks a code nobody has confirmed yet; the row stays for the next poll.
    if (row->user_id == 0) return reply(res, 200, json{{"ok", true}, {"status", "pending"}});
    const auto user = _storage.user_by_id(row->user_id);
    // Taken once: the code cannot hand out a second token.
    _storage.remove_signin(code);
    // The account went away after it was confirmed. The code is spent by now, so the player has to
    // start over.
    if (!user) return reply(res, 200, json{{"ok", false}, {"status", "expired"}, {"error", "Sign-in expired"}});
    reply(res, 200, json{{"ok", true}, {"status", "done"}, {"token", issue_token(user->id)}, {"user", user_json(*user)}});
}

void WebService::do_signin_page(const httplib::Request& req, httplib::Response& res) {
    const std::string code = req.get_param_value("code");
    const auto row = is_hex(code, 32) ? _storage.signin(code) : std::nullopt;
    // A code that is already confirmed is turned away as well, so a second person cannot sign in
    // on it.
    if (!row || row->expires_at <= now() || row->user_id != 0)
        return page(res, 410, "Sign-in expired", "<p>This sign-in is no longer valid. Start again in the game.</p>");
    page(res, 200, "Zorps sign-in",
         "<p>Sign in to finish the sign-in the game started.</p>"
         "<form method=\"post\" action=\"browser_signin.php\">"
         "<input type=\"hidden\" name=\"code\" value=\"" + html_escape(code) + "\">"
         "<input name=\"email\" type=\"email\" placeholder=\"Email\" autocomplete=\"username\" required>"
         "<input name=\"password\" type=\"password\" placeholder=\"Password\" autocomplete=\"current-password\" required>"
         "<button type=\"submit\">Sign in</button></form>");
}

void WebService::do_signin_confirm(const httplib::Request& req, httplib::Response& res) {
    const std::string code = req.get_param_value("code");
    const std::string email = req.get_param_value("email");
    const std::string password = req.get_param_value("password");
    // The same checks as for the page are made again, because the code may have expired or been
    // used while the form was open.
    const auto row = is_hex(code, 32) ? _storage.signin(code) : std::nullopt;
    if (!row || row->expires_at <= now() || row->user_id != 0)
        return page(res, 410, "Sign-in expired", "<p>This sign-in is no longer valid. Start again in the game.</p>");
    const auto user = email.size() <= MAX_EMAIL ? _storage.user_by_email(lower(trim(email))) : std::nullopt;
    const bool match = password.size() <= MAX_PASSWORD && verify_password(user ? user->password_hash : _dummy_hash, password);
    if (!user || !match) {
        // The code is kept after a wrong password, so the link leads back to a working form until
        // the code expires.
        return page(res, 401, "Zorps sign-in",
                    "<p>Wrong email or password.</p><p><a style=\"color:#9be564\" href=\"browser_signin.php?code=" +
                        html_escape(code) + "\">Try again</a></p>");
    }
    // The code was read before the password check, which takes time, so storage decides with a
    // fresh time whether it can still be confirmed. No token is made here: the game gets it from
    // its next poll.
    if (!_storage.confirm_signin(code, user->id, now()))
        return page(res, 410, "Sign-in expired", "<p>This sign-in is no longer valid. Start again in the game.</p>");
    page(res, 200, "Signed in", "<p>Signed in as " + html_escape(user->display_name) +
                                    ". You can close this page and return to the game.</p>");
}

// Builds the match as clients see it. Short fields go through the JSON library, while the stored
// texts, which can be large, are appended unparsed. They must therefore be valid JSON, which holds
// because handlers write them with dump().
std::string WebService::match_json(const MatchRow& m) const {
    json small = {{"uid", m.uid},
                  {"invite_code", m.invite_code},
                  {"status", m.status},
                  {"turn_index", m.turn_index},
                  {"host_user_id", m.host_user_id},
                  {"guest_user_id", m.guest_user_id},
                  {"active_team_id", m.active_team_id},
                  {"winner_team_id", m.winner_team_id ? json(*m.winner_team_id) : json(nullptr)},
                  {"game_version", m.game_version}};
    std::string out = dump(small);
    // For example {"uid":"ab"} becomes {"uid":"ab" so that ,"config":... can follow. This relies
    // on the object above never being empty and on dump() adding no line end.
    out.pop_back();  // the closing brace; the stored JSON texts follow as they are
    auto checkpoint = [](const std::string& state, const std::string& terrain) {
        // An empty state means no turn has been stored yet; null keeps the reply valid, where an
        // empty text would leave a key without a value.
        if (state.empty()) return std::string("null");
        // The terrain text holds only Base64 characters, so it needs no escaping.
        return "{\"state\":" + state + ",\"terrain_b64\":\"" + terrain + "\"}";
    };
    out += ",\"config\":" + m.config_json;
    out += ",\"teams\":" + m.teams_json;
    out += ",\"checkpoint\":" + checkpoint(m.checkpoint_state, m.checkpoint_terrain);
    out += ",\"base_checkpoint\":" + checkpoint(m.base_state, m.base_terrain);
    out += ",\"pending_replay\":" + (m.pending_replay.empty() ? std::string("null") : m.pending_replay);
    out += "}";
    return out;
}

// At most MAX_LISTED matches are sent. Commas go before every match but the first, so a player
// without matches gets an empty list.
void WebService::do_matches_list(const httplib::Request& req, httplib::Response& res) {
    const auto user = signed_in(req, res);
    if (!user) return;
    std::string out = "{\"ok\":true,\"matches\":[";
    bool first = true;
    for (const auto& m : _storage.matches_of(user->id, MAX_LISTED)) {
        if (!first) out += ",";
        first = false;
        out += match_json(m);
    }
    out += "]}";
    reply_raw(res, 200, std::move(out));
}

void WebService::do_match_create(const httplib::Request& req, httplib::Response& res) {
    const auto user = signed_in(req, res);
    if (!user) return;
    const auto body = body_object(req, res);
    if (!body) return;
    const auto version = text_field(*body, "game_version", res);
    if (!version) return;
    // Counted in bytes. A missing version arrives as empty text and passes.
    if (version->size() > 32 || has_control(*version)) return refuse(res, 400, "\"game_version\" is not a version");
    const auto config = body->find("config");
    if (config == body->end() || !config->is_object()) return refuse(res, 400, "\"config\" must be an object");

    MatchRow m;
    m.host_user_id = user->id;
    m.game_version = *version;
    // The config is stored without a look at its contents; the nesting limit on the body bounds
    // this one too.
    m.config_json = dump(*config);
    // Only the host's team exists at first, and it is the active one. do_match_join adds the
    // second.
    m.teams_json = dump(json::array({team_for(0, *user)}));
    m.active_team_id = 0;
    m.updated_at = now();
    // When storage turns the match down, both the uid and the invite code are drawn again. After
    // eight failures the client is asked to retry.
    for (int attempt = 0; attempt < 8; ++attempt) {
        m.uid = random_hex(16);
        m.invite_code = random_code(INVITE_LENGTH, INVITE_ALPHABET);
        if (_storage.add_match(m)) return reply_raw(res, 200, "{\"ok\":true,\"match\":" + match_json(m) + "}");
    }
    refuse(res, 503, "Could not create the match, try again");
}

void WebService::do_match_peek(const httplib::Request& req, httplib::Response& res) {
    const auto user = signed_in(req, res);
    if (!user) return;
    const std::string code = req.get_param_value("invite_code");
    const auto m = code.size() == INVITE_LENGTH ? _storage.match_by_invite(code) : std::nullopt;
    // A stranger sees only a match still waiting for its second player.
    if (!m || (m->status != "open" && !is_member(*m, user->id))) return refuse(res, 404, "Match not found");
    // A host account that is gone gives an empty name and not an error.
    const auto host = _storage.user_by_id(m->host_user_id);
    // Smaller than match_json: someone who only holds the invite code sees no uid, user ids or
    // board.
    json out = {{"invite_code", m->invite_code},
                {"status", m->status},
                {"host_name", host ? host->display_name : std::string()},
                {"config", json::parse(m->config_json, nullptr, false)}};
    reply(res, 200, json{{"ok", true}, {"match", out}});
}

void WebService::do_match_join(const httplib::Request& req, httplib::Response& res) {
    const auto user = signed_in(req, res);
    if (!user) return;
    const auto body = body_object(req, res);
    if (!body) return;
    const auto code = text_field(*body, "invite_code", res);
    if (!code) return;
    if (!text_field(*body, "uid", res)) return;
    auto m = code->size() == INVITE_LENGTH ? _storage.match_by_invite(*code) : std::nullopt;
    // An unknown code and another pair's running match get the same reply, so a code cannot be
    // probed for matches in progress.
    if (!m || (m->status != "open" && !is_member(*m, user->id))) return refuse(res, 404, "Match not found");
    // The two member cases come before the status test, or a guest who joins twice would be told
    // only that the match is not open.
    if (m->host_user_id == user->id) return refuse(res, 409, "You cannot join your own match");
    if (m->guest_user_id == user->id) return refuse(res, 409, "You have already joined this match");
    if (m->status != "open") return refuse(res, 409, "This match is not open");
    json teams = json::parse(m->teams_json, nullptr, false);
    if (!teams.is_array()) teams = json::array();
    teams.push_back(team_for(1, *user));
    m->teams_json = dump(teams);
    m->guest_user_id = user->id;
    // The active team is left as it is, team 0 of the host, so the host plays first.
    m->status = "playing";
    m->updated_at = now();
    // A refused update means the row changed after it was read above, for instance by another
    // player joining. Nothing is retried here; the client has to send again.
    if (!_storage.update_match(*m)) return refuse(res, 409, "The match changed meanwhile, try again");
    ++m->version;
    reply_raw(res, 200, "{\"ok\":true,\"match\":" + match_json(*m) + "}");
}

void WebService::do_match_get(const httplib::Request& req, httplib::Response& res) {
    const auto user = signed_in(req, res);
    if (!user) return;
    const std::string uid = req.get_param_value("uid");
    const auto m = is_hex(uid, 32) ? _storage.match_by_uid(uid) : std::nullopt;
    // Outsiders get the same 404 as for an unknown uid.
    if (!m || !is_member(*m, user->id)) return refuse(res, 404, "Match not found");
    // An open match already has the host's team as active, so without the in_play test the host
    // would be told to move before a guest has joined.
    const bool your_turn = in_play(*m) && owner_of_team(m->teams_json, m->active_team_id) == user->id;
    reply_raw(res, 200, std::string("{\"ok\":true,\"your_turn\":") + (your_turn ? "true" : "false") +
                            ",\"match\":" + match_json(*m) + "}");
}

// Takes a player's finished turn: the action, the resulting state and the terrain picture. All
// checks come first, then the row is changed in memory and written by one update, so a refused
// turn leaves the stored match as it was.
void WebService::do_turn_submit(const httplib::Request& req, httplib::Response& res) {
    const auto user = signed_in(req, res);
    if (!user) return;
    const auto body = body_object(req, res);
    if (!body) return;
    const auto uid = text_field(*body, "uid", res);
    if (!uid) return;
    const auto terrain = text_field(*body, "terrain_b64", res);
    if (!terrain) return;
    const auto action = body->find("action");
    const auto checkpoint = body->find("checkpoint");
    if (action == body->end() || !action->is_object()) return refuse(res, 400, "\"action\" must be an object");
    if (checkpoint == body->end() || !checkpoint->is_object())
        return refuse(res, 400, "\"checkpoint\" must be an object");
    // The length is tested first, so an oversized text is not scanned.
    if (terrain->size() > MAX_TERRAIN_B64 || !base64_alphabet_only(*terrain))
        return refuse(res, 400, "\"terrain_b64\" must be Base64 text of at most 12 MiB");
    // Terrain may be left out. When present, only its first 32 characters are decoded, enough for
    // the signature and the size.
    if (!terrain->empty()) {
        const auto size = png_size_of_b64(*terrain);
        if (!size || size->first == 0 || size->second == 0 || size->first > MAX_TERRAIN_SIDE ||
            size->second > MAX_TERRAIN_SIDE)
            return refuse(res, 400, "\"terrain_b64\" must be a PNG of at most 8192 x 8192");
    }

    auto m = is_hex(*uid, 32) ? _storage.match_by_uid(*uid) : std::nullopt;
    // Membership is settled before status and turn, so an outsider learns nothing about the match
    // from the error.
    if (!m || !is_member(*m, user->id)) return refuse(res, 404, "Match not found");
    if (m->status == "open") return refuse(res, 409, "The match is waiting for its second player");
    if (m->status == "finished") return refuse(res, 409, "The match is finished");
    if (owner_of_team(m->teams_json, m->active_team_id) != user->id) return refuse(res, 403, "It is not your turn");

    // Stays empty while the match goes on. A team id ends the match with that winner, and -1 ends
    // it without naming a team.
    std::optional<int> winner;
    const auto w = body->find("winner_team_id");
    if (w != body->end() && !w->is_null()) {
        // The upper bound of 1000 also makes the casts to int below lossless.
        const auto v = integer_field(*body, "winner_team_id", res, -1, -1, 1000);
        if (!v) return;
        if (*v != -1 && owner_of_team(m->teams_json, static_cast<int>(*v)) == 0)
            return refuse(res, 400, "\"winner_team_id\" names no team of this match");
        winner = static_cast<int>(*v);
    }

    // The host's first submission only lays down the starting checkpoint: turn index and active
    // team stay. The host's next one makes that checkpoint the base, raises the index by 1 and
    // hands over to team 1; the guest's turn then hands back to team 0.
    const bool opening = m->checkpoint_state.empty() && user->id == m->host_user_id;
    if (!opening) {
        // The old checkpoint must be saved before it is overwritten below. Clients then hold the
        // state before the turn, the action and the state after it.
        m->base_state = m->checkpoint_state;
        m->base_terrain = m->checkpoint_terrain;
        const std::int64_t other = user->id == m->host_user_id ? m->guest_user_id : m->host_user_id;
        // If the other player has no team in the list, the active team stays unchanged.
        if (auto team = team_of_user(m->teams_json, other)) m->active_team_id = *team;
        ++m->turn_index;
    }
    m->checkpoint_state = dump(*checkpoint);
    m->checkpoint_terrain = *terrain;
    // Replaces the previous action, so a match carries only the latest one.
    m->pending_replay = dump(json{{"action", *action}, {"actor_user_id", user->id}});
    // Applied after the turn has been handed over. From then on in_play is false, so neither
    // player is told it is their turn, and further submissions are refused.
    if (winner) {
        m->status = "finished";
        m->winner_team_id = winner;
    }
    m->updated_at = now();
    // Guards against two submissions read from the same state: the one whose update is refused has
    // to load the match again, as its turn was played on an old board.
    if (!_storage.update_match(*m)) return refuse(res, 409, "The match changed meanwhile, load it again");
    ++m->version;
    reply_raw(res, 200, "{\"ok\":true,\"match\":" + match_json(*m) + "}");
}

// Needs no sign-in. Stale rooms are deleted and the rest listed with the same cutoff, so both
// steps agree on what is stale.
void WebService::do_lobby_list(const httplib::Request&, httplib::Response& res) {
    const std::int64_t cutoff = now() - ROOM_TTL_SEC;
    _storage.remove_rooms_before(cutoff);
    std::string out = "{\"ok\":true,\"rooms\":[";
    bool first = true;
    for (const auto& r : _storage.rooms_since(cutoff, MAX_LISTED)) {
        if (!first) out += ",";
        first = false;
        // Pasted as stored; do_lobby_publish and do_lobby_update both write it with dump(), so it
        // is valid JSON.
        out += r.room_json;
    }
    out += "]}";
    reply_raw(res, 200, std::move(out));
}

void WebService::do_lobby_publish(const httplib::Request& req, httplib::Response& res) {
    const auto body = body_object(req, res);
    if (!body) return;
    const auto name = text_field(*body, "name", res, "Open culture");
    if (!name) return;
    const auto host = text_field(*body, "host", res);
    if (!host) return;
    const auto scheme = text_field(*body, "scheme", res, "intermediate");
    if (!scheme) return;
    const auto port = integer_field(*body, "port", res, 7777, 1, 65535);
    if (!port) return;
    const auto players = integer_field(*body, "players", res, 1, 0, 64);
    if (!players) return;
    const auto max_players = integer_field(*body, "max_players", res, 6, 1, 64);
    if (!max_players) return;
    // Absent means false. Unlike the fields read by the helpers, an explicit null is refused here,
    // since it is not a boolean.
    const auto relay = body->find("relay");
    if (relay != body->end() && !relay->is_boolean()) return refuse(res, 400, "\"relay\" must be true or false");
    // The name is limited in characters, host and scheme in bytes.
    if (utf8_length(*name) > 64 || host->size() > 255 || scheme->size() > 32 || has_control(*name) ||
        has_control(*host) || has_control(*scheme))
        return refuse(res, 400, "Room fields are too long or hold control characters");

    // Stale rooms go first, so they do not use up the limits that add_room is given.
    _storage.remove_rooms_before(now() - ROOM_TTL_SEC);
    RoomRow row;
    row.id = random_hex(16);
    // Taken from the connection and not from the body; do_lobby_update compares against it to
    // decide who may change the room.
    row.owner_addr = req.remote_addr;
    row.updated_at = now();
    const json room = {{"name", *name},
                       {"host", *host},
                       {"port", *port},
                       {"scheme", *scheme},
                       {"players", *players},
                       {"max_players", *max_players},
                       {"relay", relay != body->end() && relay->get<bool>()},
                       {"id", row.id},
                       {"address", req.remote_addr}};
    row.room_json = dump(room);
    if (!_storage.add_room(row, MAX_ROOMS, MAX_ROOMS_PER_ADDRESS)) return refuse(res, 429, "Too many rooms");
    reply(res, 201, json{{"ok", true}, {"room", room}});
}

void WebService::do_lobby_update(const httplib::Request& req, httplib::Response& res) {
    const auto body = body_object(req, res);
    if (!body) return;
    const auto id = text_field(*body, "id", res);
    if (!id) return;
    // A missing count is stored as 0; it does not leave the old number in place.
    const auto players = integer_field(*body, "players", res, 0, 0, 64);
    if (!players) return;
    auto row = is_hex(*id, 32) ? _storage.room(*id) : std::nullopt;
    if (!row) return refuse(res, 404, "Room not found");
    // Only the address that published the room keeps it up to date.
    if (row->owner_addr != req.remote_addr) return refuse(res, 403, "Not the room's host");
    json room = json::parse(row->room_json, nullptr, false);
    if (!room.is_object()) return refuse(res, 404, "Room not found");
    // Only the player count changes; the other fields keep what was published.
    room["players"] = *players;
    row->room_json = dump(room);
    // This is what keeps a room listed: without an update within ROOM_TTL_SEC, the next listing or
    // publishing removes it.
    row->updated_at = now();
    _storage.update_room(*row);
    reply(res, 200, json{{"ok", true}, {"room", room}});
}

// Stores a batch of client log lines without sign-in. Wrong batch fields refuse the whole request,
// while a malformed entry is only passed over.
void WebService::do_client_log(const httplib::Request& req, httplib::Response& res) {
    const auto body = body_object(req, res);
    if (!body) return;
    const auto session = text_field(*body, "session", res);
    if (!session) return;
    const auto version = text_field(*body, "version", res);
    if (!version) return;
    const auto os = text_field(*body, "os", res);
    if (!os) return;
    const auto mode = integer_field(*body, "mode", res, 0, 0, 64);
    if (!mode) return;
    const auto entries = body->find("entries");
    if (entries == body->end() || !entries->is_array()) return refuse(res, 400, "\"entries\" must be a list");
    if (entries->size() > 120) return refuse(res, 400, "At most 120 entries per batch");
    auto cut = [](std::string s, std::size_t n) {
        if (s.size() > n) s.resize(n);
        return s;
    };
    std::vector<LogEntryRow> rows;
    for (const auto& e : *entries) {
        if (!e.is_object()) continue;
        const auto t = e.find("t");
        const auto level = e.find("level");
        const auto tag = e.find("tag");
        const auto msg = e.find("msg");
        // Each end() test stands before the use of its iterator, as reading through end() is
        // undefined.
        if (t == e.end() || !t->is_number_integer() || level == e.end() || !level->is_string() || tag == e.end() ||
            !tag->is_string() || msg == e.end() || !msg->is_string())
            continue;
        // Session, version, os and mode are sent once per batch but copied into each row, so a row
        // can be read alone. Long texts are shortened and not refused: a level of "warn" is kept
        // as "w".
        rows.push_back(LogEntryRow{cut(*session, 64), cut(*version, 32), cut(*os, 32), static_cast<int>(*mode),
                                   t->get<std::int64_t>(), cut(level->get<std::string>(), 1),
                                   cut(tag->get<std::string>(), 32), cut(msg->get<std::string>(), 4000)});
    }
    _storage.add_log_entries(rows, KEPT_LOG_ENTRIES);
    // Counts the entries accepted, so a client can spot dropped ones: three sent, one of them
    // without "msg", gives 2.
    reply(res, 200, json{{"ok", true}, {"stored", rows.size()}});
}

}  // namespace zorps::web
