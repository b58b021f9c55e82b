#include "platform/audio.h"

#include <SDL.h>
#include <kiss_fftr.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <string>
#include <utility>

#include "platform/alsa_messages.h"
#include "platform/file_error.h"
#include "platform/module_decoder.h"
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

// A value that slides linearly from `from` at startNs to `to` at endNs and
// holds `to` after.
struct Slide {
    double from = 0.0;
    double to = 0.0;
    int64_t startNs = 0;
    int64_t endNs = 0;

    double at(int64_t t) const
    {
        if (t >= endNs) {
            return to;
        }
        if (t <= startNs) {
            return from;
        }
        return from + (to - from) * static_cast<double>(t - startNs) / static_cast<double>(endNs - startNs);
    }
    bool running(int64_t t) const { return t < endNs; }
    void start(double target, int64_t now, int64_t end)
    {
        from = at(now);
        to = target;
        startNs = now;
        endNs = end;
    }
    // The area under the value from a to b, in value x seconds: frames
    // played, for a playback rate. Taken as `from` before the start.
    double integral(int64_t a, int64_t b) const { return (area(b) - area(a)) * 1e-9; }

private:
    double area(int64_t t) const
    {
        if (t <= startNs) {
            return from * static_cast<double>(t - startNs);
        }
        const int64_t ramp = std::min(t, endNs) - startNs;
        return (from + at(t)) * 0.5 * static_cast<double>(ramp) + to * static_cast<double>(t - std::min(t, endNs));
    }
};

// A channel: an MP3 stream or module music, decoded in full.
struct Stream {
    DecodedAudio audio;
    uint64_t length = 0; // frames
    bool isMusic = false;
    bool musicLength = false; // the playing length was asked for at load
    ModuleInfo module;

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
    // Stopped at its end by the clock: the end sync is due at the next refill.
    bool endDue = false;

    AudioSyncProc endProc = nullptr;
    void* endUser = nullptr;
    uint32_t endSync = 0;

    // Playback rate (Hz), volume (0 to 100) and pan (-100 to 100).
    Slide freq;
    Slide volume;
    Slide pan;
    bool stopAtFadeEnd = false;
};

constexpr int kFftFrames = 512;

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
    // The last call's outcome, and for a failure its cause in words.
    int error = kAudioOk;
    int masterVolume = 100;
    // Made on the first spectrum and kept: a spectrum allocates nothing.
    kiss_fftr_cfg fft = nullptr;
    float hann[kFftFrames] = {};
    std::string errorText;
};

// Never destroyed: the sound thread may still run while the process exits.
Library& lib()
{
    static Library* instance = new Library;
    return *instance;
}

// What a code means, for a failure that has no words of its own.
const char* describe(int code)
{
    switch (code) {
    case kAudioOk: return "";
    case kAudioErrorMemory: return "not enough memory";
    case kAudioErrorFileOpen: return "the file cannot be opened";
    case kAudioErrorDriver: return "no sound output can be started";
    case kAudioErrorHandle: return "not a channel of this library, or not of the kind asked for";
    case kAudioErrorPosition: return "a position outside the stream";
    case kAudioErrorInit: return "the sound library is not started";
    case kAudioErrorStart: return "nothing plays before the sound library is started";
    case kAudioErrorAlready: return "the sound device is already started in this process";
    case kAudioErrorParam: return "a value out of its range";
    case kAudioErrorNotAvail: return "the channel does not know what was asked";
    case kAudioErrorFormat: return "not of the kind asked for, or cannot be decoded";
    default: return "an unknown failure";
    }
}

// Records a call's outcome: its code and, for a failure, its cause (the
// code's meaning unless told), so that the words always describe the last
// call and never an earlier failure.
void record(int code, std::string text = {})
{
    Library& l = lib();
    l.error = code;
    if (text.empty()) {
        l.errorText = describe(code);
    } else {
        l.errorText = std::move(text);
    }
}

bool fail(int code, std::string text = {})
{
    record(code, std::move(text));
    return false;
}

Stream* find(AudioHandle h)
{
    auto it = lib().streams.find(h);
    return it == lib().streams.end() ? nullptr : it->second.get();
}

void hold(Stream& s, int64_t at, int64_t now);

// Carries out a fade-and-stop whose slide is over. Caller holds the lock.
void settle(Stream& s, int64_t now)
{
    if (s.stopAtFadeEnd && !s.volume.running(now)) {
        s.stopAtFadeEnd = false;
        if (s.playing) {
            hold(s, s.volume.endNs, now);
        }
    }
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
        record(kAudioErrorHandle);
        return bad;
    }
    record(kAudioOk);
    settle(*s, nowNs());
    return op(*s);
}

// The clock in frames since `base`, without wrapping. Caller holds the lock.
uint64_t clockFrames(Stream& s, int64_t now)
{
    if (!s.playing) {
        return s.reported;
    }
    const double elapsed = s.freq.integral(s.anchorNs, now);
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
    s.endDue = s.endDue || s.playing;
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

// Stops the stream, holding the position it had at `at`. Caller holds the
// lock.
void hold(Stream& s, int64_t at, int64_t now)
{
    const uint64_t p = positionOf(s, clockFrames(s, at));
    s.playing = false;
    restartAt(s, p < s.length ? p : 0, now);
}

// The position in frames now, playing or not. Caller holds the lock.
uint64_t currentFrame(Stream& s, int64_t now)
{
    if (!s.playing) {
        const uint64_t p = s.base + s.reported;
        return p < s.length ? p : s.length;
    }
    return positionOf(s, clockFrames(s, now));
}

// The time of device frame i of a buffer that starts to play at `now`.
int64_t frameTime(int64_t now, int i, int deviceRate)
{
    return now + static_cast<int64_t>(i) * 1000000000 / deviceRate;
}

// Scales the frames by the channel's volume and pan, each at the time its
// frame plays.
void applyVolumeAndPan(const Stream& s, int16_t* out, int frames, int deviceRate, int64_t now)
{
    if (!s.volume.running(now) && s.volume.to == 100.0 && !s.pan.running(now) && s.pan.to == 0.0) {
        return;
    }
    for (int i = 0; i < frames; ++i) {
        const int64_t t = frameTime(now, i, deviceRate);
        const double v = s.volume.at(t) / 100.0;
        const double p = s.pan.at(t) / 100.0;
        const double gain[2] = {v * std::min(1.0, 1.0 - p), v * std::min(1.0, 1.0 + p)};
        for (int c = 0; c < 2; ++c) {
            out[i * 2 + c] = static_cast<int16_t>(std::lrint(out[i * 2 + c] * gain[c]));
        }
    }
}

// Copies `frames` device frames of the stream into out, mixing nothing: the
// demo plays one stream at a time, and the first playing one is heard. The
// buffer starts to play at `now`. Returns true when the stream passed its
// end.
bool render(Stream& s, int16_t* out, int frames, int deviceRate, int64_t now)
{
    bool passedEnd = false;
    int done = 0;
    const int16_t* pcm = s.audio.samples.data();
    if (!s.freq.running(now) && s.freq.to == deviceRate) {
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
        // Linear interpolation between neighbouring frames, stepping through
        // the stream at the playback rate of each device frame's time, so a
        // sliding rate bends the pitch smoothly within a buffer.
        while (done < frames && s.playing) {
            const double rate = s.freq.at(frameTime(now, done, deviceRate));
            const auto step = static_cast<uint64_t>(rate / deviceRate * 4294967296.0);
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
    applyVolumeAndPan(s, out, done, deviceRate, now);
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
            settle(s, now);
            bool passedEnd = false;
            if (s.playing && l.freeClock) {
                const uint64_t u = clockFrames(s, now);
                if (s.loop) {
                    const uint64_t laps = (s.base + u) / s.length;
                    passedEnd = laps > s.lapsSeen;
                    s.lapsSeen = laps;
                }
                positionOf(s, u);
            } else if (s.playing && !heard) {
                heard = true;
                // The clock stands where this buffer starts and moves through
                // it in real time until the next refill.
                s.anchor = s.played;
                s.anchorNs = now;
                passedEnd = render(s, out, frames, l.deviceRate, now);
                s.limit = s.played;
            }
            // Also when a position query saw the end first.
            passedEnd = std::exchange(s.endDue, false) || passedEnd;
            if (passedEnd && s.endProc != nullptr && dueCount < 8) {
                due[dueCount++] = Due{s.endProc, s.endSync, handle, s.endUser};
            }
        }
        if (l.masterVolume != 100) {
            for (int i = 0; i < frames * 2; ++i) {
                out[i] = static_cast<int16_t>(out[i] * l.masterVolume / 100);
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
        return fail(kAudioErrorDriver, frequency <= 0 ? "no sound at a rate of 0" : SDL_GetError());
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
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(kAudioErrorDriver, std::move(why));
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
    record(kAudioOk);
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
    l.masterVolume = 100;
    record(kAudioOk);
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
            hold(s, now, now);
        }
    }
    record(kAudioOk);
    return true;
}

int audioErrorGetCode() { return lib().error; }

const char* audioErrorText() { return lib().errorText.c_str(); }

bool audioSetVolume(int volume)
{
    Library& l = lib();
    if (!l.initialised) {
        return fail(kAudioErrorInit);
    }
    if (volume < 0 || volume > 100) {
        return fail(kAudioErrorParam);
    }
    std::lock_guard<std::mutex> guard(l.lock);
    l.masterVolume = volume;
    record(kAudioOk);
    return true;
}

int audioGetVolume()
{
    Library& l = lib();
    if (!l.initialised) {
        fail(kAudioErrorInit);
        return -1;
    }
    record(kAudioOk);
    return l.masterVolume;
}

namespace {

// Decodes a file into a new channel with `decode`; records the failure,
// with its cause in words (`notDecodable` when the file is not of the kind
// asked for), and gives 0, or gives the channel's handle.
template <typename Decode>
AudioHandle openChannel(const char* path, const char* notDecodable, Decode decode)
{
    Library& l = lib();
    if (!l.initialised) {
        fail(kAudioErrorInit);
        return 0;
    }
    if (path == nullptr) {
        fail(kAudioErrorFileOpen, "no file name given");
        return 0;
    }
    std::unique_ptr<Stream> stream;
    DecodeResult result = DecodeResult::NoMemory;
    // Running out of memory while decoding is a refusal of the file like
    // any other, not the end of the program.
    try {
        stream = std::make_unique<Stream>();
        result = decode(*stream);
    } catch (const std::bad_alloc&) {
        stream.reset();
    }
    switch (result) {
    case DecodeResult::Ok: break;
    case DecodeResult::FileOpen:
        fail(kAudioErrorFileOpen, openFailure(path, errno));
        return 0;
    case DecodeResult::Format:
        fail(kAudioErrorFormat, std::string(path) + ": " + notDecodable);
        return 0;
    case DecodeResult::TooLong:
        fail(kAudioErrorMemory, std::string(path) + ": too long: its sound would pass " +
                                    std::to_string(kAudioMaxStreamBytes >> 20) + " MiB decoded");
        return 0;
    case DecodeResult::NoMemory:
        fail(kAudioErrorMemory, std::string(path) + ": its decoded sound does not fit in the memory at hand");
        return 0;
    }
    Stream& s = *stream;
    s.length = s.audio.frameCount();
    s.freq.from = s.freq.to = s.audio.rate;
    s.volume.from = s.volume.to = 100.0;
    std::lock_guard<std::mutex> guard(l.lock);
    const AudioHandle h = l.nextHandle++;
    l.streams.emplace(h, std::move(stream));
    record(kAudioOk);
    return h;
}

// Runs op on a channel of the kind asked for; a channel of the other kind
// is a bad handle.
template <typename T, typename Op>
T withKind(AudioHandle h, bool music, T bad, Op op)
{
    return withStream(h, bad, [&](Stream& s) {
        if (s.isMusic != music) {
            record(kAudioErrorHandle);
            return bad;
        }
        return op(s);
    });
}

// Starts a channel from its position, or from 0 after its end or with
// `flush`.
bool startChannel(Stream& s, bool flush, bool loop)
{
    const int64_t now = nowNs();
    uint64_t from = s.playing ? positionOf(s, clockFrames(s, now)) : s.base + s.reported;
    if (flush || from >= s.length) {
        from = 0;
    }
    restartAt(s, from, now);
    s.loop = loop;
    s.playing = true;
    return true;
}

} // namespace

AudioHandle audioStreamCreateFile(const char* path, uint32_t /*flags*/)
{
    return openChannel(path, "not MPEG audio, or no frame of it decodes",
                       [path](Stream& s) { return decodeMp3File(path, s.audio, kAudioMaxStreamBytes); });
}

AudioHandle audioMusicLoad(const char* path, uint32_t flags)
{
    return openChannel(path, "not module music the library reads", [path, flags](Stream& s) {
        s.isMusic = true;
        s.musicLength = (flags & kAudioMusicCalcLength) != 0;
        return renderModuleFile(path, lib().deviceRate, (flags & kAudioMusicRamping) != 0, kAudioMaxStreamBytes,
                                s.audio, s.module);
    });
}

bool audioMusicPlay(AudioHandle h)
{
    if (!lib().initialised) {
        return fail(kAudioErrorStart);
    }
    return withKind(h, true, false, [](Stream& s) { return startChannel(s, false, false); });
}

uint64_t audioMusicGetLength(AudioHandle h, bool playback)
{
    return withKind(h, true, UINT64_MAX, [playback](Stream& s) -> uint64_t {
        if (!playback) {
            return static_cast<uint64_t>(s.module.orders);
        }
        if (!s.musicLength) {
            record(kAudioErrorNotAvail);
            return UINT64_MAX;
        }
        return s.length * 4;
    });
}

int audioMusicGetVolume(AudioHandle h, int channel)
{
    return withKind(h, true, -1, [channel](Stream& s) {
        if (channel < 0 || channel >= s.module.channels) {
            record(kAudioErrorParam);
            return -1;
        }
        return 100;
    });
}

bool audioStreamPlay(AudioHandle h, bool flush, bool loop)
{
    if (!lib().initialised) {
        return fail(kAudioErrorStart);
    }
    return withKind(h, false, false, [&](Stream& s) { return startChannel(s, flush, loop); });
}

uint64_t audioStreamGetLength(AudioHandle h)
{
    return withKind(h, false, UINT64_MAX, [](Stream& s) { return s.length * 4; });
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
    return withStream(h, UINT64_MAX, [](Stream& s) { return currentFrame(s, nowNs()) * 4; });
}

bool audioChannelSetPosition(AudioHandle h, uint64_t bytes)
{
    return withStream(h, false, [bytes](Stream& s) {
        if (bytes / 4 >= s.length) {
            record(kAudioErrorPosition);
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

bool audioChannelSlideAttributes(AudioHandle h, int freq, int volume, int pan, uint32_t ms)
{
    const bool freqOk = freq == kAudioKeepFreq || (freq >= 100 && freq <= 100000);
    const bool volumeOk = volume == kAudioKeepVolume || volume == kAudioFadeAndStop || (volume >= 0 && volume <= 100);
    const bool panOk = pan == kAudioKeepPan || (pan >= -100 && pan <= 100);
    if (!freqOk || !volumeOk || !panOk) {
        return fail(kAudioErrorParam);
    }
    return withStream(h, false, [&](Stream& s) {
        const int64_t now = nowNs();
        const int64_t end = now + static_cast<int64_t>(ms) * 1000000;
        if (freq != kAudioKeepFreq) {
            // The clock counts what was played at the old rate up to now.
            s.anchor = clockFrames(s, now);
            s.anchorNs = now;
            s.freq.start(freq, now, end);
        }
        if (volume != kAudioKeepVolume) {
            s.volume.start(volume == kAudioFadeAndStop ? 0.0 : volume, now, end);
            s.stopAtFadeEnd = volume == kAudioFadeAndStop;
            settle(s, now);
        }
        if (pan != kAudioKeepPan) {
            s.pan.start(pan, now, end);
        }
        return true;
    });
}

bool audioChannelIsSliding(AudioHandle h)
{
    return withStream(h, false, [](Stream& s) {
        const int64_t now = nowNs();
        return s.freq.running(now) || s.volume.running(now) || s.pan.running(now);
    });
}

bool audioChannelGetAttributes(AudioHandle h, int* freq, int* volume, int* pan)
{
    return withStream(h, false, [&](Stream& s) {
        const int64_t now = nowNs();
        const std::pair<int*, const Slide*> attributes[] = {{freq, &s.freq}, {volume, &s.volume}, {pan, &s.pan}};
        for (const auto& [out, slide] : attributes) {
            if (out != nullptr) {
                *out = static_cast<int>(std::lround(slide->at(now)));
            }
        }
        return true;
    });
}

int audioChannelGetData(AudioHandle h, void* buffer, uint32_t request)
{
    if (request != kAudioDataFft512 || buffer == nullptr) {
        fail(kAudioErrorParam);
        return -1;
    }
    return withStream(h, -1, [buffer](Stream& s) {
        Library& l = lib();
        if (l.fft == nullptr) {
            l.fft = kiss_fftr_alloc(kFftFrames, 0, nullptr, nullptr);
            if (l.fft == nullptr) {
                record(kAudioErrorMemory, "no memory for the spectrum");
                return -1;
            }
            // Periodic Hann: the window sums to half its length.
            for (int i = 0; i < kFftFrames; ++i) {
                l.hann[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kFftFrames));
            }
        }
        float in[kFftFrames];
        uint64_t frame = currentFrame(s, nowNs());
        const int16_t* pcm = s.audio.samples.data();
        for (int i = 0; i < kFftFrames; ++i, ++frame) {
            if (frame >= s.length && s.loop) {
                frame = 0;
            }
            const float mono = frame < s.length ? (pcm[frame * 2] + pcm[frame * 2 + 1]) * (0.5f / 32768.0f) : 0.0f;
            in[i] = mono * l.hann[i];
        }
        kiss_fft_cpx out[kFftFrames / 2 + 1];
        kiss_fftr(l.fft, in, out);
        // A sine of amplitude A centred on bin k gives A x (sum of the
        // window) / 2 = A x 512 / 4 there.
        constexpr float kScale = 4.0f / kFftFrames;
        auto* bins = static_cast<float*>(buffer);
        for (int k = 0; k < kAudioFftBins; ++k) {
            bins[k] = std::hypot(out[k].r, out[k].i) * kScale;
        }
        return static_cast<int>(kAudioFftBins * sizeof(float));
    });
}
