/*
 * Checks presentLoadingPicture on a 512 x 384 display using pictures of several sizes. The
 * read-back screen must hold the picture's own pixel wherever the picture, placed at the top left,
 * covers the screen, and black everywhere else.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "host/demo_entry.h"
#include "host/display.h"
#include "sequencer/pixel_array.h"
#include "support/key_events.h"

namespace {

// The loading picture is meant to be 512 x 384; others are shown safely,
// from their top left, on black.
TEST(LoadingPicture, ShowsTheTopLeftOfAnySizeOnBlack)
{
    Display display("t", 0, 512, 384);
    struct Case {
        int width;
        int height;
    };
    // An exact fit, one smaller in both sides, one larger in both, and one column one pixel wide
    // and as tall as the screen.
    for (const Case c : {Case{512, 384}, Case{100, 50}, Case{700, 500}, Case{1, 384}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        PixelArray picture(c.width, c.height);
        for (int i = 0; i < picture.count; ++i) {
            // Opaque pixels with a varying pattern, so a shifted or wrapped copy would not match.
            picture.data[i] = 0xFF000000u | (static_cast<uint32_t>(i * 40503u + 1u) & 0xFFFFFFu);
        }
        presentLoadingPicture(display, picture);
        std::vector<uint32_t> shown(512 * 384);
        ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(display.window.handle()), nullptr, SDL_PIXELFORMAT_RGB888,
                                       shown.data(), 512 * 4),
                  0);
        for (int y = 0; y < 384; ++y) {
            for (int x = 0; x < 512; ++x) {
                const uint32_t expected =
                    x < c.width && y < c.height ? picture.data[y * c.width + x] & 0xFFFFFFu : 0u;
                ASSERT_EQ(shown[static_cast<size_t>(y * 512 + x)] & 0xFFFFFFu, expected) << x << "," << y;
            }
        }
    }
    fixture::drainMessages();
}

} // namespace
