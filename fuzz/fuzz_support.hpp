#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/transport_peer.hpp"

namespace zorps {
class SceneTree;
}

namespace zorps::fuzz {

// A folder of this process's own (in memory where possible, removed at exit), made the
// user-data folder, with the game's log lines silenced so they do not slow the fuzzer.
const std::filesystem::path& scratch_dir();

// Writes the bytes to `path`, replacing what was there.
void write_bytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);
void write_bytes(const std::filesystem::path& path, std::string_view text);

// Splits an input at the first `mark` into what comes before and after it (all of it before,
// nothing after, when the mark is missing): one input can then carry two files.
// Steps the tree, giving a loopback server real time to answer, until `done` holds or 0.9 s passed
// (under the one second an input may take).
void step_until(SceneTree& tree, const std::function<bool()>& done);

struct Halves {
    std::string_view first, second;
};
Halves split_at(const std::uint8_t* data, std::size_t size, std::string_view mark);

// What links of the network do, one step at a time, as bytes: a step is an opcode byte (its
// value modulo 4: 0 a link comes up, 1 it goes down, 2 and 3 a frame arrives on it), the link's
// number (modulo MAX_LINKS), and for a frame a 16-bit little-endian length and that many bytes
// (fewer when the script ends first).
struct LinkScript {
    static constexpr int MAX_LINKS = 4;
    std::string bytes;
    std::size_t at = 0;

    bool done() const { return at >= bytes.size(); }
    void link_up(int link);
    void link_down(int link);
    void frame(int link, const NetBytes& frame);
};

// A transport whose links are a script: each poll carries out one step, and every frame sent is
// kept with its link's number. The transport's own protocol and all above it are the game's.
class ScriptedLinks : public TransportPeer {
public:
    ScriptedLinks(bool server, std::shared_ptr<LinkScript> script, std::size_t max_message);

    std::vector<std::pair<int, NetBytes>> sent;

protected:
    void _poll_links() override;
    void _link_send(LinkId link, const NetBytes& frame) override;
    void _link_close(LinkId link) override;
    void _close_all_links() override;

private:
    std::shared_ptr<LinkScript> _script;
    bool _up[LinkScript::MAX_LINKS] = {};
};

// An HTTP server on 127.0.0.1 that answers every GET, POST and PATCH with the status and body
// last set, for readers of replies; it runs until the process ends.
class ReplyServer {
public:
    ReplyServer();
    ~ReplyServer();
    ReplyServer(const ReplyServer&) = delete;
    ReplyServer& operator=(const ReplyServer&) = delete;

    int port() const;
    void answer(int status, std::string_view body);

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace zorps::fuzz
