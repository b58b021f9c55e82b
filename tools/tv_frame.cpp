/*
 * Paints the monitor bezel as one even-odd fill with a dark vertical gradient, then strokes a lit
 * lip round the opening, all inside save/restore so the caller's fill rule, source and line width
 * come back unchanged.
 */
#include "tv_frame.h"

#include "canvas.h"

void drawTvFrame(cairo_t* cr, int width, int height)
{
    const double b = kTvBorder;
    // The bezel: everything outside the rounded screen opening.
    cairo_save(cr);
    // Even-odd makes the inner rounded rectangle a hole, so only the border is filled.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    roundedRect(cr, b, b, width - 2 * b, height - 2 * b, kTvCornerRadius);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(g, 0.0, 0.13, 0.125, 0.14);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.06, 0.058, 0.065);
    cairo_pattern_add_color_stop_rgb(g, 1.0, 0.03, 0.03, 0.035);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A thin lit lip along the opening, brighter at the top.
    roundedRect(cr, b - 1.0, b - 1.0, width - 2 * b + 2.0, height - 2 * b + 2.0, kTvCornerRadius + 1.0);
    cairo_pattern_t* lip = cairo_pattern_create_linear(0, b, 0, height - b);
    cairo_pattern_add_color_stop_rgba(lip, 0.0, 0.55, 0.52, 0.5, 0.9);
    cairo_pattern_add_color_stop_rgba(lip, 1.0, 0.2, 0.19, 0.19, 0.9);
    cairo_set_source(cr, lip);
    // The path lies 1 pixel outside the opening, so a 1.2 width covers b - 1.6 to b - 0.4 and
    // stays on the bezel.
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_pattern_destroy(lip);
    cairo_restore(cr);
}
