/*
 * Tests the platform layer's message queue, key query, drawing device and message box under SDL's
 * dummy video driver. Events are pushed with SDL_PushEvent as the display would send them and read
 * back as WindowMessage values through peekMessage, one per call and in the order pushed;
 * postMessage feeds the same queue. asyncKeyPressed reports a queued press without taking it out
 * of the queue. The drawing tests follow the order create window, attach device, create surfaces,
 * lock, write, unlock, blit, then read the renderer's pixels back. The fixture empties the queue
 * and the key reports before and after each test so none leaks into the next.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/draw_device.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace {

// Windows under SDL's dummy video driver; events are pushed as the display
// would send them.
class WindowTest : public testing::Test {
protected:
    // The window system must be up before any event is pushed; anything already queued is then
    // removed.
    void SetUp() override
    {
        ASSERT_TRUE(initWindowSystem());
        drain();
    }
    void TearDown() override { drain(); }

    // The queue is emptied first, then each key these tests press is queried once, so a press
    // still held for asyncKeyPressed does not show in a later test.
    static void drain()
    {
        WindowMessage m;
        // Each successful peek removes one message, so the loop ends only when the queue is empty.
        while (peekMessage(m)) {
        }
        for (VirtualKey k : {VirtualKey::Escape, VirtualKey::Left, VirtualKey::Up, VirtualKey::Right}) {
            asyncKeyPressed(k);
        }
    }
};

// The scancode is derived from the keycode so both fields name the same key; a repeat press is
// still expected to arrive as KeyDown.
SDL_Event keyDown(SDL_Keycode sym, bool repeat = false)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    return e;
}

SDL_Event windowEvent(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// SDL counts a double click in `clicks`: a left press with 2 is expected to become DoubleClick,
// one with 1 a plain ButtonDown.
SDL_Event button(Uint32 type, Uint8 which, Uint8 clicks)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    e.button.clicks = clicks;
    return e;
}

// Unmapped keys such as Down and A, an exposed window and a middle click all come back as Other,
// not dropped, so the messages stay one for one with the events.
TEST_F(WindowTest, TranslatesEventsIntoMessagesOneAtATimeInOrder)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    struct Case {
        SDL_Event event;
        MessageKind kind;
        VirtualKey key;
    };
    const Case cases[] = {
        {keyDown(SDLK_ESCAPE), MessageKind::KeyDown, VirtualKey::Escape},
        {keyDown(SDLK_LEFT), MessageKind::KeyDown, VirtualKey::Left},
        {keyDown(SDLK_UP), MessageKind::KeyDown, VirtualKey::Up},
        {keyDown(SDLK_RIGHT, true), MessageKind::KeyDown, VirtualKey::Right},
        {keyDown(SDLK_DOWN), MessageKind::KeyDown, VirtualKey::Other},
        {keyDown(SDLK_a), MessageKind::KeyDown, VirtualKey::Other},
        {windowEvent(SDL_WINDOWEVENT_CLOSE), MessageKind::Close, VirtualKey::Other},
        {windowEvent(SDL_WINDOWEVENT_EXPOSED), MessageKind::Other, VirtualKey::Other},
        {quit, MessageKind::Quit, VirtualKey::Other},
        {motion, MessageKind::MouseMove, VirtualKey::Other},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1), MessageKind::ButtonDown, VirtualKey::Other},
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1), MessageKind::ButtonUp, VirtualKey::Other},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2), MessageKind::DoubleClick, VirtualKey::Other},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1), MessageKind::Other, VirtualKey::Other},
    };
    // Every event is queued before any is read, so the order checked below is the queue's, not
    // that of alternating push and read.
    for (const Case& c : cases) {
        SDL_Event e = c.event;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        WindowMessage m;
        ASSERT_TRUE(peekMessage(m));
        EXPECT_EQ(m.kind, cases[i].kind);
        EXPECT_EQ(m.key, cases[i].key);
    }
    // Prefilled with values no empty read would produce: a peek that finds nothing must leave its
    // argument untouched.
    WindowMessage untouched{MessageKind::Close, VirtualKey::Up, 7};
    EXPECT_FALSE(peekMessage(untouched));
    EXPECT_EQ(untouched.kind, MessageKind::Close);
}

// A run of moves must come back as at most one message: 1000 mouse moves give one MouseMove, the
// 500 mouse and 300 finger moves between Right and Left give a single Other, and the last 300
// finger moves give nothing, so the queue ends after Left.
TEST_F(WindowTest, PointerMovesAreOneMessageSoKeysAreNotHeldUpBehindThem)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    SDL_Event finger{};
    finger.type = SDL_FINGERMOTION;
    const auto push = [](SDL_Event e, int times) {
        for (int i = 0; i < times; ++i) {
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        }
    };
    push(keyDown(SDLK_UP), 1);
    push(motion, 1000);
    push(keyDown(SDLK_RIGHT), 1);
    push(motion, 500);
    push(finger, 300);
    push(keyDown(SDLK_LEFT), 1);
    push(finger, 300);
    struct Expected {
        MessageKind kind;
        VirtualKey key;
    };
    const Expected expected[] = {
        {MessageKind::KeyDown, VirtualKey::Up},    {MessageKind::MouseMove, VirtualKey::Other},
        {MessageKind::KeyDown, VirtualKey::Right}, {MessageKind::Other, VirtualKey::Other},
        {MessageKind::KeyDown, VirtualKey::Left},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        WindowMessage m;
        ASSERT_TRUE(peekMessage(m));
        EXPECT_EQ(m.kind, expected[i].kind);
        EXPECT_EQ(m.key, expected[i].key);
    }
    WindowMessage m;
    EXPECT_FALSE(peekMessage(m));
}

// The window id given to postMessage comes back unchanged, and one post yields exactly one
// message.
TEST_F(WindowTest, PostedMessagesComeBackThroughTheQueue)
{
    postMessage(WindowMessage{MessageKind::Close, VirtualKey::Other, 42});
    WindowMessage m;
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(m.kind, MessageKind::Close);
    EXPECT_EQ(m.windowId, 42u);
    EXPECT_FALSE(peekMessage(m));
}

TEST_F(WindowTest, AsyncKeyQuerySeesPressesNotYetRemovedFromTheQueueOnce)
{
    EXPECT_FALSE(asyncKeyPressed(VirtualKey::Escape));
    SDL_Event e = keyDown(SDLK_ESCAPE);
    SDL_PushEvent(&e);
    // A query for another key must not consume the Escape press.
    EXPECT_FALSE(asyncKeyPressed(VirtualKey::Left));
    EXPECT_TRUE(asyncKeyPressed(VirtualKey::Escape));
    // Reported once: the key is not held.
    EXPECT_FALSE(asyncKeyPressed(VirtualKey::Escape));
    // The message itself is still queued for the window procedure.
    WindowMessage m;
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(m.key, VirtualKey::Escape);
    // Once the message has been read, no press is reported even for Other.
    EXPECT_FALSE(asyncKeyPressed(VirtualKey::Other));
}

TEST_F(WindowTest, PresentsFramesThroughTheOffscreenSurface)
{
    NativeWindow window;
    ASSERT_TRUE(window.create("test", WindowStyle::Framed, 512, 384));
    DrawDevice device;
    int unusedPitch = 0;
    // Locking before createSurfaces has no surface to hand out and returns null.
    EXPECT_EQ(device.lock(unusedPitch), nullptr) << "no surface before createSurfaces";
    ASSERT_TRUE(device.attach(window));
    ASSERT_TRUE(device.createSurfaces(512, 384));
    window.show();

    int pitch = 0;
    uint32_t* pixels = device.lock(pitch);
    ASSERT_NE(pixels, nullptr);
    // Each pixel is 4 bytes, so a row holds at least 512 * 4 bytes; rows are indexed by pitch / 4
    // because the pitch may be wider than the frame.
    ASSERT_GE(pitch, 512 * 4);
    EXPECT_EQ(device.lock(pitch), nullptr) << "a locked surface cannot be locked again";
    for (int y = 0; y < 384; ++y) {
        for (int x = 0; x < 512; ++x) {
            // Alpha varies too: it must not reach the window.
            pixels[y * (pitch / 4) + x] = static_cast<uint32_t>((x * 7) << 24 | (x & 255) << 16 | (y & 255) << 8 | ((x ^ y) & 255));
        }
    }
    EXPECT_FALSE(device.blit()) << "a locked surface cannot be blitted";
    device.unlock();
    ASSERT_TRUE(device.blit());

    std::vector<uint32_t> shown(512 * 384);
    SDL_Renderer* renderer = SDL_GetRenderer(window.handle());
    // Read back at a pitch of exactly 512 words; only the low 24 bits are compared. For x 300, y
    // 10 the expected value is 44 << 16 | 10 << 8 | (300 ^ 10) & 255 = 0x2C0A26.
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, shown.data(), 512 * 4), 0);
    for (int y = 0; y < 384; ++y) {
        for (int x = 0; x < 512; ++x) {
            const uint32_t expected = static_cast<uint32_t>((x & 255) << 16 | (y & 255) << 8 | ((x ^ y) & 255));
            ASSERT_EQ(shown[static_cast<size_t>(y * 512 + x)] & 0xFFFFFFu, expected) << x << "," << y;
        }
    }
}

TEST_F(WindowTest, FullScreenFillsTheDisplayWithTheFrameScaledByAWholeFactor)
{
    NativeWindow window;
    ASSERT_TRUE(window.create("test", WindowStyle::Popup, 512, 384));
    DrawDevice device;
    ASSERT_TRUE(device.attach(window));
    // The full-screen mode is set before the surfaces are created.
    ASSERT_TRUE(device.setFullscreenMode(512, 384));
    ASSERT_TRUE(device.createSurfaces(512, 384));
    window.show();
    EXPECT_TRUE(device.isFullscreen());
    EXPECT_NE(SDL_GetWindowFlags(window.handle()) & SDL_WINDOW_FULLSCREEN, 0u);

    int pitch = 0;
    uint32_t* pixels = device.lock(pitch);
    ASSERT_NE(pixels, nullptr);
    for (int y = 0; y < 384; ++y) {
        for (int x = 0; x < 512; ++x) {
            // The blue byte is 0 for columns 0..255 and 128 for 256..511, telling apart the two
            // halves that share the same red value x & 255.
            pixels[y * (pitch / 4) + x] = static_cast<uint32_t>((x & 255) << 16 | (y & 255) << 8 | (x >> 8) << 7);
        }
    }
    device.unlock();
    ASSERT_TRUE(device.blit());

    SDL_Renderer* renderer = SDL_GetRenderer(window.handle());
    int w = 0;
    int h = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(renderer, &w, &h), 0);
    // The largest whole factor that fits both ways, centred: on a 1920 x 1080 output the factor is
    // min(3, 2) = 2, the frame covers 1024 x 768, left is 448 and top is 156, and every pixel
    // outside is black.
    const int factor = std::min(w / 512, h / 384);
    ASSERT_GE(factor, 1);
    const int left = (w - 512 * factor) / 2;
    const int top = (h - 384 * factor) / 2;
    std::vector<uint32_t> shown(static_cast<size_t>(w) * h);
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, shown.data(), w * 4), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int fx = (x - left) / factor;
            const int fy = (y - top) / factor;
            // Division truncates toward zero, so a column just left of the frame still gives fx 0;
            // the explicit x >= left and y >= top checks keep it outside.
            const bool inFrame = x >= left && y >= top && fx < 512 && fy < 384;
            const uint32_t expected =
                inFrame ? static_cast<uint32_t>((fx & 255) << 16 | (fy & 255) << 8 | (fx >> 8) << 7) : 0u;
            ASSERT_EQ(shown[static_cast<size_t>(y * w + x)] & 0xFFFFFFu, expected) << x << "," << y;
        }
    }
}

TEST(MessageBox, WritesCaptionTextAndDetailToStandardError)
{
    struct Case {
        const char* text;
        const char* detail;
        const char* expected;
    };
    // An empty detail adds nothing, exactly like a null one; the caption and text are joined by ":
    // ".
    const Case cases[] = {
        {"Error(2): Can't play the file", nullptr, "Bass error!: Error(2): Can't play the file\n"},
        // A text with its own line end gets no second one; the detail is a
        // line of its own after it.
        {"Error(2): Can't play the file\n", "x.mp3: cannot be opened: No such file or directory",
         "Bass error!: Error(2): Can't play the file\nx.mp3: cannot be opened: No such file or directory\n"},
        {"Error(2): Can't play the file", "", "Bass error!: Error(2): Can't play the file\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        messageBox("Bass error!", c.text, c.detail);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    }
}

} // namespace
