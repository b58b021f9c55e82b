#pragma once

#include <filesystem>

#include "music_synth.h"

// Encodes a 44.1 kHz stereo track (samples in [-1, 1]) as a constant-bitrate
// MP3 with LAME. The file starts with LAME's info frame, which records the
// encoder delay and padding, so a gapless decoder gives back exactly the
// samples encoded, starting at time 0: the demo's clock depends on it.
// Throws std::runtime_error on failure.
void writeMp3(const Track& track, int kbps, const std::filesystem::path& file);
