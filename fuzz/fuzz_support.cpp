/*
 * Shared surroundings for the fuzz targets: a scratch directory, input splitting, time-limited
 * stepping of a scene tree, a transport driven by a byte script and a loopback HTTP server with a
 * preset reply. LinkScript's writers encode link events as bytes, and ScriptedLinks decodes one
 * event per poll, accepting arbitrary bytes as well. ReplyServer answers from its own thread with
 * whatever answer() last stored, so a target sets the reply before making its call. The first
 * scratch_dir() call also redirects the user data directory and silences the log, so it belongs
 * before code that uses either.
 */
#include "fuzz/fuzz_support.hpp"

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps::fuzz {

namespace {

// Null until scratch_dir() first runs. The path is never deleted, so it is still valid when the
// exit handler reads it.
std::filesystem::path* g_dir = nullptr;

void remove_scratch() {
    std::error_code ec;
    if (g_dir) std::filesystem::remove_all(*g_dir, ec);
}

}  // namespace

// The process id in the name keeps fuzzers running side by side apart: process 1234 gets
// zorps_fuzz_1234. The setup runs on the first call only and takes no lock, so make that call
// before other threads can.
const std::filesystem::path& scratch_dir() {
    if (!g_dir) {
        // Memory-backed where the system has it: the game syncs every file it writes.
        std::error_code shm;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", shm) ? std::filesystem::path("/dev/shm")
                                                           : std::filesystem::temp_directory_path();
        g_dir = new std::filesystem::path(base / ("zorps_fuzz_" + std::to_string(::getpid())));
        std::error_code ec;
        // An earlier process with the same id may have left files behind; they must not leak into
        // this run.
        std::filesystem::remove_all(*g_dir, ec);
        std::filesystem::create_directories(*g_dir, ec);
        set_user_data_dir(*g_dir);
        set_log_sink([](LogLevel, std::string_view, std::string_view) {});
        std::atexit(remove_scratch);
    }
    return *g_dir;
}

void write_bytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void write_bytes(const std::filesystem::path& path, std::string_view text) {
    write_bytes(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Steps until done or until 900 ms have passed, and does not say which, so a caller that cares has
// to check for itself. The second test of done avoids a needless sleep; the sleep gives other
// threads, such as the reply server's, time to work.
void step_until(SceneTree& tree, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
    while (!done() && std::chrono::steady_clock::now() < end) {
        tree.step(1);
        if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

// Splits at the first mark only: "ab::c::d" with the mark "::" gives "ab" and "c::d". Without a
// mark everything is in the first half. Both halves are views into data and nothing is copied.
Halves split_at(const std::uint8_t* data, std::size_t size, std::string_view mark) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t at = all.find(mark);
    if (at == std::string_view::npos) return {all, {}};
    return {all.substr(0, at), all.substr(at + mark.size())};
}

// --- scripted links ---

namespace {

constexpr int OP_UP = 0, OP_DOWN = 1, OP_FRAME = 2;

// Folds any byte into the range of _up, so arbitrary input cannot index past it.
int link_index(std::uint8_t b) { return b % LinkScript::MAX_LINKS; }

}  // namespace

void LinkScript::link_up(int link) {
    bytes += static_cast<char>(OP_UP);
    bytes += static_cast<char>(link);
}

void LinkScript::link_down(int link) {
    bytes += static_cast<char>(OP_DOWN);
    bytes += static_cast<char>(link);
}

void LinkScript::frame(int link, const NetBytes& frame) {
    // The length travels in two bytes, low byte first, so longer frames are cut to 65535. A frame
    // of 300 bytes is written as 44 then 1, since 1 * 256 + 44 = 300.
    const std::size_t n = std::min<std::size_t>(frame.size(), 0xFFFF);
    bytes += static_cast<char>(OP_FRAME);
    bytes += static_cast<char>(link);
    bytes += static_cast<char>(n & 0xFF);
    bytes += static_cast<char>(n >> 8);
    bytes.append(reinterpret_cast<const char*>(frame.data()), n);
}

ScriptedLinks::ScriptedLinks(bool server, std::shared_ptr<LinkScript> script, std::size_t max_message)
    : TransportPeer(server, max_message), _script(std::move(script)) {}

void ScriptedLinks::_poll_links() {
    LinkScript& s = *_script;
    // An event needs at least an operation and a link byte. A single byte left over is dropped by
    // moving to the end.
    if (s.at + 2 > s.bytes.size()) {
        s.at = s.bytes.size();
        return;
    }
    const auto* b = reinterpret_cast<const std::uint8_t*>(s.bytes.data());
    // Four values for three operations: both 2 and 3 are read as a frame.
    const int op = b[s.at] % 4;
    const int link = link_index(b[s.at + 1]);
    s.at += 2;
    if (op == OP_UP) {
        // A repeated up, like a repeated down below, is skipped, so the base class is told only of
        // real changes.
        if (_up[link]) return;
        _up[link] = true;
        _on_link_up(static_cast<LinkId>(link));
    } else if (op == OP_DOWN) {
        if (!_up[link]) return;
        _up[link] = false;
        _on_link_down(static_cast<LinkId>(link));
    } else {
        std::size_t n = 0;
        // A missing length counts as 0, and a length beyond the script is cut to what remains: 300
        // announced with 10 bytes left gives a frame of 10.
        if (s.at + 2 <= s.bytes.size()) n = b[s.at] | (static_cast<std::size_t>(b[s.at + 1]) << 8);
        s.at = std::min(s.at + 2, s.bytes.size());
        n = std::min(n, s.bytes.size() - s.at);
        const std::span<const std::uint8_t> frame(b + s.at, n);
        // Moves past the payload even when the link is down, or the next poll would read payload
        // bytes as an event.
        s.at += n;
        // Links deliver only while up, as a real one does.
        if (_up[link]) _on_link_frame(static_cast<LinkId>(link), frame);
    }
}

void ScriptedLinks::_link_send(LinkId link, const NetBytes& frame) { sent.emplace_back(static_cast<int>(link), frame); }

void ScriptedLinks::_link_close(LinkId link) {
    // This id comes from the caller and has not been through link_index, hence the bound check.
    if (link < LinkScript::MAX_LINKS) _up[link] = false;
}

void ScriptedLinks::_close_all_links() {
    for (bool& up : _up) up = false;
}

// --- reply server ---

struct ReplyServer::State {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards status and body, which the fuzz target writes while the server's threads read them.
    std::mutex mutex;
    int status = 200;
    std::string body;
};

ReplyServer::ReplyServer() : _state(std::make_unique<State>()) {
    State& s = *_state;
    s.server.set_keep_alive_max_count(1000000);
    s.server.set_tcp_nodelay(true);  // no waiting on delayed acknowledgements between replies
    const auto reply = [&s](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        res.status = s.status;
        res.set_content(s.body, "application/json");
    };
    s.server.Get(".*", reply);
    s.server.Post(".*", reply);
    s.server.Patch(".*", reply);
    // Binding before the thread starts means the port is already known when the constructor
    // returns.
    s.port = s.server.bind_to_any_port("127.0.0.1");
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for the listener to run, for ten seconds at most, so the first request does not race
    // its start.
    while (!s.server.is_running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ReplyServer::~ReplyServer() {
    _state->server.stop();
    // The thread works on State by reference, so it has to end before State is destroyed.
    if (_state->thread.joinable()) _state->thread.join();
}

int ReplyServer::port() const { return _state->port; }

// Copies the body, so the input may go away afterwards. The reply stays in force for every request
// until the next call.
void ReplyServer::answer(int status, std::string_view body) {
    std::lock_guard lock(_state->mutex);
    _state->status = status;
    _state->body.assign(body);
}

}  // namespace zorps::fuzz
