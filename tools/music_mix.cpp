// The soundtrack: renders every instrument of the score on its own thread,
// mixes them with echo and reverb, ducks the sustained parts under the kick,
// masters to a steady level below full scale, and encodes the MP3.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <thread>

#include "asset_job.h"
#include "mp3_encoder.h"
#include "music_effects.h"
#include "music_score.h"
#include "music_synth.h"

namespace {

// One instrument of the mix. render fills its Track, and gain scales that track into the master.
// reverbSend and delaySend are fractions of the gained signal sent to the effects. duck is the
// depth passed to applyDuck, and 0 skips ducking.
struct Stem {
    std::function<void(Track&)> render;
    float gain, reverbSend, delaySend, duck;
};

// 1 between kicks, dipping towards 0 right after each kick: the sidechain
// pump that lets the kick through and makes the pads breathe.
std::vector<float> duckCurve(const std::vector<Hit>& kicks, size_t frames)
{
    std::vector<float> curve(frames, 1.0f);
    for (const Hit& k : kicks) {
        // Each kick dips the following 0.45 s. d rises linearly to 1 over 4 ms, then decays with
        // an 85 ms time constant. At 0.089 s a velocity-1 kick gives d = e^-1, so the curve is
        // about 0.63.
        size_t s0 = toSample(k.time), n = toSample(0.45);
        for (size_t i = 0; i < n && s0 + i < frames; ++i) {
            double t = static_cast<double>(i) / kSampleRate;
            double d = t < 0.004 ? t / 0.004 : std::exp(-(t - 0.004) / 0.085);
            // Taking the minimum keeps the deeper dip where the windows of two kicks overlap.
            curve[s0 + i] = std::min(curve[s0 + i], static_cast<float>(1.0 - d * k.velocity));
        }
    }
    return curve;
}

template <typename F>
std::function<void(Track&)> each(const std::vector<Hit>& hits, uint64_t seed, F f)
{
    // hits is captured by reference, so the Score must outlive the returned function. Each hit
    // gets its own seed, 7919 apart from its neighbour's.
    return [&hits, seed, f](Track& t) {
        for (size_t i = 0; i < hits.size(); ++i) f(t, hits[i], seed + i * 7919);
    };
}

} // namespace

Track renderSoundtrack(const Score& s)
{
    const size_t frames = toSample(s.length);
    auto padCut = [&s](double t) { return s.padCutoff.at(t); };
    auto acidCut = [&s](double t) { return s.acidCutoff.at(t); };
    // Each entry is {render, gain, reverbSend, delaySend, duck}. The position in this list is the
    // stem number printed in verbose mode.
    std::vector<Stem> stems = {
        {each(s.kicks, 1, [](Track& t, const Hit& h, uint64_t) { renderKick(t, h); }), 0.57f, 0.0f, 0.0f, 0.0f},
        {each(s.claps, 100, renderClap), 0.9f, 0.25f, 0.0f, 0.0f},
        {each(s.snares, 200, renderSnare), 0.5f, 0.2f, 0.0f, 0.0f},
        {each(s.closedHats, 300, [](Track& t, const Hit& h, uint64_t seed) { renderHat(t, h, false, seed); }), 0.85f,
         0.05f, 0.0f, 0.2f},
        {each(s.openHats, 400, [](Track& t, const Hit& h, uint64_t seed) { renderHat(t, h, true, seed); }), 0.4f,
         0.05f, 0.0f, 0.3f},
        {each(s.crashes, 500, renderCrash), 1.1f, 0.15f, 0.0f, 0.0f},
        {each(s.shakers, 600, renderShaker), 0.4f, 0.1f, 0.0f, 0.0f},
        {each(s.rims, 700, [](Track& t, const Hit& h, uint64_t) { renderRim(t, h); }), 0.85f, 0.3f, 0.3f, 0.0f},
        {each(s.impacts, 800, renderImpact), 0.38f, 0.2f, 0.0f, 0.0f},
        {[&s](Track& t) {
             for (size_t i = 0; i < s.risers.size(); ++i) renderRiser(t, s.risers[i], 900 + i);
             for (size_t i = 0; i < s.reverseCymbals.size(); ++i) renderReverseCymbal(t, s.reverseCymbals[i], 950 + i);
         },
         0.5f, 0.2f, 0.0f, 0.0f},
        {[&s](Track& t) { for (const Note& n : s.bass) renderBass(t, n); }, 0.7f, 0.0f, 0.0f, 0.5f},

        {[&s](Track& t) {
             for (size_t i = 0; i < s.stabs.size(); ++i) renderStab(t, s.stabs[i], 5000 + i);
         },
         0.34f, 0.25f, 0.1f, 0.35f},
        {[&s](Track& t) { for (const Note& n : s.lead) renderLead(t, n); }, 0.34f, 0.25f, 0.3f, 0.15f},
        {[&s](Track& t) { for (const Note& n : s.plucks) renderPluck(t, n); }, 0.19f, 0.2f, 0.35f, 0.4f},
        {[&s](Track& t) { for (const Note& n : s.beeps) renderBeep(t, n); }, 0.2f, 0.35f, 0.3f, 0.0f},
        {[&s, acidCut](Track& t) { renderAcid(t, s.acid, acidCut); }, 0.45f, 0.1f, 0.15f, 0.3f},
    };

    // The pads are the costliest part: three threads share them.
    for (size_t part = 0; part < 3; ++part)
        stems.push_back({[&s, padCut, part](Track& t) {
                             // Each of the three stems takes every third pad note, starting at
                             // part 0, 1 or 2, so each pad note is rendered exactly once.
                             for (size_t i = part; i < s.pads.size(); i += 3) renderPad(t, s.pads[i], padCut, 1000 + i);
                         },
                         0.22f, 0.3f, 0.0f, 0.6f});

    // Each stem gets its own zeroed track, so the workers never write to shared memory. They only
    // read the Score and the stems list.
    std::vector<Track> rendered(stems.size(), Track(frames));
    const bool verbose = std::getenv("ASSETGEN_STEM_LEVELS") != nullptr;
    {
        std::vector<std::thread> workers;
        for (size_t i = 0; i < stems.size(); ++i)
            workers.emplace_back([&, i] {
                auto start = std::chrono::steady_clock::now();
                stems[i].render(rendered[i]);
                if (verbose)
                    std::fprintf(stderr, "stem %2zu rendered in %.2f s\n", i,
                                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            });
        // All workers must be joined before anything reads a rendered track.
        for (std::thread& w : workers) w.join();
    }

    const std::vector<float> duck = duckCurve(s.kicks, frames);
    // For balancing the mix by numbers: ASSETGEN_STEM_LEVELS=1 prints each
    // instrument's level as it enters the mix.
    if (verbose) {
        for (size_t i = 0; i < stems.size(); ++i) {
            double e = 0;
            // The printed level uses only the left channel, is taken before ducking and is scaled
            // by the stem's gain.
            for (size_t k = 0; k < frames; ++k) e += rendered[i].left[k] * rendered[i].left[k];
            double rms = std::sqrt(e / frames) * stems[i].gain;
            std::fprintf(stderr, "stem %2zu: %6.1f dB\n", i, 20 * std::log10(rms + 1e-12));
        }
    }
    Track master(frames), reverbSend(frames), delaySend(frames);
    for (size_t i = 0; i < stems.size(); ++i) {
        Track& t = rendered[i];
        // Ducking comes before the sends, so the echo and reverb of a ducked stem pump as well.
        if (stems[i].duck > 0) applyDuck(t, duck, stems[i].duck);
        master.mixIn(t, stems[i].gain);
        if (stems[i].reverbSend > 0) reverbSend.mixIn(t, stems[i].gain * stems[i].reverbSend);
        if (stems[i].delaySend > 0) delaySend.mixIn(t, stems[i].gain * stems[i].delaySend);
    }
    // Echoes on the dotted eighth of the 0.46 s beat.
    Track echoes = pingPongDelay(delaySend, 0.345, 0.38f, 3800.0);
    master.mixIn(echoes, 1.0f);
    // The echoes also feed the reverb, at 0.3 of their level.
    reverbSend.mixIn(echoes, 0.3f);
    Track room = reverb(reverbSend, 0.8f, 0.35f);
    master.mixIn(room, 1.0f);
    highPass(master, 28.0);

    // A steady level: the loud parts sit near -13 dBFS RMS, and the limiter
    // keeps the peaks 2.5 dB under full scale, which leaves room for the
    // MP3's own overshoot (about 1 dB on the hats).
    double sum = 0.0;
    for (size_t i = 0; i < frames; ++i) sum += master.left[i] * master.left[i] + master.right[i] * master.right[i];
    // The mean square runs over both channels and every frame, silent stretches included.
    double rms = std::sqrt(sum / (2.0 * frames));
    // -14 dBFS RMS is an amplitude of about 0.2. A silent mix keeps gain 1 rather than dividing by
    // zero.
    const double target = std::pow(10.0, -14.0 / 20.0);
    float gain = rms > 0 ? static_cast<float>(target / rms) : 1.0f;
    for (size_t i = 0; i < frames; ++i) {
        master.left[i] *= gain;
        master.right[i] *= gain;
    }
    if (verbose) {
        float peak = 0;
        for (size_t i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(master.left[i]), std::fabs(master.right[i])});
        // These levels are measured after normalising but before the limiter, so they show how
        // much work the limiter has to do.
        std::fprintf(stderr, "peak before the limiter %.1f dBFS\n", 20 * std::log10(peak));
        for (double db : {-2.5, -1.5, 0.0, 2.0}) {
            float level = static_cast<float>(std::pow(10.0, db / 20.0));
            size_t over = 0;
            for (size_t i = 0; i < frames; ++i)
                if (std::max(std::fabs(master.left[i]), std::fabs(master.right[i])) > level) ++over;
            std::fprintf(stderr, "  %zu samples above %.1f dBFS\n", over, db);
        }
    }
    // The ceiling is 10^(-2.5/20), about 0.75, with an 80 ms release.
    limit(master, std::pow(10.0f, -2.5f / 20.0f), 0.08);
    // Fade the very end of the tail.
    size_t fade = toSample(1.5);
    // A linear fade over the last 1.5 s. The final sample is multiplied by 0, and the sample fade
    // steps from the end by nearly 1. The i < frames test guards tracks shorter than the fade.
    for (size_t i = 0; i < fade && i < frames; ++i) {
        float k = static_cast<float>(i) / fade;
        master.left[frames - 1 - i] *= k;
        master.right[frames - 1 - i] *= k;
    }
    return master;
}

void addMusicJobs(AssetJobs& jobs)
{
    jobs.push_back({"discoravu-03.mp3",
                    [](const std::filesystem::path& file) {
                        auto start = std::chrono::steady_clock::now();
                        Track music = renderSoundtrack(composeSoundtrack());
                        auto mixed = std::chrono::steady_clock::now();
                        // Encodes at 192 kbps. The timings are printed only when
                        // ASSETGEN_STEM_LEVELS is set.
                        writeMp3(music, 192, file);
                        if (std::getenv("ASSETGEN_STEM_LEVELS"))
                            std::fprintf(stderr, "mixed in %.2f s, encoded in %.2f s\n",
                                         std::chrono::duration<double>(mixed - start).count(),
                                         std::chrono::duration<double>(std::chrono::steady_clock::now() - mixed).count());
                    },
                    100});
}
