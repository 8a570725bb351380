#include "ai/zorp_ai.hpp"

#include <algorithm>

#include "engine/scene/awaitables.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/creature/zorp_actor.hpp"

namespace zorps {

ZorpAI::ZorpAI() : Node("ZorpAI") {}

void ZorpAI::take_turn(MatchController* controller, ZorpActor* zorp, int level) {
    if (controller == nullptr || zorp == nullptr || !is_inside_tree()) return;
    ++_turns;
    _level = std::clamp(level, 1, 5);
    start(_play_turn(NodeRef<MatchController>(controller), NodeRef<ZorpActor>(zorp), ++_turn_serial));
}

Task<void> ZorpAI::_play_turn(NodeRef<MatchController> controller, NodeRef<ZorpActor> zorp, std::uint64_t turn) {
    SceneTree& t = *tree();
    co_await wait_seconds(t, THINK_SECONDS);
    // A suspended opponent (the elimination card, online clients) holds its turn.
    while (!is_processing()) co_await next_frame(t);
    if (turn != _turn_serial) co_return;
    MatchController* mc = controller.get();
    ZorpActor* z = zorp.get();
    if (mc == nullptr || z == nullptr || mc->turn_machine() == nullptr) co_return;
    TurnMachine* tm = mc->turn_machine();
    if (tm->state != TurnMachine::State::ACTIVE || tm->active_zorp.get() != z) co_return;
    tm->skip_turn();
}

}  // namespace zorps
