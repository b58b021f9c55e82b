#pragma once

#include <cstdint>

// The sound library of the demo: one output device and streams decoded in
// full from MP3 files. A stream's position is counted in bytes of its
// decoded sound, 16-bit stereo at the file's rate (4 bytes a frame), so a
// byte position is an exact sample position.
//
// Clock: the position of a playing stream moves smoothly with a monotonic
// clock between two refills of the device's buffer and stays within one
// buffer of what is being heard; with SDL's "dummy" output, which keeps no
// real time, the monotonic clock alone drives it.
//
// Every call is made from one thread; the sound plays on a thread of its
// own. A failing call records a code that audioErrorGetCode returns.

using AudioHandle = uint32_t;

enum AudioError : int {
    kAudioOk = 0,
    kAudioErrorMemory = 1,   // the decoded sound would not fit
    kAudioErrorFileOpen = 2, // the file cannot be opened
    kAudioErrorDriver = 3,   // no sound output can be started
    kAudioErrorHandle = 5,   // not a stream of this library
    kAudioErrorPosition = 7, // a position outside the stream
    kAudioErrorInit = 8,     // audioInit has not succeeded
    kAudioErrorStart = 9,    // audioStreamPlay before audioInit or after audioFree
    kAudioErrorAlready = 14, // audioInit called twice
    kAudioErrorFormat = 41,  // the file is not MPEG audio, or cannot be decoded
    kAudioErrorUnknown = -1,
};

constexpr int kAudioVersion = 2;
// The one kind of sync: called when playback passes the end of the stream.
constexpr uint32_t kAudioSyncEnd = 2;
// The most decoded sound a stream may hold: 32-bit positions, with room.
constexpr uint64_t kAudioMaxStreamBytes = 1ull << 30;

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
// Why the last audioInit or audioStreamCreateFile failed, as one line for the
// person at the terminal: the sound system's own reason, or the file's name
// and what is wrong with it.
const char* audioErrorText();

// Opens and decodes an MP3 file; 0 on failure.
AudioHandle audioStreamCreateFile(const char* path);
// Starts the stream from its position; `loop` starts it again from 0 at its
// end, else it stops there. `flush` starts it from 0.
bool audioStreamPlay(AudioHandle stream, bool flush, bool loop);
// The length in bytes; UINT64_MAX for a bad handle.
uint64_t audioStreamGetLength(AudioHandle stream);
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
