#pragma once

#include <cstdint>

#include "platform/decoded_audio.h"

// Decodes every frame of an MP3 file (mono files are doubled to two
// channels), at the file's own rate. FileOpen: the file cannot be opened;
// errno keeps the system's reason. Format: not an MPEG audio file, or no
// frame could be decoded, or the sample rate changes inside it. TooLong: the
// decoded sound would pass `maxBytes` bytes.
DecodeResult decodeMp3File(const char* path, DecodedAudio& out, uint64_t maxBytes);
