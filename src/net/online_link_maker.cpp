/*
 * Sets the maker that adds an OnlineMatchBridge to a match as its child and returns it as the
 * link.
 */
#include "net/online_link_maker.hpp"

#include "net/online_match_bridge.hpp"
#include "sim/match/match_controller.hpp"

namespace zorps {

void register_online_link() {
    MadeFace<MatchLink>::set_maker([](MatchController& mc) -> MatchLink* {
        OnlineMatchBridge* bridge = mc.emplace_child<OnlineMatchBridge>();
        bridge->setup(&mc);
        return bridge;
    });
}

}  // namespace zorps
