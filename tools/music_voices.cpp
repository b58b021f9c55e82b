/*
 * Renders each score event into a stereo Track, summing from the event's start sample: drums and
 * effects from Hit and Sweep, tonal voices from Note, and the acid line from its whole AcidStep
 * list. Every renderer builds fresh oscillators, noise and filters, steps t = i / kSampleRate, and
 * adds through add or addStereo, which drop samples past the track end. Noise is seeded from fixed
 * arguments, so a render repeats exactly.
 */
#include "music_voices.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The six detuned square waves of the classic analogue cymbal circuit.
constexpr std::array<double, 6> kMetal = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};

// Six pulses at kMetal frequencies times ratio, each starting at a seeded random phase; dividing
// by 6 brings the sum back to roughly one oscillator's range.
struct Metal {
    std::array<Oscillator, 6> osc;
    double ratio;
    explicit Metal(double r, uint64_t seed) : ratio(r)
    {
        Random random(seed);
        for (Oscillator& o : osc) o = Oscillator(random.uniform());
    }
    float next()
    {
        float s = 0;
        for (size_t i = 0; i < osc.size(); ++i) s += osc[i].pulse(kMetal[i] * ratio);
        return s / 6.0f;
    }
};

float fadeOut(double t, double length, double fade)
{
    if (t >= length) return 0.0f;
    return t > length - fade ? static_cast<float>((length - t) / fade) : 1.0f;
}

} // namespace

void renderKick(Track& tr, const Hit& h)
{
    const double length = 0.5;
    size_t s0 = toSample(h.time), n = toSample(length);
    double phase = 0.0;
    Noise click(0x4B1C);
    Svf clickFilter;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // Pitch starts at 234 Hz (46 + 150 + 38) and falls to 46 Hz, fast through the 16 ms term
        // and slower through the 90 ms one.
        double hz = 46.0 + 150.0 * std::exp(-t / 0.016) + 38.0 * std::exp(-t / 0.09);
        phase += hz / kSampleRate;
        double body = std::sin(2.0 * kPi * phase) * std::exp(-t / 0.3);
        // The click noise has a fixed seed, so every kick carries the same click, gone after a few
        // 2.5 ms time constants.
        float c = clickFilter.highpass(click.next(), 1800.0) * static_cast<float>(std::exp(-t / 0.0025)) * 0.5f;
        float v = (std::tanh(static_cast<float>(body) * 2.2f) * 0.85f + c) * fadeOut(t, length, 0.03);
        tr.add(s0 + i, v * h.velocity);
    }
}

void renderClap(Track& tr, const Hit& h, uint64_t seed)
{
    const double length = 0.35;
    size_t s0 = toSample(h.time), n = toSample(length);
    Noise noiseL(seed), noiseR(seed + 1);
    Svf bpL, bpR, hpL, hpR;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // Three quick slaps, then the room.
        double env = 0;
        // Each slap restarts a 4.5 ms decay and the max keeps the loudest; from 30 ms a slower
        // 0.55-level tail with a 90 ms decay takes over.
        for (double at : {0.0, 0.011, 0.023})
            if (t >= at) env = std::max(env, std::exp(-(t - at) / 0.0045));
        if (t >= 0.03) env = std::max(env, 0.55 * std::exp(-(t - 0.03) / 0.09));
        float l = hpL.highpass(bpL.bandpass(noiseL.next(), 1250.0, 0.35), 600.0);
        float r = hpR.highpass(bpR.bandpass(noiseR.next(), 1350.0, 0.35), 600.0);
        float k = static_cast<float>(env) * h.velocity * 7.0f * fadeOut(t, length, 0.02);
        tr.addStereo(s0 + i, (0.75f * l + 0.25f * r) * k, (0.25f * l + 0.75f * r) * k);
    }
}

void renderSnare(Track& tr, const Hit& h, uint64_t seed)
{
    const double length = 0.3;
    size_t s0 = toSample(h.time), n = toSample(length);
    Noise noise(seed);
    Svf hp, lp;
    Oscillator tone;
    const Pan pan(0.05f);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // The tone falls from 235 Hz to 175 Hz within a few tens of ms under a 45 ms decay; the
        // rattle is noise kept between 1.4 and 9 kHz.
        float body = tone.sine(175.0 + 60.0 * std::exp(-t / 0.01)) * static_cast<float>(std::exp(-t / 0.045));
        float rattle = lp.lowpass(hp.highpass(noise.next(), 1400.0), 9000.0) * static_cast<float>(std::exp(-t / 0.11));
        tr.add(s0 + i, (0.55f * body + 0.7f * rattle) * h.velocity * fadeOut(t, length, 0.02), pan);
    }
}

void renderHat(Track& tr, const Hit& h, bool open, uint64_t seed)
{
    // Open and closed hats differ only here: a 28 ms decay over 0.15 s when closed, 200 ms over
    // 0.6 s when open.
    const double decay = open ? 0.2 : 0.028, length = open ? 0.6 : 0.15;
    size_t s0 = toSample(h.time), n = toSample(length);
    Metal metal(1.0, seed);
    Noise noise(seed + 7);
    Svf hp1, hp2, bp, lp;
    const Pan pan(0.28f);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        float raw = 0.6f * metal.next() + 0.4f * noise.next();
        float f = hp2.highpass(hp1.highpass(raw, 6000.0), 6000.0);
        f = 0.5f * f + 0.5f * bp.bandpass(f, 8500.0, 0.3);
        // Soften the very top, which otherwise hisses.
        f = lp.lowpass(f, 12500.0, 0.1);
        float env = static_cast<float>(std::exp(-t / decay)) * fadeOut(t, length, 0.02);
        tr.add(s0 + i, f * env * h.velocity * 4.2f, pan);
    }
}

void renderCrash(Track& tr, const Hit& h, uint64_t seed)
{
    const double length = 3.2;
    size_t s0 = toSample(h.time), n = toSample(length);
    // Different metal ratios and seeds per channel make left and right differ, so the crash is
    // wide.
    Metal metalL(1.73, seed), metalR(1.79, seed + 1);
    Noise noiseL(seed + 2), noiseR(seed + 3);
    Svf hpL, hpR, hpL2, hpR2, lpL, lpR;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // A 2 ms linear attack, then 65% of a 1.1 s decay plus 35% of a 0.12 s one.
        double env = (std::min(1.0, t / 0.002)) * (0.65 * std::exp(-t / 1.1) + 0.35 * std::exp(-t / 0.12));
        // The shimmer darkens as the cymbal rings out.
        double top = 6000.0 + 7000.0 * std::exp(-t / 0.5);
        float l = lpL.lowpass(hpL2.highpass(hpL.highpass(0.45f * metalL.next() + 0.55f * noiseL.next(), 3800.0), 3000.0), top);
        float r = lpR.lowpass(hpR2.highpass(hpR.highpass(0.45f * metalR.next() + 0.55f * noiseR.next(), 3800.0), 3000.0), top);
        float k = static_cast<float>(env) * h.velocity * fadeOut(t, length, 0.4);
        tr.addStereo(s0 + i, l * k, r * k);
    }
}

void renderShaker(Track& tr, const Hit& h, uint64_t seed)
{
    const double length = 0.12;
    size_t s0 = toSample(h.time), n = toSample(length);
    Noise noise(seed);
    Svf bp, hp;
    const Pan pan(-0.45f);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double env = std::min(1.0, t / 0.012) * std::exp(-std::max(0.0, t - 0.012) / 0.035);
        float v = hp.highpass(bp.bandpass(noise.next(), 5500.0, 0.4), 3000.0);
        tr.add(s0 + i, v * static_cast<float>(env) * h.velocity * 3.0f * fadeOut(t, length, 0.01), pan);
    }
}

void renderRim(Track& tr, const Hit& h)
{
    const double length = 0.08;
    size_t s0 = toSample(h.time), n = toSample(length);
    Oscillator a, b;
    const Pan pan(0.35f);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        float v = (0.6f * a.sine(1720.0) + 0.5f * b.sine(820.0)) * static_cast<float>(std::exp(-t / 0.012));
        tr.add(s0 + i, v * h.velocity * 3.0f * fadeOut(t, length, 0.01), pan);
    }
}

void renderImpact(Track& tr, const Hit& h, uint64_t seed)
{
    const double length = 2.6;
    size_t s0 = toSample(h.time), n = toSample(length);
    double phase = 0.0;
    Noise noiseL(seed), noiseR(seed + 1);
    Svf lpL, lpR;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // Boom pitch falls from 116 Hz to 36 Hz and tanh at gain 1.8 saturates its start; the
        // noise layer's cutoff falls from 2800 Hz toward 300 Hz.
        double hz = 36.0 + 80.0 * std::exp(-t / 0.1);
        phase += hz / kSampleRate;
        float boom = std::tanh(1.8f * static_cast<float>(std::sin(2 * kPi * phase) * std::exp(-t / 0.75)));
        double nEnv = std::exp(-t / 0.35);
        double cutoff = 300.0 + 2500.0 * std::exp(-t / 0.15);
        float l = lpL.lowpass(noiseL.next(), cutoff) * static_cast<float>(nEnv);
        float r = lpR.lowpass(noiseR.next(), cutoff) * static_cast<float>(nEnv);
        float k = h.velocity * fadeOut(t, length, 0.5);
        tr.addStereo(s0 + i, (0.8f * boom + 0.45f * l) * k, (0.8f * boom + 0.45f * r) * k);
    }
}

void renderRiser(Track& tr, const Sweep& s, uint64_t seed)
{
    // s.end must not precede s.start, since n is an unsigned difference.
    size_t s0 = toSample(s.start), n = toSample(s.end) - s0;
    Noise noiseL(seed), noiseR(seed + 1);
    Svf bpL, bpR;
    Oscillator tone;
    for (size_t i = 0; i < n; ++i) {
        // u runs from 0 to just under 1; the band centre rises exponentially from 350 Hz toward 9
        // kHz, 1775 Hz at u = 0.5, and the level grows as u squared.
        double u = static_cast<double>(i) / n;
        double hz = 350.0 * std::pow(9000.0 / 350.0, u);
        float env = static_cast<float>(std::pow(u, 2.0)) * s.velocity;
        float l = bpL.bandpass(noiseL.next(), hz, 0.55);
        float r = bpR.bandpass(noiseR.next(), hz * 1.06, 0.55);
        float whistle = tone.sine(220.0 * std::pow(8.0, u)) * 0.12f;
        // The last few milliseconds close quickly, so the sweep stops on the beat.
        float tail = static_cast<float>(std::min(1.0, (n - i) / 200.0));
        tr.addStereo(s0 + i, (l + whistle) * env * tail, (r + whistle) * env * tail);
    }
}

void renderReverseCymbal(Track& tr, const Sweep& s, uint64_t seed)
{
    // A crash is rendered at time 0 into a scratch track as long as the sweep plus one frame,
    // keeping only that much of it, then copied backwards so its onset lands on s.end.
    Track crash(toSample(s.end - s.start) + 1);
    renderCrash(crash, {0.0, s.velocity}, seed);
    size_t n = crash.frames(), end = toSample(s.end);
    // i <= end stops the copy at track sample 0 when the sweep would start before the track, so
    // end - i never goes below 0.
    for (size_t i = 0; i < n && i <= end; ++i) {
        // Reversed, with a short fade at its quiet start.
        float fade = static_cast<float>(std::min(1.0, (n - 1 - i) / 4410.0));
        tr.addStereo(end - i, crash.left[i] * fade, crash.right[i] * fade);
    }
}

void renderBass(Track& tr, const Note& nt)
{
    const double release = 0.03;
    size_t s0 = toSample(nt.start), n = toSample(nt.length + release);
    double hz = midiHz(nt.pitch);
    Oscillator saw, sub;
    Svf lp1, lp2;
    const Pan pan(nt.pan);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // Cutoff starts at 3.5 times nt.tone and settles to nt.tone within a few 70 ms time
        // constants, so tone is a frequency in Hz here.
        double cutoff = nt.tone * (1.0 + 2.5 * std::exp(-t / 0.07));
        float x = 0.65f * saw.saw(hz) + 0.7f * sub.sine(hz);
        x = lp2.lowpass(lp1.lowpass(x, cutoff, 0.25), cutoff, 0.1);
        float env = adsr(t, nt.length, 0.003, 0.18, 0.7, release);
        tr.add(s0 + i, std::tanh(1.4f * x) * env * nt.velocity, pan);
    }
}

void renderPad(Track& tr, const Note& nt, const std::function<double(double)>& cutoffAt, uint64_t seed)
{
    const double release = 1.2;
    size_t s0 = toSample(nt.start), n = toSample(nt.length + release);
    constexpr int kVoices = 5;
    // Five saws detuned from -13 to +12 cents and spread in stereo; the gains lack Pan's √2
    // factor, so a centred voice gets about 0.707 per side.
    const double cents[kVoices] = {-13, -6, 0, 7, 12};
    const float pans[kVoices] = {-0.8f, 0.45f, 0.0f, -0.45f, 0.8f};
    Random random(seed);
    std::array<Oscillator, kVoices> osc;
    for (Oscillator& o : osc) o = Oscillator(random.uniform());
    double hz[kVoices];
    for (int v = 0; v < kVoices; ++v) hz[v] = midiHz(nt.pitch) * std::pow(2.0, cents[v] / 1200.0);
    float gainL[kVoices], gainR[kVoices];
    for (int v = 0; v < kVoices; ++v) {
        float a = (pans[v] + 1.0f) * static_cast<float>(kPi / 4);
        gainL[v] = std::cos(a);
        gainR[v] = std::sin(a);
    }
    Svf lpL, lpR;
    double cutoff = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // The cutoff curve is read every 32 samples (about 0.73 ms) at absolute score time
        // nt.start + t; i = 0 sets it before first use.
        if (i % 32 == 0) cutoff = cutoffAt(nt.start + t);
        float l = 0, r = 0;
        for (int v = 0; v < kVoices; ++v) {
            float x = osc[v].saw(hz[v]);
            l += x * gainL[v];
            r += x * gainR[v];
        }
        float env = adsr(t, nt.length, 0.4, 1.5, 0.8, release) * nt.velocity * 0.32f;
        tr.addStereo(s0 + i, lpL.lowpass(l, cutoff, 0.15) * env, lpR.lowpass(r, cutoff, 0.15) * env);
    }
}

void renderStab(Track& tr, const Note& nt, uint64_t seed)
{
    const double release = 0.08;
    size_t s0 = toSample(nt.start), n = toSample(nt.length + release);
    Random random(seed);
    // Seeded start phases; the two saws, detuned by ±0.6%, go left and right, and the 40% pulse
    // feeds both.
    Oscillator a(random.uniform()), b(random.uniform()), c(random.uniform());
    double hz = midiHz(nt.pitch);
    Svf lpL, lpR;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // Cutoff drops from 1850 + 4500 * tone Hz toward 350 Hz with a 70 ms time constant; tone 1
        // starts at 6350 Hz.
        double cutoff = 350.0 + (1500.0 + 4500.0 * nt.tone) * std::exp(-t / 0.07);
        float x1 = a.saw(hz * 1.006), x2 = b.saw(hz * 0.994), x3 = c.pulse(hz, 0.4);
        float l = lpL.lowpass(0.6f * x1 + 0.4f * x3, cutoff, 0.2);
        float r = lpR.lowpass(0.6f * x2 + 0.4f * x3, cutoff, 0.2);
        float env = adsr(t, nt.length, 0.002, 0.12, 0.35, release) * nt.velocity;
        tr.addStereo(s0 + i, l * env, r * env);
    }
}

void renderLead(Track& tr, const Note& nt)
{
    const double release = 0.14;
    size_t s0 = toSample(nt.start), n = toSample(nt.length + release);
    Oscillator a, b(0.37), c(0.71);
    double hz = midiHz(nt.pitch);
    Svf lp;
    const Pan pan(nt.pan);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // Vibrato that sets in once a note is held.
        double depth = std::clamp((t - 0.18) / 0.25, 0.0, 1.0) * 0.22;
        double f = hz * std::pow(2.0, depth * std::sin(2 * kPi * 5.6 * t) / 12.0);
        float x = 0.45f * a.saw(f * 1.0035) + 0.45f * b.saw(f * 0.9965) + 0.3f * c.pulse(f * 2.0, 0.5);
        double cutoff = 1800.0 + 3600.0 * nt.tone * (0.5 + 0.5 * std::exp(-t / 0.2));
        float y = lp.lowpass(x, cutoff, 0.2);
        float env = adsr(t, nt.length, 0.006, 0.3, 0.72, release) * nt.velocity;
        tr.add(s0 + i, y * env, pan);
    }
}

void renderPluck(Track& tr, const Note& nt)
{
    // The gate is ignored: the level is a 2 ms ramp and a 0.2 s exponential decay, faded to 0 at
    // 0.25 s past nt.length.
    const double length = nt.length + 0.25;
    size_t s0 = toSample(nt.start), n = toSample(length);
    Oscillator a, b(0.5);
    double hz = midiHz(nt.pitch);
    Svf lp;
    const Pan pan(nt.pan);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // Cutoff decays from 1100 + 6000 * tone Hz toward 300 Hz with a 60 ms time constant.
        double cutoff = 300.0 + (800.0 + 6000.0 * nt.tone) * std::exp(-t / 0.06);
        float x = 0.6f * a.pulse(hz, 0.3) + 0.4f * b.saw(hz * 1.004);
        float env = static_cast<float>(std::min(1.0, t / 0.002) * std::exp(-t / 0.2)) * fadeOut(t, length, 0.03);
        tr.add(s0 + i, lp.lowpass(x, cutoff, 0.35) * env * nt.velocity, pan);
    }
}

void renderBeep(Track& tr, const Note& nt)
{
    // No release: the beep ends exactly at nt.length, with a 3 ms ramp in and a 25 ms fade out;
    // the third harmonic sits at 0.18.
    size_t s0 = toSample(nt.start), n = toSample(nt.length);
    Oscillator a, b;
    double hz = midiHz(nt.pitch);
    const Pan pan(nt.pan);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        float env = static_cast<float>(std::min(1.0, t / 0.003)) * fadeOut(t, nt.length, 0.025);
        tr.add(s0 + i, (a.sine(hz) + 0.18f * b.sine(hz * 3.0)) * env * nt.velocity, pan);
    }
}

// One monophonic voice plays all steps, so pitch, envelope and filter state carry across them; it
// writes absolute sample indices from the first step's start to 50 ms past the last step's end.
void renderAcid(Track& tr, const std::vector<AcidStep>& steps, const std::function<double(double)>& cutoffAt)
{
    if (steps.empty()) return;
    size_t s0 = toSample(steps.front().start);
    size_t s1 = toSample(steps.back().start + steps.back().length + 0.05);
    Oscillator osc;
    Svf lp1, lp2;
    double hz = midiHz(steps.front().pitch < 0 ? 45 : steps.front().pitch);
    double env = 0.0, amp = 0.0, accentLevel = 0.0;
    size_t step = 0;
    int lastStarted = -1;
    for (size_t i = s0; i < s1; ++i) {
        double now = static_cast<double>(i) / kSampleRate;
        while (step + 1 < steps.size() && now >= steps[step + 1].start) ++step;
        const AcidStep& st = steps[step];
        // A normal step gates for 55% of its length and a sliding step for all of it, so its note
        // runs into the next.
        bool inGate = st.pitch >= 0 && (now < st.start + st.length * (st.slide ? 1.0 : 0.55));
        // On entering a step, envelope and accent restart unless the previous step was a sounding
        // slide, which ties the two notes.
        if (static_cast<int>(step) != lastStarted && now >= st.start) {
            lastStarted = static_cast<int>(step);
            bool slidFrom = step > 0 && steps[step - 1].slide && steps[step - 1].pitch >= 0;
            if (st.pitch >= 0 && !slidFrom) {
                env = 1.0;
                accentLevel = st.accent ? 1.0 : 0.0;
            }
        }
        double target = st.pitch >= 0 ? midiHz(st.pitch) : hz;
        bool slidFrom = step > 0 && steps[step - 1].slide;
        // After a slide, pitch closes 0.12% of the gap per sample, a time constant of about 19 ms;
        // otherwise it jumps. Rests keep the current pitch.
        hz += (target - hz) * (slidFrom ? 0.0012 : 1.0);
        env *= std::exp(-1.0 / (kSampleRate * (accentLevel > 0 ? 0.12 : 0.2)));
        double wantAmp = inGate ? (0.75 + 0.35 * accentLevel) : 0.0;
        // amp follows its target with a 250-sample (about 5.7 ms) time constant, softening gate
        // edges.
        amp += (wantAmp - amp) * 0.004;
        // At env = 1 the base cutoff is multiplied by 3.2, or by 5.7 on an accent.
        double cutoff = cutoffAt(now) * (1.0 + (2.2 + 2.5 * accentLevel) * env);
        float x = osc.saw(hz);
        // The first stage carries heavy 0.8 resonance; the second, at 1.5 times the cutoff, only
        // smooths the top.
        float y = lp2.lowpass(lp1.lowpass(x, cutoff, 0.8), cutoff * 1.5, 0.1);
        tr.add(i, std::tanh(2.2f * y) * 0.55f * static_cast<float>(amp));
    }
}
