#include "engine/render/triangulate.hpp"

#include <cstddef>
#include <utility>

namespace zorps {

namespace {

double signed_area(const std::vector<Vec2>& p) {
    double a = 0.0;
    const std::size_t n = p.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) a += p[j].cross(p[i]);
    return a * 0.5;
}

// Strictly inside or on the edge of triangle abc (counter-clockwise in the y-down sense we use).
bool point_in_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    const double d1 = (b - a).cross(p - a);
    const double d2 = (c - b).cross(p - b);
    const double d3 = (a - c).cross(p - c);
    return d1 >= 0.0 && d2 >= 0.0 && d3 >= 0.0;
}

bool lex_less(Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

// Linear-time path for outlines that are monotone along x (wave bands, ridges, terrain-like
// silhouettes), which are redrawn every frame and would cost ear clipping O(n^2).
bool triangulate_x_monotone(const std::vector<Vec2>& p, std::vector<int>& out) {
    const int n = static_cast<int>(p.size());
    auto P = [&](int i) { return p[static_cast<std::size_t>(i)]; };
    int lo = 0, hi = 0;
    for (int i = 1; i < n; ++i) {
        if (lex_less(P(i), P(lo))) lo = i;
        if (lex_less(P(hi), P(i))) hi = i;
    }
    if (lo == hi) return false;
    // Chain A runs forward from lo to hi, chain B backward; both must advance in lex order.
    std::vector<int> a, b;
    for (int i = lo;; i = (i + 1) % n) {
        a.push_back(i);
        if (i == hi) break;
    }
    for (int i = lo;; i = (i + n - 1) % n) {
        b.push_back(i);
        if (i == hi) break;
    }
    for (std::size_t k = 1; k < a.size(); ++k)
        if (!lex_less(P(a[k - 1]), P(a[k]))) return false;
    for (std::size_t k = 1; k < b.size(); ++k)
        if (!lex_less(P(b[k - 1]), P(b[k]))) return false;

    const double orientation = signed_area(p) >= 0.0 ? 1.0 : -1.0;
    auto orient = [&](int i, int j, int k) { return (P(j) - P(i)).cross(P(k) - P(j)) * orientation; };

    // Merge the chains (1 = A, 2 = B); both ends belong to both.
    struct Item {
        int index;
        int chain;
    };
    std::vector<Item> u;
    u.reserve(static_cast<std::size_t>(n));
    std::size_t ia = 1, ib = 1;
    u.push_back({lo, 0});
    while (ia + 1 < a.size() || ib + 1 < b.size()) {
        if (ib + 1 >= b.size() || (ia + 1 < a.size() && lex_less(P(a[ia]), P(b[ib])))) {
            u.push_back({a[ia++], 1});
        } else {
            u.push_back({b[ib++], 2});
        }
    }
    u.push_back({hi, 0});

    auto emit = [&](int i, int j, int k) {
        // Keep every triangle in the polygon's own winding.
        if (orient(i, j, k) < 0.0) std::swap(j, k);
        out.push_back(i);
        out.push_back(j);
        out.push_back(k);
    };
    std::vector<Item> stack{u[0], u[1]};
    const std::size_t m = u.size();
    for (std::size_t j = 2; j + 1 < m; ++j) {
        const Item uj = u[j];
        if (uj.chain != stack.back().chain) {
            while (stack.size() > 1) {
                const Item top = stack.back();
                stack.pop_back();
                emit(uj.index, top.index, stack.back().index);
            }
            stack.clear();
            stack.push_back(u[j - 1]);
            stack.push_back(uj);
        } else {
            Item last = stack.back();
            stack.pop_back();
            while (!stack.empty()) {
                const Item top = stack.back();
                const double o = uj.chain == 1 ? orient(top.index, last.index, uj.index)
                                               : orient(uj.index, last.index, top.index);
                if (o <= 0.0) break;
                emit(uj.index, last.index, top.index);
                last = top;
                stack.pop_back();
            }
            stack.push_back(last);
            stack.push_back(uj);
        }
    }
    const Item un = u[m - 1];
    while (stack.size() > 1) {
        const Item top = stack.back();
        stack.pop_back();
        emit(un.index, top.index, stack.back().index);
    }
    return true;
}

}  // namespace

std::vector<int> triangulate_polygon(const std::vector<Vec2>& points) {
    std::vector<int> out;
    const int n = static_cast<int>(points.size());
    if (n < 3) return out;
    if (triangulate_x_monotone(points, out)) return out;
    out.clear();
    out.reserve(static_cast<std::size_t>(n - 2) * 3u);

    // Work on a positive-area ordering so "convex corner" means cross > 0.
    std::vector<int> v(static_cast<std::size_t>(n));
    if (signed_area(points) >= 0.0) {
        for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i;
    } else {
        for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = n - 1 - i;
    }

    auto at = [&](int k) { return points[static_cast<std::size_t>(v[static_cast<std::size_t>(k)])]; };
    int remaining = n;
    int guard = 2 * n;  // passes without finding an ear before we give up on exactness
    int i = 0;
    while (remaining > 3) {
        const int ip = (i + remaining - 1) % remaining;
        const int in = (i + 1) % remaining;
        const Vec2 a = at(ip), b = at(i), c = at(in);
        const double turn = (b - a).cross(c - b);
        bool ear = false;
        if (turn > 1e-12) {
            ear = true;
            for (int k = 0; k < remaining; ++k) {
                if (k == ip || k == i || k == in) continue;
                const Vec2 p = at(k);
                // Points sitting on a corner of the candidate do not block it (duplicates).
                if (p == a || p == b || p == c) continue;
                if (point_in_triangle(p, a, b, c)) {
                    ear = false;
                    break;
                }
            }
        } else if (turn > -1e-12 && guard <= remaining) {
            // A collinear or zero-length corner adds no area: drop it once we are stuck.
            v.erase(v.begin() + i);
            --remaining;
            guard = 2 * remaining;
            if (i >= remaining) i = 0;
            continue;
        }
        if (ear) {
            out.push_back(v[static_cast<std::size_t>(ip)]);
            out.push_back(v[static_cast<std::size_t>(i)]);
            out.push_back(v[static_cast<std::size_t>(in)]);
            v.erase(v.begin() + i);
            --remaining;
            guard = 2 * remaining;
            if (i >= remaining) i = 0;
            continue;
        }
        if (--guard <= 0) {
            // Not a simple polygon: clip the current corner anyway so we always finish.
            out.push_back(v[static_cast<std::size_t>(ip)]);
            out.push_back(v[static_cast<std::size_t>(i)]);
            out.push_back(v[static_cast<std::size_t>(in)]);
            v.erase(v.begin() + i);
            --remaining;
            guard = 2 * remaining;
            if (i >= remaining) i = 0;
            continue;
        }
        i = (i + 1) % remaining;
    }
    out.push_back(v[0]);
    out.push_back(v[1]);
    out.push_back(v[2]);
    return out;
}

}  // namespace zorps
