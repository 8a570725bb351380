// The last action of the other player's turn in an asynchronous match (JSON), replayed as a visit
// resumes the match: the match record the web service sends carries it as the pending replay,
// with the checkpoints before and after it, and the match's companion plays it from the first.
// The replay runs for at most a few seconds of the match, then the match is set back.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/running_match.hpp"
#include "modes/async_match.hpp"

namespace {

using nlohmann::json;

// Frames of a replay: the lead before the action plays, then about two seconds of it.
constexpr int MAX_FRAMES = 150;
constexpr int RESTART_EVERY = 2000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zorps::fuzz::RunningMatch::shared(RESTART_EVERY);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    fuzz::RunningMatch* m = &fuzz::RunningMatch::shared(RESTART_EVERY);
    const json action = json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
    auto* am = m->mc->add_child(std::make_unique<AsyncMatch>());
    am->setup(m->mc);
    am->local_user_id = 1;
    am->your_turn = true;
    const json before{{"state", m->start_state}, {"terrain_b64", m->start_terrain_b64}};
    am->match_info = json{{"status", "active"},
                          {"checkpoint", {{"state", m->start_state}}},
                          {"base_checkpoint", before},
                          {"pending_replay", {{"action", action}, {"actor_user_id", 2}}}};
    am->start(am->begin_session());
    for (int i = 0; i < MAX_FRAMES && am->replaying && m->usable(); ++i) m->tree.step(1);
    if (m->tree.current_scene() == m->mc) (void)m->mc->remove_child(am);
    if (m->usable()) m->reset();
    return 0;
}
