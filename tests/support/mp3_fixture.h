#pragma once

// Writes small MP3 files for tests: a tone of known length encoded with
// LAME, with its LAME tag so decoders drop the encoder's delay and padding.

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace fixture {

struct ToneSpec {
    int rate = 44100;
    int channels = 2;
    double seconds = 1.0;
    double leftHz = 440.0;
    double rightHz = 660.0;
    double amplitude = 12000.0;
};

inline bool writeToneMp3(const std::string& path, const ToneSpec& spec)
{
    lame_global_flags* gf = lame_init();
    if (gf == nullptr) {
        return false;
    }
    lame_set_in_samplerate(gf, spec.rate);
    lame_set_out_samplerate(gf, spec.rate);
    lame_set_num_channels(gf, spec.channels);
    lame_set_mode(gf, spec.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, 128);
    lame_set_quality(gf, 7);
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    const int frames = static_cast<int>(spec.seconds * spec.rate);
    std::vector<short> left(static_cast<size_t>(frames));
    std::vector<short> right(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / spec.rate;
        left[static_cast<size_t>(i)] = static_cast<short>(spec.amplitude * std::sin(2.0 * M_PI * spec.leftHz * t));
        right[static_cast<size_t>(i)] = static_cast<short>(spec.amplitude * std::sin(2.0 * M_PI * spec.rightHz * t));
    }
    std::vector<unsigned char> mp3(static_cast<size_t>(frames) * 5 / 4 + 7200 * 2);
    const int encoded = lame_encode_buffer(gf, left.data(), spec.channels == 1 ? nullptr : right.data(), frames,
                                           mp3.data(), static_cast<int>(mp3.size()));
    if (encoded < 0) {
        lame_close(gf);
        return false;
    }
    const int flushed = lame_encode_flush(gf, mp3.data() + encoded, static_cast<int>(mp3.size()) - encoded);
    if (flushed < 0) {
        lame_close(gf);
        return false;
    }
    mp3.resize(static_cast<size_t>(encoded + flushed));
    // The first frame is the tag's placeholder: fill it in now that the
    // stream is complete.
    unsigned char tag[8192];
    const size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
    lame_close(gf);
    if (tagSize > 0 && tagSize <= mp3.size()) {
        for (size_t i = 0; i < tagSize; ++i) {
            mp3[i] = tag[i];
        }
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(mp3.data(), 1, mp3.size(), f) == mp3.size();
    return std::fclose(f) == 0 && ok;
}

// An eight-second stereo tone at 44.1 kHz, written once per test program
// into a scratch directory that goes with the program.
inline const std::string& eightSecondTone()
{
    static const TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.file("tone8.mp3");
        ToneSpec spec;
        spec.seconds = 8.0;
        return writeToneMp3(p, spec) ? p : std::string();
    }();
    return path;
}

} // namespace fixture
