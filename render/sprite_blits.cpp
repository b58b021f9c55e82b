#include <algorithm>
#include <array>
#include <cstdint>

#include "model/image.h"
#include "render/depth_buffer.h"
#include "render/raster_limits.h"
#include "render/render_frame.h"
#include "sequencer/colour.h"
#include "sequencer/truncate.h"

namespace {

bool hasPixels(const Image* image)
{
    return image != nullptr && image->pixels != nullptr && image->width > 0 && image->height > 0 &&
           static_cast<long long>(image->width) * image->height <= image->size;
}

// Sprite texel over target pixel: the target keeps min(255, 510 - a - alpha)
// of 255, a being the texel's alpha byte; the sprite gets the rest. Red and
// blue share one product, green has another; the sums stay below 2^16 per
// channel, so nothing carries across. The alpha byte comes out 0.
inline uint32_t blendSprite(uint32_t texel, uint32_t target, int alpha)
{
    int dw = 510 - static_cast<int>(texel >> 24) - alpha;
    if (dw > 255) {
        dw = 255;
    }
    const uint32_t targetWeight = static_cast<uint32_t>(dw);
    const uint32_t spriteWeight = 255u - targetWeight;
    const uint32_t rb = (((texel & 0xFF00FFu) * spriteWeight + (target & 0xFF00FFu) * targetWeight) >> 8) & 0xFF00FFu;
    const uint32_t g = (((texel & 0xFF00u) * spriteWeight + (target & 0xFF00u) * targetWeight) >> 8) & 0xFF00u;
    return rb | g;
}

// The indices i >= 0 whose destination position base + i lies in
// [0, limit), cut to the first count.
struct Run {
    long long first = 0;
    long long end = 0;
};

Run visibleRun(long long base, long long count, int limit)
{
    Run run;
    run.first = base < 0 ? -base : 0;
    run.end = limit - base < count ? limit - base : count;
    if (run.end < run.first) {
        run.end = run.first;
    }
    return run;
}

// Indices stepped by a float size, as "i < size" counts them: more than any
// visible run needs when the size is huge or infinite.
long long countBelow(float size)
{
    constexpr float kMany = 1073741824.0f;
    if (!(size > 0.0f)) {
        return 0;
    }
    if (size >= kMany) {
        return static_cast<long long>(kMany) * 4;
    }
    long long n = truncToInt(size);
    if (static_cast<float>(n) < size) {
        ++n;
    }
    return n;
}

// A source position stepped count times by repeated addition, exactly as
// the passed-over rows or columns would have stepped it. Once an addition
// no longer changes the value, none after it does, which bounds the loop
// for a sprite blown up far past the frame.
float steppedFromZero(float step, long long count)
{
    float value = 0.0f;
    for (long long i = 0; i < count; ++i) {
        const float next = value + step;
        if (next == value) {
            break;
        }
        value = next;
    }
    return value;
}

} // namespace

void Image::drawSprite(Image* sprite, int x, int y, float z, int alpha)
{
    if (!hasPixels(sprite) || !hasPixels(this)) {
        return;
    }
    if (alpha > 255) {
        alpha = 255;
    }
    // Every alpha at or below 0 gives the target full weight already; the
    // floor keeps 510 - a - alpha in range.
    if (alpha < -255) {
        alpha = -255;
    }
    const int spriteWidth = sprite->width;
    const int spriteHeight = sprite->height;
    const long long x0 = truncToInt(static_cast<double>(x) - spriteWidth * 0.5);
    const long long y0 = truncToInt(static_cast<double>(y) - spriteHeight * 0.5);
    const int columnLimit = std::min(kRenderWidth, width);
    const int rowLimit = std::min(kRenderHeight, height);
    const uint32_t* texels = sprite->pixels;

    if (sprite->spriteMode == 1) {
        const Run rows = visibleRun(y0, spriteHeight, rowLimit);
        const Run cols = visibleRun(x0, spriteWidth, columnLimit);
        const long long count = cols.end - cols.first;
        for (long long i = rows.first; i < rows.end; ++i) {
            const uint32_t* src = texels + i * spriteWidth + cols.first;
            uint32_t* dst = pixels + (y0 + i) * width + (x0 + cols.first);
            for (long long j = 0; j < count; ++j) {
                dst[j] = blendSprite(src[j], dst[j], alpha);
            }
        }
        return;
    }
    if (sprite->spriteMode != 0) {
        return;
    }

    // Scaled by depth: the sprite loses a tenth of the distance in rows and
    // keeps its aspect ratio.
    const float w = static_cast<float>(spriteWidth);
    const float h = static_cast<float>(spriteHeight);
    const float s = static_cast<float>(static_cast<double>(-z) * -static_cast<double>(0.1f));
    const float newHeight = h + s;
    const float newWidth = w + w * s / h;
    if (!(newHeight > 0.0f) || !(newWidth > 0.0f)) {
        return;
    }
    const float stepRow = h / newHeight;
    const float stepCol = w / newWidth;
    const long long top = y0 + truncToInt(-0.5f * s);
    const long long left = x0 + truncToInt(w * (-0.5f * s) / h);
    const Run rows = visibleRun(top, countBelow(newHeight), rowLimit);
    const Run cols = visibleRun(left, countBelow(newWidth), columnLimit);
    if (rows.first >= rows.end || cols.first >= cols.end) {
        return;
    }

    // Source columns of the visible destination columns, stepped from column
    // 0 as every row steps them.
    std::array<int, kRenderWidth> sourceColumn{};
    const long long count = cols.end - cols.first;
    float srcCol = steppedFromZero(stepCol, cols.first);
    for (long long j = 0; j < count; ++j) {
        const int sc = truncToInt(srcCol);
        // Rounding may carry the last step onto the edge; stay inside.
        sourceColumn[static_cast<std::size_t>(j)] = sc < spriteWidth ? sc : spriteWidth - 1;
        srcCol += stepCol;
    }

    const float distance = -z;
    // blue / 255 for every blue, so the pixel loop has no division.
    static const std::array<float, 256> blueBias = [] {
        std::array<float, 256> bias{};
        for (int b = 0; b < 256; ++b) {
            bias[static_cast<std::size_t>(b)] = static_cast<float>(b) / 255.0f;
        }
        return bias;
    }();
    float srcRow = steppedFromZero(stepRow, rows.first);
    for (long long i = rows.first; i < rows.end; ++i) {
        int sr = truncToInt(srcRow);
        sr = sr < spriteHeight ? sr : spriteHeight - 1;
        srcRow += stepRow;
        const uint32_t* src = texels + static_cast<long long>(sr) * spriteWidth;
        const long long row = top + i;
        const long long column = left + cols.first;
        uint32_t* dst = pixels + row * width + column;
        float* depth = depthBuffer + row * kDepthBufferSide + column;
        for (long long j = 0; j < count; ++j) {
            const uint32_t texel = src[sourceColumn[static_cast<std::size_t>(j)]];
            const uint32_t blue = texel & 255u;
            if (blue == 0) {
                continue;
            }
            const float d = distance - blueBias[blue];
            if (depth[j] > d) {
                dst[j] = blendSprite(texel, dst[j], alpha);
                depth[j] = d;
            }
        }
    }
}

void Image::drawFlare(Image* flare, int x, int y, float z, int brightness)
{
    if (!hasPixels(flare) || !hasPixels(this)) {
        return;
    }
    const int flareWidth = flare->width;
    const int flareHeight = flare->height;
    const long long x0 = static_cast<long long>(x) + truncToInt(-0.5 * flareWidth);
    const long long y0 = static_cast<long long>(y) + truncToInt(-0.5 * flareHeight);
    if (brightness < 0) {
        brightness = 0;
    }
    if (brightness >= 255) {
        brightness = 255;
    }
    const double k = brightness * static_cast<double>(1.0f / 255.0f);
    // Each channel value scaled once per call instead of once per pixel.
    std::array<uint32_t, 256> scaled{};
    for (int c = 0; c < 256; ++c) {
        scaled[static_cast<std::size_t>(c)] = static_cast<uint32_t>(truncToInt(c * k));
    }

    const int columnLimit = std::min(kRenderWidth, width);
    // The depth cell has the pixel's index, so the rows stop where the cells
    // would leave the depth buffer.
    const int rowLimit = depthTargetRows(width, std::min(kRenderHeight, height));
    const Run rows = visibleRun(y0, flareHeight, rowLimit);
    const Run cols = visibleRun(x0, flareWidth, columnLimit);
    const long long count = cols.end - cols.first;
    for (long long i = rows.first; i < rows.end; ++i) {
        const uint32_t* src = flare->pixels + i * flareWidth + cols.first;
        const long long rowStart = (y0 + i) * width + (x0 + cols.first);
        for (long long j = 0; j < count; ++j) {
            const uint32_t texel = src[j];
            if ((texel & 0xFFFFFFu) == 0) {
                continue;
            }
            const long long cell = rowStart + j;
            if (!(depthBuffer[cell] > z)) {
                continue;
            }
            const uint32_t colour = scaled[static_cast<std::size_t>(redOf(texel))] << 16 |
                                    scaled[static_cast<std::size_t>(greenOf(texel))] << 8 |
                                    scaled[static_cast<std::size_t>(blueOf(texel))];
            addPixelSat(pixels, static_cast<int>(cell), colour);
            depthBuffer[cell] = z;
        }
    }
}
