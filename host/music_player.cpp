/*
 * Wraps the sound library so the soundtrack can serve as the demo clock. load or
 * loadWithModuleFallback must come first; each starts the library and opens either a stream or
 * module music. channel() picks whichever of the two is open. play, the seeks, getTime,
 * getSpectrum and the fades all act on that one channel. getTime also consumes the Left and Right
 * flags that the window procedure sets. Any unrecoverable library error goes through fail, which
 * frees the library and exits.
 */
#include "host/music_player.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "host/key_flags.h"
#include "platform/audio.h"
#include "platform/process.h"
#include "sequencer/message.h"

namespace {
constexpr int kMessageSize = 80;
}

int formatMessage(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, kMessageSize, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would need, so it is clamped to what fits: a
    // 100-character message returns 79, and an encoding error returns 0.
    return n < 0 ? 0 : (n < kMessageSize ? n : kMessageSize - 1);
}

void onMusicEnd(uint32_t /*sync*/, uint32_t /*channel*/, uint32_t /*data*/, void* /*user*/) {}

bool MusicPlayer::startLibrary()
{
    // A library whose version differs from the one built against is not used at all, and the
    // caller then opens nothing.
    if (audioGetVersion() != kAudioVersion) {
        return false;
    }
    if (!audioInit(1, 44100)) {
        // Only a device that cannot start is helped by the dummy driver; a
        // device an earlier player still holds is a cause of its own.
        const std::string why = audioErrorGetCode() == kAudioErrorDriver
                                    ? std::string("No sound device (") + audioErrorText() +
                                          "): SDL_AUDIODRIVER=dummy plays the demo without sound"
                                    : std::string("Cannot start the sound: ") + audioErrorText();
        // fail never returns, so reaching the return below means the device started.
        fail("Can't initialize device", why.c_str());
    }
    return true;
}

void MusicPlayer::load(const char* fileName)
{
    if (!startLibrary()) {
        return;
    }
    stream = audioStreamCreateFile(fileName);
    if (stream == 0) {
        // Without its soundtrack the demo has no clock.
        fail("Can't play the file", audioErrorText());
    }
    // The end sync is set on the stream handle itself, since load opens no module music.
    audioChannelSetSync(stream, kAudioSyncEnd, 0, onMusicEnd, nullptr);
}

void MusicPlayer::loadWithModuleFallback(const char* fileName)
{
    if (!startLibrary()) {
        return;
    }
    // If the file does not open as a stream, the same file is tried again as module music.
    stream = audioStreamCreateFile(fileName, kAudioStreamPrescan);
    if (stream == 0) {
        music = audioMusicLoad(fileName, kAudioMusicRamping | kAudioMusicCalcLength);
        if (music == 0) {
            fail("Can't play the file", audioErrorText());
        }
    }
    // channel() yields the stream when one opened, otherwise the module music.
    audioChannelSetSync(channel(), kAudioSyncEnd, 0, onMusicEnd, nullptr);
    if (music != 0) {
        // The channels are counted by asking for each index's volume until the query answers -1.
        while (audioMusicGetVolume(music, moduleChannels) != -1) {
            ++moduleChannels;
        }
        // This is the module's length in bytes, narrowed to 32 bits.
        moduleLength = static_cast<uint32_t>(audioMusicGetLength(music, true));
    }
}

void MusicPlayer::play()
{
    if (stream != 0) {
        audioStreamPlay(stream, false, true);
    } else {
        audioMusicPlay(music);
    }
}

void MusicPlayer::enableSync(float step)
{
    syncToMusic = 1;
    seekStep = step;
}

void MusicPlayer::seek(float t)
{
    // The key seeks leave seekOffset at 0, so the target here is t itself.
    const float target = t + static_cast<float>(seekOffset);
    // Kept in 64 bits: a detour through a float would round positions past
    // 2^24 bytes (a minute and a half) to a neighbouring sample.
    audioChannelSetPosition(channel(), audioChannelSeconds2Bytes(channel(), target));
}

void MusicPlayer::seekTo(float target)
{
    // position is set to the target, so the getTime that called this returns the seek target and
    // not the position read before the seek.
    position = static_cast<uint32_t>(audioChannelSeconds2Bytes(channel(), target));
    audioChannelSetPosition(channel(), position);
}

float MusicPlayer::getTime(float t)
{
    // Read first: with no key pending, this is the position getTime converts and returns.
    position = static_cast<uint32_t>(audioChannelGetPosition(channel()));
    if (seekBackFlag == 1) {
        const float back = t - seekStep;
        seekBackFlag = 0;
        // Clamped at 0: with t = 0.4 and a step of 1, the target is 0, not -0.6.
        seekTo(back > 0.0f ? back : 0.0f);
    }
    if (seekForwardFlag == 1) {
        // When Left and Right are both pending, Right seeks from the same t last, so its target
        // wins.
        seekForwardFlag = 0;
        seekTo(t + seekStep);
    }
    return static_cast<float>(audioChannelBytes2Seconds(channel(), position));
}

void MusicPlayer::stop() { audioStop(); }

bool MusicPlayer::setVolume(int volume) { return audioSetVolume(volume); }

void MusicPlayer::getSpectrum(float* bins)
{
    // A negative result means the data could not be read, and the caller then gets silence rather
    // than stale bins.
    if (audioChannelGetData(channel(), bins, kAudioDataFft512) < 0) {
        std::fill(bins, bins + kAudioFftBins, 0.0f);
    }
}

void MusicPlayer::fadeOut()
{
    // The music slows down and drops in pitch; the volume follows for the
    // last 200 ms, and both slides end together.
    if (audioChannelSlideAttributes(channel(), 1000, kAudioKeepVolume, kAudioKeepPan, 500)) {
        // This waits 300 ms of the 500 ms slide. The 200 ms volume fade that starts next then ends
        // together with the frequency slide.
        sleepMilliseconds(300);
    }
    // This runs whether or not the slide started, so the library is freed in both cases.
    fadeOutQuick();
}

void MusicPlayer::fadeOutQuick()
{
    audioChannelSlideAttributes(channel(), kAudioKeepFreq, kAudioFadeAndStop, kAudioKeepPan, 200);
    // The wait polls every millisecond until the fade has stopped, so the library is not freed
    // while the fade is still playing.
    while (audioChannelIsSliding(channel())) {
        sleepMilliseconds(1);
    }
    audioFree();
}

void MusicPlayer::fail(const char* message, const char* detail)
{
    char text[kMessageSize];
    // The error code is read before audioFree, which follows.
    formatMessage(text, "Error(%d): %s\n", audioErrorGetCode(), message);
    showMessage("Bass error!", text, detail);
    // The library is freed before the process exits.
    audioFree();
    exitProcess(1);
}
