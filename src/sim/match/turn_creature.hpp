#pragma once

#include <string>

namespace zorps {

// A creature as the turn machine sees it. The creature node implements this beside its node
// base; the machine finds creatures in the group "zorps" and casts to it.
class TurnCreature {
public:
    virtual ~TurnCreature() = default;

    // The creature's team_id, zorp_name and turn_exempt.
    virtual int turn_team_id() const = 0;
    virtual std::string turn_zorp_name() const = 0;
    virtual bool is_turn_exempt() const = 0;

    virtual bool is_alive() const = 0;
    virtual bool is_physically_busy() const = 0;
    virtual void set_active(bool value) = 0;
    virtual void block_move_input() = 0;
    virtual void strip_walk_control() = 0;
    // input_enabled and charging both off.
    virtual void release_input() = 0;
};

}  // namespace zorps
