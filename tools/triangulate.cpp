#include "triangulate.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

double cross3(const P2& a, const P2& b, const P2& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

bool same(const P2& a, const P2& b) { return a.x == b.x && a.y == b.y; }

// p inside or on the counter-clockwise triangle a b c.
bool inTriangle(const P2& p, const P2& a, const P2& b, const P2& c)
{
    return cross3(a, b, p) >= 0 && cross3(b, c, p) >= 0 && cross3(c, a, p) >= 0;
}

// Joins a hole into the ring by a cut from its rightmost corner to a corner
// of the ring that it can see, so that one ring runs round both.
void bridge(std::vector<int>& ring, const std::vector<int>& hole, const std::vector<P2>& pts)
{
    size_t mi = 0;
    for (size_t i = 1; i < hole.size(); ++i)
        if (pts[hole[i]].x > pts[hole[mi]].x) mi = i;
    const P2 m = pts[hole[mi]];

    // The nearest ring edge hit by a ray from m to the right.
    double bestX = INFINITY;
    size_t hit = ring.size();
    for (size_t i = 0; i < ring.size(); ++i) {
        const P2& a = pts[ring[i]];
        const P2& b = pts[ring[(i + 1) % ring.size()]];
        if ((a.y > m.y) == (b.y > m.y)) continue;
        double x = a.x + (m.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x >= m.x && x < bestX) {
            bestX = x;
            hit = i;
        }
    }
    if (hit == ring.size()) throw std::runtime_error("a hole lies outside its ring");
    size_t pi = hit;
    if (pts[ring[(hit + 1) % ring.size()]].x > pts[ring[hit]].x) pi = (hit + 1) % ring.size();
    const P2 hitPoint{bestX, m.y};
    const P2 p = pts[ring[pi]];

    // A reflex corner inside the triangle m, hit, p would block the view:
    // take the one closest in angle to the ray instead.
    double bestAngle = INFINITY;
    for (size_t i = 0; i < ring.size(); ++i) {
        const P2& prev = pts[ring[(i + ring.size() - 1) % ring.size()]];
        const P2& cur = pts[ring[i]];
        const P2& next = pts[ring[(i + 1) % ring.size()]];
        if (i == pi || cross3(prev, cur, next) > 0) continue;
        bool inside = cross3(m, hitPoint, p) >= 0 ? inTriangle(cur, m, hitPoint, p) : inTriangle(cur, m, p, hitPoint);
        if (!inside || same(cur, p)) continue;
        double angle = std::atan2(std::fabs(cur.y - m.y), cur.x - m.x);
        if (angle < bestAngle) {
            bestAngle = angle;
            pi = i;
        }
    }

    std::vector<int> joined(ring.begin(), ring.begin() + static_cast<long>(pi) + 1);
    for (size_t k = 0; k <= hole.size(); ++k) joined.push_back(hole[(mi + k) % hole.size()]);
    joined.push_back(ring[pi]);
    joined.insert(joined.end(), ring.begin() + static_cast<long>(pi) + 1, ring.end());
    ring = std::move(joined);
}

} // namespace

double signedArea2(const std::vector<P2>& ring)
{
    double a = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const P2& p = ring[i];
        const P2& q = ring[(i + 1) % ring.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

std::vector<std::array<int, 3>> triangulate(const std::vector<P2>& outer, const std::vector<std::vector<P2>>& holes)
{
    std::vector<P2> pts(outer);
    std::vector<int> ring;
    for (size_t i = 0; i < outer.size(); ++i) ring.push_back(static_cast<int>(i));
    std::vector<std::vector<int>> holeRings;
    for (const auto& h : holes) {
        std::vector<int> r;
        for (const P2& p : h) {
            r.push_back(static_cast<int>(pts.size()));
            pts.push_back(p);
        }
        holeRings.push_back(std::move(r));
    }
    // Holes furthest to the right first, so each cut only crosses the ring.
    std::sort(holeRings.begin(), holeRings.end(), [&](const std::vector<int>& a, const std::vector<int>& b) {
        auto maxX = [&](const std::vector<int>& r) {
            double x = -INFINITY;
            for (int i : r) x = std::max(x, pts[i].x);
            return x;
        };
        return maxX(a) > maxX(b);
    });
    for (const auto& h : holeRings) bridge(ring, h, pts);
    if (ring.size() < 3) return {};

    double scale = 0;
    for (const P2& p : pts) scale = std::max({scale, std::fabs(p.x), std::fabs(p.y)});
    const double eps = 1e-12 * (scale * scale + 1);

    std::vector<std::array<int, 3>> tris;
    size_t misses = 0;
    for (size_t i = 0; ring.size() > 3;) {
        const size_t n = ring.size();
        i %= n;
        const int ia = ring[(i + n - 1) % n], ib = ring[i], ic = ring[(i + 1) % n];
        const P2 &a = pts[ia], &b = pts[ib], &c = pts[ic];
        const double turn = cross3(a, b, c);
        // A corner on a straight line, or a spike back along its own edge,
        // goes without a triangle: it covers no area.
        bool cut = std::fabs(turn) <= eps;
        if (turn > eps) {
            cut = true;
            for (size_t k = 0; k < n && cut; ++k) {
                const P2& p = pts[ring[k]];
                if (same(p, a) || same(p, b) || same(p, c)) continue;
                if (inTriangle(p, a, b, c)) cut = false;
            }
            if (cut) tris.push_back({ia, ib, ic});
        }
        if (cut) {
            ring.erase(ring.begin() + static_cast<long>(i));
            i = i > 0 ? i - 1 : 0;
            misses = 0;
        } else {
            ++i;
            if (++misses > n) throw std::runtime_error("cannot triangulate a ring");
        }
    }
    if (cross3(pts[ring[0]], pts[ring[1]], pts[ring[2]]) > eps) tris.push_back({ring[0], ring[1], ring[2]});
    return tris;
}
