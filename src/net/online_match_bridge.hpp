#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/rect2.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/node_ref.hpp"
#include "net/online_wire.hpp"
#include "net/remote_intent_feed.hpp"
#include "sim/match/match_link.hpp"
#include "sim/match/player_intent.hpp"
#include "sim/terrain/terrain_edit.hpp"

namespace zorps {

class MatchController;
class Net;
class RemoteWorldView;
class ZorpActor;

// The per-match glue of a real-time online match. Every peer builds the same match from the
// same configuration; after that only the server simulates. A client sends the intents of its
// own turns, one a physics step; the server checks each, hands it to the sender's team only and
// sends a whole-state snapshot about twelve times a second, every terrain edit and every blast
// at once, in order; a client applies what the server sends and draws the world objects it
// lists. A hosting player's own turns take the match's intent road like anyone's.
class OnlineMatchBridge : public Node, public MatchLink {
public:
    static constexpr const char* NAME = "OnlineMatchBridge";
    static constexpr double SNAP_HZ = 12.0;

    OnlineMatchBridge();

    // Keeps the controller and connects to Net's state messages, the match's intents and blasts,
    // the terrain's edits and the turn machine's turn starts (once).
    void setup(MatchController* controller);
    void process(double dt) override;

    bool is_authority() const;
    // True offline; false on a server without a display (the dedicated server); otherwise
    // whether this peer plays that team. A watcher and a hosting player who never readied play
    // none.
    bool local_controls_team(int team_id) const;

    // --- what travels ---
    nlohmann::json build_snapshot() const;
    // On a client.
    void apply_snapshot(const nlohmann::json& snap);
    void apply_remote_edit(const nlohmann::json& edit);
    void apply_remote_blast(const nlohmann::json& blast);
    // On the server: a peer's intent, handed to its team when that team's creature is the active
    // one and the intent passes its checks; anything else is dropped. True when it was taken.
    bool apply_remote_intent(int from_peer, const nlohmann::json& intent);

    NodeRef<MatchController> controller;
    // This peer's team as the match starts, -1 for none (a watcher, the dedicated server).
    int local_team_id = -1;
    int local_team() const override { return local_team_id; }

    int snapshots_sent() const { return _snapshots_sent; }
    int intents_sent() const { return _intents_sent; }
    int intents_dropped() const { return _intents_dropped; }
    int intents_taken() const { return _intents_taken; }
    const RemoteIntentFeed& remote_intents() const { return _remote; }
    RemoteWorldView* world_view() const;

private:
    void _on_state(const nlohmann::json& message);
    void _on_intent_taken(int team_id, const PlayerIntent& intent);
    void _on_terrain_edit(const TerrainEdit& edit);
    void _on_blast(Vec2 at, double radius, bool light);
    void _on_turn_started();
    void _drop_intent(int from_peer, const std::string& why);
    void _apply_creature(ZorpActor& zorp, const nlohmann::json& entry, bool keep_aim);
    bool _own_turn_open() const;
    ZorpActor* _find_zorp(int team_id, const std::string& name) const;
    Net* _net() const;
    bool _online() const;
    Rect2 _world() const;

    double _snap_acc = 0.0;
    online_wire::FireHold _hold;
    bool _applying_remote_edit = false;
    bool _connected = false;
    int _snapshots_sent = 0;
    int _intents_sent = 0;
    int _intents_dropped = 0;
    int _intents_taken = 0;
    RemoteIntentFeed _remote;
    // The weapon each team's intents last named this turn: a choice is a change of it.
    std::map<int, std::string> _wire_weapon;
    NodeRef<RemoteWorldView> _view;
};

}  // namespace zorps
