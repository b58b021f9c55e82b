/*
 * Box blur in two passes over shared tables: a horizontal pass of running sums from src into three
 * per-channel planes, then a vertical pass of running sums over those planes into dst. src is only
 * read in the first pass and dst only written in the second, so both may be one buffer. initBlur
 * builds a table set, keeps it in a list until exit and makes it current; boxBlur builds a new set
 * whenever the current one doesn't fit the size and radius.
 */
#include "sequencer/blur.h"

#include <algorithm>
#include <memory>

namespace {

// Every set ever built stays alive until exit, as tables handed out earlier
// may still be in use; only the newest one is current.
std::vector<std::unique_ptr<BlurTables>>& allTables()
{
    static std::vector<std::unique_ptr<BlurTables>> tables;
    return tables;
}

BlurTables* current = nullptr;

inline int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace

bool BlurTables::fits(int width, int height, int radius) const
{
    // The division table is for one diameter only, so the radius must match.
    return width * height <= w * h && std::max(width, height) <= std::max(w, h) && radius == r;
}

void initBlur(int w, int h, int r)
{
    auto t = std::make_unique<BlurTables>();
    t->w = w;
    t->h = h;
    t->r = r;
    const int span = std::max(w, h);
    const int diameter = 2 * r + 1;
    // Sized by the longer side: the horizontal pass indexes these by column and the vertical pass
    // by row.
    t->windowEnd.assign(static_cast<size_t>(std::max(span, 0)), 0);
    t->windowStart.assign(static_cast<size_t>(std::max(span, 0)), 0);
    // A window sum is at most diameter * 255, below diameter * 256; for r = 8 that is 17 values,
    // 4352 entries and a largest sum of 4335.
    t->divTable.resize(static_cast<size_t>(std::max(diameter * 256, 0)));
    for (size_t i = 0; i < t->divTable.size(); ++i) {
        t->divTable[i] = static_cast<int>(i) / diameter;
    }
    const size_t planeSize = static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0));
    t->redPlane.assign(planeSize, 0);
    t->greenPlane.assign(planeSize, 0);
    t->bluePlane.assign(planeSize, 0);
    // current points into the object the list owns; moving the unique_ptr leaves that address
    // unchanged.
    current = t.get();
    allTables().push_back(std::move(t));
}

void freeBlur() {}

const BlurTables* currentBlurTables() { return current; }

void boxBlur(const uint32_t* src, uint32_t* dst, int w, int h, int r)
{
    if (r < 1 || w < 1 || h < 1) {
        return;
    }
    if (current == nullptr || !current->fits(w, h, r)) {
        initBlur(w, h, r);
    }
    BlurTables& t = *current;
    const int* div = t.divTable.data();
    int* rp = t.redPlane.data();
    int* gp = t.greenPlane.data();
    int* bp = t.bluePlane.data();

    // Horizontal pass: running sums along each row into the three planes.
    for (int y = 0; y < h; ++y) {
        const int s = y * w;
        int sumR = 0;
        int sumG = 0;
        int sumB = 0;
        // The starting window repeats the edge pixel: for r = 8 the row's first pixel counts nine
        // times, plus pixels 1 to 8.
        for (int i = -r; i <= r; ++i) {
            const uint32_t p = src[s + clampInt(i, 0, w - 1)];
            sumR += (p >> 16) & 255;
            sumG += (p >> 8) & 255;
            sumB += p & 255;
        }
        for (int x = 0; x < w; ++x) {
            rp[s + x] = div[sumR];
            gp[s + x] = div[sumG];
            bp[s + x] = div[sumB];
            if (y == 0) {
                // These depend on the column only, so they are filled on the first row and reused
                // for every later row. After writing x they prepare the sum for x + 1.
                t.windowEnd[x] = std::min(x + r + 1, w - 1);
                t.windowStart[x] = std::max(x - r, 0);
            }
            const uint32_t in = src[s + t.windowEnd[x]];
            const uint32_t out = src[s + t.windowStart[x]];
            sumR += static_cast<int>((in >> 16) & 255) - static_cast<int>((out >> 16) & 255);
            sumG += static_cast<int>((in >> 8) & 255) - static_cast<int>((out >> 8) & 255);
            sumB += static_cast<int>(in & 255) - static_cast<int>(out & 255);
        }
    }

    // Vertical pass: running sums down each column of the planes, kept for
    // all columns at once so that the planes are read row after row.
    std::vector<int>& sums = t.columnSums;
    // Reset on every call, as the running sums carry nothing between blurs.
    sums.assign(static_cast<size_t>(3 * w), 0);
    int* sumR = sums.data();
    int* sumG = sumR + w;
    int* sumB = sumG + w;
    for (int i = -r; i <= r; ++i) {
        const int row = clampInt(i, 0, h - 1) * w;
        for (int x = 0; x < w; ++x) {
            sumR[x] += rp[row + x];
            sumG[x] += gp[row + x];
            sumB[x] += bp[row + x];
        }
    }
    for (int y = 0; y < h; ++y) {
        // Overwrites the column indices of the horizontal pass with row offsets, one per row.
        t.windowEnd[y] = std::min(y + r + 1, h - 1) * w;
        t.windowStart[y] = std::max(y - r, 0) * w;
        const int in = t.windowEnd[y];
        const int out = t.windowStart[y];
        uint32_t* row = dst + y * w;
        for (int x = 0; x < w; ++x) {
            // Every output pixel is opaque whatever the source alpha.
            row[x] = 0xFF000000u | static_cast<uint32_t>(div[sumR[x]]) << 16 |
                     static_cast<uint32_t>(div[sumG[x]]) << 8 | static_cast<uint32_t>(div[sumB[x]]);
            sumR[x] += rp[in + x] - rp[out + x];
            sumG[x] += gp[in + x] - gp[out + x];
            sumB[x] += bp[in + x] - bp[out + x];
        }
    }
}
