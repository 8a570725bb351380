/*
 * Recognises index runs that draw one flat-coloured, axis-aligned rectangle, by their index
 * pattern and exact comparison of corners.
 */
#include "engine/render/render_backend.hpp"

namespace zorps {

bool as_upright_quad(const RenderVertex* v, const int* idx, UprightQuad& out) {
    const int b = idx[0];
    // The first index may be anything: 4 5 6 4 6 7 passes, with corners 4 to 7.
    if (idx[1] != b + 1 || idx[2] != b + 2 || idx[3] != b || idx[4] != b + 2 || idx[5] != b + 3) return false;
    const RenderVertex& a = v[b];
    const RenderVertex& c1 = v[b + 1];
    const RenderVertex& c2 = v[b + 2];
    const RenderVertex& c3 = v[b + 3];
    if (a.y != c1.y || c1.x != c2.x || c2.y != c3.y || c3.x != a.x) return false;
    if (a.v != c1.v || c1.u != c2.u || c2.v != c3.v || c3.u != a.u) return false;
    for (const RenderVertex* o : {&c1, &c2, &c3})
        if (o->r != a.r || o->g != a.g || o->b != a.b || o->a != a.a) return false;
    out = UprightQuad{a.x, a.y, c2.x - a.x, c2.y - a.y, a.u, a.v, c2.u, c2.v};
    return true;
}

}  // namespace zorps
