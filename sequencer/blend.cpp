// The compositing operations of PixelArray: one per blend mode, and the
// luminance mosaic. Modes 1 to 5 run over the whole frame once per active
// effect per frame; their loops are in the blend kernels.
#include <algorithm>
#include <cstring>

#include "sequencer/blend_kernels.h"
#include "sequencer/blur.h"
#include "sequencer/colour.h"
#include "sequencer/pixel_array.h"
#include "sequencer/raster.h"
#include "sequencer/truncate.h"


namespace {

int clampAmount(int a, int lo, int hi) { return a < lo ? lo : (a > hi ? hi : a); }

int coveredPixels(const PixelArray& a, const PixelArray& b)
{
    if (a.data == nullptr || b.data == nullptr) {
        return 0;
    }
    return std::min(a.count, b.count);
}

} // namespace

void PixelArray::copyFrom(const PixelArray& source)
{
    const int n = coveredPixels(*this, source);
    if (n > 0 && data != source.data) {
        std::memcpy(data, source.data, static_cast<size_t>(n) * sizeof(uint32_t));
    }
}

void PixelArray::addScaled(const PixelArray& source, int amount)
{
    blendKernels().addScaled(data, source.data, coveredPixels(*this, source), clampAmount(amount, 0, 255));
}

void PixelArray::subtractScaled(const PixelArray& source, int amount)
{
    blendKernels().subtractScaled(data, source.data, coveredPixels(*this, source), clampAmount(amount, 0, 255));
}

void PixelArray::alphaBlend(const PixelArray& source, int amount)
{
    // Only an upper limit: below 0 the destination weight is 255 whatever
    // the amount, which the limit at 0 gives as well.
    blendKernels().alphaBlend(data, source.data, coveredPixels(*this, source), clampAmount(amount, 0, 255));
}

void PixelArray::difference(PixelArray& target, int amount) const
{
    // Every channel is 0..255, so amounts beyond -256..511 give 255 as those
    // limits do.
    blendKernels().difference(target.data, data, coveredPixels(*this, target), clampAmount(amount, -256, 511));
}

void PixelArray::copyNonZero(const PixelArray& source)
{
    blendKernels().copyNonZero(data, source.data, coveredPixels(*this, source));
}

void PixelArray::blur(PixelArray& target, int /*amount*/) const
{
    if (coveredPixels(*this, target) < count) {
        return;
    }
    boxBlur(data, target.data, width, height, 8);
}

void PixelArray::luminanceMosaic(const PixelArray& source, TileList tiles)
{
    if (data == nullptr || source.data == nullptr || source.count < count) {
        return;
    }
    drawLuminanceMosaic(data, width, height, tiles, 16, 16, source.data);
}

void PixelArray::tileMosaic(const PixelArray& source, const PixelArray& tile)
{
    if (data == nullptr || source.data == nullptr || source.count < count || tile.count < 16 * 16) {
        return;
    }
    drawTileMosaic(data, width, height, tile.data, 16, 16, source.data);
}

void drawLuminanceMosaic(uint32_t* dst, int width, int height, TileList tiles, int tileW,
                         int tileH, const uint32_t* src)
{
    // The cell grid stops 16 pixels short of the frame's right and bottom
    // edges (31 x 23 cells on 512 x 384); cells never leave the frame.
    for (int y = 0; y < 368 && y + tileH <= height; y += 16) {
        for (int x = 0; x < 496 && x + tileW <= width; x += 16) {
            const uint32_t c = src[(y + 8) * width + (x + 8)];
            const double lum = (greenOf(c) * 0.59 + redOf(c) * 0.3) + blueOf(c) * 0.11;
            const int index = (truncToInt(lum) & 255) >> 6;
            if (static_cast<size_t>(index) >= tiles.size()) {
                continue;
            }
            const PixelArray* tile = tiles[static_cast<size_t>(index)].get();
            if (tile == nullptr || tile->data == nullptr || tile->count < tileW * tileH) {
                continue;
            }
            drawTintedTileFrom(dst, width, height, x, y, tile, tileW, tileH, c);
        }
    }
}

void drawTileMosaic(uint32_t* dst, int width, int height, const uint32_t* tile, int tileW, int tileH,
                    const uint32_t* src)
{
    for (int y = 0; y < 384 && y + tileH <= height; y += 16) {
        for (int x = 0; x < 512 && x + tileW <= width; x += 16) {
            const uint32_t c = src[(y + 8) * width + (x + 8)];
            drawTintedTile(dst, width, height, x, y, tile, tileW, tileH, c);
        }
    }
}
