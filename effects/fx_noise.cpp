#include "effects/fx_noise.h"

#include "sequencer/colour.h"
#include "sequencer/shared_random.h"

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
    // The values are never negative, so the remainder is not either,
    // whatever the sign of param1.
    int i = count;
    forSharedRand(count, [&](int value) {
        const int r = value % param1;
        data[--i] = static_cast<uint32_t>((r & red) << 16 | (r & green) << 8 | (r & blue));
    });
}
