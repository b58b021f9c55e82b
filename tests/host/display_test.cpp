/*
 * Checks the SDL-backed display layer. The window procedure turns Left, Up and Right key messages
 * into the process-wide seek-back, sync-mark and seek-forward flags and refuses to close. Each
 * present shows a frame and then handles one pending message, and returns 0 on a quit without
 * showing that frame. Construction gives a framed window or a full-screen popup. The flags and the
 * event queue are shared across tests, so the fixture clears the flags and drains the queue before
 * and after each test. A failing presenter start is run in a child, which must exit with status 1.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "host/display.h"
#include "host/key_flags.h"
#include "support/key_events.h"
#include "support/no_display.h"

namespace {

// Resets all three flags. The cases compare all three after each message, so a value left from an
// earlier case would fail them.
void clearFlags()
{
    seekBackFlag = 0;
    syncMarkFlag = 0;
    seekForwardFlag = 0;
}

// Snapshot of the flags in the order back, mark, forward, compared as a whole through the
// defaulted equality.
struct Flags {
    int back;
    int mark;
    int forward;
    bool operator==(const Flags&) const = default;
};

Flags flags() { return Flags{seekBackFlag, syncMarkFlag, seekForwardFlag}; }

class DisplayTest : public testing::Test {
protected:
    void SetUp() override
    {
        clearFlags();
        // The window system must start before any Display is built, and the drain that follows
        // discards messages left by start-up or by earlier tests.
        ASSERT_TRUE(initWindowSystem());
        fixture::drainMessages();
    }
    void TearDown() override
    {
        fixture::drainMessages();
        clearFlags();
    }
};

TEST_F(DisplayTest, WindowProcedureSetsOneFlagPerArrowKeyAndRefusesToClose)
{
    Display display("t", 0, 512, 384);
    // Creating the window queues messages of its own; draining them leaves the queue to what each
    // case sends.
    fixture::drainMessages();
    struct Case {
        WindowMessage message;
        Flags after;
    };
    const Case cases[] = {
        {{MessageKind::KeyDown, VirtualKey::Left, 0}, {1, 0, 0}},
        {{MessageKind::KeyDown, VirtualKey::Up, 0}, {0, 1, 0}},
        {{MessageKind::KeyDown, VirtualKey::Right, 0}, {0, 0, 1}},
        {{MessageKind::KeyDown, VirtualKey::Escape, 0}, {0, 0, 0}},
        {{MessageKind::KeyDown, VirtualKey::Other, 0}, {0, 0, 0}},
        {{MessageKind::Close, VirtualKey::Other, 0}, {0, 0, 0}},
        {{MessageKind::DoubleClick, VirtualKey::Other, 0}, {0, 0, 0}},
        {{MessageKind::MouseMove, VirtualKey::Other, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The trace shows kind * 10 + key, so a failure names the pair that produced it.
        SCOPED_TRACE(static_cast<int>(c.message.kind) * 10 + static_cast<int>(c.message.key));
        clearFlags();
        // wndProc is called directly, bypassing the queue. It returns 0 for every listed message,
        // Close included, and the window must still exist after each one.
        EXPECT_EQ(wndProc(display.window, c.message), 0);
        EXPECT_TRUE(flags() == c.after);
        EXPECT_TRUE(display.window.exists());
    }
    // Escape asked the window to close; the request is queued and refused.
    WindowMessage m;
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(m.kind, MessageKind::Close);
}

TEST_F(DisplayTest, PresentHandlesOneMessagePerFrameAfterShowingIt)
{
    Display display("t", 0, 512, 384);
    fixture::drainMessages();
    std::vector<uint32_t> frame(512 * 384, 0x00336699u);
    // With the queue drained, present shows the frame and returns 1.
    EXPECT_EQ(display.present(frame.data(), 512, 384), 1) << "no message pending";

    fixture::pressKey(SDLK_LEFT);
    fixture::pressKey(SDLK_UP);
    fixture::pressKey(SDLK_RIGHT);
    fixture::pressKey(SDLK_RIGHT);
    // Four presses and five presents. Each present handles one message, so the flags build up one
    // per frame, the second Right sets a flag that is already set, and the fifth present finds the
    // queue empty.
    const Flags expected[] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    for (const Flags& f : expected) {
        EXPECT_EQ(display.present(frame.data(), 512, 384), 1);
        EXPECT_TRUE(flags() == f) << f.back << f.mark << f.forward;
    }
    std::vector<uint32_t> shown(512 * 384);
    // The renderer is read back as RGB888 with a pitch of 512 * 4 bytes; only the low 24 bits are
    // compared because the top byte is not colour.
    ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(display.window.handle()), nullptr, SDL_PIXELFORMAT_RGB888,
                                   shown.data(), 512 * 4),
              0);
    EXPECT_EQ(shown[0] & 0xFFFFFFu, 0x336699u);
    // The last pixel is at 511 + 383 * 512 = 196607, the bottom-right corner of the 512 x 384
    // frame.
    EXPECT_EQ(shown[511 + 383 * 512] & 0xFFFFFFu, 0x336699u);

    // A quit message is not handled and the frame is not shown.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The quit is queued ahead of the Up press, so the next present meets the quit first.
    SDL_PushEvent(&quit);
    fixture::pressKey(SDLK_UP);
    clearFlags();
    std::vector<uint32_t> other(512 * 384, 0x00FF0000u);
    // Present returns 0 on the quit and handles nothing else that frame, so the flags stay clear.
    EXPECT_EQ(display.present(other.data(), 512, 384), 0);
    ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(display.window.handle()), nullptr, SDL_PIXELFORMAT_RGB888,
                                   shown.data(), 512 * 4),
              0);
    // Still the earlier colour: a present that returns 0 does not show the red frame.
    EXPECT_EQ(shown[0] & 0xFFFFFFu, 0x336699u);
    // The next present handles the Up press left behind the quit, so the quit did not drop the
    // rest of the queue.
    EXPECT_EQ(display.present(other.data(), 512, 384), 1);
    EXPECT_EQ(syncMarkFlag, 1);
}

TEST_F(DisplayTest, WindowedAndFullScreenBuilds)
{
    struct Case {
        int fullscreen;
        WindowStyle style;
        int cursor;
    };
    // The windowed build must give a framed window with the cursor shown; the full-screen build
    // must give a popup with the cursor hidden.
    const Case cases[] = {{0, WindowStyle::Framed, SDL_ENABLE}, {1, WindowStyle::Popup, SDL_DISABLE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullscreen);
        // The cursor is shown again before each build, so the later query reflects what the
        // constructor did. It is shown again after the loop for the tests that follow.
        SDL_ShowCursor(SDL_ENABLE);
        Display display("another software demo by drevik", c.fullscreen, 512, 384);
        EXPECT_EQ(display.style, c.style);
        ASSERT_TRUE(display.window.exists());
        EXPECT_STREQ(SDL_GetWindowTitle(display.window.handle()), "another software demo by drevik");
        EXPECT_EQ(display.presenter.device->isFullscreen(), c.fullscreen == 1);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), c.cursor);
        EXPECT_NE(SDL_GetWindowFlags(display.window.handle()) & SDL_WINDOW_SHOWN, 0u);
        if (c.fullscreen == 0) {
            int w = 0;
            int h = 0;
            SDL_GetWindowSize(display.window.handle(), &w, &h);
            // Only the windowed case is held to the requested 512 x 384.
            EXPECT_EQ(w, 512);
            EXPECT_EQ(h, 384);
        }
    }
    SDL_ShowCursor(SDL_ENABLE);
}

TEST(DisplayDeathTest, PresenterThatCannotStartEndsTheProgramWithStatus1)
{
    // The threadsafe style re-runs the test binary for the child, so the child starts fresh rather
    // than forked from a process that already holds windows.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the child, an unknown SDL_VIDEODRIVER makes the presenter fail to start. The output must
    // be the fixed first line, then a line naming the driver and pointing to DISPLAY.
    EXPECT_EXIT(
        {
            fixture::forgetDisplay();
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            Display display("t", 0, 512, 384);
        },
        testing::ExitedWithCode(1),
        "Error: Failed to Init DirectDraw\nNo display \\([^\n]*no-such-driver[^\n]*\\): run it where DISPLAY "
        "names a running X server");
}

TEST_F(DisplayTest, PresenterGivesItsSurfacesOnlyOnceTheyExist)
{
    NativeWindow window; // outlives the presenter, as in Display
    ASSERT_TRUE(window.create("t", WindowStyle::Framed, 512, 384));
    DirectDrawPresenter presenter;
    const auto expectNone = [&presenter] {
        EXPECT_EQ(presenter.getPrimarySurface(), nullptr);
        EXPECT_EQ(presenter.getOffscreenSurface(), nullptr);
    };
    // The surfaces are null before init, after init, and after a createSurfaces that is refused;
    // only a successful createSurfaces makes them available.
    expectNone();
    // init returns 0 on success.
    ASSERT_EQ(presenter.init(window, 0, 512, 384), 0);
    expectNone();
    // A zero width is refused and must leave both surfaces null.
    EXPECT_FALSE(presenter.createSurfaces(0, 384));
    expectNone();

    ASSERT_TRUE(presenter.createSurfaces(512, 384));
    SDL_Renderer* primary = presenter.getPrimarySurface();
    SDL_Texture* offscreen = presenter.getOffscreenSurface();
    // The primary surface is the window's own renderer.
    EXPECT_EQ(primary, SDL_GetRenderer(window.handle()));
    ASSERT_NE(offscreen, nullptr);
    int w = 0;
    int h = 0;
    ASSERT_EQ(SDL_QueryTexture(offscreen, nullptr, nullptr, &w, &h), 0);
    // The offscreen texture has the size passed to createSurfaces.
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 384);
    // The handles are the ones a frame goes through.
    std::vector<uint32_t> frame(512 * 384, 0x00A0B0C0u);
    presenter.showFrame(frame.data(), 512, 384);
    uint32_t shown = 0;
    const SDL_Rect corner{0, 0, 1, 1};
    // A 1 x 1 rectangle with a pitch of 4 reads back just the top-left pixel.
    ASSERT_EQ(SDL_RenderReadPixels(primary, &corner, SDL_PIXELFORMAT_RGB888, &shown, 4), 0);
    EXPECT_EQ(shown & 0xFFFFFFu, 0xA0B0C0u);
}

} // namespace
