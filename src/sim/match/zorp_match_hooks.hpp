#pragma once

namespace zorps {

class PixelTerrain;
class WindService;

// What a creature asks of the node it lives under (the match controller). A creature under any
// other parent (menus, the team editor, tests, the world preview) falls back to the first node
// of the group "terrain" and to no wind.
class ZorpMatchHooks {
public:
    virtual ~ZorpMatchHooks() = default;

    // The match's `terrain`, null while none is set.
    virtual PixelTerrain* match_terrain() const = 0;
    // The match's wind service, null when there is none; only the aim preview reads it.
    virtual WindService* match_wind_service() const = 0;
};

}  // namespace zorps
