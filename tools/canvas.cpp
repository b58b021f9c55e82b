/*
 * Wraps cairo image surfaces and fonts for making pictures, with colour helpers, text layout,
 * rounded-rectangle paths and a box blur. Colours travel as float Rgb values and are packed into
 * premultiplied words for direct pixel writes, which must sit between beginPixels and endPixels so
 * cairo's drawing and ours see the same memory. Font ties a FreeType face's lifetime to the cairo
 * face built on it. textWidth and textPath measure and outline text in the font chosen by
 * Font::use. blurSurface copies pixels out, runs boxPass over them and writes them back.
 */
#include "canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

Rgb mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }

Rgb hex(uint32_t c)
{
    return {((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f};
}

static uint32_t toByte(float v)
{
    // Out-of-range channels saturate, and adding 0.5 before truncating rounds to the nearest byte,
    // so 0.5 gives 128.
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
}

uint32_t packPremultiplied(Rgb c, float alpha)
{
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    uint32_t a = toByte(alpha);
    // Colour is scaled by the rounded alpha byte rather than the float, so no colour byte exceeds
    // the alpha byte. For c = (1, 0.5, 0) and alpha 0.5: a = 128, k ≈ 0.502, giving 0x80804000.
    float k = a / 255.0f;
    return a << 24 | toByte(c.r * k) << 16 | toByte(c.g * k) << 8 | toByte(c.b * k);
}

Rgb unpack(uint32_t w) { return hex(w & 0xFFFFFF); }

Canvas::Canvas(int width, int height, bool withAlpha)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(withAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                          width, height)),
      cr_(cairo_create(surface_))
{
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create a drawing surface");
}

Canvas::~Canvas()
{
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// Flushes pending cairo drawing so the memory behind row holds it before pixels are read or
// written.
void Canvas::beginPixels() { cairo_surface_flush(surface_); }

uint32_t* Canvas::row(int y)
{
    unsigned char* data = cairo_image_surface_get_data(surface_);
    // Rows are addressed by cairo's stride, which can exceed width times four; y must lie in [0,
    // height).
    return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface_));
}

// Tells cairo the memory changed outside its drawing, so it drops anything cached from the old
// pixels.
void Canvas::endPixels() { cairo_surface_mark_dirty(surface_); }

void Canvas::writePng(const std::filesystem::path& file) const
{
    cairo_surface_flush(surface_);
    if (cairo_surface_write_to_png(surface_, file.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + file.string());
}

namespace {
struct FontFiles {
    FT_Library library;
    FT_Face face;
};
// Only this key's address matters; it names the user-data slot on the cairo face.
const cairo_user_data_key_t fontFilesKey{};
}

Font::Font(const std::string& fileName)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("cannot start FreeType");
    std::string path = std::string(VELMORRA_FONT_DIR) + "/" + fileName;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        throw std::runtime_error("cannot open the font " + path + " (package fonts-dejavu-core)");
    }
    cairoFace_ = cairo_ft_font_face_create_for_ft_face(face, 0);
    // cairo may keep the face in its caches after this object is gone, so the
    // FreeType side is released by cairo when it lets go of the face.
    auto* files = new FontFiles{library, face};
    // If the callback cannot be attached, cairo would never free the FreeType side, so everything
    // is released here by hand before throwing.
    if (cairo_font_face_set_user_data(cairoFace_, &fontFilesKey, files, [](void* p) {
            auto* f = static_cast<FontFiles*>(p);
            FT_Done_Face(f->face);
            FT_Done_FreeType(f->library);
            delete f;
        }) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace_);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        delete files;
        throw std::runtime_error("cannot use the font " + path);
    }
}

Font::~Font() { cairo_font_face_destroy(cairoFace_); }

void Font::use(cairo_t* cr, double size) const
{
    cairo_set_font_face(cr, cairoFace_);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double textWidth(cairo_t* cr, const std::string& text, double letterSpacing)
{
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // An empty string returns 0 here; otherwise glyphs - 1 would be -1 and subtract one spacing.
    if (text.empty()) return 0.0;
    // Spacing goes between glyphs; count UTF-8 lead bytes.
    int glyphs = 0;
    // Counts code points, since bytes of the form 10xxxxxx continue a UTF-8 sequence: "héllo" (6
    // bytes, 5 lead bytes) with spacing 2 measures its advance plus 8.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++glyphs;
    return e.x_advance + letterSpacing * (glyphs - 1);
}

void textPath(cairo_t* cr, const std::string& text, double x, double y, Align align,
              double letterSpacing)
{
    double w = textWidth(cr, text, letterSpacing);
    double left = align == Align::Left ? x : align == Align::Centre ? x - w / 2 : x - w;
    // With no spacing, the whole string goes to cairo in one call, which keeps cairo's own glyph
    // positions.
    if (letterSpacing == 0.0) {
        cairo_move_to(cr, left, y);
        cairo_text_path(cr, text.c_str());
        return;
    }
    double pen = left;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        std::string glyph = text.substr(i, n);
        cairo_move_to(cr, pen, y);
        cairo_text_path(cr, glyph.c_str());
        cairo_text_extents_t e;
        cairo_text_extents(cr, glyph.c_str(), &e);
        // Each character moves the pen by its own advance plus the spacing, so characters are
        // placed one by one from left.
        pen += e.x_advance + letterSpacing;
        i += n;
    }
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // The radius is capped at half the shorter side, so opposite arcs at most meet; r = 0 gives
    // square corners.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// One horizontal or vertical box pass over the four channels.
static void boxPass(std::vector<uint32_t>& px, int w, int h, int r, bool horizontal)
{
    int lines = horizontal ? h : w, len = horizontal ? w : h;
    std::vector<uint32_t> line(len);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> uint32_t& { return horizontal ? px[l * w + i] : px[i * w + l]; };
        // A copy of the line is read while results are written back, because the running sum still
        // needs original values behind i.
        for (int i = 0; i < len; ++i) line[i] = at(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= len) return;
            // Each word's four 8-bit channels are summed separately; samples past either end add
            // nothing, as if the surface were bordered by zero words.
            for (int c = 0; c < 4; ++c) sum[c] += sign * static_cast<int>((line[i] >> (8 * c)) & 255);
        };
        for (int i = -r; i <= r; ++i) add(i, 1);
        int n = 2 * r + 1;
        for (int i = 0; i < len; ++i) {
            uint32_t v = 0;
            // The rounded mean of the 2r + 1 window: with r = 1 and values 0, 30, 60 around i = 1,
            // (90 + 1) / 3 = 30.
            for (int c = 0; c < 4; ++c) v |= static_cast<uint32_t>((sum[c] + n / 2) / n) << (8 * c);
            at(i) = v;
            add(i - r, -1);
            add(i + r + 1, 1);
        }
    }
}

void blurSurface(cairo_surface_t* surface, int radius, int passes)
{
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // A packed copy without stride padding, so boxPass can index pixels as y * w + x.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<uint32_t*>(data + y * stride), w, px.begin() + y * w);
    for (int p = 0; p < passes; ++p) {
        boxPass(px, w, h, radius, true);
        boxPass(px, w, h, radius, false);
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(px.begin() + y * w, w, reinterpret_cast<uint32_t*>(data + y * stride));
    cairo_surface_mark_dirty(surface);
}
