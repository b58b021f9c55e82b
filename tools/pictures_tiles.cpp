// The mosaic tiles and the filler picture.
//
// The mosaic draws each 16 x 16 cell with one of four tiles chosen by the
// brightness of the picture under the cell and tints it with that colour; it
// reads the tile's blue channel as the strength. So the tiles are white
// light-bulb dots on black that grow from dark cells to bright ones.

#include <cmath>

#include "asset_job.h"
#include "canvas.h"

static void writeDot(const std::filesystem::path& file, double radius)
{
    Canvas c(16, 16, false);
    // Supersampled disc with a slightly brighter core and a faint halo, so a
    // field of dots looks like lamps rather than flat circles.
    const int ss = 8;
    c.shade([&](int x, int y) {
        double sum = 0;
        for (int sy = 0; sy < ss; ++sy)
            for (int sx = 0; sx < ss; ++sx) {
                double px = x + (sx + 0.5) / ss - 8.0, py = y + (sy + 0.5) / ss - 8.0;
                double d = std::sqrt(px * px + py * py);
                double v = 0;
                if (d <= radius) v = 1.0 - 0.22 * (d / radius) * (d / radius);
                else v = 0.16 * std::exp(-(d - radius) * 1.6);
                sum += v;
            }
        float v = static_cast<float>(sum / (ss * ss));
        return packPremultiplied({v, v, v});
    });
    c.writePng(file);
}

static void writeNone(const std::filesystem::path& file)
{
    Canvas c(8, 8, false);
    c.shade([](int x, int y) { return packPremultiplied(((x ^ y) & 1) ? hex(0x202020) : hex(0x101010)); });
    c.writePng(file);
}

void addTileJobs(AssetJobs& jobs)
{
    const double radii[4] = {2.1, 3.7, 5.3, 7.1};
    for (int i = 0; i < 4; ++i) {
        double r = radii[i];
        jobs.push_back({"dot" + std::to_string(i + 1) + ".png",
                        [r](const std::filesystem::path& f) { writeDot(f, r); }});
    }
    jobs.push_back({"data/none.png", writeNone});
}
