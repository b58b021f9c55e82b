/*
 * Checks MusicPlayer as the demo's clock over an SDL audio device. It covers loading an MP3 as a
 * stream or a module file as music, and reading the time while the process-wide seek flags move it
 * one step from the frame on screen. It also covers the spectrum, the volume, the two fades, and
 * the exits with status 1 when the file or the device fails. The fixture selects the dummy audio
 * driver, clears the seek flags, and frees the audio library after each test. Heard output is
 * captured by a disk-audio fixture and compared with the decoded file.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/key_flags.h"
#include "host/music_player.h"
#include "platform/audio.h"
#include "platform/mp3_decoder.h"
#include "support/disk_audio.h"
#include "support/mod_fixture.h"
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
        // Set before any player is made, so opening the device needs no sound hardware.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override
    {
        // Releases the device so that the next test's player can start it; a second player on a
        // held device exits.
        audioFree();
        seekBackFlag = 0;
        seekForwardFlag = 0;
    }

    static std::string music() { return fixture::eightSecondTone(); }

    // A tone written into the test's directory.
    std::string tone(const fixture::ToneSpec& spec)
    {
        // Every call writes the same tone.mp3, so a later tone replaces the earlier one.
        const std::string path = dir_.file("tone.mp3");
        EXPECT_TRUE(fixture::writeToneMp3(path, spec));
        return path;
    }

    fixture::TempDir dir_;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    // Seconds on the monotonic clock, used to measure how long a fade blocked.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads the clock `count` times, 2 ms apart, each time from the last
// reading; every reading must be later than the one before. Gives the last.
float readingsMoveOn(MusicPlayer& player, float first, int count)
{
    float previous = first;
    for (int i = 0; i < count; ++i) {
        SDL_Delay(2);
        // The last reading is passed in as the frame on screen. With no seek flags set the result
        // comes from the music position, so it must keep rising.
        const float t = player.getTime(previous);
        EXPECT_GT(t, previous) << "reading " << i;
        previous = t;
    }
    return previous;
}

TEST_F(MusicPlayerTest, StartsFromTheBeginningAsTheClock)
{
    MusicPlayer player;
    // Before enableSync the step is 1 s; enableSync(2.0f) sets it to 2 s.
    EXPECT_EQ(player.seekStep, 1.0f);
    player.load(music().c_str());
    ASSERT_NE(player.stream, 0u);
    // An MP3 becomes a stream, and channel() returns that stream.
    EXPECT_EQ(player.channel(), player.stream);
    player.play();
    player.enableSync(2.0f);
    EXPECT_EQ(player.syncToMusic, 1);
    EXPECT_EQ(player.seekStep, 2.0f);
    player.seek(0.0f);
    const float t = player.getTime(0.0f);
    EXPECT_GE(t, 0.0f);
    EXPECT_LT(t, 0.1f);
    // position counts bytes of 4-byte stereo frames, so it must be a multiple of 4.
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
    // Each case gives the time on screen, the keys pressed and the expected time after one read,
    // with a 2 s step. Back is clamped at 0 (1.5 - 2 gives 0), both keys give 4 - 2 + 2 = 6, and
    // forward past the 8 s tone still gives 9.5.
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
        // The flags are set directly; getTime must consume them and leave both at 0.
        seekBackFlag = c.left ? 1 : 0;
        seekForwardFlag = c.right ? 1 : 0;
        EXPECT_EQ(player.getTime(c.onScreen), c.expected);
        EXPECT_EQ(seekBackFlag, 0);
        EXPECT_EQ(seekForwardFlag, 0);
        EXPECT_EQ(player.seekOffset, 0u);
        // The seek lands on a whole frame: 2.5 s is lround(110250) = 110250 frames, or 441000
        // bytes.
        EXPECT_EQ(player.position, static_cast<uint32_t>(std::lround(c.expected * 44100)) * 4);
    }
    // A seek that landed moves the music itself: the next frame starts there.
    seekForwardFlag = 1;
    ASSERT_EQ(player.getTime(1.0f), 3.0f);
    // The landed seek plays on from 3 s, so the next reading is at least 3 and only a little more.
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
    // Without flags the 123.0f passed in is ignored; the first reading is the music's own
    // position, near 0.
    const float previous = readingsMoveOn(player, player.getTime(123.0f), 20);
    EXPECT_LT(previous, 1.0f);
    player.stop();
    // After stop the position no longer moves, so two readings 5 ms apart are equal.
    const float stopped = player.getTime(previous);
    SDL_Delay(5);
    EXPECT_EQ(player.getTime(stopped), stopped);
}

TEST(FormatMessage, CutsTextToEightyCharacters)
{
    char buffer[80];
    // Filled with '#' first, so strlen would run past a missing terminator.
    std::memset(buffer, '#', sizeof buffer);
    // The return is the length written: "Error(2): " is 10 characters and the text 19, plus the
    // newline, for 30.
    EXPECT_EQ(formatMessage(buffer, "Error(%d): %s\n", 2, "Can't play the file"), 30);
    EXPECT_STREQ(buffer, "Error(2): Can't play the file\n");
    const std::string longText(200, 'x');
    // An 80-byte buffer keeps 79 characters plus the terminator, however long the text.
    EXPECT_EQ(formatMessage(buffer, "Error(%d): %s\n", -1, longText.c_str()), 79);
    EXPECT_EQ(std::strlen(buffer), 79u);
    EXPECT_EQ(std::string(buffer, 10), "Error(-1):");
}

TEST_F(MusicPlayerTest, SoundtrackOrDeviceFailuresEndTheProgramWithStatus1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string corrupt = dir_.file("corrupt.mp3");
    // 50000 bytes of 'z' make a file that opens but is not MPEG audio.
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
        // The driver is set inside the child, so the parent keeps its dummy driver. In the third
        // case an unknown driver name makes the device fail to start.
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

// A player started while an earlier one still holds the device: the line
// after the message names that cause, not the earlier player's refusal of
// an MP3 it then loaded as a module.
TEST_F(MusicPlayerTest, ADeviceAnEarlierPlayerHoldsIsNamedAsTheCause)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string mod = dir_.file("check.mod");
    ASSERT_TRUE(fixture::writeSquareMod(mod));
    // The first player opens a module through the fallback and keeps the device. The second
    // player, loading the MP3, must exit with the message that the device is already started.
    EXPECT_EXIT(
        {
            fixture::forgetDisplay();
            MusicPlayer first;
            first.loadWithModuleFallback(mod.c_str());
            MusicPlayer second;
            second.load(music().c_str());
        },
        testing::ExitedWithCode(1),
        "^Bass error!: Error\\(14\\): Can't initialize device\n"
        "Cannot start the sound: the sound device is already started in this process\n$");
}

// The level the encoder kept of each channel of a tone: its peak.
std::array<int, 2> peaksOf(const std::string& path)
{
    DecodedAudio audio;
    EXPECT_EQ(decodeMp3File(path.c_str(), audio, kAudioMaxStreamBytes), DecodeResult::Ok);
    std::array<int, 2> peaks{};
    for (size_t i = 0; i < audio.samples.size(); ++i) {
        // Samples interleave left and right, so i % 2 picks the channel; the peak is the largest
        // absolute sample.
        peaks[i % 2] = std::max(peaks[i % 2], std::abs(static_cast<int>(audio.samples[i])));
    }
    return peaks;
}

TEST_F(MusicPlayerTest, SpectrumShowsEachToneInItsBin)
{
    // Bin k is at k x 44100 / 512 Hz: 1378.125 Hz is bin 16, 2756.25 Hz bin 32.
    struct Case {
        int leftBin;
        int rightBin;
        double amplitude;
    };
    const Case cases[] = {
        {16, 16, 12000.0},
        {16, 32, 12000.0}, // left and right are mixed: half of each
        {16, 16, 0.0},     // silence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bins " << c.leftBin << " / " << c.rightBin << " at " << c.amplitude);
        fixture::ToneSpec spec;
        spec.leftHz = c.leftBin * 44100.0 / 512;
        // Both frequencies are computed from their bins, so each tone sits exactly at a bin
        // centre.
        spec.rightHz = c.rightBin * 44100.0 / 512;
        spec.amplitude = c.amplitude;
        const std::string path = tone(spec);
        const std::array<int, 2> peaks = peaksOf(path);
        // Each channel is half of the mix; the Hann window gives the two
        // neighbours of a tone's bin half of what the bin has.
        std::array<float, kAudioFftBins> expected{};
        for (const auto& [bin, peak] : {std::pair{c.leftBin, peaks[0]}, std::pair{c.rightBin, peaks[1]}}) {
            // The peak is halved for the mix and scaled to a full scale of 32768; a peak of 12000
            // gives about 0.183.
            const float level = static_cast<float>(peak) / 2 / 32768;
            // When both channels share bin 16, their levels add in that bin and in its neighbours.
            expected[bin] += level;
            expected[bin - 1] += level / 2;
            expected[bin + 1] += level / 2;
        }

        MusicPlayer player;
        player.load(path.c_str());
        // The spectrum is read after a seek to 0.5 s, and the channel is never played.
        player.seek(0.5f);
        float bins[kAudioFftBins];
        player.getSpectrum(bins);
        for (int k = 0; k < kAudioFftBins; ++k) {
            // Elsewhere only the encoder's error is left.
            const float tolerance = expected[k] > 0.0f ? 0.02f * expected[k] : 0.002f;
            EXPECT_NEAR(bins[k], expected[k], tolerance) << "bin " << k;
        }
        // Freed after every case so that the next case's player can start the device.
        audioFree();
    }

    // Without a channel every bin is 0.
    MusicPlayer none;
    float bins[kAudioFftBins];
    // Prefilled with 7, so a getSpectrum that wrote nothing would fail.
    std::fill(bins, bins + kAudioFftBins, 7.0f);
    none.getSpectrum(bins);
    EXPECT_TRUE(std::all_of(bins, bins + kAudioFftBins, [](float b) { return b == 0.0f; }));
}

TEST_F(MusicPlayerTest, VolumeScalesWhatIsHeard)
{
    MusicPlayer player;
    // setVolume reports false while no device exists.
    EXPECT_FALSE(player.setVolume(50)) << "no device yet";
    fixture::ToneSpec spec;
    const std::string path = tone(spec);
    DecodedAudio expected;
    ASSERT_EQ(decodeMp3File(path.c_str(), expected, kAudioMaxStreamBytes), DecodeResult::Ok);

    // Playback starts 1000 frames in, which is byte 4000 of the stream.
    constexpr size_t kStart = 1000;
    std::vector<int16_t> heard;
    {
        fixture::DiskAudio disk;
        player.load(path.c_str());
        for (int refused : {101, -1}) {
            // 101 and -1 are both refused, and the volume stays at 100.
            EXPECT_FALSE(player.setVolume(refused)) << refused;
            EXPECT_EQ(audioGetVolume(), 100) << refused;
        }
        ASSERT_TRUE(player.setVolume(50));
        ASSERT_TRUE(audioChannelSetPosition(player.stream, kStart * 4));
        player.play();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(player.setVolume(0));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The library is freed before the capture is taken, so the device has stopped writing.
        audioFree();
        heard = disk.heard();
    }
    // Half of every sample, then nothing from the next device buffer on.
    const size_t frames = heard.size() / 2;
    size_t halved = 0;
    for (; halved < frames; ++halved) {
        // The modulo maps heard frames past the file's end back to its start.
        const size_t source = (kStart + halved) % expected.frameCount();
        // A difference of up to 1 allows for rounding of the halved sample.
        if (std::abs(heard[halved * 2] - expected.samples[source * 2] * 0.5) > 1.0 ||
            std::abs(heard[halved * 2 + 1] - expected.samples[source * 2 + 1] * 0.5) > 1.0) {
            break;
        }
    }
    // More than a tenth of a second (4410 frames) must be heard at half volume, and at least as
    // much after it.
    EXPECT_GT(halved, 44100u / 10);
    EXPECT_GT(frames - halved, 44100u / 10);
    // Every frame after the first mismatch must be exactly zero.
    for (size_t i = halved * 2; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], 0) << "frame " << i / 2;
    }
}

// Per window of 1024 frames of the left channel: the sign changes, which
// count the pitch, and the peak, which follows the volume.
struct Window {
    int crossings = 0;
    int peak = 0;
};

std::vector<Window> windowsOf(const std::vector<int16_t>& heard)
{
    std::vector<Window> windows;
    // A stride of 2048 samples is 1024 stereo frames; only even indices, the left channel, are
    // read.
    for (size_t start = 0; start + 2048 <= heard.size(); start += 2048) {
        Window w;
        int sign = 0;
        for (size_t i = start; i < start + 2048; i += 2) {
            w.peak = std::max(w.peak, std::abs(static_cast<int>(heard[i])));
            const int s = (heard[i] > 0) - (heard[i] < 0);
            if (s != 0 && sign != 0 && s != sign) {
                ++w.crossings;
            }
            // A zero sample keeps the last sign, so passing through 0 is not counted twice and a
            // run of zeros is not counted at all.
            sign = s != 0 ? s : sign;
        }
        windows.push_back(w);
    }
    return windows;
}

TEST_F(MusicPlayerTest, FadeOutSlowsTheMusicDownBeforeItGoesQuiet)
{
    fixture::ToneSpec spec;
    // A 2 s tone at 4000 Hz in both channels, so the first window has well over the 100 crossings
    // the test asserts.
    spec.seconds = 2.0;
    spec.leftHz = 4000.0;
    spec.rightHz = 4000.0;
    const std::string path = tone(spec);
    struct Case {
        const char* name;
        void (MusicPlayer::*fade)();
        double seconds; // the slides' length on the monotonic clock
        bool slowsDown;
    };
    // fadeOut must block at least 0.5 s and slow the pitch before the volume falls; fadeOutQuick
    // must block at least 0.2 s and keep the pitch.
    const Case cases[] = {{"fadeOut", &MusicPlayer::fadeOut, 0.5, true},
                          {"fadeOutQuick", &MusicPlayer::fadeOutQuick, 0.2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> heard;
        {
            fixture::DiskAudio disk;
            MusicPlayer player;
            player.load(path.c_str());
            player.play();
            // 150 ms of play before the fade, so the first window is at full pitch and level.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            const auto start = std::chrono::steady_clock::now();
            (player.*c.fade)();
            const double took = secondsSince(start);
            EXPECT_GE(took, c.seconds);
            EXPECT_LT(took, c.seconds + 2.5) << "a generous bound for a loaded machine";
            EXPECT_EQ(audioGetVolume(), -1) << "the library is freed";
            heard = disk.heard();
        }
        const std::vector<Window> windows = windowsOf(heard);
        ASSERT_GT(windows.size(), 4u);
        const Window full = windows.front();
        ASSERT_GT(full.crossings, 100);
        bool slowAndLoud = false;
        for (size_t i = 0; i < windows.size(); ++i) {
            const Window& w = windows[i];
            // Quieter means below 90% of the first window's peak; slower means fewer than half of
            // its crossings.
            const bool quieter = w.peak < full.peak * 9 / 10;
            const bool slower = w.crossings < full.crossings / 2;
            slowAndLoud = slowAndLoud || (slower && !quieter);
            if (c.slowsDown) {
                // The volume falls only once the pitch has dropped.
                EXPECT_TRUE(!quieter || slower) << "window " << i;
            } else if (w.peak > full.peak / 4) {
                // For the quick fade, every window still above a quarter of the peak must keep
                // more than 90% of the crossings.
                EXPECT_GT(w.crossings, full.crossings * 9 / 10) << "window " << i;
            }
        }
        // Only the slow fade may have a window that is slower yet still loud.
        EXPECT_EQ(slowAndLoud, c.slowsDown);
        // Faded out and stopped.
        EXPECT_LT(windows.back().peak, full.peak / 2);
    }
}

TEST_F(MusicPlayerTest, FadesReturnAtOnceWithoutAChannelAndWorkAfterStop)
{
    MusicPlayer none;
    auto start = std::chrono::steady_clock::now();
    none.fadeOut();
    none.fadeOutQuick();
    // Neither waited for a slide (fadeOut alone would wait 300 ms).
    EXPECT_LT(secondsSince(start), 0.25);

    MusicPlayer player;
    player.load(music().c_str());
    player.play();
    player.stop();
    start = std::chrono::steady_clock::now();
    player.fadeOutQuick();
    // A stopped channel still goes through the quick fade's 0.2 s, and the library is freed
    // afterwards.
    EXPECT_GE(secondsSince(start), 0.2);
    EXPECT_EQ(audioGetVolume(), -1) << "the library is freed";
}

TEST_F(MusicPlayerTest, ModuleFallbackPlaysAModuleAsTheClock)
{
    const std::string mod = dir_.file("square.mod");
    ASSERT_TRUE(fixture::writeSquareMod(mod));
    MusicPlayer player;
    player.loadWithModuleFallback(mod.c_str());
    // A module fills music instead of stream, and channel() returns music.
    EXPECT_EQ(player.stream, 0u);
    ASSERT_NE(player.music, 0u);
    EXPECT_EQ(player.channel(), player.music);
    EXPECT_EQ(player.moduleChannels, 4);
    // moduleLength is in bytes: kModSeconds x 44100 frames x 4 bytes.
    EXPECT_EQ(player.moduleLength, static_cast<uint32_t>(fixture::kModSeconds * 44100) * 4);

    player.play();
    player.enableSync(2.0f);
    player.seek(0.0f);
    const float previous = readingsMoveOn(player, player.getTime(0.0f), 10);
    player.seek(3.0f);
    const float sought = player.getTime(previous);
    EXPECT_GE(sought, 3.0f);
    EXPECT_LT(sought, 3.2f);
    seekForwardFlag = 1;
    // From 4.0 a forward step gives 6.0 and a back step gives 2.0, the same as for a stream.
    EXPECT_EQ(player.getTime(4.0f), 6.0f);
    seekBackFlag = 1;
    EXPECT_EQ(player.getTime(4.0f), 2.0f);
    player.stop();
    const float stopped = player.getTime(2.0f);
    SDL_Delay(5);
    EXPECT_EQ(player.getTime(stopped), stopped);
}

TEST_F(MusicPlayerTest, ModuleFallbackStillOpensAnMp3AsAStream)
{
    MusicPlayer player;
    player.loadWithModuleFallback(music().c_str());
    EXPECT_NE(player.stream, 0u);
    EXPECT_EQ(player.music, 0u);
    EXPECT_EQ(player.moduleChannels, 0);
    EXPECT_EQ(player.moduleLength, 0u);
    // Eight seconds of 4-byte frames: 8 x 44100 x 4 = 1411200 bytes.
    EXPECT_EQ(audioStreamGetLength(player.stream), 8u * 44100 * 4);
}

TEST_F(MusicPlayerTest, ModuleFallbackEndsTheProgramOnAFileThatIsNeither)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string text = dir_.file("notes.txt");
    std::ofstream(text) << "Not music at all, only a few words of text.\n";
    // A text file is neither MPEG audio nor a module, so the fallback exits with status 1 and
    // names the file.
    EXPECT_EXIT(
        {
            fixture::forgetDisplay();
            MusicPlayer player;
            player.loadWithModuleFallback(text.c_str());
        },
        testing::ExitedWithCode(1), "Can't play the file(.|\n)*notes.txt: not module music the library reads");
}

} // namespace
