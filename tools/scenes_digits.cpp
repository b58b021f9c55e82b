// The countdown: the digits 6 down to 0, one scene each, shown for one
// beat apiece while the effect spins them and pulls them away. Each digit
// is the bold sans glyph extruded into a slab: mesh 0 holds its sides and
// back (drawn flat and lit in the countdown's yellow), mesh 1 its front,
// textured with a bevelled gold face drawn from the same outline.
//
// The renderer's view without a camera looks at the model from +y with z
// up, and turns it by two thirds of a turn before the spin: the front faces
// -y, so it turns to the viewer about a third of the way through its beat.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "asset_job.h"
#include "canvas.h"
#include "mesh_builder.h"
#include "scene_file.h"
#include "triangulate.h"

namespace {

constexpr double kHeight = 24.0;   // of the digit, in scene units
constexpr double kDepth = 4.8;     // of the slab
constexpr int kTextureSize = 256;
constexpr double kFontSize = 200.0; // the outline's size before scaling

struct Outline {
    std::vector<std::vector<P2>> rings; // in scene units, y up, centred
    double left = 0, right = 0, bottom = 0, top = 0;
};

// The glyph's contours from cairo, flattened to lines, y turned up.
Outline glyphOutline(char digit)
{
    Canvas scratch(4, 4, false);
    cairo_t* cr = scratch.cr();
    Font bold("DejaVuSans-Bold.ttf");
    bold.use(cr, kFontSize);
    cairo_set_tolerance(cr, 0.6);
    const char text[2] = {digit, 0};
    cairo_move_to(cr, 0, 0);
    cairo_text_path(cr, text);
    cairo_path_t* path = cairo_copy_path_flat(cr);

    Outline o;
    std::vector<P2> ring;
    auto close = [&] {
        // Drop a repeated closing point and points that repeat their
        // predecessor.
        std::vector<P2> clean;
        for (const P2& p : ring)
            if (clean.empty() || std::hypot(p.x - clean.back().x, p.y - clean.back().y) > 1e-6) clean.push_back(p);
        while (clean.size() > 1 && std::hypot(clean.front().x - clean.back().x, clean.front().y - clean.back().y) < 1e-6)
            clean.pop_back();
        if (clean.size() >= 3) o.rings.push_back(clean);
        ring.clear();
    };
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& d = path->data[i];
        switch (d.header.type) {
        case CAIRO_PATH_MOVE_TO:
            close();
            ring.push_back({path->data[i + 1].point.x, -path->data[i + 1].point.y});
            break;
        case CAIRO_PATH_LINE_TO: ring.push_back({path->data[i + 1].point.x, -path->data[i + 1].point.y}); break;
        case CAIRO_PATH_CLOSE_PATH: close(); break;
        default: break; // flattened: no curves
        }
    }
    close();
    cairo_path_destroy(path);
    if (o.rings.empty()) throw std::runtime_error("no outline for a digit");

    double l = INFINITY, r = -INFINITY, b = INFINITY, t = -INFINITY;
    for (const auto& rg : o.rings)
        for (const P2& p : rg) {
            l = std::min(l, p.x), r = std::max(r, p.x), b = std::min(b, p.y), t = std::max(t, p.y);
        }
    const double k = kHeight / (t - b), cx = (l + r) / 2, cy = (b + t) / 2;
    for (auto& rg : o.rings)
        for (P2& p : rg) p = {(p.x - cx) * k, (p.y - cy) * k};
    o.left = (l - cx) * k, o.right = (r - cx) * k, o.bottom = (b - cy) * k, o.top = (t - cy) * k;
    return o;
}

bool inside(const P2& p, const std::vector<P2>& ring)
{
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const P2 &a = ring[i], &b = ring[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
}

struct Region {
    std::vector<P2> outer;
    std::vector<std::vector<P2>> holes;
};

// Contours nested an odd number of times are holes of the one around them;
// outers run counter-clockwise, holes clockwise.
std::vector<Region> regions(const Outline& o)
{
    const size_t n = o.rings.size();
    std::vector<int> depth(n, 0);
    std::vector<int> parent(n, -1);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            if (i != j && inside(o.rings[i][0], o.rings[j])) {
                ++depth[i];
                if (parent[i] < 0 || std::fabs(signedArea2(o.rings[j])) < std::fabs(signedArea2(o.rings[parent[i]])))
                    parent[i] = static_cast<int>(j);
            }
    std::vector<Region> out;
    std::vector<int> regionOf(n, -1);
    for (size_t i = 0; i < n; ++i)
        if (depth[i] % 2 == 0) {
            std::vector<P2> r = o.rings[i];
            if (signedArea2(r) < 0) std::reverse(r.begin(), r.end());
            regionOf[i] = static_cast<int>(out.size());
            out.push_back({r, {}});
        }
    for (size_t i = 0; i < n; ++i)
        if (depth[i] % 2 == 1) {
            std::vector<P2> r = o.rings[i];
            if (signedArea2(r) > 0) std::reverse(r.begin(), r.end());
            out[static_cast<size_t>(regionOf[static_cast<size_t>(parent[i])])].holes.push_back(r);
        }
    return out;
}

// The square of the glyph plane that the face texture covers.
struct FaceSquare {
    double cx, cy, side;
    V2 uv(const P2& p) const { return {(p.x - cx) / side + 0.5, (p.y - cy) / side + 0.5}; }
};

FaceSquare faceSquare(const Outline& o)
{
    return {(o.left + o.right) / 2, (o.bottom + o.top) / 2, 1.12 * std::max(o.right - o.left, o.top - o.bottom)};
}

SceneFile digitScene(char digit)
{
    const Outline o = glyphOutline(digit);
    const FaceSquare sq = faceSquare(o);
    const double front = -kDepth / 2, back = kDepth / 2;
    MeshBuilder body, face;
    for (const Region& reg : regions(o)) {
        std::vector<P2> all(reg.outer);
        for (const auto& h : reg.holes) all.insert(all.end(), h.begin(), h.end());
        const auto tris = triangulate(reg.outer, reg.holes);
        // The glyph lies in the x-z plane; seen from -y, x runs to the right.
        const int f0 = static_cast<int>(face.vertexCount());
        const int b0 = static_cast<int>(body.vertexCount());
        for (const P2& p : all) {
            face.vertex({p.x, front, p.y}, sq.uv(p));
            body.vertex({p.x, back, p.y});
        }
        for (const auto& t : tris) {
            face.triangle(f0 + t[0], f0 + t[1], f0 + t[2]);
            body.triangle(b0 + t[0], b0 + t[2], b0 + t[1]);
        }
        // The walls, each quad with its own corners so its shading stays
        // flat; the outward side is to the right of every ring's direction.
        auto walls = [&](const std::vector<P2>& ring) {
            for (size_t i = 0; i < ring.size(); ++i) {
                const P2& p = ring[i];
                const P2& q = ring[(i + 1) % ring.size()];
                body.quad(V3(p.x, front, p.y), V3(p.x, back, p.y), V3(q.x, back, q.y), V3(q.x, front, q.y), {},
                          {}, {}, {});
            }
        };
        walls(reg.outer);
        for (const auto& h : reg.holes) walls(h);
    }

    const std::string name = std::string("digit") + digit;
    SceneFile s;
    s.materials.push_back({"slab", 1, ""});
    s.materials.push_back({name + "_face", 3, name + ".png"});
    s.meshes.push_back(body.finish(name, "slab"));
    s.meshes.push_back(face.finish(name + "_face", name + "_face"));
    s.endFrame = 100;
    s.addMeshNodes();
    return s;
}

float smoothstep(float e0, float e1, float x)
{
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The gold face: the glyph drawn into texture space, a warm gradient from
// top to bottom, embossed along its edges by the slope of a blurred mask
// lit from the upper left, with a sheen across the middle.
void writeFaceTexture(const std::filesystem::path& file, char digit)
{
    const Outline o = glyphOutline(digit);
    const FaceSquare sq = faceSquare(o);
    const int n = kTextureSize;
    auto toPixel = [&](const P2& p) {
        V2 t = sq.uv(p);
        return P2{t.u * n, (1.0 - t.v) * n};
    };

    Canvas mask(n, n, true);
    cairo_t* cr = mask.cr();
    for (const auto& ring : o.rings) {
        P2 first = toPixel(ring[0]);
        cairo_move_to(cr, first.x, first.y);
        for (const P2& p : ring) {
            P2 q = toPixel(p);
            cairo_line_to(cr, q.x, q.y);
        }
        cairo_close_path(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);

    Canvas blurred(n, n, true);
    cairo_set_source_surface(blurred.cr(), mask.surface(), 0, 0);
    cairo_paint(blurred.cr());
    blurSurface(blurred.surface(), 3, 3);

    mask.beginPixels();
    blurred.beginPixels();
    std::vector<float> m(static_cast<size_t>(n) * n), h(static_cast<size_t>(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            m[y * n + x] = (mask.row(y)[x] >> 24) / 255.0f;
            h[y * n + x] = (blurred.row(y)[x] >> 24) / 255.0f;
        }
    mask.endPixels();
    blurred.endPixels();

    const Rgb top = hex(0xFFF4C2), middle = hex(0xF5C542), bottom = hex(0xC7781E), rim = hex(0x8A4A12);
    const float lx = -0.55f, ly = -0.6f, lz = 0.58f; // light from the upper left, y down
    Canvas out(n, n, false);
    out.shade([&](int x, int y) {
        auto at = [&](int xx, int yy) { return h[std::clamp(yy, 0, n - 1) * n + std::clamp(xx, 0, n - 1)]; };
        float gx = (at(x + 1, y) - at(x - 1, y)) * 6.0f, gy = (at(x, y + 1) - at(x, y - 1)) * 6.0f;
        float len = std::sqrt(gx * gx + gy * gy + 1.0f);
        float light = (-gx * lx - gy * ly + lz) / len;
        float t = static_cast<float>(y) / n;
        Rgb base = t < 0.5f ? mix(top, middle, t * 2) : mix(middle, bottom, (t - 0.5f) * 2);
        // A soft band of sheen a little above the middle.
        float sheen = std::exp(-std::pow((t - 0.42f) / 0.05f, 2.0f)) * 0.35f;
        Rgb c = scale(base, 0.55f + 0.75f * light);
        c = mix(c, hex(0xFFFFF0), sheen);
        // Outside the glyph the rim colour, so a texel sampled just past an
        // edge still looks like edge.
        float in = smoothstep(0.2f, 0.8f, m[y * n + x]);
        c = mix(rim, c, in);
        // Never pure black: that texel would be left undrawn.
        c.r = std::max(c.r, 0.03f);
        return packPremultiplied(c);
    });
    out.writePng(file);
}

} // namespace

void addDigitSceneJobs(AssetJobs& jobs)
{
    for (char d = '0'; d <= '6'; ++d) {
        std::string base = std::string("scene/digits/");
        jobs.push_back({base + d + ".3ds", [d](const std::filesystem::path& f) { write3ds(digitScene(d), f); }});
        jobs.push_back({base + "digit" + d + ".png", [d](const std::filesystem::path& f) { writeFaceTexture(f, d); }});
    }
}
