#include "host/music_player.h"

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
    return n < 0 ? 0 : (n < kMessageSize ? n : kMessageSize - 1);
}

void onMusicEnd(uint32_t /*sync*/, uint32_t /*channel*/, uint32_t /*data*/, void* /*user*/) {}

void MusicPlayer::load(const char* fileName)
{
    if (audioGetVersion() != kAudioVersion) {
        return;
    }
    if (!audioInit(1, 44100)) {
        const std::string why = std::string("No sound device (") + audioErrorText() +
                                "): SDL_AUDIODRIVER=dummy plays the demo without sound";
        fail("Can't initialize device", why.c_str());
    }
    stream = audioStreamCreateFile(fileName);
    if (stream == 0) {
        // Without its soundtrack the demo has no clock.
        fail("Can't play the file", audioErrorText());
    }
    audioChannelSetSync(stream, kAudioSyncEnd, 0, onMusicEnd, nullptr);
}

void MusicPlayer::play()
{
    if (stream != 0) {
        audioStreamPlay(stream, false, true);
    }
}

void MusicPlayer::enableSync(float step)
{
    syncToMusic = 1;
    seekStep = step;
}

void MusicPlayer::seek(float t)
{
    const float target = t + static_cast<float>(seekOffset);
    // Kept in 64 bits: a detour through a float would round positions past
    // 2^24 bytes (a minute and a half) to a neighbouring sample.
    audioChannelSetPosition(channel(), audioChannelSeconds2Bytes(channel(), target));
}

void MusicPlayer::seekTo(float target)
{
    position = static_cast<uint32_t>(audioChannelSeconds2Bytes(channel(), target));
    audioChannelSetPosition(channel(), position);
}

float MusicPlayer::getTime(float t)
{
    position = static_cast<uint32_t>(audioChannelGetPosition(channel()));
    if (seekBackFlag == 1) {
        const float back = t - seekStep;
        seekBackFlag = 0;
        seekTo(back > 0.0f ? back : 0.0f);
    }
    if (seekForwardFlag == 1) {
        seekForwardFlag = 0;
        seekTo(t + seekStep);
    }
    return static_cast<float>(audioChannelBytes2Seconds(channel(), position));
}

void MusicPlayer::stop() { audioStop(); }

void MusicPlayer::fail(const char* message, const char* detail)
{
    char text[kMessageSize];
    formatMessage(text, "Error(%d): %s\n", audioErrorGetCode(), message);
    showMessage("Bass error!", text, detail);
    audioFree();
    exitProcess(1);
}
