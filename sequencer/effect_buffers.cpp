// Which pixels each effect of the timeline draws into.
//
// An effect's own buffer is needed only where its pixels carry something
// from one frame to the next. Everywhere else the buffer lives only from the
// effect's render to its compositing, which follow each other before the
// next effect renders, so all such effects draw into one buffer, windows
// overlapping or not. An effect composited by copy, whose render writes
// every pixel before it reads any, draws straight into the screen: the copy
// would have put the same words there. An image whose texture covers it
// shows the texture's own pixels, which nothing writes.
//
// What an effect may draw into depends on its class and on settings that
// can change between frames (blend mode, type, texture, the timeline's
// size, the noise's modulus), so the place is checked before every frame
// and changed only when it no longer fits; while nothing changes, nothing is
// allocated or moved.
#include <algorithm>

#include "effects/fx_2d_tunnel.h"
#include "effects/fx_noise.h"
#include "render/fx_3ds.h"
#include "sequencer/effect_rvp.h"
#include "sequencer/effect_type.h"
#include "sequencer/timeline.h"

namespace {

enum class Output {
    Own,     // its pixels may outlast a frame
    Redrawn, // its render writes every pixel in every frame before it reads any
    Unused,  // neither its render nor its compositing touches its pixels
    Texture, // an image: its texture's first pixels are exactly what it shows
};

bool hasKeyOf(const Effect& e, int kind)
{
    for (const auto& key : e.keys) {
        if (key->kind == kind) {
            return true;
        }
    }
    return false;
}

bool drawsFrom(const PixelArray* texture)
{
    return texture != nullptr && texture->data != nullptr && texture->width > 0 && texture->height > 0;
}

// The scene effect whose target is its output: the target has its size.
FX_3ds* drawsIntoTarget(Effect& e, int madeAs)
{
    if (madeAs != EffectType::Scene3ds) {
        return nullptr;
    }
    auto& scene = static_cast<FX_3ds&>(e);
    return scene.target->width == e.width && scene.target->height == e.height ? &scene : nullptr;
}

// What the render of the class the factory made does with its pixels, given
// the effect's settings now.
Output outputOf(Effect& e, int madeAs)
{
    switch (madeAs) {
    // Both fill the whole buffer first.
    case EffectType::FillColor:
    case EffectType::Lights: return Output::Redrawn;
    // A modulus of 0 draws nothing and leaves the last frame's noise.
    case EffectType::Noise:
        return e.param1 != 0 && !hasKeyOf(e, ParamKind::Param1) ? Output::Redrawn : Output::Own;
    // A smaller texture leaves the rest of the buffer as it was.
    case EffectType::Image:
        return drawsFrom(e.texture) && e.texture->count >= e.count ? Output::Texture : Output::Own;
    // The 8 x 8 cells (blocks or pairs of triangles) tile the buffer when
    // its sides are multiples of 8.
    case EffectType::GridExpander: return e.width % 8 == 0 && e.height % 8 == 0 ? Output::Redrawn : Output::Own;
    // Without a texture or its tables it draws nothing.
    case EffectType::Tunnel: {
        const auto& tunnel = static_cast<const FX_2DTunnel&>(e);
        const size_t n = static_cast<size_t>(e.count);
        return drawsFrom(e.texture) && tunnel.angleTable.size() >= n && tunnel.depthTable.size() >= n
                   ? Output::Redrawn
                   : Output::Own;
    }
    // The target, filled with the clear colour before the scene is drawn,
    // is the output when the two have one size; otherwise the part the
    // target covers is copied into the effect's own pixels.
    case EffectType::Scene3ds: return drawsIntoTarget(e, madeAs) != nullptr ? Output::Redrawn : Output::Own;
    // Composited from the screen alone, as long as it is composited as the
    // mosaic; given another type, its never-drawn pixels are what it shows.
    case EffectType::DiscoMosaic:
        return e.getType() == EffectType::DiscoMosaic ? Output::Unused : Output::Own;
    // The fractal leaves escaped points and the sticks their trails; the
    // screen and blur effects are composited from pixels they never draw.
    default: return Output::Own;
    }
}

// The effect, and a scene effect's target with it, draws into pixels of
// the effect's size that it does not own.
void drawInto(Effect& e, int madeAs, uint32_t* pixels)
{
    e.usePixels(pixels);
    if (FX_3ds* scene = drawsIntoTarget(e, madeAs)) {
        scene->target->setPixels(pixels);
    }
}

} // namespace

void Timeline::lendSharedBuffer(Effect& e, int madeAs)
{
    if (e.width == shared_.width && e.height == shared_.height) {
        drawInto(e, madeAs, shared_.data);
    }
}

uint32_t* Timeline::lentPixels(Effect& e, const Made& made)
{
    const Output output = outputOf(e, made.type);
    if (output == Output::Texture) {
        return e.texture->data;
    }
    // Pixels another effect reads as its texture outlast the compositing.
    if (output == Output::Own || made.read || e.width != width || e.height != height) {
        return nullptr;
    }
    // Copied onto the screen, and not composited as the mosaic (which reads
    // the screen, not the effect), nor drawn from the screen itself.
    const bool copied = output == Output::Redrawn && e.getBlendMode() == BlendMode::Copy &&
                        e.getType() != EffectType::DiscoMosaic && e.texture != &screen;
    return copied ? screen.data : shared_.data;
}

void Timeline::noteMadeEffects()
{
    madeIndex_.clear();
    for (size_t i = 0; i < made_.size(); ++i) {
        if (made_[i].effect != nullptr) {
            madeIndex_.emplace_back(made_[i].effect, i);
        }
    }
    std::sort(madeIndex_.begin(), madeIndex_.end());
}

bool Timeline::placeOnce()
{
    bool moved = false;
    for (size_t i = 0; i < effects.size(); ++i) {
        Effect* e = effects[i].get();
        // Only what the factory made there: an effect put in the list
        // otherwise keeps the buffer it came with.
        if (e == nullptr || i >= made_.size() || made_[i].effect != e) {
            continue;
        }
        const int madeAs = made_[i].type;
        if (uint32_t* lent = lentPixels(*e, made_[i])) {
            if (e->data != lent) {
                drawInto(*e, madeAs, lent);
                moved = true;
            }
            continue;
        }
        if (e->ownsPixels()) {
            continue;
        }
        // Pixels of its own, cleared; what a render leaves in them from now
        // on stays. A scene effect's target draws into them too, and a
        // noise effect puts back the noise it drew last.
        e->ownPixels();
        moved = true;
        if (FX_3ds* scene = drawsIntoTarget(*e, madeAs)) {
            scene->target->setPixels(e->data);
        }
        if (madeAs == EffectType::Noise) {
            static_cast<FX_Noise*>(e)->redrawLastNoise();
        }
    }
    return moved;
}

void Timeline::assignBuffers()
{
    for (Made& m : made_) {
        m.read = false;
    }
    for (const auto& entry : effects) {
        const PixelArray* texture = entry != nullptr ? entry->texture : nullptr;
        if (texture == nullptr) {
            continue;
        }
        const auto found = std::lower_bound(madeIndex_.begin(), madeIndex_.end(), std::make_pair(texture, size_t{0}));
        if (found != madeIndex_.end() && found->first == texture) {
            made_[found->second].read = true;
        }
    }
    // An image shows its texture's pixels where they are after the pass, so
    // one that shows another effect's pixels follows them when they move;
    // each pass settles at least one more link of such a chain.
    for (size_t pass = 0; pass <= effects.size() && placeOnce(); ++pass) {
    }
}
