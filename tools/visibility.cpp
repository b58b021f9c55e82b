#include "visibility.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

// --- The camera between its keys -------------------------------------------

const SceneNode* nodeOf(const SceneFile& scene, NodeKind kind)
{
    for (const SceneNode& n : scene.nodes)
        if (n.kind == kind) return &n;
    return nullptr;
}

// The incoming or outgoing tangent of key i of a Kochanek-Bartels track (no
// continuity or bias), its two gaps weighting it as the player does.
V3 keyTangent(const std::vector<ScenePositionKey>& keys, size_t i, bool incoming, bool loop)
{
    const size_t n = keys.size(), last = n - 1;
    auto tcb = [&](size_t k, size_t prev, size_t next, double prevGap, double nextGap) {
        const double share = (incoming ? prevGap : nextGap) / (prevGap + nextGap);
        return (keys[next].value - keys[prev].value) * ((1 - keys[k].tension) * share);
    };
    if (n == 2) return (keys[1].value - keys[0].value) * (1 - keys[i].tension);
    if (i == 0 || i == last) {
        if (loop) return tcb(i, n - 2, 1, keys[last].frame - keys[n - 2].frame, keys[1].frame - keys[0].frame);
        if (i == 0) return ((keys[1].value - keys[0].value) * 1.5 - keyTangent(keys, 1, true, loop) * 0.5) * (1 - keys[0].tension);
        return ((keys[last].value - keys[n - 2].value) * 1.5 - keyTangent(keys, n - 2, false, loop) * 0.5) *
               (1 - keys[last].tension);
    }
    return tcb(i, i - 1, i + 1, keys[i].frame - keys[i - 1].frame, keys[i + 1].frame - keys[i].frame);
}

V3 positionAt(const SceneNode& node, double frame)
{
    const std::vector<ScenePositionKey>& keys = node.positions;
    if (keys.empty()) return {};
    const bool loop = node.mode == TrackMode::Loop;
    if (node.mode != TrackMode::Once) frame = keys.front().frame + std::fmod(frame, keys.back().frame - keys.front().frame);
    if (keys.size() == 1 || frame <= keys.front().frame) return keys.front().value;
    if (frame >= keys.back().frame) return keys.back().value;
    size_t s = 0;
    while (keys[s + 1].frame <= frame) ++s;
    const ScenePositionKey &k0 = keys[s], &k1 = keys[s + 1];
    const double t = (frame - k0.frame) / (k1.frame - k0.frame), t2 = t * t, t3 = t2 * t;
    return k0.value * (2 * t3 - 3 * t2 + 1) + k1.value * (3 * t2 - 2 * t3) + keyTangent(keys, s, false, loop) * (t3 - 2 * t2 + t) +
           keyTangent(keys, s + 1, true, loop) * (t3 - t2);
}

double rollAt(const SceneNode& node, double frame)
{
    const std::vector<SceneRollKey>& keys = node.rolls;
    if (keys.empty()) return 0;
    if (keys.size() == 1 || frame <= keys.front().frame) return keys.front().degrees;
    size_t s = 0;
    while (s + 2 < keys.size() && keys[s + 1].frame <= frame) ++s;
    const double u = (frame - keys[s].frame) / (keys[s + 1].frame - keys[s].frame);
    return (1 - u) * keys[s].degrees + u * keys[s + 1].degrees;
}

// --- The frame as the renderer fills it ---------------------------------------
//
// The raster below follows the demo's renderer step by step (in double
// precision): the six planes of its view volume and its polygon clipper,
// the fan of the clipped polygon, the projection, its test of which way a
// triangle turns, and the edge walk and spans of its depth filler, which
// take a row's ends where the edges cross it at their own offsets from the
// rows and cover every pixel a span touches. Sampling the frame at pixel
// centres instead would miss faces the renderer still shows a pixel of:
// slivers on a skyline, the dark back faces on the rim of a flat mesh.

constexpr int kWidth = 512, kHeight = 384;
constexpr double kFocal = 256;

// Camera space as the player makes it: x and y across the frame, the eye
// looking down -z.
struct Camera {
    V3 right, up, back, eye;
    double c, s;

    explicit Camera(const View& v) : eye(v.eye)
    {
        back = normalized(v.eye - v.target);
        right = normalized(cross(V3(0, 0, -1), back));
        up = normalized(cross(back, right));
        c = std::cos(v.roll * M_PI / 180);
        s = std::sin(v.roll * M_PI / 180);
    }
    V3 toCamera(const V3& p) const
    {
        const V3 d = p - eye;
        const double x = dot(right, d), y = dot(up, d);
        return {x * c - y * s, x * s + y * c, dot(back, d)};
    }
};

// The view volume: inside a plane where dot(normal, p) > distance. Its
// sides keep the frame's columns within 256 +- 255.5 and rows within
// 192 +- 191.5; the near plane lies at z = 1, behind the eye, where the
// sides already meet; the far one at z = -10000.
struct Plane {
    V3 normal;
    double distance;
};

std::array<Plane, 6> makeViewPlanes()
{
    const double a = std::atan2(255.5, kFocal), b = std::atan2(191.5, kFocal);
    const double ca = std::cos(-a), sa = std::sin(-a), cb = std::cos(-b), sb = std::sin(-b);
    return {{{V3(ca, 0, sa), 0},
             {V3(-ca, 0, sa), 0},
             {V3(0, cb, sb), 0},
             {V3(0, -cb, sb), 0},
             {V3(0, 0, -1), -1},
             {V3(0, 0, 1), -10000}}};
}

const std::array<Plane, 6> kViewPlanes = makeViewPlanes();

// The planes a point lies inside of, one bit a plane.
int insidePlanes(const V3& p)
{
    int inside = 0;
    for (size_t k = 0; k < kViewPlanes.size(); ++k)
        if (dot(kViewPlanes[k].normal, p) - kViewPlanes[k].distance > 0) inside |= 1 << k;
    return inside;
}

constexpr int kAllPlanes = (1 << 6) - 1;

// A polygon being clipped: a triangle gains at most one corner a plane.
struct Polygon {
    V3 corners[9];
    int count = 0;
};

// One plane of the clipper: each edge hands on its end when that lies
// inside, and the crossing where it enters or leaves; an end on the plane
// is handed on by neither edge.
Polygon clipped(const Polygon& in, const Plane& plane)
{
    Polygon out;
    auto append = [&](const V3& p) {
        if (out.count < 9) out.corners[out.count++] = p;
    };
    auto distance = [&](const V3& p) { return dot(plane.normal, p) - plane.distance; };
    for (int i = 0; i < in.count; ++i) {
        const V3 &a = in.corners[i], &b = in.corners[(i + 1) % in.count];
        const double da = distance(a), db = distance(b);
        if (da > 0 && db > 0) {
            append(b);
        } else if (da < 0 && db > 0) {
            append(lerp(a, b, da / (da - db)));
            append(b);
        } else if (da > 0 && db < 0) {
            append(lerp(a, b, da / (da - db)));
        }
    }
    return out;
}

// As far from the frame as the renderer takes a projected corner.
bool withinReach(double x, double y) { return std::fabs(x) < 8192 && std::fabs(y) < 8192; }

struct Corner {
    double x, y, q; // column, row, 1 / z
};

class Raster {
public:
    Raster() : depth_(static_cast<size_t>(kWidth) * kHeight, kEmpty), owner_(depth_.size(), -1) {}

    // A camera-space face as the renderer clips, fans and fills it, with
    // the view-volume planes each corner lies inside of; `sides` says which
    // turn of its triangles on screen is drawn. False when no part of it is
    // drawn at all.
    bool face(const V3& a, const V3& b, const V3& c, int ia, int ib, int ic, DrawnSides sides, int32_t id)
    {
        const int insideAll = ia & ib & ic;
        Polygon poly;
        poly.corners[0] = a;
        poly.corners[1] = b;
        poly.corners[2] = c;
        poly.count = 3;
        if (insideAll != kAllPlanes) {
            int firstCut = 0;
            while (insideAll >> firstCut & 1) ++firstCut;
            if (((ia | ib | ic) >> firstCut & 1) == 0) return false;
            for (const Plane& plane : kViewPlanes) poly = clipped(poly, plane);
        }
        bool drawn = false;
        for (int j = 1; j + 1 < poly.count; ++j) {
            Corner t[3];
            const V3* p[3] = {&poly.corners[0], &poly.corners[j], &poly.corners[j + 1]};
            bool reached = true;
            for (int i = 0; i < 3; ++i) {
                t[i] = {p[i]->x * kFocal / p[i]->z + 256, 192 - p[i]->y * kFocal / p[i]->z, 1 / p[i]->z};
                reached = reached && withinReach(t[i].x, t[i].y);
            }
            if (!reached) continue;
            const double turn = (t[2].y - t[1].y) * (t[2].x - t[0].x) - (t[2].x - t[1].x) * (t[2].y - t[0].y);
            if ((sides == DrawnSides::Front && !(turn < 0)) || (sides == DrawnSides::Back && !(turn > 0))) continue;
            triangle(t, id);
            drawn = true;
        }
        return drawn;
    }

    // Hands the owner of every pixel drawn since the last call to `mark`,
    // and clears them.
    template <typename Mark>
    void collect(Mark mark)
    {
        for (int r = 0; r < kHeight; ++r) {
            Drawn& d = drawn_[r];
            const size_t row = static_cast<size_t>(r) * kWidth;
            for (long x = d.from; x <= d.to; ++x) {
                if (depth_[row + x] == kEmpty) continue;
                mark(owner_[row + x]);
                depth_[row + x] = kEmpty;
            }
            d = Drawn();
        }
    }

private:
    static constexpr double kEmpty = 2147483648.0;

    struct End {
        double x, q;
    };

    // An edge from a down to b into the row ends: from row trunc(a.y) to
    // trunc(trunc(a.y) + b.y - a.y), the first row at a itself, each next
    // one a row further down the edge.
    void edge(const Corner& a, const Corner& b)
    {
        const double dy = b.y - a.y, dx = (b.x - a.x) / dy, dq = (b.q - a.q) / dy;
        const long first = static_cast<long>(a.y), last = static_cast<long>(dy + static_cast<double>(first));
        double x = a.x, q = a.q;
        for (long r = first; r <= last; ++r, x += dx, q += dq) {
            if (r < 0 || r >= kHeight) continue;
            if (left_end_[r].x > x) left_end_[r] = {x, q};
            if (right_end_[r].x < x) right_end_[r] = {x, q};
        }
    }

    void triangle(Corner c[3], int32_t id)
    {
        // Top to bottom, corners at one height kept in their order.
        if (c[0].y > c[1].y) std::swap(c[0], c[1]);
        if (c[0].y > c[2].y) std::swap(c[0], c[2]);
        if (c[1].y > c[2].y) std::swap(c[1], c[2]);
        const long first = std::max(0L, static_cast<long>(c[0].y)), end = std::min<long>(kHeight, static_cast<long>(c[2].y));
        for (long r = first; r <= std::min<long>(kHeight - 1, static_cast<long>(c[2].y)); ++r) {
            left_end_[r] = {kWidth, 0};
            right_end_[r] = {0, 0};
        }
        edge(c[0], c[1]);
        edge(c[0], c[2]);
        edge(c[1], c[2]);
        for (long r = first; r < end; ++r) {
            const End &l = left_end_[r], &rt = right_end_[r];
            const double width = rt.x - l.x;
            const long xs = static_cast<long>(l.x), xe = static_cast<long>(width + static_cast<double>(xs));
            if (xs > xe) continue;
            const double step = (rt.q - l.q) / width;
            const long from = std::max(xs, 0L), to = std::min<long>(xe, kWidth - 1);
            if (from > to) continue;
            drawn_[r].from = std::min(drawn_[r].from, from);
            drawn_[r].to = std::max(drawn_[r].to, to);
            double* depth = &depth_[static_cast<size_t>(r) * kWidth];
            int32_t* owner = &owner_[static_cast<size_t>(r) * kWidth];
            double q = l.q;
            for (long x = xs; x < from; ++x) q += step;
            for (long x = from; x <= to; ++x, q += step) {
                if (depth[x] > q) {
                    depth[x] = q;
                    owner[x] = id;
                }
            }
        }
    }

    std::vector<double> depth_;
    std::vector<int32_t> owner_;
    // Each row's columns drawn since the last collect.
    struct Drawn {
        long from = kWidth, to = -1;
    } drawn_[kHeight];
    End left_end_[kHeight], right_end_[kHeight];
};

} // namespace

std::vector<View> keyframedViews(const SceneFile& scene, double from, double to, double perSecond)
{
    const SceneNode* eye = nodeOf(scene, NodeKind::Camera);
    const SceneNode* target = nodeOf(scene, NodeKind::CameraTarget);
    if (eye == nullptr || target == nullptr) throw std::logic_error("a keyframed view needs a camera and its target");
    std::vector<View> views;
    const long count = std::lround((to - from) * perSecond);
    for (long i = 0; i <= count; ++i) {
        const double frame = std::fmod((from + i / perSecond) * 30, scene.endFrame);
        views.push_back({positionAt(*eye, frame), positionAt(*target, frame), rollAt(*eye, frame)});
    }
    return views;
}

std::vector<std::vector<bool>> seenFaces(const std::vector<VisibleMesh>& meshes, const std::vector<View>& views)
{
    std::vector<std::vector<bool>> seen;
    std::vector<int32_t> firstId;
    int32_t ids = 0;
    for (const VisibleMesh& m : meshes) {
        seen.emplace_back(m.mesh->faceCount(), false);
        firstId.push_back(ids);
        ids += static_cast<int32_t>(m.mesh->faceCount());
    }
    std::vector<char> seenIds(static_cast<size_t>(ids), 0), drawnIds(static_cast<size_t>(ids), 0);
    Raster raster;
    std::vector<V3> at;
    std::vector<int> inside;
    for (size_t i = 0; i < views.size(); ++i) {
        const View& v = views[i];
        // A camera at rest shows nothing new.
        if (i > 0 && length(v.eye - views[i - 1].eye) < 1e-9 && length(v.target - views[i - 1].target) < 1e-9 &&
            std::fabs(v.roll - views[i - 1].roll) < 1e-9)
            continue;
        const Camera camera(v);
        for (size_t m = 0; m < meshes.size(); ++m) {
            const MeshBuilder& mesh = *meshes[m].mesh;
            at.clear();
            inside.clear();
            for (const V3& p : mesh.positions()) {
                at.push_back(camera.toCamera(p));
                inside.push_back(insidePlanes(at.back()));
            }
            const auto& faces = mesh.faces();
            for (size_t f = 0; f < faces.size(); ++f) {
                const size_t a = static_cast<size_t>(faces[f].a), b = static_cast<size_t>(faces[f].b),
                             c = static_cast<size_t>(faces[f].c);
                // Faces wholly outside one plane are the most of them; of
                // one-sided meshes, those clearly turned the other way are
                // not drawn either (the eye at the origin: a face turns
                // towards it when its winding's normal points back at it).
                if ((inside[a] | inside[b] | inside[c]) != kAllPlanes) continue;
                if (meshes[m].sides != DrawnSides::Both) {
                    const V3 normal = cross(at[b] - at[a], at[c] - at[a]);
                    const double towards = -dot(normal, at[a]), margin = 1e-9 * length(normal) * length(at[a]);
                    if (meshes[m].sides == DrawnSides::Front ? towards < -margin : towards > margin) continue;
                }
                const int32_t id = firstId[m] + static_cast<int32_t>(f);
                if (raster.face(at[a], at[b], at[c], inside[a], inside[b], inside[c], meshes[m].sides, id))
                    drawnIds[static_cast<size_t>(id)] = 1;
            }
        }
        raster.collect([&](int32_t id) { seenIds[static_cast<size_t>(id)] = 1; });
    }
    // Between two views a face can show a pixel that neither shows (a
    // sliver of a far crest over a near one): the faces around each seen
    // face that were drawn at all count as seen.
    for (size_t m = 0; m < meshes.size(); ++m) {
        const MeshBuilder& mesh = *meshes[m].mesh;
        const auto& faces = mesh.faces();
        std::vector<char> touched(mesh.vertexCount(), 0);
        for (size_t f = 0; f < faces.size(); ++f)
            if (seenIds[static_cast<size_t>(firstId[m]) + f])
                for (int v : {faces[f].a, faces[f].b, faces[f].c}) touched[static_cast<size_t>(v)] = 1;
        for (size_t f = 0; f < faces.size(); ++f) {
            const size_t id = static_cast<size_t>(firstId[m]) + f;
            const bool near = touched[static_cast<size_t>(faces[f].a)] || touched[static_cast<size_t>(faces[f].b)] ||
                              touched[static_cast<size_t>(faces[f].c)];
            seen[m][f] = seenIds[id] || (drawnIds[id] && near);
        }
    }
    return seen;
}
