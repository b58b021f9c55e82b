#include "effects/fx_noise.h"

#include <cstdlib>

#include "sequencer/colour.h"

FX_Noise::FX_Noise(int width, int height) : Effect(width, height) { param1 = 255; }

void FX_Noise::render()
{
    if (param1 == 0) {
        return;
    }
    const uint32_t c = static_cast<uint32_t>(colour);
    const int red = redOf(c);
    const int green = greenOf(c);
    const int blue = blueOf(c);
    // Last pixel first: the order decides which random value lands where.
    for (int i = count - 1; i >= 0; --i) {
        // rand() is never negative, so the remainder is not either, whatever
        // the sign of param1.
        const int r = std::rand() % param1;
        data[i] = static_cast<uint32_t>((r & red) << 16 | (r & green) << 8 | (r & blue));
    }
}
