/*
 * Tests the audio layer in four parts: decoding MP3s and modules into interleaved 16-bit stereo
 * buffers held under a byte limit, the growth rule of those buffers, the playback library driven
 * through SDL's dummy output, and SDL's disk output compared sample by sample with a decoded tone.
 * The library is one per process: each fixture starts it in SetUp and frees it in TearDown, and a
 * test without a fixture sees it stopped. Positions and lengths are bytes of the played stream,
 * four to a frame. After each call, the error code and error text describe that call, and the
 * tests read them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/module_decoder.h"
#include "platform/mp3_decoder.h"
#include "support/damaged_files.h"
#include "support/disk_audio.h"
#include "support/mod_fixture.h"
#include "support/mp3_fixture.h"
#include "support/temp_dir.h"

namespace {

// 44100 frames a second at 4 bytes a frame (two 16-bit channels) gives 176400 bytes for each
// second of stream position.
constexpr uint64_t kBytesPerSecond = 44100 * 4;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Writes the bytes in binary mode through a temporary stream, which replaces any earlier file at
// that path; an empty string leaves an empty file.
void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Takes one channel of interleaved stereo by starting at index 0 or 1 and stepping by 2. An empty
// vector gives 0/0, a NaN that fails any EXPECT_NEAR it reaches.
double rms(const std::vector<int16_t>& s, int channel)
{
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = static_cast<size_t>(channel); i < s.size(); i += 2, ++n) {
        sum += static_cast<double>(s[i]) * s[i];
    }
    return std::sqrt(sum / static_cast<double>(n));
}

TEST(Mp3Decoder, DecodesStereoAndMonoToExactLengthAt16BitStereo)
{
    fixture::TempDir dir;
    struct Case {
        int rate;
        int channels;
        double seconds;
    };
    // The expected frame count is truncated: 0.75 s at 22050 Hz is 16537.5, so 16537 frames; 0.5 s
    // at 44100 Hz is 22050.
    const Case cases[] = {{44100, 2, 1.0}, {44100, 1, 0.5}, {22050, 2, 0.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
        fixture::ToneSpec spec;
        spec.rate = c.rate;
        spec.channels = c.channels;
        spec.seconds = c.seconds;
        // Every case writes to the same path, replacing the previous case's file.
        const std::string path = dir.file("tone.mp3");
        ASSERT_TRUE(fixture::writeToneMp3(path, spec));
        DecodedAudio audio;
        ASSERT_EQ(decodeMp3File(path.c_str(), audio, kAudioMaxStreamBytes), DecodeResult::Ok);
        EXPECT_EQ(audio.rate, c.rate);
        // The encoder's delay and padding are dropped: the tone's own length.
        EXPECT_EQ(audio.frameCount(), static_cast<uint64_t>(c.seconds * c.rate));
        // A sine of amplitude A has an RMS of A / sqrt(2).
        const double expected = spec.amplitude / std::sqrt(2.0);
        // Both channels are checked even for a mono source, because the output is always stereo.
        EXPECT_NEAR(rms(audio.samples, 0), expected, expected * 0.1);
        EXPECT_NEAR(rms(audio.samples, 1), expected, expected * 0.1);
        // For a mono source, each frame must carry the same sample on the left and on the right.
        if (c.channels == 1) {
            for (size_t i = 0; i < audio.samples.size(); i += 2) {
                ASSERT_EQ(audio.samples[i], audio.samples[i + 1]) << "frame " << i / 2;
            }
        }
    }
}

TEST(Mp3Decoder, RefusesWhatIsNotMpegAudioAndWhatIsTooLong)
{
    fixture::TempDir dir;
    fixture::ToneSpec spec;
    ASSERT_TRUE(fixture::writeToneMp3(dir.file("tone.mp3"), spec));
    writeBytes(dir.file("empty.mp3"), "");
    // Plain text of 200000 bytes, large enough to be searched at length, but holding no MPEG
    // audio.
    writeBytes(dir.file("text.mp3"), std::string(200000, 'x'));
    // A PNG signature followed by zero bytes: a real file format that is not audio.
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string(5000, '\0');
    writeBytes(dir.file("image.mp3"), png);

    struct Case {
        const char* file;
        uint64_t maxBytes;
        DecodeResult expected;
    };
    // The last row fails only on size: a limit of 1000 bytes is far below what the tone decodes
    // to.
    const Case cases[] = {
        {"missing.mp3", kAudioMaxStreamBytes, DecodeResult::FileOpen},
        {"empty.mp3", kAudioMaxStreamBytes, DecodeResult::Format},
        {"text.mp3", kAudioMaxStreamBytes, DecodeResult::Format},
        {"image.mp3", kAudioMaxStreamBytes, DecodeResult::Format},
        {"tone.mp3", 1000, DecodeResult::TooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DecodedAudio audio;
        // Rate is preset to 1 so the test can tell that a failed decode resets it to 0 rather than
        // leaving it untouched.
        audio.rate = 1;
        EXPECT_EQ(decodeMp3File(dir.file(c.file).c_str(), audio, c.maxBytes), c.expected);
        EXPECT_TRUE(audio.samples.empty());
        EXPECT_EQ(audio.rate, 0);
    }
}

TEST(Mp3Decoder, KeepsTheSoundBeforeADamagedTail)
{
    fixture::TempDir dir;
    fixture::ToneSpec spec;
    spec.seconds = 2.0;
    ASSERT_TRUE(fixture::writeToneMp3(dir.file("tone.mp3"), spec));
    std::string bytes = readBytes(dir.file("tone.mp3"));
    // The first half of a 2-second tone, followed by 3000 bytes of 0xff as a damaged tail.
    std::string cut = bytes.substr(0, bytes.size() / 2) + std::string(3000, '\xff');
    writeBytes(dir.file("cut.mp3"), cut);
    DecodedAudio audio;
    ASSERT_EQ(decodeMp3File(dir.file("cut.mp3").c_str(), audio, kAudioMaxStreamBytes), DecodeResult::Ok);
    // Half of 2 seconds is about one second: between 35280 and 52920 frames are accepted.
    EXPECT_GT(audio.frameCount(), 44100u * 8 / 10);
    EXPECT_LT(audio.frameCount(), 44100u * 12 / 10);
}

// A length claimed by the file's header sizes the buffer only as far as the
// file can hold frames (24 a byte at most); what the file holds still plays.
TEST(Mp3Decoder, ALengthTheFileCannotHoldReservesNothingFromIt)
{
    fixture::TempDir dir;
    const std::string bytes = fixture::mp3WithInfoFrameClaiming(233016, 5);
    writeBytes(dir.file("lie.mp3"), bytes);
    DecodedAudio audio;
    ASSERT_EQ(decodeMp3File(dir.file("lie.mp3").c_str(), audio, kAudioMaxStreamBytes), DecodeResult::Ok);
    // Five frames of kMp3FrameSamples each make the expected count, whatever length the header
    // claims.
    EXPECT_EQ(audio.frameCount(), 5u * fixture::kMp3FrameSamples - 529) << "less the decoder's delay";
    // Capacity counts int16 samples, so times 2 gives bytes; the bound is the file's bytes times
    // 24 frames a byte times 4 bytes a frame.
    EXPECT_LE(audio.samples.capacity() * 2, bytes.size() * 24 * 4);
}

// Modules: one whose song is longer than the limit is refused before it is
// rendered; the buffer of one that fits never passes the limit.
TEST(ModuleDecoder, RefusesASongLongerThanTheLimitAndKeepsWithinIt)
{
    fixture::TempDir dir;
    const std::vector<uint8_t> hours = fixture::squareModBytes(31, 32, 128); // 5.5 hours
    writeBytes(dir.file("hours.mod"), std::string(hours.begin(), hours.end()));
    ASSERT_TRUE(fixture::writeSquareMod(dir.file("square.mod")));
    // The song's length truncated to whole frames at 44100 Hz, then times 4 bytes; this is exactly
    // the size a full render needs.
    const uint64_t squareBytes = static_cast<uint64_t>(fixture::kModSeconds * 44100) * 4;
    struct Case {
        const char* file;
        uint64_t maxBytes;
        DecodeResult expected;
    };
    // squareBytes - 4 is one frame too small for the song, so it is refused; exactly squareBytes
    // is enough.
    const Case cases[] = {{"hours.mod", kAudioMaxStreamBytes, DecodeResult::TooLong},
                          {"square.mod", squareBytes - 4, DecodeResult::TooLong},
                          {"square.mod", squareBytes, DecodeResult::Ok}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " within " << c.maxBytes);
        DecodedAudio audio;
        ModuleInfo info;
        EXPECT_EQ(renderModuleFile(dir.file(c.file).c_str(), 44100, true, c.maxBytes, audio, info), c.expected);
        // The capacity bound must hold for refused renders too, not only for those that succeed.
        EXPECT_LE(audio.samples.capacity() * 2, c.maxBytes);
        // A refused render keeps no frames at all; an accepted one holds the whole song.
        EXPECT_EQ(audio.frameCount() * 4, c.expected == DecodeResult::Ok ? squareBytes : 0u);
    }
}

// Decoded sound grows by doubling as it arrives, but its buffer never
// reserves past the limit, and a sample past it is refused.
TEST(DecodedAudio, GrowsByDoublingButNeverPastItsLimit)
{
    // 3000 bytes at 2 bytes a sample allow 1500 samples.
    constexpr uint64_t kMaxBytes = 3000; // 1500 samples
    const std::vector<int16_t> chunk(256, 7);
    DecodedAudio audio;
    size_t appended = 0;
    // Appends chunks of 256 until one is refused: five make 1280, and a sixth would make 1536,
    // past 1500.
    while (audio.append(chunk.data(), chunk.size(), kMaxBytes)) {
        appended += chunk.size();
        EXPECT_LE(audio.samples.capacity(), 1500u);
    }
    EXPECT_EQ(appended, 1280u) << "five chunks fit, the sixth would pass";
    EXPECT_EQ(audio.samples.size(), 1280u);
    // 1280 + 220 = 1500 samples fills the limit exactly; capacity then stops at 1500 rather than
    // being doubled past it.
    EXPECT_TRUE(audio.append(chunk.data(), 220, kMaxBytes)) << "exactly up to the limit";
    EXPECT_EQ(audio.samples.capacity(), 1500u);
    // One sample more than the limit is refused and leaves the size at 1500.
    EXPECT_FALSE(audio.append(chunk.data(), 1, kMaxBytes));
    EXPECT_EQ(audio.samples.size(), 1500u);
}

// The library under SDL's dummy output, where the monotonic clock keeps time.
class AudioTest : public testing::Test {
protected:
    // The dummy driver is chosen before init so that no sound hardware is needed; init is
    // asserted, so every test starts with a started library, and TearDown frees it so that the
    // next SetUp can start it again.
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(audioInit(1, 44100));
    }
    void TearDown() override { audioFree(); }

    // Writes a fresh tone of the given length to the same path each time; a tone that fails to
    // write returns 0, which the tests catch with ASSERT_NE.
    AudioHandle open(double seconds)
    {
        fixture::ToneSpec spec;
        spec.seconds = seconds;
        const std::string path = dir_.file("tone.mp3");
        if (!fixture::writeToneMp3(path, spec)) {
            return 0;
        }
        return audioStreamCreateFile(path.c_str());
    }

    fixture::TempDir dir_;
};

TEST_F(AudioTest, ConvertsSecondsAndBytesExactlyForWholeFrames)
{
    const AudioHandle h = open(0.5);
    ASSERT_NE(h, 0u);
    // Half a second is 88200 bytes.
    EXPECT_EQ(audioStreamGetLength(h), kBytesPerSecond / 2);
    struct Case {
        double seconds;
        uint64_t bytes;
    };
    // 1/44100 s is one frame, or 4 bytes; 110.85 s at 44100 Hz is exactly 4888485 frames, a whole
    // frame reached through a fractional second count.
    const Case cases[] = {
        {0.0, 0},
        {1.0 / 44100, 4},
        {0.5, kBytesPerSecond / 2},
        {2.0, 2 * kBytesPerSecond},
        {110.85, 4888485ull * 4},
        {3600.0, 3600 * kBytesPerSecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(audioChannelSeconds2Bytes(h, c.seconds), c.bytes);
        // The reverse conversion must give back the same double exactly, not merely a close one.
        EXPECT_EQ(audioChannelBytes2Seconds(h, c.bytes), c.seconds);
    }
    // Every frame position survives the round trip.
    for (uint64_t frame = 0; frame < 20000000; frame = frame * 3 + 7) {
        ASSERT_EQ(audioChannelSeconds2Bytes(h, audioChannelBytes2Seconds(h, frame * 4)), frame * 4) << frame;
    }
    // Times between frames round down; no time comes before the start.
    EXPECT_EQ(audioChannelSeconds2Bytes(h, 1.5 / 44100), 4u);
    // A negative time and a NaN both map to byte 0.
    EXPECT_EQ(audioChannelSeconds2Bytes(h, -1.0), 0u);
    EXPECT_EQ(audioChannelSeconds2Bytes(h, std::nan("")), 0u);
    // 7 bytes is one frame and 3 bytes over; the part-frame is dropped, so the result is one
    // frame's time.
    EXPECT_EQ(audioChannelBytes2Seconds(h, 7), 1.0 / 44100);
}

TEST_F(AudioTest, PositionIsSmoothAndFollowsTheMonotonicClock)
{
    const AudioHandle h = open(3.0);
    ASSERT_NE(h, 0u);
    // Before play the position is at the start.
    EXPECT_EQ(audioChannelGetPosition(h), 0u);
    // The loop test and the restart test show what the flags mean: false plays from the current
    // position and true loops at the end.
    ASSERT_TRUE(audioStreamPlay(h, false, true));
    const auto start = std::chrono::steady_clock::now();
    uint64_t previous = audioChannelGetPosition(h);
    for (int i = 0; i < 100; ++i) {
        sleepMs(1);
        const uint64_t p = audioChannelGetPosition(h);
        // Every query a millisecond later sees a later sample: no steps of
        // a whole device buffer.
        ASSERT_GT(p, previous) << "query " << i;
        // Positions are always whole frames.
        ASSERT_EQ(p % 4, 0u);
        previous = p;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double music = static_cast<double>(previous) / kBytesPerSecond;
    // Played sound may run at most 5 ms ahead of the wall clock, and may lag by up to 50 ms for
    // the start-up of output.
    EXPECT_LE(music, wall + 0.005);
    EXPECT_GE(music, wall - 0.05);
}

TEST_F(AudioTest, SeeksToWholeFramesAndRefusesPositionsPastTheEnd)
{
    const AudioHandle h = open(1.0);
    ASSERT_NE(h, 0u);
    struct Case {
        uint64_t asked;
        bool accepted;
        uint64_t landed;
    };
    // 6 bytes is one and a half frames and lands on 4; the stream is one second long, so
    // kBytesPerSecond - 4 is its last frame and kBytesPerSecond itself lies past the end.
    const Case cases[] = {
        {88200, true, 88200}, {6, true, 4}, {0, true, 0}, {kBytesPerSecond - 4, true, kBytesPerSecond - 4},
        {kBytesPerSecond, false, 0}, {UINT64_MAX, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // Each case first seeks to 400 so that a refused seek can be seen to leave the position
        // where it was.
        ASSERT_TRUE(audioChannelSetPosition(h, 400));
        EXPECT_EQ(audioChannelSetPosition(h, c.asked), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(audioErrorGetCode(), kAudioOk);
            EXPECT_EQ(audioChannelGetPosition(h), c.landed);
        } else {
            EXPECT_EQ(audioErrorGetCode(), kAudioErrorPosition);
            EXPECT_EQ(audioChannelGetPosition(h), 400u);
        }
    }
    // While playing, the position moves on from where the seek put it.
    ASSERT_TRUE(audioStreamPlay(h, false, true));
    ASSERT_TRUE(audioChannelSetPosition(h, kBytesPerSecond / 2));
    sleepMs(20);
    const uint64_t p = audioChannelGetPosition(h);
    // After a 20 ms sleep, at least 10 ms of sound (1764 bytes) must have played beyond the seek.
    EXPECT_GE(p, kBytesPerSecond / 2 + kBytesPerSecond / 100);
    // A generous bound: a loaded machine may sleep well past 20 ms.
    EXPECT_LT(p, kBytesPerSecond / 2 + kBytesPerSecond * 45 / 100);
}

// An atomic count, so that the test thread can read it while playback runs.
std::atomic<int> endSyncs{0};
// Ignores every argument and only counts the calls.
void countEnd(uint32_t, AudioHandle, uint32_t, void*) { ++endSyncs; }

TEST_F(AudioTest, LoopsAtTheEndOrStopsThere)
{
    const AudioHandle h = open(1.0);
    ASSERT_NE(h, 0u);
    const uint64_t length = audioStreamGetLength(h);
    endSyncs = 0;
    ASSERT_NE(audioChannelSetSync(h, kAudioSyncEnd, 0, countEnd, nullptr), 0u);
    // 50 ms is 8820 bytes before the end.
    const uint64_t nearEnd = length - kBytesPerSecond / 20;
    ASSERT_TRUE(audioChannelSetPosition(h, nearEnd));
    ASSERT_TRUE(audioStreamPlay(h, false, true));
    sleepMs(100);
    // Started 50 ms before the end and ran at least 100 ms: it went round to
    // the start (however late the sleep ends, short of another whole second).
    const uint64_t looped = audioChannelGetPosition(h);
    EXPECT_LT(looped, nearEnd);
    sleepMs(100);
    // By now 200 ms have passed since the start 50 ms before the end, so at least one end sync has
    // come.
    EXPECT_GE(endSyncs.load(), 1);

    ASSERT_TRUE(audioChannelSetPosition(h, length - kBytesPerSecond / 20));
    // Without looping, the stream must stop exactly at its length and stay there.
    ASSERT_TRUE(audioStreamPlay(h, false, false));
    sleepMs(100);
    EXPECT_EQ(audioChannelGetPosition(h), length);
    sleepMs(20);
    EXPECT_EQ(audioChannelGetPosition(h), length);
}

TEST_F(AudioTest, StopHoldsThePositionAndPlayResumesFromIt)
{
    const AudioHandle h = open(1.0);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(audioStreamPlay(h, false, true));
    sleepMs(30);
    ASSERT_TRUE(audioStop());
    // The position taken after a stop must not move during the next 20 ms.
    const uint64_t held = audioChannelGetPosition(h);
    EXPECT_GT(held, 0u);
    sleepMs(20);
    EXPECT_EQ(audioChannelGetPosition(h), held);
    ASSERT_TRUE(audioStreamPlay(h, false, true));
    sleepMs(10);
    EXPECT_GT(audioChannelGetPosition(h), held);
    // A true second argument restarts from the start, so within a tenth of a second (17640 bytes)
    // of it.
    ASSERT_TRUE(audioStreamPlay(h, true, true));
    EXPECT_LT(audioChannelGetPosition(h), kBytesPerSecond / 10);
}

TEST_F(AudioTest, MasterVolumeStaysWithinZeroToHundred)
{
    // A freshly started device has full volume.
    EXPECT_EQ(audioGetVolume(), 100);
    struct Case {
        int asked;
        bool accepted;
        int after;
    };
    // Refused values leave the last accepted one: 101 and -1 come after 0, so 0 stays.
    const Case cases[] = {{50, true, 50}, {0, true, 0}, {101, false, 0}, {-1, false, 0}, {100, true, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(audioSetVolume(c.asked), c.accepted);
        EXPECT_EQ(audioErrorGetCode(), c.accepted ? kAudioOk : kAudioErrorParam);
        EXPECT_EQ(audioGetVolume(), c.after);
    }
    // The volume belongs to the device: full again when it is opened anew.
    ASSERT_TRUE(audioSetVolume(30));
    ASSERT_TRUE(audioFree());
    // Once freed, the volume reads -1 and setting it fails with the not-started code; restarting
    // gives 100 again.
    EXPECT_EQ(audioGetVolume(), -1);
    EXPECT_FALSE(audioSetVolume(50));
    EXPECT_EQ(audioErrorGetCode(), kAudioErrorInit);
    ASSERT_TRUE(audioInit(1, 44100));
    EXPECT_EQ(audioGetVolume(), 100);
}

struct Attributes {
    int freq = 0;
    int volume = 0;
    int pan = 0;
};

// Uses EXPECT rather than ASSERT because it returns a value; on a failure the fields stay 0, which
// makes the caller's checks fail too.
Attributes attributesOf(AudioHandle h)
{
    Attributes a;
    EXPECT_TRUE(audioChannelGetAttributes(h, &a.freq, &a.volume, &a.pan));
    return a;
}

// Waits, a millisecond at a time, until no attribute of the channel slides.
void waitForSlides(AudioHandle h)
{
    // Capped at 5000 tries, about five seconds, so that a slide that never ends fails the later
    // checks instead of hanging the test.
    for (int i = 0; i < 5000 && audioChannelIsSliding(h); ++i) {
        sleepMs(1);
    }
}

TEST_F(AudioTest, SlidesAttributesAlongTheMonotonicClock)
{
    const AudioHandle h = open(1.0);
    ASSERT_NE(h, 0u);
    Attributes a = attributesOf(h);
    EXPECT_EQ(a.freq, 44100);
    EXPECT_EQ(a.volume, 100);
    EXPECT_EQ(a.pan, 0);
    EXPECT_FALSE(audioChannelIsSliding(h));

    const auto start = std::chrono::steady_clock::now();
    // Frequency to 11100, volume to 0 and pan to 100 over 300 ms, all at once.
    ASSERT_TRUE(audioChannelSlideAttributes(h, 11100, 0, 100, 300));
    EXPECT_TRUE(audioChannelIsSliding(h));
    // Halfway through the slide, every attribute must be between its start and its target.
    sleepMs(150);
    // On the way, however late the sleep ended.
    a = attributesOf(h);
    EXPECT_GE(a.freq, 11100);
    EXPECT_LT(a.freq, 44100);
    EXPECT_LT(a.volume, 100);
    EXPECT_GT(a.pan, 0);
    waitForSlides(h);
    // The slide must take its whole 300 ms of monotonic time, not end early.
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.3);
    a = attributesOf(h);
    EXPECT_EQ(a.freq, 11100);
    EXPECT_EQ(a.volume, 0);
    EXPECT_EQ(a.pan, 100);

    // One attribute at a time; 0 ms sets it at once.
    ASSERT_TRUE(audioChannelSlideAttributes(h, kAudioKeepFreq, 40, kAudioKeepPan, 0));
    EXPECT_FALSE(audioChannelIsSliding(h));
    a = attributesOf(h);
    EXPECT_EQ(a.freq, 11100);
    EXPECT_EQ(a.volume, 40);
    EXPECT_EQ(a.pan, 100);

    struct Case {
        int freq;
        int volume;
        int pan;
    };
    // Each row puts one value just outside its range: frequency 99 or 100001, volume 101 or -3,
    // pan 101 or -102. A refusal must leave all three attributes as they were.
    const Case refused[] = {{99, -1, -101}, {100001, -1, -101}, {-1, 101, -101}, {-1, -3, -101}, {-1, -1, 101},
                            {-1, -1, -102}};
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << c.freq << " " << c.volume << " " << c.pan);
        EXPECT_FALSE(audioChannelSlideAttributes(h, c.freq, c.volume, c.pan, 0));
        EXPECT_EQ(audioErrorGetCode(), kAudioErrorParam);
        a = attributesOf(h);
        EXPECT_EQ(a.freq, 11100);
        EXPECT_EQ(a.volume, 40);
        EXPECT_EQ(a.pan, 100);
    }
    // An unknown handle is refused with the handle code, even though its values are in range.
    EXPECT_FALSE(audioChannelSlideAttributes(1234, 1000, -1, -101, 0));
    EXPECT_EQ(audioErrorGetCode(), kAudioErrorHandle);
}

TEST_F(AudioTest, PositionMovesAtTheSlidingPlaybackRate)
{
    const AudioHandle h = open(3.0);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(audioStreamPlay(h, false, true));
    const auto start = std::chrono::steady_clock::now();
    const uint64_t from = audioChannelGetPosition(h);
    // From 44100 down to 4410 frames a second over 400 ms: 9702 frames.
    ASSERT_TRUE(audioChannelSlideAttributes(h, 4410, kAudioKeepVolume, kAudioKeepPan, 400));
    waitForSlides(h);
    sleepMs(100);
    const uint64_t to = audioChannelGetPosition(h);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // After the slide ends, the rate stays at 4410 frames a second for whatever time is left past
    // 400 ms.
    const double expected = 9702.0 + 4410.0 * (wall - 0.4);
    // At full rate the position would be twice as far.
    EXPECT_NEAR(static_cast<double>(to - from) / 4, expected, 900.0);
}

TEST_F(AudioTest, FadeAndStopEndsWithTheChannelHeldWhereItWas)
{
    const AudioHandle h = open(3.0);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(audioStreamPlay(h, false, true));
    sleepMs(20);
    // Volume kAudioFadeAndStop slides the volume to 0 over 50 ms and then stops the channel.
    ASSERT_TRUE(audioChannelSlideAttributes(h, kAudioKeepFreq, kAudioFadeAndStop, kAudioKeepPan, 50));
    EXPECT_TRUE(audioChannelIsSliding(h));
    waitForSlides(h);
    const uint64_t held = audioChannelGetPosition(h);
    // At least 20 ms plus the 50 ms fade must have played: 70 ms is 12348 bytes.
    EXPECT_GE(held, kBytesPerSecond * 70 / 1000);
    EXPECT_EQ(attributesOf(h).volume, 0);
    sleepMs(30);
    EXPECT_EQ(audioChannelGetPosition(h), held);

    // Played again it is silent, and a fade of 0 ms stops it at once.
    ASSERT_TRUE(audioStreamPlay(h, false, true));
    sleepMs(10);
    // A fade of 0 ms stops the channel at once: the position after it must stay fixed, and be past
    // the earlier hold.
    ASSERT_TRUE(audioChannelSlideAttributes(h, kAudioKeepFreq, kAudioFadeAndStop, kAudioKeepPan, 0));
    const uint64_t stopped = audioChannelGetPosition(h);
    EXPECT_GT(stopped, held);
    sleepMs(20);
    EXPECT_EQ(audioChannelGetPosition(h), stopped);
}

TEST_F(AudioTest, LoadsModuleMusicRenderedOnceThrough)
{
    ASSERT_TRUE(fixture::writeSquareMod(dir_.file("square.mod")));
    const std::string mod = dir_.file("square.mod");
    // Ramping and length calculation are both asked for; the length is needed for the first check
    // below.
    const AudioHandle music = audioMusicLoad(mod.c_str(), kAudioMusicRamping | kAudioMusicCalcLength);
    ASSERT_NE(music, 0u);
    const uint64_t length = static_cast<uint64_t>(fixture::kModSeconds * 44100) * 4;
    EXPECT_EQ(audioMusicGetLength(music, true), length);
    // With false, the length counts entries of the order list; the fixture's song has one.
    EXPECT_EQ(audioMusicGetLength(music, false), 1u) << "entries of the order list";
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(audioMusicGetVolume(music, c), 100) << c;
    }
    // Channels 0 to 3 exist; 4 and -1 return -1 with the parameter code.
    EXPECT_EQ(audioMusicGetVolume(music, 4), -1);
    EXPECT_EQ(audioErrorGetCode(), kAudioErrorParam);
    EXPECT_EQ(audioMusicGetVolume(music, -1), -1);

    // The square wave of period 428 is at 7093789.2 / 856 / 32 = 259 Hz: bin 3.
    float bins[kAudioFftBins];
    ASSERT_TRUE(audioChannelSetPosition(music, kBytesPerSecond));
    // A successful read returns the byte size of the bins it filled.
    ASSERT_EQ(audioChannelGetData(music, bins, kAudioDataFft512), static_cast<int>(sizeof bins));
    EXPECT_EQ(std::max_element(bins, bins + kAudioFftBins) - bins, 3);
    EXPECT_GT(bins[3], 0.1f);

    // Without length calculation the length is not known.
    const AudioHandle plain = audioMusicLoad(mod.c_str(), 0);
    ASSERT_NE(plain, 0u);
    // Without kAudioMusicCalcLength the byte length reads UINT64_MAX with the not-available code,
    // while the order count still works.
    EXPECT_EQ(audioMusicGetLength(plain, true), UINT64_MAX);
    EXPECT_EQ(audioErrorGetCode(), kAudioErrorNotAvail);
    EXPECT_EQ(audioMusicGetLength(plain, false), 1u);

    // Streams and music are told apart.
    const AudioHandle stream = open(0.5);
    ASSERT_NE(stream, 0u);
    // A handle of one kind passed to a call for the other is refused with the handle code, or
    // returns UINT64_MAX or -1.
    EXPECT_FALSE(audioStreamPlay(music, false, true));
    EXPECT_EQ(audioErrorGetCode(), kAudioErrorHandle);
    EXPECT_EQ(audioStreamGetLength(music), UINT64_MAX);
    EXPECT_FALSE(audioMusicPlay(stream));
    EXPECT_EQ(audioErrorGetCode(), kAudioErrorHandle);
    EXPECT_EQ(audioMusicGetLength(stream, true), UINT64_MAX);
    EXPECT_EQ(audioMusicGetVolume(stream, 0), -1);
    EXPECT_EQ(audioStreamCreateFile(mod.c_str(), kAudioStreamPrescan), 0u) << "a module is no MP3";
    EXPECT_EQ(audioErrorGetCode(), kAudioErrorFormat);

    writeBytes(dir_.file("text.mod"), std::string(3000, 'x'));
    struct Case {
        std::string path;
        int code;
    };
    // open() above wrote tone.mp3 into this folder; an MP3 is refused as a module with the format
    // code.
    const Case cases[] = {{dir_.file("missing.mod"), kAudioErrorFileOpen},
                          {dir_.file("text.mod"), kAudioErrorFormat},
                          {dir_.file("tone.mp3"), kAudioErrorFormat}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(audioMusicLoad(c.path.c_str(), kAudioMusicCalcLength), 0u);
        EXPECT_EQ(audioErrorGetCode(), c.code);
    }
}

TEST_F(AudioTest, ModuleMusicPlaysToItsEndAndStops)
{
    ASSERT_TRUE(fixture::writeSquareMod(dir_.file("square.mod")));
    const AudioHandle music = audioMusicLoad(dir_.file("square.mod").c_str(), kAudioMusicCalcLength);
    ASSERT_NE(music, 0u);
    const uint64_t length = audioMusicGetLength(music, true);
    endSyncs = 0;
    ASSERT_NE(audioChannelSetSync(music, kAudioSyncEnd, 0, countEnd, nullptr), 0u);
    ASSERT_TRUE(audioMusicPlay(music));
    sleepMs(20);
    EXPECT_GT(audioChannelGetPosition(music), 0u);
    // Jumps to 50 ms before the end while playing.
    ASSERT_TRUE(audioChannelSetPosition(music, length - kBytesPerSecond / 20));
    // Read every millisecond, the position mostly sees the end before the
    // device does: the sync must come all the same, once.
    for (int i = 0; i < 2000 && audioChannelGetPosition(music) < length; ++i) {
        sleepMs(1);
    }
    EXPECT_EQ(audioChannelGetPosition(music), length);
    sleepMs(100);
    EXPECT_EQ(audioChannelGetPosition(music), length);
    // Exactly one end sync, however many times the position was read at the end.
    EXPECT_EQ(endSyncs.load(), 1);
}

TEST_F(AudioTest, ReportsErrorsByCode)
{
    const std::string text = dir_.file("text.mp3");
    writeBytes(text, std::string(100000, 'x'));
    struct Case {
        std::string path;
        int code;
    };
    const Case cases[] = {{dir_.file("missing.mp3"), kAudioErrorFileOpen}, {text, kAudioErrorFormat}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(audioStreamCreateFile(c.path.c_str()), 0u);
        EXPECT_EQ(audioErrorGetCode(), c.code);
    }
    // UINT64_MAX marks a failed position read.
    EXPECT_EQ(audioChannelGetPosition(1234), UINT64_MAX);
    EXPECT_EQ(audioErrorGetCode(), kAudioErrorHandle);
    EXPECT_FALSE(audioStreamPlay(1234, false, true));
    EXPECT_EQ(audioErrorGetCode(), kAudioErrorHandle);
    float bins[kAudioFftBins];
    EXPECT_EQ(audioChannelGetData(1234, bins, kAudioDataFft512), -1);
    EXPECT_EQ(audioErrorGetCode(), kAudioErrorHandle);
    // The bad data flag is reported with the parameter code even on a bad handle, so the flag is
    // checked before the handle.
    EXPECT_EQ(audioChannelGetData(1234, bins, 4096), -1) << "only the spectrum is offered";
    EXPECT_EQ(audioErrorGetCode(), kAudioErrorParam);
    // The fixture already started the library; a second start fails with the already-started code.
    EXPECT_FALSE(audioInit(1, 44100));
    EXPECT_EQ(audioErrorGetCode(), kAudioErrorAlready);
}

// The words of a failure describe that failure, not an earlier one, and a
// call that succeeds leaves none: each step of the table follows the one
// before it.
TEST_F(AudioTest, EachFailureIsDescribedInItsOwnWords)
{
    const std::string text = dir_.file("text.mp3");
    writeBytes(text, std::string(100000, 'x'));
    const std::string missing = dir_.file("missing.mod");
    const AudioHandle stream = open(0.5);
    ASSERT_NE(stream, 0u);
    struct Step {
        const char* what;
        std::function<void()> call;
        int code;
        std::string words;
    };
    // The order matters: each failing step follows another failure, and the successful position
    // read and volume set must clear the text to empty.
    const Step steps[] = {
        {"an MP3 that is not", [&] { audioStreamCreateFile(text.c_str()); }, kAudioErrorFormat,
         text + ": not MPEG audio, or no frame of it decodes"},
        {"a second start", [] { audioInit(1, 44100); }, kAudioErrorAlready,
         "the sound device is already started in this process"},
        {"a missing module", [&] { audioMusicLoad(missing.c_str(), 0); }, kAudioErrorFileOpen,
         missing + ": cannot be opened: No such file or directory"},
        {"a position read", [&] { audioChannelGetPosition(stream); }, kAudioOk, ""},
        {"a bad handle", [] { audioChannelGetPosition(1234); }, kAudioErrorHandle,
         "not a channel of this library, or not of the kind asked for"},
        {"no file name", [] { audioStreamCreateFile(nullptr); }, kAudioErrorFileOpen, "no file name given"},
        {"a position past the end", [&] { audioChannelSetPosition(stream, kBytesPerSecond); }, kAudioErrorPosition,
         "a position outside the stream"},
        {"a volume out of range", [] { audioSetVolume(101); }, kAudioErrorParam, "a value out of its range"},
        {"a volume", [] { audioSetVolume(50); }, kAudioOk, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Return values are ignored; only the error state left by the call is checked.
        step.call();
        EXPECT_EQ(audioErrorGetCode(), step.code);
        EXPECT_EQ(audioErrorText(), step.words);
    }
    // After the library is freed, any call fails with the not-started code and its own words.
    audioFree();
    EXPECT_EQ(audioStreamCreateFile(text.c_str()), 0u);
    EXPECT_EQ(audioErrorGetCode(), kAudioErrorInit);
    EXPECT_STREQ(audioErrorText(), "the sound library is not started");
}

TEST(AudioLibrary, RefusesWorkBeforeInitAndADeviceThatCannotStart)
{
    fixture::TempDir dir;
    fixture::ToneSpec spec;
    ASSERT_TRUE(fixture::writeToneMp3(dir.file("tone.mp3"), spec));
    // No fixture has started the library, so creating a stream fails with the not-started code.
    EXPECT_EQ(audioStreamCreateFile(dir.file("tone.mp3").c_str()), 0u);
    EXPECT_EQ(audioErrorGetCode(), kAudioErrorInit);
    // An unknown driver name makes init fail with the driver code.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(audioInit(1, 44100));
    EXPECT_EQ(audioErrorGetCode(), kAudioErrorDriver);
    // Puts back the dummy driver so that the environment does not go on naming a driver that does
    // not exist.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// SDL's disk output writes what the device plays to a file, at about real
// speed: what is heard can be compared with the decoded stream of a short
// tone.
class AudioOutput : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::ToneSpec spec;
        spec.seconds = 0.25;
        ASSERT_TRUE(fixture::writeToneMp3(path_, spec));
        // The same file is decoded first, so the expected samples come from the decoder the
        // library plays from.
        ASSERT_EQ(decodeMp3File(path_.c_str(), expected_, kAudioMaxStreamBytes), DecodeResult::Ok);
        ASSERT_TRUE(audioInit(1, 44100));
        stream_ = audioStreamCreateFile(path_.c_str());
        ASSERT_NE(stream_, 0u);
    }
    void TearDown() override { audioFree(); }

    // What the device played, once it is closed.
    std::vector<int16_t> heardAfterFree()
    {
        // Frees the library first so that the device has finished writing before its output is
        // read.
        audioFree();
        return disk_.heard();
    }

    fixture::TempDir dir_;
    fixture::DiskAudio disk_;
    // Members are initialised in declaration order, so dir_ must come before path_, whose
    // initialiser uses it.
    std::string path_ = dir_.file("tone.mp3");
    DecodedAudio expected_;
    AudioHandle stream_ = 0;
};

TEST_F(AudioOutput, PlaysTheStreamFromTheSoughtSampleAndLoops)
{
    constexpr size_t kStart = 1000;
    ASSERT_TRUE(audioChannelSetPosition(stream_, kStart * 4));
    ASSERT_TRUE(audioStreamPlay(stream_, false, true));
    uint64_t previous = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        sleepMs(1);
        const uint64_t p = audioChannelGetPosition(stream_);
        // Never behind the last reading, but for the loop back to the start.
        if (p < previous) {
            // A backward step is allowed only when it is more than half the length back, which
            // only the loop to the start produces.
            EXPECT_LT(p, previous - audioStreamGetLength(stream_) / 2) << "query " << i;
        }
        previous = p;
    }
    const std::vector<int16_t> heard = heardAfterFree();

    const size_t frames = static_cast<size_t>(expected_.frameCount());
    // 0.25 s is 11025 frames, so from frame 1000 the rest is 10025 frames, and a further full pass
    // makes 21050 frames, or 42100 samples.
    ASSERT_GT(heard.size(), (frames - kStart + frames) * 2) << "less than one loop was played";
    // From the sought frame to the end, then from the start again.
    for (size_t i = 0; i < frames - kStart + frames; ++i) {
        // The modulo wraps the source frame back to the start after the end, so the output starts
        // at the sought frame and continues through the loop.
        const size_t source = (kStart + i) % frames;
        ASSERT_EQ(heard[i * 2], expected_.samples[source * 2]) << "frame " << i;
        ASSERT_EQ(heard[i * 2 + 1], expected_.samples[source * 2 + 1]) << "frame " << i;
    }
}

TEST_F(AudioOutput, AppliesTheChannelsVolumeAndPan)
{
    constexpr size_t kStart = 1000;
    // Half volume, and to the left only.
    ASSERT_TRUE(audioChannelSlideAttributes(stream_, kAudioKeepFreq, 50, -100, 0));
    ASSERT_TRUE(audioChannelSetPosition(stream_, kStart * 4));
    // No loop: only the part from frame 1000 to the end is played.
    ASSERT_TRUE(audioStreamPlay(stream_, false, false));
    sleepMs(400);
    const std::vector<int16_t> heard = heardAfterFree();

    // 11025 - 1000 = 10025 frames from the sought frame to the end.
    const size_t frames = static_cast<size_t>(expected_.frameCount()) - kStart;
    ASSERT_GE(heard.size(), frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        // The left sample must be within 0.5 of half the source sample, and the right one exactly
        // 0.
        ASSERT_NEAR(heard[i * 2], expected_.samples[(kStart + i) * 2] * 0.5, 0.5) << "frame " << i;
        ASSERT_EQ(heard[i * 2 + 1], 0) << "frame " << i;
    }
}

} // namespace
