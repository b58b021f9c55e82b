/*
 * Terrain sampling and path tools for scene building. Heightfield stores heights on an n by n
 * grid, interpolates them, gives surface normals, soft sun shadows and a grid mesh. Path turns
 * control points into a Catmull-Rom curve, sampled kPerSegment times a segment with running arc
 * lengths, so positions are looked up by distance travelled. PathDistance caches each grid point's
 * distance in x and y from a Path, so a terrain height function can carve along it cheaply.
 */
#include "terrain.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

Heightfield::Heightfield(int n, double size, const std::function<double(double, double)>& height)
    : n_(n), size_(size), h_(static_cast<size_t>(n) * n)
{
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) h_[static_cast<size_t>(j) * n + i] = static_cast<float>(height(xOf(i), yOf(j)));
}

double Heightfield::lookup(const std::vector<float>& field, double x, double y) const
{
    // Sample centres sit half a cell in from the edges, hence the 0.5; j runs down as y rises, so
    // row 0 is the +y edge.
    double fi = (x + size_ / 2) / size_ * n_ - 0.5, fj = (size_ / 2 - y) / size_ * n_ - 0.5;
    int i = static_cast<int>(std::floor(fi)), j = static_cast<int>(std::floor(fj));
    double a = fi - i, b = fj - j;
    auto v = [&](int ii, int jj) {
        // Clamping repeats the edge samples, so points outside the field take the nearest edge
        // height instead of reading past the array.
        ii = std::clamp(ii, 0, n_ - 1);
        jj = std::clamp(jj, 0, n_ - 1);
        return static_cast<double>(field[static_cast<size_t>(jj) * n_ + ii]);
    };
    return (v(i, j) * (1 - a) + v(i + 1, j) * a) * (1 - b) + (v(i, j + 1) * (1 - a) + v(i + 1, j + 1) * a) * b;
}

V3 Heightfield::normalAt(double x, double y) const
{
    const double d = size_ / n_;
    // Central differences one cell either side; scaling the height slopes by 2d gives (-dh/dx,
    // -dh/dy, 1) before normalising.
    return normalized(V3(at(x - d, y) - at(x + d, y), at(x, y - d) - at(x, y + d), 2 * d));
}

std::vector<float> Heightfield::sunlight(const V3& towardsLight) const
{
    const V3 l = normalized(towardsLight);
    const double flat = std::hypot(l.x, l.y);
    // A light straight overhead casts no shadow, and the horizontal step below would divide by
    // zero.
    if (flat < 1e-9) return std::vector<float>(h_.size(), 1.0f);
    const double top = *std::max_element(h_.begin(), h_.end());
    // Rays from a coarser grid, a sample's width a step; the margin by
    // which each ray clears the ground gives a soft edge to the shadow.
    const int step = 4, m = (n_ + step - 1) / step;
    const double cell = size_ / n_, stride = cell * step * 0.5;
    // Each march step moves two cells across and rises by the light's slope over that distance.
    const double rise = l.z / flat * stride, softness = 6.0;
    std::vector<float> coarse(static_cast<size_t>(m) * m);
    for (int cj = 0; cj < m; ++cj)
        for (int ci = 0; ci < m; ++ci) {
            double x = xOf(ci * step), y = yOf(cj * step);
            double z = at(x, y) + 0.5;
            double clearance = INFINITY;
            // Once the ray climbs above the highest sample nothing can block it; rays starting
            // that high keep an infinite clearance and come out fully lit.
            for (int k = 1; z < top && k < 4000; ++k) {
                x += l.x / flat * stride;
                y += l.y / flat * stride;
                z += rise;
                // Rays leaving the square stop there: ground outside casts no shadow.
                if (std::fabs(x) > size_ / 2 || std::fabs(y) > size_ / 2) break;
                clearance = std::min(clearance, z - at(x, y));
            }
            coarse[static_cast<size_t>(cj) * m + ci] =
                static_cast<float>(std::clamp(clearance / softness + 0.5, 0.0, 1.0));
        }
    std::vector<float> out(h_.size());
    for (int j = 0; j < n_; ++j)
        for (int i = 0; i < n_; ++i) {
            double fi = static_cast<double>(i) / step, fj = static_cast<double>(j) / step;
            // With n 256 and step 4, m is 64; sample 255 gives fi 63.75, and i0 and i1 are both
            // 63, so the last coarse value extends to the edge.
            int i0 = std::min(static_cast<int>(fi), m - 1), j0 = std::min(static_cast<int>(fj), m - 1);
            int i1 = std::min(i0 + 1, m - 1), j1 = std::min(j0 + 1, m - 1);
            double a = fi - i0, b = fj - j0;
            auto c = [&](int ii, int jj) { return coarse[static_cast<size_t>(jj) * m + ii]; };
            out[static_cast<size_t>(j) * n_ + i] =
                static_cast<float>((c(i0, j0) * (1 - a) + c(i1, j0) * a) * (1 - b) + (c(i0, j1) * (1 - a) + c(i1, j1) * a) * b);
        }
    return out;
}

MeshBuilder Heightfield::mesh(int cells) const
{
    MeshBuilder m;
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c) {
            // Rows run from -y to +y, unlike the rows of the height array.
            double x = size_ * c / cells - size_ / 2, y = size_ * r / cells - size_ / 2;
            // Kept a hair inside the texture so its edges do not wrap round.
            V2 uv{std::clamp(static_cast<double>(c) / cells, 0.0005, 0.9995),
                  std::clamp(static_cast<double>(r) / cells, 0.0005, 0.9995)};
            m.vertex(V3(x, y, at(x, y)), uv);
        }
    const int stride = cells + 1;
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) {
            int a = r * stride + c;
            // East, then north: counter-clockwise seen from above.
            m.quad(a, a + 1, a + 1 + stride, a + stride);
        }
    return m;
}

Path::Path(std::vector<V3> controls, bool closed) : closed_(closed)
{
    const size_t n = controls.size();
    if (n < 2) throw std::logic_error("a path needs two points");
    auto control = [&](long i) {
        // Wrapping for closed paths: with five controls, index -1 becomes 4. Open paths repeat
        // their end points instead.
        if (closed) return controls[static_cast<size_t>((i % static_cast<long>(n) + static_cast<long>(n)) % static_cast<long>(n))];
        return controls[static_cast<size_t>(std::clamp(i, 0L, static_cast<long>(n) - 1))];
    };
    const long segments = closed ? static_cast<long>(n) : static_cast<long>(n) - 1;
    const int per = kPerSegment;
    for (long s = 0; s < segments; ++s)
        for (int k = 0; k < per; ++k) {
            double t = static_cast<double>(k) / per, t2 = t * t, t3 = t2 * t;
            V3 p0 = control(s - 1), p1 = control(s), p2 = control(s + 1), p3 = control(s + 2);
            // Catmull-Rom between p1 and p2, passing through p1 at t 0; t never reaches 1, as the
            // next segment starts there.
            points_.push_back((p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
                              0.5);
        }
    // Adds the end point the loop stops short of: the first point again when closed.
    points_.push_back(closed ? points_.front() : controls.back());
    distance_.push_back(0);
    for (size_t i = 1; i < points_.size(); ++i) distance_.push_back(distance_.back() + ::length(points_[i] - points_[i - 1]));
    total_ = distance_.back();
}

V3 Path::at(double s) const
{
    if (closed_) s = std::fmod(std::fmod(s, total_) + total_, total_);
    s = std::clamp(s, 0.0, total_);
    size_t i = static_cast<size_t>(std::upper_bound(distance_.begin(), distance_.end(), s) - distance_.begin());
    // upper_bound gives the first sample past s; clamping keeps s equal to the total on the last
    // span.
    i = std::clamp<size_t>(i, 1, points_.size() - 1);
    double span = distance_[i] - distance_[i - 1];
    return lerp(points_[i - 1], points_[i], span > 0 ? (s - distance_[i - 1]) / span : 0);
}

double Path::controlDistance(size_t i) const
{
    // Every control starts a new run of kPerSegment samples, so control i sits at sample i times
    // kPerSegment; indices past the end give the full length.
    return distance_[std::min(i * kPerSegment, distance_.size() - 1)];
}

// A unit tangent from points half a unit either side; at the ends of an open path the clamp in at
// makes it one-sided.
V3 Path::direction(double s) const { return normalized(at(s + 0.5) - at(s - 0.5)); }

PathDistance::PathDistance(const Path& path, double size, int g) : size_(size), g_(g), d_(static_cast<size_t>(g) * g)
{
    std::vector<V3> samples;
    // Sampled every 4 units, so the distance follows a polyline through the curve and ignores
    // height.
    for (double s = 0; s < path.length(); s += 4.0) samples.push_back(path.at(s));
    samples.push_back(path.at(path.length()));
    for (int j = 0; j < g; ++j)
        for (int i = 0; i < g; ++i) {
            // Unlike Heightfield, grid points lie on the square's edges, g - 1 gaps apart, with j
            // rising with y.
            double x = size * i / (g - 1) - size / 2, y = size * j / (g - 1) - size / 2;
            double best = INFINITY;
            for (size_t k = 0; k + 1 < samples.size(); ++k) {
                const V3 &a = samples[k], &b = samples[k + 1];
                double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
                double t = l2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l2, 0.0, 1.0) : 0;
                best = std::min(best, std::hypot(x - (a.x + dx * t), y - (a.y + dy * t)));
            }
            d_[static_cast<size_t>(j) * g + i] = static_cast<float>(best);
        }
}

double PathDistance::at(double x, double y) const
{
    double fi = std::clamp((x + size_ / 2) / size_ * (g_ - 1), 0.0, g_ - 1.0);
    double fj = std::clamp((y + size_ / 2) / size_ * (g_ - 1), 0.0, g_ - 1.0);
    // Capping at g - 2 keeps i + 1 on the grid; at the far edge a becomes 1, and g must be at
    // least 2.
    int i = std::min(static_cast<int>(fi), g_ - 2), j = std::min(static_cast<int>(fj), g_ - 2);
    double a = fi - i, b = fj - j;
    auto d = [&](int ii, int jj) { return static_cast<double>(d_[static_cast<size_t>(jj) * g_ + ii]); };
    return (d(i, j) * (1 - a) + d(i + 1, j) * a) * (1 - b) + (d(i, j + 1) * (1 - a) + d(i + 1, j + 1) * a) * b;
}
