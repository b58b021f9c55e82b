// Which pixels each effect of the timeline draws into.
//
// An effect's own buffer is needed only where its pixels carry something
// from one frame to the next. Everywhere else the buffer lives only from the
// effect's render to its compositing, which follow each other before the
// next effect renders, so all such effects draw into one buffer, windows
// overlapping or not. An effect composited by copy, whose render writes
// every pixel before it reads any, draws straight into the screen: the copy
// would have put the same words there. An image whose texture covers it
// shows the texture's own pixels, which nothing writes. All of it is decided
// at start-up, so the frame loop allocates nothing.
#include "effects/fx_2d_tunnel.h"
#include "effects/fx_disco_mosaic.h"
#include "effects/fx_fill_color.h"
#include "effects/fx_grid_expander.h"
#include "effects/fx_image.h"
#include "effects/fx_lights.h"
#include "effects/fx_noise.h"
#include "render/fx_3ds.h"
#include "sequencer/effect_rvp.h"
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

// What each class's render does with its pixels, given the effect's
// settings, which the script has finished before this is asked.
Output outputOf(const Effect& e)
{
    // Both fill the whole buffer first.
    if (dynamic_cast<const FX_FillColor*>(&e) != nullptr || dynamic_cast<const FX_Lights*>(&e) != nullptr) {
        return Output::Redrawn;
    }
    // A modulus of 0 draws nothing and leaves the last frame's noise.
    if (dynamic_cast<const FX_Noise*>(&e) != nullptr) {
        return e.param1 != 0 && !hasKeyOf(e, ParamKind::Param1) ? Output::Redrawn : Output::Own;
    }
    // A smaller texture leaves the rest of the buffer as it was.
    if (dynamic_cast<const FX_Image*>(&e) != nullptr) {
        return drawsFrom(e.texture) && e.texture->count >= e.count ? Output::Texture : Output::Own;
    }
    // The 8 x 8 cells (blocks or pairs of triangles) tile the buffer when
    // its sides are multiples of 8.
    if (dynamic_cast<const FX_GridExpander*>(&e) != nullptr) {
        return e.width % 8 == 0 && e.height % 8 == 0 ? Output::Redrawn : Output::Own;
    }
    // Without a texture or its tables it draws nothing.
    if (const auto* tunnel = dynamic_cast<const FX_2DTunnel*>(&e)) {
        const size_t n = static_cast<size_t>(e.count);
        return drawsFrom(e.texture) && tunnel->angleTable.size() >= n && tunnel->depthTable.size() >= n
                   ? Output::Redrawn
                   : Output::Own;
    }
    // The target, filled with the clear colour before the scene is drawn,
    // is the output when the two have one size; otherwise the part the
    // target covers is copied into the effect's own pixels.
    if (const auto* scene = dynamic_cast<const FX_3ds*>(&e)) {
        return scene->target->width == e.width && scene->target->height == e.height ? Output::Redrawn
                                                                                  : Output::Own;
    }
    // Composited from the screen alone.
    if (dynamic_cast<const FX_DiscoMosaic*>(&e) != nullptr) {
        return Output::Unused;
    }
    // The fractal leaves escaped points and the sticks their trails; the
    // screen and blur effects are composited from pixels they never draw.
    return Output::Own;
}

// The effect, and a scene effect's target with it, draws into pixels of
// the effect's size that it does not own.
void drawInto(Effect& e, uint32_t* pixels)
{
    e.usePixels(pixels);
    if (FX_3ds* scene = asFx3ds(&e); scene != nullptr && scene->target->width == e.width &&
                                     scene->target->height == e.height) {
        scene->target->setPixels(pixels);
    }
}

} // namespace

void Timeline::lendSharedBuffer(Effect& e)
{
    if (e.width == shared_.width && e.height == shared_.height) {
        drawInto(e, shared_.data);
        buffersAssigned_ = false;
    }
}

void Timeline::assignBuffers()
{
    for (const auto& entry : effects) {
        Effect* e = entry.get();
        if (e == nullptr) {
            continue;
        }
        const bool frameSized = e->width == width && e->height == height;
        switch (outputOf(*e)) {
        case Output::Texture: drawInto(*e, e->texture->data); continue;
        case Output::Unused:
            if (frameSized) {
                drawInto(*e, shared_.data);
                continue;
            }
            break;
        case Output::Redrawn:
            if (frameSized) {
                drawInto(*e, e->getBlendMode() == BlendMode::Copy ? screen.data : shared_.data);
                continue;
            }
            break;
        case Output::Own: break;
        }
        e->ownPixels();
    }
    buffersAssigned_ = true;
}
