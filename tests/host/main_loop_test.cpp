#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/key_flags.h"
#include "host/main_loop.h"
#include "host/music_player.h"
#include "platform/audio.h"
#include "sequencer/timeline.h"
#include "support/key_events.h"
#include "support/mp3_fixture.h"
#include "support/temp_dir.h"

namespace {

// The objects of start-up, made small: an empty timeline, a dummy window, a
// eight-second tone and a time-mark file in a scratch directory.
class MainLoopTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        seekBackFlag = 0;
        syncMarkFlag = 0;
        seekForwardFlag = 0;
        timeline_.setSize(512, 384);
        timeline_.setLength(300.0f);
        timeline_.setStartTime(0.0f);
        fixture::drainMessages();
        marksPath_ = dir_.file("synch.txt");
        marks_ = std::fopen(marksPath_.c_str(), "w+");
        ASSERT_NE(marks_, nullptr);
    }
    void TearDown() override
    {
        std::fclose(marks_);
        audioFree();
        fixture::drainMessages();
        seekBackFlag = 0;
        syncMarkFlag = 0;
        seekForwardFlag = 0;
    }

    // The player as start-up leaves it: playing from 0, the demo's clock.
    void startMusic()
    {
        music_.load(fixture::eightSecondTone().c_str());
        music_.play();
        music_.enableSync(2.0f);
        music_.seek(timeline_.useExternalTime());
        // Starting the sound queues device messages of its own.
        fixture::drainMessages();
    }

    std::string marks() const
    {
        std::ifstream in(marksPath_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    Display display_{"t", 0, 512, 384};
    Timeline timeline_;
    MusicPlayer music_;
    fixture::TempDir dir_;
    std::string marksPath_;
    std::FILE* marks_ = nullptr;
};

TEST_F(MainLoopTest, UpWritesTheTimeOfTheFrameOnScreenOnce)
{
    startMusic();
    MainLoop loop(timeline_, music_, display_, marks_);
    struct Case {
        float onScreen;
        const char* line;
    };
    const Case cases[] = {{0.0f, "0.00\n"}, {1.25f, "1.25\n"}, {4.999f, "5.00\n"}, {109.994f, "109.99\n"}};
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        timeline_.setTime(c.onScreen);
        // However many presses set the flag, one line.
        syncMarkFlag = 1;
        ASSERT_TRUE(loop.pass());
        EXPECT_EQ(syncMarkFlag, 0);
        // The music, not the mark, decides the time of the next frame.
        EXPECT_LT(timeline_.getTime(), 1.0f);
        ASSERT_TRUE(loop.pass());
        expected += c.line;
        EXPECT_EQ(marks(), expected);
    }
}

TEST_F(MainLoopTest, LeavesAtTheEndTimeOrOutsideTheRunWindow)
{
    // Without the music as clock the time stays where it is put.
    MainLoop loop(timeline_, music_, display_, marks_);
    struct Case {
        float time;
        bool continues;
    };
    const Case cases[] = {
        {-0.01f, false},
        {0.0f, true},
        {110.84f, true},
        // 110.85 as a float is a little below the end time.
        {110.85f, true},
        {std::nextafter(110.85f, 200.0f), false},
        {200.0f, false},
        {300.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        timeline_.setTime(c.time);
        EXPECT_EQ(loop.pass(), c.continues);
    }
    // Leaving before the mark is written when the time is outside the window.
    timeline_.setTime(-1.0f);
    syncMarkFlag = 1;
    EXPECT_FALSE(loop.pass());
    EXPECT_EQ(syncMarkFlag, 1);
    EXPECT_EQ(marks(), "");
}

TEST_F(MainLoopTest, ArrowKeysMoveTheDemoTimeThroughTheMusic)
{
    startMusic();
    MainLoop loop(timeline_, music_, display_, marks_);
    ASSERT_TRUE(loop.pass());
    const float start = timeline_.getTime();
    EXPECT_LT(start, 0.5f);
    // The key's message is handled by the present of one pass; the next
    // pass seeks.
    fixture::pressKey(SDLK_RIGHT);
    ASSERT_TRUE(loop.pass());
    const float before = timeline_.getTime();
    ASSERT_TRUE(loop.pass());
    EXPECT_NEAR(timeline_.getTime(), before + 2.0f, 1.0f / 44100);
    fixture::pressKey(SDLK_RIGHT);
    ASSERT_TRUE(loop.pass());
    ASSERT_TRUE(loop.pass());
    EXPECT_GE(timeline_.getTime(), 4.0f);
    fixture::pressKey(SDLK_LEFT);
    ASSERT_TRUE(loop.pass());
    const float later = timeline_.getTime();
    ASSERT_TRUE(loop.pass());
    EXPECT_NEAR(timeline_.getTime(), later - 2.0f, 1.0f / 44100);
    // Two Lefts from about 2 s: not below 0.
    fixture::pressKey(SDLK_LEFT);
    fixture::pressKey(SDLK_LEFT);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(loop.pass());
    }
    EXPECT_GE(timeline_.getTime(), 0.0f);
    EXPECT_LT(timeline_.getTime(), 0.5f);
}

TEST_F(MainLoopTest, PresentsTheTimelinesScreen)
{
    MainLoop loop(timeline_, music_, display_, marks_);
    for (int i = 0; i < timeline_.screen.count; ++i) {
        timeline_.screen.data[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    }
    timeline_.setTime(1.0f);
    ASSERT_TRUE(loop.pass());
    std::vector<uint32_t> shown(512 * 384);
    ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(display_.window.handle()), nullptr, SDL_PIXELFORMAT_RGB888,
                                   shown.data(), 512 * 4),
              0);
    for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i] & 0xFFFFFFu, timeline_.screen.data[i]) << i;
    }
}

TEST_F(MainLoopTest, EscapeBeforeTheFirstPassDrawsNothing)
{
    MainLoop loop(timeline_, music_, display_, marks_);
    timeline_.setTime(5.0f);
    syncMarkFlag = 1;
    fixture::pressKey(SDLK_ESCAPE);
    loop.run();
    EXPECT_EQ(syncMarkFlag, 1);
    EXPECT_EQ(marks(), "");
}

TEST_F(MainLoopTest, QueuedRightPressesMoveOneStepEachAndEscapeEndsTheRun)
{
    startMusic();
    MainLoop loop(timeline_, music_, display_, marks_);
    // One message a frame: four queued Rights are four seeks of 2 s, to the
    // tone's end at 8 s (the last lands just past it and still counts).
    for (int i = 0; i < 4; ++i) {
        fixture::pressKey(SDLK_RIGHT);
    }
    fixture::pressKey(SDLK_UP);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(loop.pass());
    }
    EXPECT_GE(timeline_.getTime(), 4.0f);
    fixture::pressKey(SDLK_ESCAPE);
    loop.run();
    EXPECT_EQ(marks().substr(0, 2), "8.") << marks();
}

} // namespace
