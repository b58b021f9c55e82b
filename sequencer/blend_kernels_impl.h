// The blend loops, written once over a small vector interface and compiled
// for each instruction set in its own translation unit. Everything here has
// internal linkage, so code compiled for a wider instruction set can never be
// picked up by callers built for the baseline.
#pragma once

#include <cstdint>
#include <immintrin.h>

namespace {

// Scalar forms: the definition of every mode, also used for the tails.
inline uint32_t scalarScale(uint32_t p, uint32_t a)
{
    // Two lanes per multiplication: red and blue together, green alone.
    return (((p & 0x00FF00FFu) * a >> 8) & 0x00FF00FFu) + (((p & 0x0000FF00u) * a >> 8) & 0x0000FF00u);
}

// Each of the four bytes, alpha included, summed and clamped at 255, as the vector addsU8 does, so
// tails match whole steps: 0xC8 + 0x64 = 300 gives 0xFF.
inline uint32_t scalarAddSat(uint32_t a, uint32_t b)
{
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t s = ((a >> shift) & 255u) + ((b >> shift) & 255u);
        r |= (s > 255u ? 255u : s) << shift;
    }
    return r;
}

// Each byte of a minus the same byte of b, held at 0, as the vector subsU8 does.
inline uint32_t scalarSubSat(uint32_t a, uint32_t b)
{
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t x = (a >> shift) & 255u;
        const uint32_t y = (b >> shift) & 255u;
        r |= (x > y ? x - y : 0u) << shift;
    }
    return r;
}

// Destination weight k = min(255, 510 - source alpha - a), source weight 255 - k; the result's
// alpha byte is 0. With a in 0..255, k0 is at least 0. Since the weights sum to 255, each lane's
// sum is at most 255 * 255 = 65025 and never carries into the next lane. Example: alpha 255 and a
// 255 give k = 0, so the result is s * 255 >> 8; alpha 0 and a 0 give k = 255 and d * 255 >> 8.
inline uint32_t scalarBlend(uint32_t s, uint32_t d, int a)
{
    const int k0 = 510 - static_cast<int>(s >> 24) - a;
    const uint32_t k = static_cast<uint32_t>(k0 < 255 ? k0 : 255);
    const uint32_t sw = 255u - k;
    const uint32_t rb = (((s & 0x00FF00FFu) * sw + (d & 0x00FF00FFu) * k) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((s & 0x0000FF00u) * sw + (d & 0x0000FF00u) * k) >> 8) & 0x0000FF00u;
    return rb | g;
}

// |c - a| capped at 255: c = 10 with a = 300 gives 290 and so 255; c = 10 with a = -20 gives 30.
inline uint32_t scalarDistance(uint32_t c, int a)
{
    const int d = static_cast<int>(c) - a;
    const int m = d < 0 ? -d : d;
    return static_cast<uint32_t>(m < 255 ? m : 255);
}

// Keeps the target's alpha and replaces its colour with the distances of the source's channels
// from a.
inline uint32_t scalarDifference(uint32_t p, uint32_t target, int a)
{
    return (target & 0xFF000000u) | scalarDistance((p >> 16) & 255u, a) << 16 |
           scalarDistance((p >> 8) & 255u, a) << 8 | scalarDistance(p & 255u, a);
}

// The vector loops. V is one of the interfaces below: W pixels per step.
template <typename V>
void addScaledLoop(uint32_t* d, const uint32_t* s, int n, int amount)
{
    // amount sits in the three colour lanes and 0 in the alpha lane, so the scaled source has
    // alpha 0 and adding it leaves the destination's alpha as it was. Whole W-pixel steps come
    // first, then the scalar tail; n of 0 or less writes nothing.
    const auto mul = V::colourLanes16(amount);
    int i = 0;
    for (; i + V::W <= n; i += V::W) {
        V::store(d + i, V::addsU8(V::load(d + i), V::scale(V::load(s + i), mul)));
    }
    // scalarScale also drops the alpha byte, so the tail agrees with the vector steps.
    for (; i < n; ++i) {
        d[i] = scalarAddSat(d[i], scalarScale(s[i], static_cast<uint32_t>(amount)));
    }
}

template <typename V>
void subtractScaledLoop(uint32_t* d, const uint32_t* s, int n, int amount)
{
    // Same lanes as in addScaledLoop: the subtracted value has alpha 0, so destination alpha
    // stays.
    const auto mul = V::colourLanes16(amount);
    int i = 0;
    for (; i + V::W <= n; i += V::W) {
        V::store(d + i, V::subsU8(V::load(d + i), V::scale(V::load(s + i), mul)));
    }
    for (; i < n; ++i) {
        d[i] = scalarSubSat(d[i], scalarScale(s[i], static_cast<uint32_t>(amount)));
    }
}

template <typename V>
void alphaBlendLoop(uint32_t* d, const uint32_t* s, int n, int amount)
{
    // amount in 0..255 keeps 510 - amount in 255..510, which fits a signed 16-bit lane.
    const auto base = V::set16(static_cast<short>(510 - amount));
    const auto full = V::set16(255);
    // The vector path also computes an alpha lane; masking it to 0 matches the scalar form.
    const auto colourMask = V::set32(0x00FFFFFF);
    int i = 0;
    for (; i + V::W <= n; i += V::W) {
        const auto sp = V::load(s + i);
        const auto dp = V::load(d + i);
        // Works on half a register's pixels widened to 16-bit lanes. The weighted sum is at most
        // 65025, beyond signed 16 bits, but the logical shift reads it as unsigned.
        auto halfBlend = [&](auto sw16, auto dw16) {
            // Destination weight k = min(255, 510 - alpha - amount), per pixel.
            const auto k = V::min16(V::sub16(base, V::broadcastAlpha16(sw16)), full);
            const auto sum = V::add16(V::mul16(sw16, V::sub16(full, k)), V::mul16(dw16, k));
            return V::srli16(sum);
        };
        const auto lo = halfBlend(V::unpackLo8(sp), V::unpackLo8(dp));
        const auto hi = halfBlend(V::unpackHi8(sp), V::unpackHi8(dp));
        // Values after the shift are at most 254, so the pack never saturates; low half first
        // restores pixel order.
        V::store(d + i, V::andBits(V::packU16(lo, hi), colourMask));
    }
    for (; i < n; ++i) {
        d[i] = scalarBlend(s[i], d[i], amount);
    }
}

template <typename V>
void differenceLoop(uint32_t* t, const uint32_t* s, int n, int amount)
{
    // min(255, |c - a|) with byte operations only, in three ranges of a.
    const auto alphaMask = V::set32(static_cast<int>(0xFF000000u));
    const auto all = V::set8(static_cast<char>(255));
    const int a = amount;
    // The byte used for each range of a: |a| capped at 255 when a < 0, a - 255 capped at 255 when
    // a > 255, otherwise a. Example a = 300 gives 45, and c = 100 gives 255 - (100 - 45) = 200 =
    // 300 - 100, while c = 10 gives 255 - 0 = 255.
    const auto av = V::set8(static_cast<char>(a < 0 ? (a < -255 ? 255 : -a) : (a > 255 ? (a - 255 > 255 ? 255 : a - 255) : a)));
    int i = 0;
    for (; i + V::W <= n; i += V::W) {
        const auto c = V::load(s + i);
        typename V::Reg dist;
        if (a < 0) {
            dist = V::addsU8(c, av);                   // c + |a|
        } else if (a > 255) {
            dist = V::subsU8(all, V::subsU8(c, av));   // a - c = 255 - (c - (a - 255))
        } else {
            // One of the two saturating differences is 0, so their OR is |c - a|.
            dist = V::orBits(V::subsU8(c, av), V::subsU8(av, c));
        }
        const auto alpha = V::andBits(V::load(t + i), alphaMask);
        // The alpha bytes of dist come from av too and are discarded here; the target's alpha
        // replaces them.
        V::store(t + i, V::orBits(V::andNotBits(alphaMask, dist), alpha));
    }
    for (; i < n; ++i) {
        t[i] = scalarDifference(s[i], t[i], amount);
    }
}

template <typename V>
void copyNonZeroLoop(uint32_t* d, const uint32_t* s, int n)
{
    // cmpEq32 is all ones where a whole source pixel is 0, keeping the destination there;
    // elsewhere the mask is 0 and the OR leaves the source. A pixel with only alpha set counts as
    // non-zero.
    const auto zero = V::zero();
    int i = 0;
    for (; i + V::W <= n; i += V::W) {
        const auto sp = V::load(s + i);
        V::store(d + i, V::orBits(V::andBits(V::cmpEq32(sp, zero), V::load(d + i)), sp));
    }
    for (; i < n; ++i) {
        if (s[i] != 0) {
            d[i] = s[i];
        }
    }
}

template <typename V>
BlendKernels kernelsFor(const char* name)
{
    // Each translation unit instantiates its own copies of the loops inside the anonymous
    // namespace.
    return BlendKernels{name, addScaledLoop<V>, subtractScaledLoop<V>, alphaBlendLoop<V>, differenceLoop<V>,
                        copyNonZeroLoop<V>};
}

#if defined(__SSE2__)
// Four pixels per 128-bit register.
struct Sse2 {
    using Reg = __m128i;
    static constexpr int W = 4;
    static Reg load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(uint32_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static Reg zero() { return _mm_setzero_si128(); }
    static Reg set8(char v) { return _mm_set1_epi8(v); }
    static Reg set16(short v) { return _mm_set1_epi16(v); }
    static Reg set32(int v) { return _mm_set1_epi32(v); }
    // a in the colour lanes of each 16-bit pixel, 0 in the alpha lane.
    static Reg colourLanes16(int a) { return _mm_set1_epi64x(static_cast<long long>(a) * 0x0000000100010001LL); }
    static Reg unpackLo8(Reg v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
    static Reg unpackHi8(Reg v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
    // Signed 16-bit to unsigned 8-bit with saturation, lo's pixels before hi's.
    static Reg packU16(Reg lo, Reg hi) { return _mm_packus_epi16(lo, hi); }
    // Each byte times m / 256: the byte placed in the high half of a 16-bit
    // lane, then the high half of the product.
    static Reg scale(Reg p, Reg m)
    {
        const Reg lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(_mm_setzero_si128(), p), m);
        const Reg hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(_mm_setzero_si128(), p), m);
        return _mm_packus_epi16(lo, hi);
    }
    static Reg broadcastAlpha16(Reg v)
    {
        // Copies 16-bit lane 3 of each group of four, the widened pixel's alpha, into all four
        // lanes of that pixel.
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    }
    static Reg add16(Reg a, Reg b) { return _mm_add_epi16(a, b); }
    static Reg sub16(Reg a, Reg b) { return _mm_sub_epi16(a, b); }
    static Reg mul16(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
    static Reg min16(Reg a, Reg b) { return _mm_min_epi16(a, b); }
    static Reg srli16(Reg a) { return _mm_srli_epi16(a, 8); }
    static Reg addsU8(Reg a, Reg b) { return _mm_adds_epu8(a, b); }
    static Reg subsU8(Reg a, Reg b) { return _mm_subs_epu8(a, b); }
    static Reg andBits(Reg a, Reg b) { return _mm_and_si128(a, b); }
    static Reg orBits(Reg a, Reg b) { return _mm_or_si128(a, b); }
    static Reg andNotBits(Reg a, Reg b) { return _mm_andnot_si128(a, b); }
    static Reg cmpEq32(Reg a, Reg b) { return _mm_cmpeq_epi32(a, b); }
};
#endif

#if defined(__AVX2__)
// The same on 256-bit registers. Unpacking and packing both work within
// 128-bit halves, so a pack undoes its unpacks and pixel order is kept.
struct Avx2 {
    using Reg = __m256i;
    static constexpr int W = 8;
    static Reg load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(uint32_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static Reg zero() { return _mm256_setzero_si256(); }
    static Reg set8(char v) { return _mm256_set1_epi8(v); }
    static Reg set16(short v) { return _mm256_set1_epi16(v); }
    static Reg set32(int v) { return _mm256_set1_epi32(v); }
    static Reg colourLanes16(int a) { return _mm256_set1_epi64x(static_cast<long long>(a) * 0x0000000100010001LL); }
    static Reg unpackLo8(Reg v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
    static Reg unpackHi8(Reg v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
    static Reg packU16(Reg lo, Reg hi) { return _mm256_packus_epi16(lo, hi); }
    static Reg scale(Reg p, Reg m)
    {
        const Reg lo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(_mm256_setzero_si256(), p), m);
        const Reg hi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(_mm256_setzero_si256(), p), m);
        return _mm256_packus_epi16(lo, hi);
    }
    static Reg broadcastAlpha16(Reg v)
    {
        // The shuffles work within each 128-bit half, so every pixel still gets its own alpha.
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    }
    static Reg add16(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
    static Reg sub16(Reg a, Reg b) { return _mm256_sub_epi16(a, b); }
    static Reg mul16(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
    static Reg min16(Reg a, Reg b) { return _mm256_min_epi16(a, b); }
    static Reg srli16(Reg a) { return _mm256_srli_epi16(a, 8); }
    static Reg addsU8(Reg a, Reg b) { return _mm256_adds_epu8(a, b); }
    static Reg subsU8(Reg a, Reg b) { return _mm256_subs_epu8(a, b); }
    static Reg andBits(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    static Reg orBits(Reg a, Reg b) { return _mm256_or_si256(a, b); }
    static Reg andNotBits(Reg a, Reg b) { return _mm256_andnot_si256(a, b); }
    static Reg cmpEq32(Reg a, Reg b) { return _mm256_cmpeq_epi32(a, b); }
};
#endif

} // namespace
