#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "webservice/storage.hpp"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace zorps::web {

// The web service the game talks to: accounts, the browser sign-in and its confirmation page,
// asynchronous matches, the lobby's rooms and the log upload, every endpoint under "/zorps/api/".
// Handlers run on the HTTP server's worker threads; all state is in the Storage.
class WebService {
public:
    static constexpr const char* PREFIX = "/zorps/api/";
    static constexpr std::size_t MAX_BODY = 64u << 10;
    static constexpr std::size_t MAX_TURN_BODY = 16u << 20;
    static constexpr std::size_t MAX_LOG_BODY = 512u << 10;
    static constexpr std::size_t MAX_TERRAIN_B64 = 12u << 20;
    static constexpr int MAX_TERRAIN_SIDE = 8192;
    static constexpr std::int64_t SIGNIN_TTL_SEC = 600;
    static constexpr std::int64_t ROOM_TTL_SEC = 900;
    static constexpr int MAX_ROOMS = 200;
    static constexpr int MAX_ROOMS_PER_ADDRESS = 8;
    static constexpr int MAX_LISTED = 100;
    static constexpr int KEPT_LOG_ENTRIES = 20000;

    struct Options {
        std::string host = "127.0.0.1";
        int port = 8787;            // 0: any free port
        std::string public_url;     // the address browsers reach; empty: http://host:port
        bool log_requests = true;   // one line per request on standard output
        int keep_alive_sec = 5;     // how long an idle connection is kept open
        std::function<std::int64_t()> clock;  // Unix seconds; empty: the system clock
    };

    WebService(Storage& storage, Options options);
    ~WebService();
    WebService(const WebService&) = delete;
    WebService& operator=(const WebService&) = delete;

    // Binds the address; the port bound (the free one chosen for port 0), or -1.
    int bind();
    // Serves until stop(); returns false when it could not serve.
    bool run();
    void stop();
    bool is_running() const;
    int port() const { return _port; }
    std::string base_url() const;  // http://host:port/zorps/api

private:
    void route();
    std::int64_t now() const;
    std::optional<UserRow> signed_in(const httplib::Request& req, httplib::Response& res);
    std::string issue_token(std::int64_t user_id);
    std::string match_json(const MatchRow& m) const;

    void do_register(const httplib::Request& req, httplib::Response& res);
    void do_login(const httplib::Request& req, httplib::Response& res);
    void do_me(const httplib::Request& req, httplib::Response& res);
    void do_signin_start(const httplib::Request& req, httplib::Response& res);
    void do_signin_poll(const httplib::Request& req, httplib::Response& res);
    void do_signin_page(const httplib::Request& req, httplib::Response& res);
    void do_signin_confirm(const httplib::Request& req, httplib::Response& res);
    void do_matches_list(const httplib::Request& req, httplib::Response& res);
    void do_match_create(const httplib::Request& req, httplib::Response& res);
    void do_match_peek(const httplib::Request& req, httplib::Response& res);
    void do_match_join(const httplib::Request& req, httplib::Response& res);
    void do_match_get(const httplib::Request& req, httplib::Response& res);
    void do_turn_submit(const httplib::Request& req, httplib::Response& res);
    void do_lobby_list(const httplib::Request& req, httplib::Response& res);
    void do_lobby_publish(const httplib::Request& req, httplib::Response& res);
    void do_lobby_update(const httplib::Request& req, httplib::Response& res);
    void do_client_log(const httplib::Request& req, httplib::Response& res);

    Storage& _storage;
    Options _options;
    std::unique_ptr<httplib::Server> _server;
    int _port = -1;
    std::string _dummy_hash;  // verified against when an e-mail is unknown, so timing tells nothing
};

}  // namespace zorps::web
