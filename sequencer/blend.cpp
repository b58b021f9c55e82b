// The compositing operations of PixelArray: one per blend mode, and the
// luminance mosaic. These run over the whole frame once per active effect
// per frame, so the work is done four pixels at a time with SSE2 where the
// compiler targets it; the scalar forms below define the results and handle
// the tails.
#include <algorithm>
#include <cstring>

#include "sequencer/blur.h"
#include "sequencer/colour.h"
#include "sequencer/pixel_array.h"
#include "sequencer/raster.h"
#include "sequencer/truncate.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline int clampAmount(int a, int lo, int hi) { return a < lo ? lo : (a > hi ? hi : a); }

// Each colour channel times a / 256, alpha 0: two lanes per multiplication.
inline uint32_t scalePixel(uint32_t p, uint32_t a)
{
    return (((p & 0x00FF00FFu) * a >> 8) & 0x00FF00FFu) + (((p & 0x0000FF00u) * a >> 8) & 0x0000FF00u);
}

// (s * (255 - k) + d * k) >> 8 per colour channel, alpha 0, with the
// destination weight k = min(255, 510 - alpha(s) - a).
inline uint32_t blendPixel(uint32_t s, uint32_t d, int a)
{
    const int k0 = 510 - static_cast<int>(s >> 24) - a;
    const uint32_t k = static_cast<uint32_t>(k0 < 255 ? k0 : 255);
    const uint32_t sw = 255u - k;
    const uint32_t rb = (((s & 0x00FF00FFu) * sw + (d & 0x00FF00FFu) * k) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((s & 0x0000FF00u) * sw + (d & 0x0000FF00u) * k) >> 8) & 0x0000FF00u;
    return rb | g;
}

inline uint32_t distanceChannel(uint32_t c, int a)
{
    const int d = static_cast<int>(c) - a;
    const int m = d < 0 ? -d : d;
    return static_cast<uint32_t>(m < 255 ? m : 255);
}

inline uint32_t differencePixel(uint32_t p, int a)
{
    return (p & 0xFF000000u) | distanceChannel((p >> 16) & 255u, a) << 16 | distanceChannel((p >> 8) & 255u, a) << 8 |
           distanceChannel(p & 255u, a);
}

int coveredPixels(const PixelArray& a, const PixelArray& b)
{
    if (a.data == nullptr || b.data == nullptr) {
        return 0;
    }
    return std::min(a.count, b.count);
}

#if defined(__SSE2__)
inline __m128i load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Four pixels' colour channels scaled by a / 256 with alpha 0. The
// multiplier vector holds a in the colour lanes and 0 in the alpha lanes.
inline __m128i scale4(__m128i p, __m128i mul)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), mul), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), mul), 8);
    return _mm_packus_epi16(lo, hi);
}

// Two pixels as 16-bit lanes (b, g, r, a, b, g, r, a): the blend of s over d.
inline __m128i blend2(__m128i s, __m128i d, __m128i base)
{
    // Broadcast each pixel's alpha to its four lanes.
    __m128i alpha = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
    alpha = _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i k = _mm_min_epi16(_mm_sub_epi16(base, alpha), _mm_set1_epi16(255));
    const __m128i sw = _mm_sub_epi16(_mm_set1_epi16(255), k);
    // Both products and their sum stay below 65536.
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(s, sw), _mm_mullo_epi16(d, k));
    return _mm_srli_epi16(sum, 8);
}

// |c - a| capped at 255 on 16-bit lanes holding 0..255; a in -256..511.
inline __m128i distance8(__m128i c, __m128i a)
{
    const __m128i d = _mm_sub_epi16(c, a);
    const __m128i m = _mm_max_epi16(d, _mm_sub_epi16(_mm_setzero_si128(), d));
    return _mm_min_epi16(m, _mm_set1_epi16(255));
}
#endif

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
    const int n = coveredPixels(*this, source);
    const uint32_t a = static_cast<uint32_t>(clampAmount(amount, 0, 255));
    const uint32_t* s = source.data;
    uint32_t* d = data;
    int i = 0;
#if defined(__SSE2__)
    const __m128i mul = _mm_set_epi16(0, static_cast<short>(a), static_cast<short>(a), static_cast<short>(a), 0,
                                      static_cast<short>(a), static_cast<short>(a), static_cast<short>(a));
    for (; i + 4 <= n; i += 4) {
        store(d + i, _mm_adds_epu8(load(d + i), scale4(load(s + i), mul)));
    }
#endif
    for (; i < n; ++i) {
        d[i] = addBytesSat(d[i], scalePixel(s[i], a));
    }
}

void PixelArray::subtractScaled(const PixelArray& source, int amount)
{
    const int n = coveredPixels(*this, source);
    const uint32_t a = static_cast<uint32_t>(clampAmount(amount, 0, 255));
    const uint32_t* s = source.data;
    uint32_t* d = data;
    int i = 0;
#if defined(__SSE2__)
    const __m128i mul = _mm_set_epi16(0, static_cast<short>(a), static_cast<short>(a), static_cast<short>(a), 0,
                                      static_cast<short>(a), static_cast<short>(a), static_cast<short>(a));
    for (; i + 4 <= n; i += 4) {
        store(d + i, _mm_subs_epu8(load(d + i), scale4(load(s + i), mul)));
    }
#endif
    for (; i < n; ++i) {
        d[i] = subBytesSat(d[i], scalePixel(s[i], a));
    }
}

void PixelArray::alphaBlend(const PixelArray& source, int amount)
{
    const int n = coveredPixels(*this, source);
    // Only an upper limit: below 0 the destination weight is 255 whatever
    // the amount, which the limit at 0 gives as well.
    const int a = clampAmount(amount, 0, 255);
    const uint32_t* s = source.data;
    uint32_t* d = data;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i base = _mm_set1_epi16(static_cast<short>(510 - a));
    const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= n; i += 4) {
        const __m128i sp = load(s + i);
        const __m128i dp = load(d + i);
        const __m128i lo = blend2(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero), base);
        const __m128i hi = blend2(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero), base);
        store(d + i, _mm_and_si128(_mm_packus_epi16(lo, hi), colourMask));
    }
#endif
    for (; i < n; ++i) {
        d[i] = blendPixel(s[i], d[i], a);
    }
}

void PixelArray::difference(PixelArray& target, int amount) const
{
    const int n = coveredPixels(*this, target);
    // Every channel is 0..255, so amounts beyond -256..511 give 255 as those
    // limits do.
    const int a = clampAmount(amount, -256, 511);
    const uint32_t* s = data;
    uint32_t* t = target.data;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i av = _mm_set1_epi16(static_cast<short>(a));
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i p = load(s + i);
        const __m128i lo = distance8(_mm_unpacklo_epi8(p, zero), av);
        const __m128i hi = distance8(_mm_unpackhi_epi8(p, zero), av);
        const __m128i colours = _mm_andnot_si128(alphaMask, _mm_packus_epi16(lo, hi));
        const __m128i alpha = _mm_and_si128(load(t + i), alphaMask);
        store(t + i, _mm_or_si128(colours, alpha));
    }
#endif
    for (; i < n; ++i) {
        t[i] = (t[i] & 0xFF000000u) | (differencePixel(s[i], a) & 0x00FFFFFFu);
    }
}

void PixelArray::copyNonZero(const PixelArray& source)
{
    const int n = coveredPixels(*this, source);
    const uint32_t* s = source.data;
    uint32_t* d = data;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i sp = load(s + i);
        const __m128i isZero = _mm_cmpeq_epi32(sp, zero);
        store(d + i, _mm_or_si128(_mm_and_si128(isZero, load(d + i)), sp));
    }
#endif
    for (; i < n; ++i) {
        if (s[i] != 0) {
            d[i] = s[i];
        }
    }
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
