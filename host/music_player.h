#pragma once

#include <cstdint>

// Plays the soundtrack, looping, and serves as the demo's clock: the music
// position in seconds is the time at which each frame is drawn. It also
// carries out the Left and Right keys, which move the music, and with it
// the picture, by one seek step.
class MusicPlayer {
public:
    uint32_t music = 0;  // module music, opened only by loadWithModuleFallback
    uint32_t stream = 0; // the soundtrack
    uint32_t position = 0; // bytes: the low 32 bits of the last position read or set
    uint8_t syncToMusic = 0;
    // Whole seconds added to the target of seek; the key seeks leave it at 0.
    uint32_t seekOffset = 0;
    float seekStep = 1.0f;
    // Of the module in `music`: its channels, and its length in bytes of
    // 44.1 kHz 16-bit stereo; 0 without one.
    int moduleChannels = 0;
    uint32_t moduleLength = 0;

    MusicPlayer() = default;

    // Starts the sound library and opens the file as a stream. A device
    // that cannot start, or a file that cannot be opened or decoded, ends
    // the program through fail, with the cause and the way out on standard
    // error.
    void load(const char* fileName);
    // As load, but a file that is not an MP3 is loaded as module music
    // (MOD, S3M, XM, IT, ...) into `music`, which plays once through. A
    // file that is neither ends the program through fail.
    void loadWithModuleFallback(const char* fileName);
    // Starts playback: the stream looping at its end, else the music.
    void play();
    // Makes the player the demo clock, with `step` seconds per arrow key.
    void enableSync(float step);
    // Moves the music to t + seekOffset seconds.
    void seek(float t);
    // The music position in seconds, after carrying out a pending Left
    // (back to t - seekStep, not below 0) or Right (to t + seekStep) key,
    // Left first; t is the time of the frame on screen.
    float getTime(float t);
    // Stops all output.
    void stop();
    // The master volume, 0 (silent) to 100 (full), linear in amplitude;
    // false, changing nothing, outside that range or before load.
    bool setVolume(int volume);
    // 256 magnitudes of the next 512 samples of the channel (bin k at
    // k x 44100 / 512 Hz; a full-scale sine centred on a bin gives 1.0);
    // all 0 without a channel.
    void getSpectrum(float* bins);
    // Slows the music down over half a second to 1000 samples a second,
    // its pitch falling with it, fades it to silence over the last 200 ms
    // and stops it, waits for that, then frees the library.
    void fadeOut();
    // Fades the music out over 200 ms, waits, then frees the library.
    // Both return at once without a channel.
    void fadeOutQuick();
    // Shows "Error(code): message" with the library's error code, frees the
    // library and ends the program with status 1. `detail`, when given, is
    // one more line on standard error: which file, why, what to do.
    [[noreturn]] void fail(const char* message, const char* detail = nullptr);

    uint32_t channel() const { return stream != 0 ? stream : music; }

private:
    // False when the library is not the one expected: no sound at all.
    bool startLibrary();
    void seekTo(float target);
};

// The end-of-stream sync procedure: nothing to do, the stream loops.
void onMusicEnd(uint32_t sync, uint32_t channel, uint32_t data, void* user);

// printf into a buffer of 80 characters, terminator included, cutting what
// does not fit; returns the length written.
int formatMessage(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
