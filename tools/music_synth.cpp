/*
 * Per-sample synth primitives: track mixing, phase-accumulating oscillators, a state-variable
 * filter and an ADSR envelope. Each oscillator or filter call yields one sample and advances
 * internal state, so calls must come once per frame, in order.
 */
#include "music_synth.h"

#include <algorithm>

void Track::mixIn(const Track& other, float gain)
{
    // Only frames both tracks share are mixed; any longer tail of either is left untouched.
    size_t n = std::min(frames(), other.frames());
    for (size_t i = 0; i < n; ++i) {
        left[i] += other.left[i] * gain;
        right[i] += other.right[i] * gain;
    }
}

// t is phase in [0, 1) and dt the phase step per sample; a correction is returned only within one
// step of the wrap, and zero elsewhere.
static double polyBlep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

float Oscillator::saw(double hz)
{
    double dt = hz / kSampleRate;
    double v = 2.0 * phase_ - 1.0 - polyBlep(phase_, dt);
    phase_ += dt;
    phase_ -= std::floor(phase_);
    return static_cast<float>(v);
}

float Oscillator::pulse(double hz, double width)
{
    double dt = hz / kSampleRate;
    double v = (phase_ < width ? 1.0 : -1.0) + polyBlep(phase_, dt);
    // The falling edge sits at phase == width; shifting by 1 - width moves it onto the wrap so
    // polyBlep can correct it too.
    double shifted = phase_ + (1.0 - width);
    shifted -= std::floor(shifted);
    v -= polyBlep(shifted, dt);
    phase_ += dt;
    phase_ -= std::floor(phase_);
    return static_cast<float>(v);
}

float Oscillator::sine(double hz)
{
    double v = std::sin(2.0 * kPi * phase_);
    phase_ += hz / kSampleRate;
    phase_ -= std::floor(phase_);
    return static_cast<float>(v);
}

Svf::Out Svf::process(float x, double hz, double res)
{
    // Coefficients are recomputed only when the arguments differ from the stored lastHz_ and
    // lastRes_.
    if (hz != lastHz_ || res != lastRes_) {
        hz = std::clamp(hz, 10.0, kSampleRate * 0.45);
        g_ = std::tan(kPi * hz / kSampleRate);
        k_ = 2.0 - 2.0 * std::clamp(res, 0.0, 0.99);
        a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
        a2_ = g_ * a1_;
        a3_ = g_ * a2_;
        lastHz_ = hz;
        lastRes_ = res;
    }
    double v3 = x - ic2_;
    double v1 = a1_ * ic1_ + a2_ * v3;
    double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    double low = v2, band = v1, high = x - k_ * v1 - v2;
    return {static_cast<float>(low), static_cast<float>(band), static_cast<float>(high)};
}

float adsr(double t, double gate, double attack, double decay, double sustain, double release)
{
    auto held = [&](double u) {
        if (u < 0) return 0.0;
        if (u < attack) return u / attack;
        u -= attack;
        return sustain + (1.0 - sustain) * std::exp(-u / std::max(decay, 1e-6));
    };
    if (t < gate) return static_cast<float>(held(t));
    double level = held(gate);
    double r = t - gate;
    // Past the release the level is exactly 0; with release 0.2 and r = 0.1, k is 0.5 and the
    // level is a quarter of its value at the gate.
    if (r >= release) return 0.0f;
    // Exponential-looking release that still reaches 0 at its end.
    double k = 1.0 - r / release;
    return static_cast<float>(level * k * k);
}
