#pragma once

// Records what the sound device plays: SDL's disk output writes it to a
// file, at about real speed. Make one before audioInit and read it after
// audioFree; the unit tests' dummy output is back when it goes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace fixture {

class DiskAudio {
public:
    DiskAudio()
    {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    }
    ~DiskAudio() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    DiskAudio(const DiskAudio&) = delete;
    DiskAudio& operator=(const DiskAudio&) = delete;

    // Interleaved 16-bit stereo from the first frame that is not silent:
    // the device plays silence until a channel starts.
    std::vector<int16_t> heard() const
    {
        std::ifstream in(path_, std::ios::binary);
        const std::string raw(std::istreambuf_iterator<char>(in), {});
        std::vector<int16_t> samples(raw.size() / 4 * 2);
        std::memcpy(samples.data(), raw.data(), samples.size() * 2);
        size_t first = 0;
        while (first < samples.size() && samples[first] == 0) {
            ++first;
        }
        first -= first % 2;
        return std::vector<int16_t>(samples.begin() + static_cast<std::ptrdiff_t>(first), samples.end());
    }

private:
    TempDir dir_;
    std::string path_ = dir_.file("out.raw");
};

} // namespace fixture
