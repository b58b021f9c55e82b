#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>

// A colour with float channels in [0, 1].
struct Rgb {
    float r = 0, g = 0, b = 0;
};

Rgb mix(Rgb a, Rgb b, float t);
Rgb scale(Rgb c, float k);
Rgb hex(uint32_t rrggbb);
// A packed 0xAARRGGBB word with premultiplied colour, as cairo stores it.
uint32_t packPremultiplied(Rgb c, float alpha = 1.0f);
// The colour of a packed word (alpha ignored, not un-premultiplied).
Rgb unpack(uint32_t word);

// A cairo image surface with its drawing context: RGB24 for opaque
// pictures (written as PNG without alpha), ARGB32 for overlays.
class Canvas {
public:
    Canvas(int width, int height, bool withAlpha);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Direct pixel access: call beginPixels before and endPixels after
    // touching pixels, so cairo's own drawing and ours stay in order.
    void beginPixels();
    uint32_t* row(int y);
    void endPixels();

    // Fills every pixel from f(x, y) -> packed premultiplied word.
    template <typename F>
    void shade(F f)
    {
        beginPixels();
        for (int y = 0; y < height_; ++y) {
            uint32_t* p = row(y);
            for (int x = 0; x < width_; ++x) p[x] = f(x, y);
        }
        endPixels();
    }

    // Throws std::runtime_error when the file cannot be written.
    void writePng(const std::filesystem::path& file) const;

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// A DejaVu font file opened for cairo. Each job opens its own, so no font
// state is shared between threads.
class Font {
public:
    // fileName is one of the fonts-dejavu-core files, e.g. "DejaVuSans-Bold.ttf".
    explicit Font(const std::string& fileName);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Selects this font at `size` pixels, unhinted and grey-antialiased, so the
    // output does not depend on the machine's font configuration.
    void use(cairo_t* cr, double size) const;

private:
    cairo_font_face_t* cairoFace_ = nullptr;
};

enum class Align { Left, Centre, Right };

// Adds the outline of `text` to the current path with its baseline at y and
// its left edge, centre or right edge (by advance) at x. Letter spacing adds
// that many pixels between glyphs.
void textPath(cairo_t* cr, const std::string& text, double x, double y, Align align,
              double letterSpacing = 0.0);
// The advance width of `text` with the current font and that spacing.
double textWidth(cairo_t* cr, const std::string& text, double letterSpacing = 0.0);

// A path of a rectangle with rounded corners.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

// Blurs the alpha (and the premultiplied colour) of an ARGB32 surface in
// place with a few box passes of the given radius; used for glows and soft
// shadows.
void blurSurface(cairo_surface_t* surface, int radius, int passes = 3);
