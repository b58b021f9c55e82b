// The greetings: nineteen cards, one every two beats near the end, each
// fading out over a white ground with a red figure dancing on it. The
// groups are made up for this demo.

#include <cstdio>

#include "asset_job.h"
#include "canvas.h"

namespace {

constexpr int kW = 512, kH = 384;

const char* const kGroups[19] = {
    "Kvarnbit",  "Ostrelle", "Polyvane", "Zentrobe",   "Mirthwerk", "Dunefold", "Glassmoth",
    "Orbiskai",  "Tarnvale", "Lumenquirk", "Saffrax",  "Vexholm",   "Brumlet",  "Cindrell",
    "Yarrowgate", "Plinthos", "Ekkovane", "Fjordbyte", "Nimbrel"};

void writeGreeting(const std::filesystem::path& file, int index)
{
    Canvas c(kW, kH, true);
    cairo_t* cr = c.cr();
    Font bold("DejaVuSans-Bold.ttf"), mono("DejaVuSansMono-Bold.ttf");
    const char* name = kGroups[index];

    // Size the name to the frame, then place it by one of four layouts.
    double size = 58;
    bold.use(cr, size);
    double w = textWidth(cr, name, 2);
    if (w > 400) size *= 400 / w, w = 400;
    const int layout = index % 4;
    double x, y;
    Align align;
    switch (layout) {
    case 0: x = 48, y = 110, align = Align::Left; break;
    case 1: x = kW - 48, y = 300, align = Align::Right; break;
    case 2: x = kW / 2.0, y = 205, align = Align::Centre; break;
    default: x = 48, y = 305, align = Align::Left; break;
    }

    auto nameText = [&](cairo_t* k) {
        bold.use(k, size);
        textPath(k, name, x, y, align, 2);
    };
    // A white halo keeps the black letters readable over the red figure.
    nameText(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, 7);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    nameText(cr);
    cairo_set_source_rgb(cr, 0.06, 0.04, 0.05);
    cairo_fill(cr);

    // The small line above the name and a bar under it.
    double left = align == Align::Left ? x : align == Align::Centre ? x - w / 2 : x - w;
    mono.use(cr, 13);
    char label[40];
    std::snprintf(label, sizeof label, "greetings to  %02d/19", index + 1);
    textPath(cr, label, left + 2, y - size * 0.86, Align::Left, 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, 4);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0.75, 0.02, 0.04);
    cairo_fill(cr);
    const double barY = y + size * 0.3 + 2;
    cairo_rectangle(cr, left + 2, barY, w * 0.55, 5);
    cairo_set_source_rgb(cr, 0.06, 0.04, 0.05);
    cairo_fill(cr);
    cairo_rectangle(cr, left + 2 + w * 0.55 + 6, barY, 14, 5);
    cairo_set_source_rgb(cr, 0.85, 0.02, 0.04);
    cairo_fill(cr);
    c.writePng(file);
}

} // namespace

void addGreetingJobs(AssetJobs& jobs)
{
    for (int i = 0; i < 19; ++i) {
        char path[40];
        std::snprintf(path, sizeof path, "data/greets/greet%02d.png", i + 1);
        jobs.push_back({path, [i](const std::filesystem::path& f) { writeGreeting(f, i); }});
    }
}
