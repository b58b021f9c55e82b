#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "host/key_flags.h"
#include "host/music_player.h"
#include "platform/audio.h"
#include "support/mp3_fixture.h"
#include "support/no_display.h"
#include "support/temp_dir.h"

namespace {

class MusicPlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        seekBackFlag = 0;
        seekForwardFlag = 0;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override
    {
        audioFree();
        seekBackFlag = 0;
        seekForwardFlag = 0;
    }

    static std::string music() { return fixture::eightSecondTone(); }

    fixture::TempDir dir_;

};

TEST_F(MusicPlayerTest, StartsFromTheBeginningAsTheClock)
{
    MusicPlayer player;
    EXPECT_EQ(player.seekStep, 1.0f);
    player.load(music().c_str());
    ASSERT_NE(player.stream, 0u);
    EXPECT_EQ(player.channel(), player.stream);
    player.play();
    player.enableSync(2.0f);
    EXPECT_EQ(player.syncToMusic, 1);
    EXPECT_EQ(player.seekStep, 2.0f);
    player.seek(0.0f);
    const float t = player.getTime(0.0f);
    EXPECT_GE(t, 0.0f);
    EXPECT_LT(t, 0.1f);
    EXPECT_EQ(player.position % 4, 0u);
}

TEST_F(MusicPlayerTest, ArrowKeysMoveOneStepFromTheFrameOnScreen)
{
    MusicPlayer player;
    player.load(music().c_str());
    player.play();
    player.enableSync(2.0f);
    player.seek(0.0f);
    struct Case {
        float onScreen;
        bool left;
        bool right;
        float expected;
    };
    const Case cases[] = {
        {5.0f, true, false, 3.0f},
        {3.0f, true, false, 1.0f},
        {1.5f, true, false, 0.0f}, // never below the start
        {0.0f, true, false, 0.0f},
        {0.5f, false, true, 2.5f},
        {2.5f, false, true, 4.5f}, // each press one step: presses do not add up
        {4.0f, true, true, 6.0f},  // back first, then forward, both from the frame on screen
        {7.5f, false, true, 9.5f}, // past the end of the music: the time still moves on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.onScreen << (c.left ? " Left" : "") << (c.right ? " Right" : ""));
        seekBackFlag = c.left ? 1 : 0;
        seekForwardFlag = c.right ? 1 : 0;
        EXPECT_EQ(player.getTime(c.onScreen), c.expected);
        EXPECT_EQ(seekBackFlag, 0);
        EXPECT_EQ(seekForwardFlag, 0);
        EXPECT_EQ(player.seekOffset, 0u);
        EXPECT_EQ(player.position, static_cast<uint32_t>(std::lround(c.expected * 44100)) * 4);
    }
    // A seek that landed moves the music itself: the next frame starts there.
    seekForwardFlag = 1;
    ASSERT_EQ(player.getTime(1.0f), 3.0f);
    const float next = player.getTime(3.0f);
    EXPECT_GE(next, 3.0f);
    EXPECT_LT(next, 3.2f);
}

TEST_F(MusicPlayerTest, WithoutKeysTheTimeIsTheMusicPositionAndMovesOn)
{
    MusicPlayer player;
    player.load(music().c_str());
    player.play();
    player.enableSync(2.0f);
    player.seek(0.0f);
    float previous = player.getTime(123.0f);
    for (int i = 0; i < 20; ++i) {
        SDL_Delay(2);
        const float t = player.getTime(previous);
        EXPECT_GT(t, previous);
        previous = t;
    }
    EXPECT_LT(previous, 1.0f);
    player.stop();
    const float stopped = player.getTime(previous);
    SDL_Delay(5);
    EXPECT_EQ(player.getTime(stopped), stopped);
}

TEST(FormatMessage, CutsTextToEightyCharacters)
{
    char buffer[80];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(formatMessage(buffer, "Error(%d): %s\n", 2, "Can't play the file"), 30);
    EXPECT_STREQ(buffer, "Error(2): Can't play the file\n");
    const std::string longText(200, 'x');
    EXPECT_EQ(formatMessage(buffer, "Error(%d): %s\n", -1, longText.c_str()), 79);
    EXPECT_EQ(std::strlen(buffer), 79u);
    EXPECT_EQ(std::string(buffer, 10), "Error(-1):");
}

TEST_F(MusicPlayerTest, SoundtrackOrDeviceFailuresEndTheProgramWithStatus1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string corrupt = dir_.file("corrupt.mp3");
    std::ofstream(corrupt) << std::string(50000, 'z');
    struct Case {
        const char* driver;
        std::string file;
        const char* message;
    };
    // The message, then a line with the file and its cause, or with the
    // sound system's reason and the way out. (Each case runs anew in a child
    // with a temporary folder of its own.)
    const Case cases[] = {
        {"dummy", dir_.file("missing.mp3"),
         "^Bass error!: Error\\(2\\): Can't play the file\n"
         "[^\n]*/missing\\.mp3: cannot be opened: No such file or directory\n$"},
        {"dummy", corrupt,
         "^Bass error!: Error\\(41\\): Can't play the file\n"
         "[^\n]*/corrupt\\.mp3: not MPEG audio, or no frame of it decodes\n$"},
        {"no-such-driver", music(),
         "^Bass error!: Error\\(3\\): Can't initialize device\n"
         "No sound device \\([^\n]+\\): SDL_AUDIODRIVER=dummy plays the demo without sound\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EXIT(
            {
                fixture::forgetDisplay();
                setenv("SDL_AUDIODRIVER", c.driver, 1);
                MusicPlayer player;
                player.load(c.file.c_str());
            },
            testing::ExitedWithCode(1), c.message);
    }
}

} // namespace
