#include "effects/fx_2d_tunnel.h"

#include <cmath>

#include "effects/effect_kernels.h"
#include "sequencer/truncate.h"

namespace {

// 512 / pi at single precision: 1024 angle units per full turn.
constexpr double kAngleScale = 162.9746551513672;

} // namespace

FX_2DTunnel::FX_2DTunnel(int width, int height) : Effect(width, height) { buildTables(); }

void FX_2DTunnel::buildTables()
{
    const size_t n = static_cast<size_t>(count);
    angleTable.assign(n, 0);
    depthTable.assign(n, 0);
    const int hw = width / 2;
    const int hh = height / 2;
    // x runs from -hw and y from -hh; an odd width or height gets one more
    // column or row on the far side, so no entry is left unset.
    for (int y = -hh; y < height - hh; ++y) {
        for (int x = -hw; x < width - hw; ++x) {
            const size_t k = static_cast<size_t>(y + hh) * static_cast<size_t>(width) + static_cast<size_t>(x + hw);
            // The angle is rounded to float before scaling: it is what makes
            // the pixel below the centre 255 rather than 256.
            const float a = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
            angleTable[k] = static_cast<uint8_t>(truncToInt(static_cast<double>(a) * kAngleScale) & 255);
            const int r = truncToInt(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
            const double d = 64.0 * std::pow(static_cast<double>(r) * 262144.0, 0.1);
            depthTable[k] = static_cast<uint8_t>(truncToInt(d) & 255);
        }
    }
}

void FX_2DTunnel::freeTables()
{
    angleTable = {};
    depthTable = {};
}

void FX_2DTunnel::render()
{
    const size_t n = static_cast<size_t>(count);
    if (texture == nullptr || texture->data == nullptr || angleTable.size() < n || depthTable.size() < n) {
        return;
    }
    const int t = truncToInt(static_cast<double>(time) * 180.0);
    const uint8_t turn = static_cast<uint8_t>(t & 255);
    const uint32_t* texels = texture->data;
    const int texWidth = texture->width;
    const int texHeight = texture->height;
    if (texWidth <= 0 || texHeight <= 0) {
        return;
    }
    if (texWidth >= 256 && texHeight >= 256) {
        effectKernels().tunnelRow(data, angleTable.data(), depthTable.data(), count, turn, texels, texWidth);
        return;
    }
    // A small texture: wrap the 256 x 256 window into what exists.
    for (size_t k = 0; k < n; ++k) {
        const int row = static_cast<uint8_t>(depthTable[k] + 42) % texHeight;
        const int col = static_cast<uint8_t>(angleTable[k] + turn) % texWidth;
        data[k] = texels[row * texWidth + col];
    }
}
