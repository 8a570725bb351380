#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/vec2.hpp"
#include "engine/scene/node2d.hpp"
#include "sim/world/supply_crate.hpp"

namespace zorps {

// What a client shows of the server's world objects: the shells in flight, the mines and the
// crates each snapshot lists, drawn where the server has them. Nothing here moves, collides or
// explodes; the next snapshot replaces the lot.
class RemoteWorldView : public Node2D {
public:
    static constexpr const char* NAME = "RemoteWorldView";
    // A snapshot lists at most this many of each kind; the rest are not drawn.
    static constexpr std::size_t MAX_ITEMS = 64;

    struct Shot {
        Vec2 at;
        bool bomblet = false;
    };
    struct Crate {
        Vec2 at;
        CrateType type = CrateType::WEAPON;
    };

    RemoteWorldView();

    // Takes the "projectiles", "mines" and "crates" lists of a snapshot; entries without a
    // finite position are skipped.
    void show(const nlohmann::json& snapshot);
    void draw(Canvas& canvas) override;

    const std::vector<Shot>& shots() const { return _shots; }
    const std::vector<Vec2>& mines() const { return _mines; }
    const std::vector<Crate>& crates() const { return _crates; }

private:
    std::vector<Shot> _shots;
    std::vector<Vec2> _mines;
    std::vector<Crate> _crates;
};

}  // namespace zorps
