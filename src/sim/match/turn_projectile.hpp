#pragma once

namespace zorps {

// A shell in "projectiles" as the quiet-world test sees it. Members of that group that are not
// shells hold the turn as long as they exist.
class TurnProjectile {
public:
    virtual ~TurnProjectile() = default;
    // Launched, not exploded and still in the match.
    virtual bool is_live() const = 0;
};

}  // namespace zorps
