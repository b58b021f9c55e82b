#include "platform/audio.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/alsa_messages.h"
#include "platform/file_error.h"
#include "platform/mp3_decoder.h"

namespace {

// Frames per refill of the device: about 23 ms at 44.1 kHz, the step by
// which a position taken from the device alone would move.
constexpr int kDeviceFrames = 1024;

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Stream {
    DecodedAudio audio;
    uint64_t length = 0; // frames

    // Everything below is shared with the sound thread, under Library::lock.
    bool playing = false;
    bool loop = false;
    // Where the device reads next: a frame and, when the rates differ, the
    // fraction of the way to the next one (32-bit fixed point).
    uint64_t readFrame = 0;
    uint32_t phase = 0;

    // The clock counts frames since `base`, the position at the last start
    // or move: `played` frames have been handed to the device; at `anchorNs`
    // the clock stood at `anchor`, and it may not pass `limit`, the end of
    // what the device holds. `reported` keeps it from going back.
    uint64_t base = 0;
    uint64_t played = 0;
    uint64_t anchor = 0;
    int64_t anchorNs = 0;
    uint64_t limit = 0;
    uint64_t reported = 0;
    uint64_t lapsSeen = 0;

    AudioSyncProc endProc = nullptr;
    void* endUser = nullptr;
    uint32_t endSync = 0;
};

struct Library {
    std::mutex lock;
    bool initialised = false;
    SDL_AudioDeviceID device = 0;
    int deviceRate = 0;
    // The output keeps no real time (SDL's dummy driver): the monotonic
    // clock alone drives positions.
    bool freeClock = false;
    std::map<AudioHandle, std::unique_ptr<Stream>> streams;
    AudioHandle nextHandle = 1;
    uint32_t nextSync = 1;
    int error = kAudioOk;
    std::string errorText;
};

// Never destroyed: the sound thread may still run while the process exits.
Library& lib()
{
    static Library* instance = new Library;
    return *instance;
}

bool fail(int code)
{
    lib().error = code;
    return false;
}

Stream* find(AudioHandle h)
{
    auto it = lib().streams.find(h);
    return it == lib().streams.end() ? nullptr : it->second.get();
}

// Runs op on the stream under the lock, or records a bad handle and gives
// `bad`.
template <typename T, typename Op>
T withStream(AudioHandle h, T bad, Op op)
{
    Library& l = lib();
    std::lock_guard<std::mutex> guard(l.lock);
    Stream* s = find(h);
    if (s == nullptr) {
        l.error = kAudioErrorHandle;
        return bad;
    }
    l.error = kAudioOk;
    return op(*s);
}

// The clock in frames since `base`, without wrapping. Caller holds the lock.
uint64_t clockFrames(Stream& s, int64_t now)
{
    if (!s.playing) {
        return s.reported;
    }
    const double elapsed = static_cast<double>(now - s.anchorNs) * 1e-9 * s.audio.rate;
    uint64_t u = s.anchor + (elapsed > 0.0 ? static_cast<uint64_t>(elapsed) : 0);
    if (!lib().freeClock && u > s.limit) {
        u = s.limit;
    }
    if (u < s.reported) {
        u = s.reported;
    }
    s.reported = u;
    return u;
}

// The position in frames for a clock reading; a stream that does not loop
// stops at its end.
uint64_t positionOf(Stream& s, uint64_t u)
{
    const uint64_t p = s.base + u;
    if (p < s.length) {
        return p;
    }
    if (s.loop) {
        return p % s.length;
    }
    s.playing = false;
    return s.length;
}

// Restarts the clock at a frame. Caller holds the lock.
void restartAt(Stream& s, uint64_t frame, int64_t now)
{
    s.readFrame = frame;
    s.phase = 0;
    s.base = frame;
    s.played = 0;
    s.anchor = 0;
    s.anchorNs = now;
    s.limit = 0;
    s.reported = 0;
    s.lapsSeen = 0;
}

// Copies `frames` device frames of the stream into out, mixing nothing: the
// demo plays one stream at a time, and the first playing one is heard.
// Returns true when the stream passed its end.
bool render(Stream& s, int16_t* out, int frames, int deviceRate)
{
    bool passedEnd = false;
    int done = 0;
    const int16_t* pcm = s.audio.samples.data();
    if (s.audio.rate == deviceRate) {
        while (done < frames && s.playing) {
            const uint64_t left = s.length - s.readFrame;
            const int n = static_cast<int>(left < static_cast<uint64_t>(frames - done) ? left : frames - done);
            std::memcpy(out + done * 2, pcm + s.readFrame * 2, static_cast<size_t>(n) * 4);
            done += n;
            s.readFrame += static_cast<uint64_t>(n);
            s.played += static_cast<uint64_t>(n);
            if (s.readFrame == s.length) {
                passedEnd = true;
                s.readFrame = 0;
                s.playing = s.loop;
            }
        }
    } else {
        // Linear interpolation between neighbouring frames.
        const uint64_t step = (static_cast<uint64_t>(s.audio.rate) << 32) / static_cast<uint64_t>(deviceRate);
        while (done < frames && s.playing) {
            const uint64_t next = s.readFrame + 1 < s.length ? s.readFrame + 1 : (s.loop ? 0 : s.readFrame);
            const int64_t w = s.phase;
            for (int c = 0; c < 2; ++c) {
                const int64_t a = pcm[s.readFrame * 2 + c];
                const int64_t b = pcm[next * 2 + c];
                out[done * 2 + c] = static_cast<int16_t>(a + (((b - a) * w) >> 32));
            }
            ++done;
            const uint64_t advance = static_cast<uint64_t>(s.phase) + step;
            s.phase = static_cast<uint32_t>(advance);
            const uint64_t whole = advance >> 32;
            s.readFrame += whole;
            s.played += whole;
            if (s.readFrame >= s.length) {
                passedEnd = true;
                s.readFrame %= s.length;
                s.playing = s.loop;
            }
        }
    }
    if (done < frames) {
        std::memset(out + done * 2, 0, static_cast<size_t>(frames - done) * 4);
    }
    return passedEnd;
}

void SDLCALL fillDevice(void* /*user*/, Uint8* bytes, int len)
{
    Library& l = lib();
    auto* out = reinterpret_cast<int16_t*>(bytes);
    const int frames = len / 4;
    std::memset(bytes, 0, static_cast<size_t>(len));

    struct Due {
        AudioSyncProc proc;
        uint32_t sync;
        AudioHandle handle;
        void* user;
    };
    Due due[8];
    int dueCount = 0;
    {
        std::lock_guard<std::mutex> guard(l.lock);
        const int64_t now = nowNs();
        bool heard = false;
        for (auto& [handle, stream] : l.streams) {
            Stream& s = *stream;
            if (!s.playing) {
                continue;
            }
            bool passedEnd = false;
            if (l.freeClock) {
                const uint64_t u = clockFrames(s, now);
                const uint64_t laps = (s.base + u) / s.length;
                passedEnd = laps > s.lapsSeen;
                s.lapsSeen = laps;
                positionOf(s, u);
            } else if (!heard) {
                heard = true;
                // The clock stands where this buffer starts and moves through
                // it in real time until the next refill.
                s.anchor = s.played;
                s.anchorNs = now;
                passedEnd = render(s, out, frames, l.deviceRate);
                s.limit = s.played;
            }
            if (passedEnd && s.endProc != nullptr && dueCount < 8) {
                due[dueCount++] = Due{s.endProc, s.endSync, handle, s.endUser};
            }
        }
    }
    // Outside the lock, so a sync procedure may call the library.
    for (int i = 0; i < dueCount; ++i) {
        due[i].proc(due[i].sync, due[i].handle, 0, due[i].user);
    }
}

} // namespace

int audioGetVersion() { return kAudioVersion; }

bool audioInit(int /*device*/, int frequency)
{
    Library& l = lib();
    if (l.initialised) {
        return fail(kAudioErrorAlready);
    }
    silenceAlsaMessages();
    if (frequency <= 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        l.errorText = frequency <= 0 ? "no sound at a rate of 0" : SDL_GetError();
        return fail(kAudioErrorDriver);
    }
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = fillDevice;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to the device's own format.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        l.errorText = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(kAudioErrorDriver);
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    {
        std::lock_guard<std::mutex> guard(l.lock);
        l.device = device;
        l.deviceRate = have.freq;
        l.freeClock = driver != nullptr && std::strcmp(driver, "dummy") == 0;
        l.initialised = true;
    }
    SDL_PauseAudioDevice(device, 0);
    l.error = kAudioOk;
    return true;
}

bool audioFree()
{
    Library& l = lib();
    if (!l.initialised) {
        return fail(kAudioErrorInit);
    }
    // Closing waits for the sound thread to end.
    SDL_CloseAudioDevice(l.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard<std::mutex> guard(l.lock);
    l.device = 0;
    l.streams.clear();
    l.initialised = false;
    l.error = kAudioOk;
    return true;
}

bool audioStop()
{
    Library& l = lib();
    if (!l.initialised) {
        return fail(kAudioErrorInit);
    }
    std::lock_guard<std::mutex> guard(l.lock);
    const int64_t now = nowNs();
    for (auto& entry : l.streams) {
        Stream& s = *entry.second;
        if (s.playing) {
            // Holds the position reached.
            const uint64_t p = positionOf(s, clockFrames(s, now));
            s.playing = false;
            restartAt(s, p < s.length ? p : 0, now);
        }
    }
    l.error = kAudioOk;
    return true;
}

int audioErrorGetCode() { return lib().error; }

const char* audioErrorText() { return lib().errorText.c_str(); }

AudioHandle audioStreamCreateFile(const char* path)
{
    Library& l = lib();
    if (!l.initialised) {
        fail(kAudioErrorInit);
        return 0;
    }
    if (path == nullptr) {
        fail(kAudioErrorFileOpen);
        return 0;
    }
    auto stream = std::make_unique<Stream>();
    switch (decodeMp3File(path, stream->audio, kAudioMaxStreamBytes)) {
    case Mp3Result::Ok: break;
    case Mp3Result::FileOpen:
        l.errorText = openFailure(path, errno);
        fail(kAudioErrorFileOpen);
        return 0;
    case Mp3Result::Format:
        l.errorText = std::string(path) + ": not MPEG audio, or no frame of it decodes";
        fail(kAudioErrorFormat);
        return 0;
    case Mp3Result::TooLong:
        l.errorText = std::string(path) + ": too long: its sound would pass " +
                      std::to_string(kAudioMaxStreamBytes >> 20) + " MiB decoded";
        fail(kAudioErrorMemory);
        return 0;
    }
    stream->length = stream->audio.frameCount();
    std::lock_guard<std::mutex> guard(l.lock);
    const AudioHandle h = l.nextHandle++;
    l.streams.emplace(h, std::move(stream));
    l.error = kAudioOk;
    return h;
}

bool audioStreamPlay(AudioHandle h, bool flush, bool loop)
{
    if (!lib().initialised) {
        return fail(kAudioErrorStart);
    }
    return withStream(h, false, [&](Stream& s) {
        const int64_t now = nowNs();
        uint64_t from = s.playing ? positionOf(s, clockFrames(s, now)) : s.base + s.reported;
        if (flush || from >= s.length) {
            from = 0;
        }
        restartAt(s, from, now);
        s.loop = loop;
        s.playing = true;
        return true;
    });
}

uint64_t audioStreamGetLength(AudioHandle h)
{
    return withStream(h, UINT64_MAX, [](Stream& s) { return s.length * 4; });
}

uint32_t audioChannelSetSync(AudioHandle h, uint32_t type, uint64_t /*param*/, AudioSyncProc proc, void* user)
{
    if (type != kAudioSyncEnd || proc == nullptr) {
        fail(kAudioErrorUnknown);
        return 0;
    }
    return withStream(h, 0u, [&](Stream& s) {
        s.endProc = proc;
        s.endUser = user;
        s.endSync = lib().nextSync++;
        return s.endSync;
    });
}

uint64_t audioChannelGetPosition(AudioHandle h)
{
    return withStream(h, UINT64_MAX, [](Stream& s) {
        if (!s.playing) {
            const uint64_t p = s.base + s.reported;
            return (p < s.length ? p : s.length) * 4;
        }
        return positionOf(s, clockFrames(s, nowNs())) * 4;
    });
}

bool audioChannelSetPosition(AudioHandle h, uint64_t bytes)
{
    return withStream(h, false, [bytes](Stream& s) {
        if (bytes / 4 >= s.length) {
            lib().error = kAudioErrorPosition;
            return false;
        }
        restartAt(s, bytes / 4, nowNs());
        return true;
    });
}

uint64_t audioChannelSeconds2Bytes(AudioHandle h, double seconds)
{
    return withStream(h, UINT64_MAX, [seconds](Stream& s) -> uint64_t {
        if (!(seconds > 0.0)) {
            return 0;
        }
        const double frames = seconds * s.audio.rate;
        if (frames >= 9.0e15) {
            return UINT64_MAX / 4 * 4;
        }
        // A time that names a whole frame may come out a hair below it.
        const double nearest = std::nearbyint(frames);
        const double whole = std::fabs(frames - nearest) < 1e-6 ? nearest : std::floor(frames);
        return static_cast<uint64_t>(whole) * 4;
    });
}

double audioChannelBytes2Seconds(AudioHandle h, uint64_t bytes)
{
    return withStream(h, -1.0, [bytes](Stream& s) { return static_cast<double>(bytes / 4) / s.audio.rate; });
}
