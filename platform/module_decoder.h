#pragma once

#include <cstdint>

#include "platform/decoded_audio.h"

// What a module file tells about itself besides its sound.
struct ModuleInfo {
    int channels = 0; // the module's own channels (4 for a ProTracker MOD)
    int orders = 0;   // entries of its order list
};

// Renders a tracker module (ProTracker MOD, Scream Tracker S3M, FastTracker
// XM, Impulse Tracker IT and the other formats libopenmpt reads) from start
// to end into 16-bit stereo at `rate`, once through, as a player would play
// it. `ramping` smooths volume changes, against clicks. Format: not a
// module, or one that plays nothing. TooLong: the sound would pass
// `maxBytes` bytes.
DecodeResult renderModuleFile(const char* path, int rate, bool ramping, uint64_t maxBytes, DecodedAudio& out,
                              ModuleInfo& info);
