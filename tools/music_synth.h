#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "random.h"

// Building blocks of the synthesiser: all state is explicit and every
// random source is seeded, so a render is exactly repeatable.

constexpr int kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;

inline double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
inline size_t toSample(double seconds) { return seconds <= 0 ? 0 : static_cast<size_t>(seconds * kSampleRate + 0.5); }

// Equal-power gains of a pan position in [-1, 1] (0 is the centre, where
// both gains are 1).
struct Pan {
    float left = 1.0f, right = 1.0f;
    Pan() = default;
    Pan(float pan)
        : left(static_cast<float>(std::cos((pan + 1.0) * kPi / 4.0) * 1.41421356)),
          right(static_cast<float>(std::sin((pan + 1.0) * kPi / 4.0) * 1.41421356))
    {
    }
};

// A stereo buffer of float samples.
struct Track {
    std::vector<float> left, right;
    explicit Track(size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t frames() const { return left.size(); }
    // Adds a sample at index i, panned; indices past the end are dropped.
    void add(size_t i, float value, const Pan& pan = Pan())
    {
        if (i >= left.size()) return;
        left[i] += value * pan.left;
        right[i] += value * pan.right;
    }
    void addStereo(size_t i, float l, float r)
    {
        if (i >= left.size()) return;
        left[i] += l;
        right[i] += r;
    }
    void mixIn(const Track& other, float gain);
};

// Band-limited sawtooth and pulse by the polyBLEP correction.
class Oscillator {
public:
    explicit Oscillator(double phase = 0.0) : phase_(phase) {}
    // Advances by one sample at `hz` and returns the sawtooth in [-1, 1].
    float saw(double hz);
    // Pulse of the given width (0.5 = square).
    float pulse(double hz, double width = 0.5);
    float sine(double hz);
    double phase() const { return phase_; }

private:
    double phase_;
};

// Zavalishin's topology-preserving state-variable filter: stable under fast
// cutoff sweeps, which the plucks and the acid line need.
class Svf {
public:
    struct Out {
        float low, band, high;
    };
    // resonance 0 (none) to about 0.97 (close to self-oscillation).
    Out process(float x, double cutoffHz, double resonance);
    float lowpass(float x, double hz, double res = 0.0) { return process(x, hz, res).low; }
    float highpass(float x, double hz, double res = 0.0) { return process(x, hz, res).high; }
    float bandpass(float x, double hz, double res = 0.0) { return process(x, hz, res).band; }

private:
    double ic1_ = 0.0, ic2_ = 0.0;
    double lastHz_ = -1.0, lastRes_ = -1.0, g_ = 0.0, k_ = 0.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
};

// White noise from a seeded generator.
class Noise {
public:
    explicit Noise(uint64_t seed) : random_(seed) {}
    float next() { return random_.bipolar(); }

private:
    Random random_;
};

// Attack-decay-sustain-release level at time t of a note held for `gate`
// seconds (times in seconds, levels 0 to 1).
float adsr(double t, double gate, double attack, double decay, double sustain, double release);
