/*
 * Offline effects on Track buffers: a two-sided reverb built from damped feedback combs and
 * allpasses, a ping-pong echo, a gain-curve ducker, a look-ahead limiter and a high-pass. The
 * reverb and the delay build new wet-only tracks from a send. The ducker, limiter and high-pass
 * change the given track in place. Each processor walks the samples in time order and keeps its
 * filter state in local objects.
 */
#include "music_effects.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <thread>

namespace {

class Comb {
public:
    explicit Comb(size_t length) : buffer_(length, 0.0f) {}
    // A feedback comb whose delay is the buffer length. Its feedback passes through a one-pole
    // lowpass held in store_, so damp 0 keeps the repeats bright and a larger damp darkens each
    // pass.
    float process(float x, float feedback, float damp)
    {
        float out = buffer_[pos_];
        store_ = out * (1.0f - damp) + store_ * damp;
        buffer_[pos_] = x + store_ * feedback;
        if (++pos_ == buffer_.size()) pos_ = 0;
        return out;
    }

private:
    std::vector<float> buffer_;
    size_t pos_ = 0;
    float store_ = 0.0f;
};

class Allpass {
public:
    explicit Allpass(size_t length) : buffer_(length, 0.0f) {}
    float process(float x)
    {
        float b = buffer_[pos_];
        buffer_[pos_] = x + b * 0.5f;
        if (++pos_ == buffer_.size()) pos_ = 0;
        return b - x;
    }

private:
    std::vector<float> buffer_;
    size_t pos_ = 0;
};

// Eight parallel combs are summed, and the sum runs through four allpasses in series. spread adds
// the same number of samples to every delay. The feedback maps room 0..1 onto 0.7..0.98; for
// example, room 0.8 gives 0.924.
std::vector<float> reverbSide(const std::vector<float>& in, int spread, float room, float damp)
{
    const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int allpasses[4] = {556, 441, 341, 225};
    std::vector<Comb> c;
    for (int n : combs) c.emplace_back(n + spread);
    std::vector<Allpass> a;
    for (int n : allpasses) a.emplace_back(n + spread);
    std::vector<float> out(in.size());
    const float feedback = 0.7f + 0.28f * room;
    for (size_t i = 0; i < in.size(); ++i) {
        float x = in[i] * 0.015f, sum = 0.0f;
        for (Comb& k : c) sum += k.process(x, feedback, damp);
        for (Allpass& k : a) sum = k.process(sum);
        out[i] = sum;
    }
    return out;
}

} // namespace

Track reverb(const Track& send, float roomSize, float damping)
{
    // Both sides hear the mono sum, as in Jezar's Freeverb, whose comb and
    // allpass tunings, stereo spread and gains these are.
    std::vector<float> mono(send.frames());
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = send.left[i] + send.right[i];
    Track out;
    // The right side runs on a second thread. Each side reads only mono and writes only its own
    // channel, and the join happens before out is returned.
    std::thread right([&] { out.right = reverbSide(mono, 23, roomSize, damping); });
    out.left = reverbSide(mono, 0, roomSize, damping);
    right.join();
    return out;
}

Track pingPongDelay(const Track& send, double delaySeconds, float feedback, double toneHz)
{
    size_t d = toSample(delaySeconds), n = send.frames();
    Track out(n);
    // Circular buffers d samples long. The input leaves on the left after d samples, crosses to
    // the right after 2d and returns to the left after 3d, scaled by feedback and lowpassed on
    // each pass.
    std::vector<float> bufL(d, 0.0f), bufR(d, 0.0f);
    Svf toneL, toneR;
    size_t pos = 0;
    for (size_t i = 0; i < n; ++i) {
        float echoL = bufL[pos], echoR = bufR[pos];
        out.left[i] = echoL;
        out.right[i] = echoR;
        // Input enters on the left; each pass crosses to the other side.
        bufL[pos] = toneL.lowpass(send.left[i] * 0.5f + send.right[i] * 0.5f + echoR * feedback, toneHz);
        bufR[pos] = toneR.lowpass(echoL * feedback, toneHz);
        if (++pos == d) pos = 0;
    }
    return out;
}

void applyDuck(Track& t, const std::vector<float>& curve, float depth)
{
    size_t n = std::min(t.frames(), curve.size());
    for (size_t i = 0; i < n; ++i) {
        // With depth 0.5, a curve value of 0 gives gain 0.5 and a value of 1 leaves the sample
        // unchanged. Samples beyond the shorter of the track and the curve are left untouched.
        float g = 1.0f - depth * (1.0f - curve[i]);
        t.left[i] *= g;
        t.right[i] *= g;
    }
}

void limit(Track& t, float ceiling, double releaseSeconds)
{
    const size_t n = t.frames();
    const size_t look = toSample(0.003);
    std::vector<float> need(n);
    for (size_t i = 0; i < n; ++i) {
        float peak = std::max(std::fabs(t.left[i]), std::fabs(t.right[i]));
        // The gain that brings this sample exactly to the ceiling: for example, a peak of 1.5 with
        // ceiling 0.75 gives 0.5.
        need[i] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    // The lowest gain needed anywhere in the next `look` samples.
    std::vector<float> ahead(n);
    std::deque<size_t> window;
    // A monotonic deque gives a sliding minimum: need values rise from front to back, so the front
    // holds the smallest gain among samples i..i+look. j runs look past the end so that the last
    // samples are still covered.
    for (size_t j = 0; j < n + look; ++j) {
        if (j < n) {
            while (!window.empty() && need[window.back()] >= need[j]) window.pop_back();
            window.push_back(j);
        }
        if (j >= look) {
            size_t i = j - look;
            while (window.front() < i) window.pop_front();
            ahead[i] = need[window.front()];
        }
    }
    // A trailing average over the same length ramps the gain down smoothly
    // and still reaches the needed value by the peak.
    std::vector<float> smooth(n);
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        sum += ahead[i];
        if (i >= look) sum -= ahead[i - look];
        size_t count = std::min(i + 1, look);
        smooth[i] = static_cast<float>(sum / count);
    }
    // One-pole release coefficient: at 44.1 kHz with 0.08 s it is about 1/3528 per sample.
    const float rel = static_cast<float>(1.0 - std::exp(-1.0 / (releaseSeconds * kSampleRate)));
    float g = 1.0f;
    for (size_t i = 0; i < n; ++i) {
        // The gain can drop at once to the smoothed target, but it rises only by the release step
        // each sample.
        g = std::min(smooth[i], g + (1.0f - g) * rel);
        // Guard the ceiling exactly against rounding in the averages.
        g = std::min(g, need[i]);
        t.left[i] *= g;
        t.right[i] *= g;
    }
}

void highPass(Track& t, double hz)
{
    Svf l, r;
    for (size_t i = 0; i < t.frames(); ++i) {
        t.left[i] = l.highpass(t.left[i], hz, 0.3);
        t.right[i] = r.highpass(t.right[i], hz, 0.3);
    }
}
