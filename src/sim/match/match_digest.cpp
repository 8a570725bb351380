/*
 * Folds what decides a match into one running hash: the turn machine first, then terrain, wind and
 * random stream, then the node groups. Small functions feed in one kind of object each, and all of
 * them write to the same Digest. The order of these calls is part of the result, so moving one
 * changes the value, and both sides of a comparison need the same order. A missing turn machine,
 * terrain or wind adds nothing, and without a scene tree the hash ends before the groups.
 */
#include "sim/match/match_digest.hpp"

#include <cstring>
#include <string_view>

#include "engine/scene/scene_tree.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/fire_patch.hpp"
#include "sim/world/projectile.hpp"
#include "sim/world/supply_crate.hpp"
#include "sim/world/zorp_mine.hpp"

namespace zorps {
namespace {

// Word-at-a-time mixing (the splitmix64 finaliser over a running sum): cheap enough to take a
// whole terrain image every turn.
class Digest {
public:
    // The new word is mixed with everything hashed so far, so the same values in another order
    // give another result.
    void word(std::uint64_t v) {
        _h ^= v + 0x9E3779B97F4A7C15ull + (_h << 6) + (_h >> 2);
        _h = mix(_h);
    }
    // No rounding: a difference in the last bit shows, and 0.0 and -0.0 hash differently although
    // they compare equal.
    void real(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);  // std::bit_cast, which the browser build's library lacks
        word(bits);
    }
    void flag(bool b) { word(b ? 1u : 0u); }
    void vec(Vec2 v) {
        real(v.x);
        real(v.y);
    }
    // The length goes first because bytes() pads its tail with zeros: "a" and "a" followed by a
    // zero byte would otherwise give the same words. An empty text still adds two words.
    void text(std::string_view s) {
        word(s.size());
        bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
    // Reads eight bytes at a time through memcpy, so `p` needs no alignment. 11 bytes give one
    // full word and a tail of three; 16 bytes give two words and a zero tail.
    void bytes(const std::uint8_t* p, std::size_t n) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            word(w);
        }
        std::uint64_t tail = 0;
        // The first leftover byte lands lowest: 01 02 03 becomes 0x030201.
        for (std::size_t k = 0; i < n; ++i, ++k) tail |= static_cast<std::uint64_t>(p[i]) << (8 * k);
        word(tail);
    }
    std::uint64_t value() const { return _h; }

private:
    // Each step can be undone, so two different inputs never mix to the same output.
    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The start value is part of the result; both sides of a comparison must begin from the same
    // one.
    std::uint64_t _h = 0x5A6F727073ull;
};

void creature(Digest& d, const ZorpActor& z) {
    d.word(static_cast<std::uint64_t>(z.team_id()));
    d.text(z.zorp_name());
    d.vec(z.global_position());
    d.vec(z.velocity);
    d.real(z.health());
    d.word(static_cast<std::uint64_t>(z.state()));
    d.flag(z.is_alive());
    d.word(static_cast<std::uint64_t>(z.aim().facing));
    d.real(z.aim().angle);
}

void projectile(Digest& d, const Projectile& p) {
    d.text(p.weapon_id);
    d.vec(p.global_position());
    d.vec(p.velocity);
    d.real(p.fuse);
    d.word(static_cast<std::uint64_t>(p.bounces_remaining));
}

void mine(Digest& d, const ZorpMine& m) {
    d.vec(m.global_position());
    d.flag(m.is_armed());
    d.flag(m.is_live());
}

void crate(Digest& d, const SupplyCrate& c) {
    d.word(static_cast<std::uint64_t>(c.crate_type));
    d.text(c.payload.dump());
    d.vec(c.global_position());
    d.flag(c.is_settled());
    d.flag(c.is_collected());
}

void turns(Digest& d, const TurnMachine& tm) {
    d.word(static_cast<std::uint64_t>(tm.state));
    d.word(static_cast<std::uint64_t>(tm.turn_count));
    d.real(tm._time_remaining);
    d.real(tm.round_time_left);
    d.real(tm._settle_left);
    d.real(tm._settle_elapsed);
    d.flag(tm.sudden_death);
    d.word(static_cast<std::uint64_t>(tm._order_cursor));
    d.word(static_cast<std::uint64_t>(tm._pending_winner));
    // Entered by name, since an address differs between two runs. No active creature enters as an
    // empty text.
    const Node* active = tm.active_zorp.get();
    d.text(active != nullptr ? std::string_view(active->name()) : std::string_view());
}

}  // namespace

std::uint64_t match_state_digest(const MatchController& match) {
    Digest d;
    if (const TurnMachine* tm = match.turn_machine()) turns(d, *tm);
    if (const PixelTerrain* t = match.terrain()) {
        d.real(t->water_line_y);
        if (const std::optional<Image>& img = t->image()) {
            // The sizes tell a 4x2 image from a 2x4 one that holds the same bytes.
            d.word(static_cast<std::uint64_t>(img->width()));
            d.word(static_cast<std::uint64_t>(img->height()));
            d.bytes(img->data(), img->bytes().size());
        }
    }
    if (const WindService* w = match.wind()) d.real(w->wind_force());
    // A draw too many on one side shows here even before it has moved anything.
    d.word(match.gameplay_random().state());

    const SceneTree* st = match.tree();
    if (st == nullptr) return d.value();
    // Groups in insertion order, which the tick order decides; a node on its way out is gone.
    const auto each = [&](std::string_view group, auto&& fn) {
        // The group's name goes in even when the group is empty, which keeps one group's nodes
        // apart from the next one's.
        d.text(group);
        for (Node* n : st->nodes_in_group(group))
            if (!n->is_queued_for_deletion()) fn(*n);
    };
    each("zorps", [&](Node& n) {
        if (const auto* z = dynamic_cast<const ZorpActor*>(&n)) creature(d, *z);
    });
    each("projectiles", [&](Node& n) {
        if (const auto* p = dynamic_cast<const Projectile*>(&n)) projectile(d, *p);
    });
    each("mines", [&](Node& n) {
        if (const auto* m = dynamic_cast<const ZorpMine*>(&n)) mine(d, *m);
    });
    each("crates", [&](Node& n) {
        if (const auto* c = dynamic_cast<const SupplyCrate*>(&n)) crate(d, *c);
    });
    // Walkers, charges, idols, fire and the tools' busy markers: by name and place.
    for (const std::string_view group : {"walkers", "fuses", "fire_patches"}) {
        each(group, [&](Node& n) {
            d.text(n.name());
            // A busy marker that is a plain Node has no place and enters by its name alone.
            if (const auto* n2 = dynamic_cast<const Node2D*>(&n)) d.vec(n2->global_position());
            if (const auto* f = dynamic_cast<const FirePatch*>(&n)) d.real(f->lifetime);
        });
    }
    return d.value();
}

}  // namespace zorps
