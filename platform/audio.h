#pragma once

#include <cstdint>

// The sound library of the demo: one output device and its channels, each
// decoded in full into memory: streams from MP3 files, and module music
// (tracker modules) rendered at the device's rate. A channel's position is
// counted in bytes of its decoded sound, 16-bit stereo at its rate (4 bytes
// a frame), so a byte position is an exact sample position.
//
// Clock: the position of a playing stream moves smoothly with a monotonic
// clock between two refills of the device's buffer and stays within one
// buffer of what is being heard; with SDL's "dummy" output, which keeps no
// real time, the monotonic clock alone drives it.
//
// Every call is made from one thread; the sound plays on a thread of its
// own. Every call but audioGetVersion and the two error queries records its
// outcome: a code that audioErrorGetCode returns (kAudioOk when it
// succeeded), and for a failure its cause in words, audioErrorText.

using AudioHandle = uint32_t;

enum AudioError : int {
    kAudioOk = 0,
    kAudioErrorMemory = 1,   // the decoded sound would not fit
    kAudioErrorFileOpen = 2, // the file cannot be opened
    kAudioErrorDriver = 3,   // no sound output can be started
    kAudioErrorHandle = 5,   // not a channel of this library, or not of the kind asked for
    kAudioErrorPosition = 7, // a position outside the stream
    kAudioErrorInit = 8,     // audioInit has not succeeded
    kAudioErrorStart = 9,    // playing before audioInit or after audioFree
    kAudioErrorAlready = 14, // audioInit called twice
    kAudioErrorParam = 20,   // a value out of its range
    kAudioErrorNotAvail = 37, // asked for what the channel does not know
    kAudioErrorFormat = 41,  // the file is not of the kind asked for (MP3, module), or cannot be decoded
    kAudioErrorUnknown = -1,
};

constexpr int kAudioVersion = 2;
// The one kind of sync: called when playback passes the end of the stream.
constexpr uint32_t kAudioSyncEnd = 2;
// The most decoded sound a stream may hold: 32-bit positions, with room.
constexpr uint64_t kAudioMaxStreamBytes = 1ull << 30;

// Stream flag: an exact length. Streams always have it, being decoded in
// full at creation; the flag is accepted for callers that ask for it.
constexpr uint32_t kAudioStreamPrescan = 0x20000;
// Module music flags: ramp volume changes (against clicks), and work out
// the playing length, which audioMusicGetLength then gives.
constexpr uint32_t kAudioMusicRamping = 0x400;
constexpr uint32_t kAudioMusicCalcLength = 0x8000;

// Attribute values for audioChannelSlideAttributes that leave the attribute
// as it is, and the volume that fades to silence and then stops the channel.
constexpr int kAudioKeepFreq = -1;
constexpr int kAudioKeepVolume = -1;
constexpr int kAudioFadeAndStop = -2;
constexpr int kAudioKeepPan = -101;

// audioChannelGetData request: the spectrum of 512 frames (256 floats).
constexpr uint32_t kAudioDataFft512 = 0x80000000u;
constexpr int kAudioFftBins = 256;

using AudioSyncProc = void (*)(uint32_t sync, AudioHandle channel, uint32_t data, void* user);

int audioGetVersion();
// Opens the system's default output (the one device there is; `device` is
// not looked at) at the rate asked for.
bool audioInit(int device, int frequency);
// Stops the output, closes the device and forgets every stream.
bool audioFree();
// Stops every stream; the device stays open.
bool audioStop();
int audioErrorGetCode();
// Why the last call failed, as one line for the person at the terminal: the
// sound system's own reason, the file's name and what is wrong with it, or
// what the code means; empty when the last call succeeded.
const char* audioErrorText();

// The master volume of everything the device plays, 0 (silent) to 100
// (full), linear in amplitude; a value outside is refused. 100 at each
// audioInit. audioGetVolume gives -1 before audioInit.
bool audioSetVolume(int volume);
int audioGetVolume();

// Opens and decodes an MP3 file; 0 on failure. Flags: kAudioStreamPrescan.
AudioHandle audioStreamCreateFile(const char* path, uint32_t flags = 0);
// Starts the stream from its position; `loop` starts it again from 0 at its
// end, else it stops there. `flush` starts it from 0.
bool audioStreamPlay(AudioHandle stream, bool flush, bool loop);
// The length in bytes; UINT64_MAX for a bad handle.
uint64_t audioStreamGetLength(AudioHandle stream);

// Loads a tracker module (MOD, S3M, XM, IT and the other formats libopenmpt
// reads) and renders it once through at the device's rate; 0 on failure.
// Flags: kAudioMusicRamping, kAudioMusicCalcLength.
AudioHandle audioMusicLoad(const char* path, uint32_t flags);
// Plays the music from its position; it stops at its end.
bool audioMusicPlay(AudioHandle music);
// `playback`: the playing length in bytes (loaded with
// kAudioMusicCalcLength, else refused); otherwise the number of entries of
// the module's order list. UINT64_MAX on failure.
uint64_t audioMusicGetLength(AudioHandle music, bool playback);
// The volume of one of the module's channels, 0 to 100 (100: as the module
// plays it); -1 for a channel the module does not have.
int audioMusicGetVolume(AudioHandle music, int channel);
// Installs a sync procedure, called on the sound thread; returns a non-zero
// sync handle.
uint32_t audioChannelSetSync(AudioHandle channel, uint32_t type, uint64_t param, AudioSyncProc proc, void* user);

// The playing position in bytes, a multiple of 4; UINT64_MAX for a bad handle.
uint64_t audioChannelGetPosition(AudioHandle channel);
// Moves the stream to a byte position, rounded down to a whole frame; a
// position at or past the end is refused.
bool audioChannelSetPosition(AudioHandle channel, uint64_t bytes);
// Exact both ways for times that are whole frames: bytes = frames * 4 with
// frames = seconds * rate, rounded down; negative and NaN times give 0.
uint64_t audioChannelSeconds2Bytes(AudioHandle channel, double seconds);
double audioChannelBytes2Seconds(AudioHandle channel, uint64_t bytes);

// A channel's attributes: its playback rate in Hz (at first its own rate:
// another rate changes speed and pitch, and the position moves at that
// rate), its volume, 0 to 100, and its pan, -100 (left only) to 100 (right
// only). Slides each given attribute from its present value to the new one,
// linearly over `ms` milliseconds of the monotonic clock (0: at once), while
// the channel plays or not; a slide of an attribute replaces that
// attribute's slide only. Rates 100 to 100000 Hz; kAudioFadeAndStop slides
// the volume to 0 and then stops the channel where it is.
bool audioChannelSlideAttributes(AudioHandle channel, int freq, int volume, int pan, uint32_t ms);
// True while any attribute of the channel slides.
bool audioChannelIsSliding(AudioHandle channel);
// The attributes now; a null pointer skips one.
bool audioChannelGetAttributes(AudioHandle channel, int* freq, int* volume, int* pan);
// kAudioDataFft512: the next 512 frames from the channel's position (at its
// end: from its start when it loops, else silence), left and right mixed,
// Hann-windowed, into kAudioFftBins magnitudes; bin k is at k x rate / 512
// Hz, and a full-scale sine centred on a bin gives 1.0 there. The channel's
// attributes and the master volume are not applied. Returns the bytes
// written, -1 on failure.
int audioChannelGetData(AudioHandle channel, void* buffer, uint32_t request);
