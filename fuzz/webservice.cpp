// A request to the web service as a client sends it: the first byte picks the endpoint (and
// whether a signed-in user's token goes along), the rest is the body of a POST or PATCH, or the
// query of a GET. The service runs on 127.0.0.1 with a throw-away database, restarted now and
// then so what the requests store does not pile up.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "webservice/local_web_service.hpp"

namespace {

struct Route {
    const char* method;
    const char* path;
};
constexpr Route ROUTES[] = {
    {"POST", "register.php"},   {"POST", "login.php"},          {"GET", "me.php"},
    {"POST", "google_session_start.php"}, {"GET", "google_session_poll.php"}, {"GET", "browser_signin.php"},
    {"POST", "browser_signin.php"},      {"GET", "matches_list.php"},        {"POST", "match_create.php"},
    {"GET", "match_peek.php"},  {"POST", "match_join.php"},     {"GET", "match_get.php"},
    {"POST", "turn_submit.php"}, {"GET", "lobby.php"},          {"POST", "lobby.php"},
    {"PATCH", "lobby.php"},     {"POST", "client_log.php"},
};
constexpr int ROUTE_COUNT = sizeof(ROUTES) / sizeof(ROUTES[0]);
constexpr int RESTART_EVERY = 20000;

// A query string of the bytes: unreserved ones and the separators kept, the rest escaped.
std::string as_query(std::string_view bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (std::isalnum(c) || c == '=' || c == '&' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

struct Service {
    std::unique_ptr<zorps::web::LocalWebService> web;
    std::unique_ptr<httplib::Client> client;
    std::string token;
    int served = 0;

    void start() {
        client.reset();
        web.reset();
        web = std::make_unique<zorps::web::LocalWebService>();
        client = std::make_unique<httplib::Client>("127.0.0.1", web->port());
        client->set_keep_alive(true);
        client->set_tcp_nodelay(true);  // no waiting on delayed acknowledgements between requests
        const std::string prefix = zorps::web::WebService::PREFIX;
        auto res = client->Post(prefix + "register.php",
                                R"({"email":"fuzz@example.invalid","password":"correct horse battery","display_name":"Fuzz"})",
                                "application/json");
        token.clear();
        if (res && res->body.find("\"token\"") != std::string::npos) {
            const auto at = res->body.find("\"token\"");
            const auto open = res->body.find('"', res->body.find(':', at) + 1);
            const auto close = res->body.find('"', open + 1);
            if (open != std::string::npos && close != std::string::npos) token = res->body.substr(open + 1, close - open - 1);
        }
        served = 0;
    }
};

// Started before the first input, so the service's start (a password hash) is not timed with it.
Service* the_service() {
    static Service* service = [] {
        zorps::fuzz::scratch_dir();
        auto* s = new Service();
        s->start();
        return s;
    }();
    return service;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    the_service();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Service* service = the_service();
    if (++service->served > RESTART_EVERY) service->start();
    const Route& route = ROUTES[data[0] % ROUTE_COUNT];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    httplib::Headers headers;
    if ((data[0] / ROUTE_COUNT) % 2 == 0 && !service->token.empty())
        headers.emplace("Authorization", "Bearer " + service->token);
    const std::string path = std::string(zorps::web::WebService::PREFIX) + route.path;
    const std::string method = route.method;
    if (method == "GET")
        service->client->Get(path + "?" + as_query(rest), headers);
    else if (method == "POST")
        service->client->Post(path, headers, std::string(rest), "application/json");
    else
        service->client->Patch(path, headers, std::string(rest), "application/json");
    return 0;
}
