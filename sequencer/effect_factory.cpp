/*
 * Builds the effect class for a factory number at the timeline's width and height, puts it in the
 * last slot of effects, and records it in made_ at the same index. It then rebuilds madeIndex_,
 * the sorted list that assignBuffers searches to find which made effects another effect reads as
 * its texture.
 */
#include "effects/fx_2d_tunnel.h"
#include "effects/fx_blur.h"
#include "effects/fx_disco_mosaic.h"
#include "effects/fx_fill_color.h"
#include "effects/fx_fractal.h"
#include "effects/fx_grid_expander.h"
#include "effects/fx_image.h"
#include "effects/fx_lights.h"
#include "effects/fx_noise.h"
#include "effects/fx_screen.h"
#include "effects/fx_sticks.h"
#include "render/fx_3ds.h"
#include "sequencer/effect_type.h"
#include "sequencer/timeline.h"

// The factory: makes the class of a type number at the timeline's size and
// stores it in the last entry; an unknown type leaves that entry null.
void Timeline::createEffect(int type, const char* fileName)
{
    std::unique_ptr<Effect> made;
    switch (type) {
    case EffectType::FillColor: made = std::make_unique<FX_FillColor>(width, height); break;
    case EffectType::Noise: made = std::make_unique<FX_Noise>(width, height); break;
    case EffectType::Image: made = std::make_unique<FX_Image>(width, height, fileName); break;
    case EffectType::GridExpander: made = std::make_unique<FX_GridExpander>(width, height); break;
    case EffectType::Fractal: made = std::make_unique<FX_Fractal>(width, height); break;
    case EffectType::Scene3ds: made = std::make_unique<FX_3ds>(width, height, fileName); break;
    case EffectType::Tunnel: made = std::make_unique<FX_2DTunnel>(width, height); break;
    case EffectType::Lights: made = std::make_unique<FX_Lights>(width, height); break;
    case EffectType::Sticks: made = std::make_unique<FX_Sticks>(width, height); break;
    case EffectType::Blur: made = std::make_unique<FX_Blur>(width, height); break;
    case EffectType::Screen: made = std::make_unique<FX_Screen>(width, height); break;
    case EffectType::DiscoMosaic: made = std::make_unique<FX_DiscoMosaic>(width, height); break;
    default: break;
    }
    // The factory number becomes the compositing type as well. The shared buffer is lent only when
    // the sizes match, and assignBuffers may later move the effect to other pixels.
    if (made) {
        made->setType(type);
        lendSharedBuffer(*made, type);
    }
    // The last slot is overwritten, so a caller appends an empty slot first; with an empty list,
    // one slot is made here.
    if (effects.empty()) {
        effects.emplace_back();
    }
    // Keeps made_ index for index with effects, and earlier entries keep their values.
    made_.resize(effects.size());
    // The pointer is read before the move below empties `made`.
    made_.back() = Made{made.get(), type};
    // Any effect already in the slot is destroyed here, which is why the index is rebuilt next.
    effects.back() = std::move(made);
    noteMadeEffects();
}
