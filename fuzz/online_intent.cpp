// What a client of an online match sends its host, one a physics step, as the host takes it from
// the network service: an intent (JSON, as the frame decoder hands it on) or a list of them, each
// from the peer whose team has the turn, as the service passes it on with the sender's id. A
// physics step runs after each, so the intents steer, aim and fire; then the match is set back.
#include <cstddef>
#include <cstdint>

#include "fuzz/running_match.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/turn_machine.hpp"

namespace {

using Side = zorps::fuzz::RunningMatch::Side;
constexpr int RESTART_EVERY = 2000;
constexpr std::size_t MAX_INTENTS = 120;

// The peer playing the team whose creature is active, or the client.
int sender(const zorps::fuzz::RunningMatch& m) {
    using namespace zorps;
    const TurnMachine* tm = m.mc->turn_machine();
    const ZorpActor* z = tm != nullptr ? tm->active_zorp_as<ZorpActor>() : nullptr;
    if (z != nullptr)
        for (const auto& [peer, team] : m.net->peer_teams)
            if (team == z->team_id()) return peer;
    return TransportPeer::SERVER_ID + 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zorps::fuzz::RunningMatch::shared(RESTART_EVERY, Side::HOST);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    fuzz::RunningMatch* m = &fuzz::RunningMatch::shared(RESTART_EVERY, Side::HOST);
    const nlohmann::json input = nlohmann::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
    const nlohmann::json intents = input.is_array() ? input : nlohmann::json::array({input});
    for (std::size_t i = 0; i < intents.size() && i < MAX_INTENTS && m->usable(); ++i) {
        m->net->match_state_received.emit(nlohmann::json{{"type", "intent"}, {"intent", intents[i]}, {"from", sender(*m)}});
        m->tree.step(1);
    }
    if (m->usable()) m->reset();
    return 0;
}
