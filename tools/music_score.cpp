#include "music_score.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "music_tempo.h"

double Curve::at(double t) const
{
    if (points.empty()) return 1000.0;
    if (t <= points.front().first) return points.front().second;
    for (size_t i = 1; i < points.size(); ++i)
        if (t <= points[i].first) {
            auto [t0, v0] = points[i - 1];
            auto [t1, v1] = points[i];
            double u = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
            return v0 * std::pow(v1 / v0, u);
        }
    return points.back().second;
}

namespace {

// The beats where the pictures change, pinned to their times in seconds.
// Between two anchors the beats are even; all beats lie within 0.45 to
// 0.47 s, and the greetings' grid of 0.92 s is exactly two beats.
const TempoMap kTempo({{0, 0.0},
                       {8, 3.7},      // the countdown ends, the tunnel starts
                       {22, 10.1},    // flash
                       {40, 18.25},   // grid and mosaic
                       {56, 25.75},   // second grid
                       {72, 33.0},    // leaves and tubes
                       {88, 40.375},  // the tubes turn back
                       {104, 47.75},  // winter landscape
                       {120, 55.25},  // second landscape
                       {136, 62.75},  // coaster
                       {152, 70.2},   // flash
                       {168, 77.5},   // rose floor
                       {176, 81.2},   // flash
                       {184, 84.85},  // knot
                       {200, 92.2}},  // greetings
                      0.46);

using Chord = std::array<int, 3>;
const Chord Am = {57, 60, 64}, F = {57, 60, 65}, C = {55, 60, 64}, G = {55, 59, 62}, Dm = {57, 62, 65},
            Em = {55, 59, 64}, E = {56, 59, 64};

int rootOf(const Chord& c)
{
    if (c == Am) return 33;
    if (c == F) return 29;
    if (c == C) return 36;
    if (c == G) return 31;
    if (c == Dm) return 26;
    if (c == Em) return 28;
    return 28; // E
}

struct Phrase {
    double beat, length;
    int pitch;
};

// The hook, four bars over Am F C G; the last bar has two endings.
const std::vector<Phrase> kHook = {
    {0, 0.5, 76},  {0.5, 0.5, 74},  {1, 0.5, 76},  {1.5, 1, 81},  {2.5, 0.5, 79},  {3, 1, 76},
    {4, 0.5, 77},  {4.5, 0.5, 76},  {5, 0.5, 77},  {5.5, 1, 84},  {6.5, 0.5, 81},  {7, 1, 77},
    {8, 0.5, 76},  {8.5, 0.5, 74},  {9, 0.5, 76},  {9.5, 1, 79},  {10.5, 0.5, 76}, {11, 1, 72},
};
const std::vector<Phrase> kHookEndA = {{12, 0.5, 74}, {12.5, 0.5, 72}, {13, 0.5, 71},
                                       {13.5, 1, 74}, {14.5, 0.5, 67}, {15, 1, 71}};
const std::vector<Phrase> kHookEndB = {{12, 0.5, 74}, {12.5, 0.5, 76}, {13, 1, 79}, {14, 0.5, 81}, {14.5, 1.5, 83}};

// The slow melody of the quiet part, eight bars over Fmaj7 G Em7 Am.
const std::vector<Phrase> kBreakdown = {
    {0, 2, 76},  {2, 1, 72},  {3, 1, 74},  {4, 3, 76},  {7, 1, 79},  {8, 2, 74},  {10, 1, 71},
    {11, 1, 72}, {12, 4, 74}, {16, 2, 71}, {18, 1, 67}, {19, 1, 69}, {20, 2, 71}, {22, 2, 74},
    {24, 2, 72}, {26, 2, 71}, {28, 4, 69}};

// The answer over Dm Am F E.
const std::vector<Phrase> kAnswer = {{0, 1, 81},   {1, 1, 77},  {2, 1, 74},  {3, 1, 77},  {4, 1.5, 76},
                                     {5.5, 0.5, 72}, {6, 2, 69}, {8, 1, 72},  {9, 1, 77},  {10, 1, 81},
                                     {11, 1, 79},  {12, 2, 80}, {14, 1, 76}, {15, 1, 71}};

class Composer {
public:
    Score score;

    double at(double beat) const { return kTempo.seconds(beat); }
    double span(double beat, double beats) const { return at(beat + beats) - at(beat); }

    void hit(std::vector<Hit>& list, double beat, float velocity) { list.push_back({at(beat), velocity}); }
    void note(std::vector<Note>& list, double beat, double beats, double pitch, float velocity, float tone = 0.5f,
              float pan = 0.0f)
    {
        list.push_back({at(beat), span(beat, beats), pitch, velocity, tone, pan});
    }

    // Four on the floor from `from` to `to` (exclusive), in beats.
    void kicks(double from, double to, float v = 1.0f)
    {
        for (double b = from; b < to; b += 1) hit(score.kicks, b, v);
    }
    // Claps on beats two and four of every bar.
    void claps(double from, double to, float v = 1.0f)
    {
        for (double b = from; b < to; b += 1)
            if (static_cast<long>(b) % 2 == 1) hit(score.claps, b, v);
    }
    void offbeatHats(double from, double to, bool open, float v)
    {
        for (double b = from; b < to; b += 1) hit(open ? score.openHats : score.closedHats, b + 0.5, v);
    }
    void sixteenthHats(double from, double to, float v)
    {
        for (double b = from; b < to; b += 0.25) {
            double frac = b - std::floor(b);
            float accent = frac == 0.5 ? 1.0f : frac == 0.0 ? 0.55f : 0.4f;
            hit(score.closedHats, b, v * accent);
        }
    }
    void shakers(double from, double to, float v)
    {
        for (double b = from; b < to; b += 0.25) {
            double frac = b - std::floor(b);
            hit(score.shakers, b, v * (frac == 0.5 ? 1.0f : 0.5f));
        }
    }
    // A snare roll that speeds up and swells into `to`.
    void roll(double from, double to, float v0, float v1)
    {
        double mid = from + (to - from) * 0.5;
        for (double b = from; b < to - 1e-9;) {
            double u = (b - from) / (to - from);
            hit(score.snares, b, v0 + (v1 - v0) * static_cast<float>(u));
            b += b < mid ? 0.25 : 0.125;
        }
    }
    void crash(double beat, float v = 1.0f) { hit(score.crashes, beat, v); }
    // The big accent of a flash: boom, crash and a chord.
    void accent(double beat, const Chord& chord, float v = 1.0f)
    {
        hit(score.impacts, beat, v);
        crash(beat, v);
        for (int p : chord) note(score.stabs, beat, 1.5, p, 0.9f * v, 1.0f);
        note(score.stabs, beat, 1.5, chord[0] - 12, 0.7f * v, 1.0f);
    }
    void accentAtSeconds(double seconds, const Chord& chord, float v = 1.0f)
    {
        score.impacts.push_back({seconds, v});
        score.crashes.push_back({seconds, v});
        double length = 0.7;
        for (int p : chord) score.stabs.push_back({seconds, length, double(p), 0.9f * v, 1.0f, 0.0f});
    }
    void riser(double fromBeat, double toBeat, float v = 1.0f) { score.risers.push_back({at(fromBeat), at(toBeat), v}); }
    void reverseCymbal(double fromBeat, double toBeat, float v = 1.0f)
    {
        score.reverseCymbals.push_back({at(fromBeat), at(toBeat), v});
    }

    // A sustained chord on the pad, the root doubled below.
    void pad(double beat, double beats, const Chord& c, float v)
    {
        for (int p : c) note(score.pads, beat, beats, p, v);
        note(score.pads, beat, beats, c[0] - 12, v * 0.8f);
    }
    // Chords bar by bar.
    void pads(double from, const std::vector<Chord>& bars, double beatsPerChord, float v)
    {
        for (size_t i = 0; i < bars.size(); ++i) pad(from + i * beatsPerChord, beatsPerChord, bars[i], v);
    }
    // Off-beat chord stabs, the house piano's part.
    void stabs(double from, const std::vector<Chord>& bars, float v, float tone)
    {
        for (size_t i = 0; i < bars.size(); ++i)
            for (int k = 0; k < 4; ++k) {
                double b = from + i * 4 + k + 0.5;
                for (int p : bars[i]) note(score.stabs, b, 0.28, p, v, tone);
            }
    }
    // Bass patterns, one chord per bar.
    enum class BassStyle { Offbeat, Octaves, Rolling, Held };
    void bass(double from, const std::vector<Chord>& bars, BassStyle style, float tone, float v = 1.0f)
    {
        for (size_t i = 0; i < bars.size(); ++i) {
            int root = rootOf(bars[i]);
            double bar = from + i * 4;
            switch (style) {
            case BassStyle::Offbeat:
                for (int k = 0; k < 4; ++k) note(score.bass, bar + k + 0.5, 0.4, root + 12, v, tone);
                break;
            case BassStyle::Octaves:
                for (int k = 0; k < 8; ++k)
                    note(score.bass, bar + k * 0.5, 0.42, root + ((k & 1) ? 12 : 0), v * ((k & 1) ? 0.85f : 1.0f),
                         tone);
                break;
            case BassStyle::Rolling:
                for (int k = 0; k < 16; ++k)
                    if (k % 4 != 0) note(score.bass, bar + k * 0.25, 0.2, root + 12, v * (k % 4 == 2 ? 1.0f : 0.8f), tone);
                break;
            case BassStyle::Held:
                note(score.bass, bar, 3.8, root + 12, v * 0.8f, tone);
                break;
            }
        }
    }
    // Sixteenth arpeggios over the chords, up an octave.
    void arps(double from, const std::vector<Chord>& bars, float v, float tone0, float tone1)
    {
        const int order[8] = {0, 1, 2, 3, 2, 1, 2, 3};
        double total = bars.size() * 16.0;
        for (size_t i = 0; i < bars.size(); ++i)
            for (int k = 0; k < 16; ++k) {
                const Chord& c = bars[i];
                int idx = order[k % 8];
                int pitch = (idx == 3 ? c[0] + 12 : c[idx]) + 12;
                float u = static_cast<float>((i * 16 + k) / total);
                float pan = (k & 1) ? 0.35f : -0.35f;
                note(score.plucks, from + i * 4 + k * 0.25, 0.2, pitch, v * ((k & 3) == 0 ? 1.0f : 0.75f),
                     tone0 + (tone1 - tone0) * u, pan);
            }
    }
    void melody(double from, const std::vector<Phrase>& phrase, float v, float tone, int transpose = 0)
    {
        for (const Phrase& p : phrase)
            note(score.lead, from + p.beat, p.length * 0.92, p.pitch + transpose, v, tone);
    }
    void hook(double from, bool secondEnding, float v, float tone, int transpose = 0)
    {
        melody(from, kHook, v, tone, transpose);
        melody(from, secondEnding ? kHookEndB : kHookEndA, v, tone, transpose);
    }
};

} // namespace

Score composeSoundtrack()
{
    Composer m;
    Score& s = m.score;
    const std::vector<Chord> main = {Am, F, C, G, Am, F, C, G};
    const std::vector<Chord> minor = {Dm, Am, F, E, Dm, Am, F, E};

    // Countdown, 0 to 3.7 s: a beep with each digit, noise rising to the drop.
    for (int k = 0; k < 7; ++k)
        s.beeps.push_back({0.46 * k, k == 6 ? 0.3 : 0.11, k == 6 ? 93.0 : 81.0, k == 6 ? 0.9f : 0.7f, 0.5f, 0.0f});
    s.risers.push_back({1.7, 3.7, 1.0f});
    m.pad(0, 8, Am, 0.7f);

    // The tunnel, 3.7 to 18.25 s: the groove builds under an opening pad.
    m.accent(8, Am, 0.8f);
    m.kicks(8, 38);
    m.offbeatHats(8, 24, false, 0.9f);
    m.sixteenthHats(24, 38, 0.8f);
    m.offbeatHats(24, 38, true, 0.6f);
    m.claps(24, 38);
    m.pads(8, main, 4, 0.8f);
    m.bass(8, {Am, F}, Composer::BassStyle::Offbeat, 220.0f);
    m.bass(16, {C, G, Am, F, C, G}, Composer::BassStyle::Offbeat, 420.0f);
    m.accent(22, G);
    m.arps(24, {Am, F, C, G}, 0.8f, 0.1f, 0.6f);
    m.roll(36, 40, 0.35f, 1.0f);
    m.riser(36, 40, 0.8f);

    // Mosaics, 18.25 to 33 s: the full disco groove; the hook in the second half.
    m.accent(40, Am);
    m.kicks(40, 70);
    m.claps(40, 70);
    m.sixteenthHats(40, 70, 0.7f);
    m.offbeatHats(40, 70, true, 0.8f);
    m.bass(40, main, Composer::BassStyle::Octaves, 600.0f);
    m.stabs(40, main, 0.55f, 0.5f);
    m.pads(40, main, 4, 0.35f);
    m.arps(40, {Am, F, C, G}, 0.6f, 0.4f, 0.7f);
    m.crash(56);
    m.hook(56, false, 0.85f, 0.6f);
    m.roll(70, 72, 0.5f, 1.0f);
    m.riser(68, 72, 0.9f);

    // Leaves and tubes, 33 to 47.75 s: the quiet part, the drums come back
    // halfway.
    m.accent(72, Am);
    const std::vector<Chord> quiet = {F, G, Em, Am};
    m.pads(72, quiet, 8, 1.0f);
    m.bass(72, {F, F, G, G}, Composer::BassStyle::Held, 300.0f);
    m.bass(88, {Em, Em, Am, Am}, Composer::BassStyle::Offbeat, 380.0f);
    m.shakers(72, 102, 0.8f);
    for (double b = 73; b < 88; b += 2) m.hit(s.rims, b, 0.8f);
    m.melody(72, kBreakdown, 1.0f, 0.35f);
    m.arps(80, {G, G, Em, Em, Am, Am}, 0.45f, 0.05f, 0.3f);
    m.crash(88, 0.7f);
    m.kicks(88, 102);
    m.claps(96, 102, 0.8f);
    m.offbeatHats(88, 102, false, 0.8f);
    m.reverseCymbal(100, 104, 1.0f);

    // The winter landscapes, 47.75 to 62.75 s: driving, in the darker
    // progression; a rise into the flash at 55.25 s.
    m.crash(104);
    m.kicks(104, 134);
    m.claps(104, 134);
    m.sixteenthHats(104, 134, 0.75f);
    m.offbeatHats(104, 134, true, 0.7f);
    m.bass(104, minor, Composer::BassStyle::Rolling, 520.0f);
    m.pads(104, minor, 4, 0.45f);
    m.arps(104, {Dm, Am, F, E}, 0.7f, 0.5f, 0.9f);
    m.riser(116, 120, 1.0f);
    m.roll(118, 120, 0.4f, 0.9f);
    m.accent(120, Dm);
    m.arps(120, {Dm, Am, F, E}, 0.6f, 0.9f, 0.5f);
    m.melody(120, kAnswer, 0.85f, 0.6f);
    m.reverseCymbal(133, 136, 0.9f);

    // The coaster, 62.75 to 77.5 s: the hook in full.
    m.accent(136, Am);
    m.kicks(136, 166);
    m.claps(136, 166);
    m.sixteenthHats(136, 166, 0.75f);
    m.offbeatHats(136, 166, true, 0.8f);
    m.bass(136, main, Composer::BassStyle::Octaves, 700.0f);
    m.stabs(136, main, 0.6f, 0.7f);
    m.pads(136, main, 4, 0.35f);
    m.hook(136, false, 0.9f, 0.8f);
    m.hook(152, true, 0.9f, 0.8f);
    m.crash(140, 0.5f); // the small flash at 64.5 s
    m.crash(152);
    m.roll(164, 168, 0.3f, 1.0f);
    m.riser(164, 168, 0.9f);

    // The rose floor, 77.5 to 84.85 s: an acid line over the kick.
    m.accent(168, Am, 1.0f);
    m.kicks(168, 184);
    m.claps(168, 184);
    m.sixteenthHats(168, 184, 0.8f);
    m.offbeatHats(168, 184, true, 0.8f);
    {
        // Two bars of sixteenths: pitch, accent, slide.
        struct S {
            int pitch;
            bool accent, slide;
        };
        const S line[32] = {{33, true, false},  {45, false, false}, {33, false, false}, {48, false, true},
                            {45, true, false},  {-1, false, false}, {33, false, false}, {43, false, false},
                            {33, true, false},  {45, false, true},  {47, false, false}, {45, false, false},
                            {33, false, false}, {40, true, false},  {43, false, true},  {45, false, false},
                            {33, true, false},  {45, false, false}, {33, false, false}, {48, true, true},
                            {52, false, false}, {-1, false, false}, {33, false, false}, {43, true, false},
                            {31, true, false},  {43, false, true},  {45, false, false}, {43, false, false},
                            {29, true, false},  {41, false, false}, {40, true, true},   {41, false, false}};
        for (int bar2 = 0; bar2 < 2; ++bar2)
            for (int k = 0; k < 32; ++k) {
                double b = 168 + bar2 * 8 + k * 0.25;
                s.acid.push_back({m.at(b), m.span(b, 0.25), line[k].pitch, line[k].accent, line[k].slide});
            }
        s.acidCutoff.points = {{m.at(168), 260.0}, {m.at(176), 900.0}, {m.at(184), 2200.0}};
    }
    m.stabs(168, {Am, Am, Am, Am}, 0.35f, 0.9f);
    m.crash(176);
    m.hit(s.impacts, 176, 0.6f);

    // The knot, 84.85 to 92.2 s: the drums drop away and everything rises
    // into the greetings; the push lands on the flash at 92 s.
    m.crash(184, 0.6f);
    m.pads(184, {F, G, E, E}, 4, 0.9f);
    m.bass(184, {F, G}, Composer::BassStyle::Held, 300.0f);
    m.bass(192, {E, E}, Composer::BassStyle::Offbeat, 500.0f);
    m.arps(184, {F, G, E, E}, 0.7f, 0.1f, 1.0f);
    m.kicks(192, 196);
    m.roll(196, 199.5, 0.3f, 1.0f);
    m.riser(190, 199.5, 1.0f);
    m.accentAtSeconds(92.0, Am, 1.0f);

    // Greetings, 92.2 to 109.68 s: the hook an octave up over everything, a
    // bar of vamp, a fill, and the final chord as the last greeting fades; it
    // rings on past the demo's last frame at 110.85 s.
    const std::vector<Chord> greetBars = {Am, F, C, G, Am, F, C, G, Am};
    m.kicks(200, 236);
    m.claps(200, 236);
    m.sixteenthHats(200, 236, 0.8f);
    m.offbeatHats(200, 236, true, 0.85f);
    m.bass(200, greetBars, Composer::BassStyle::Octaves, 750.0f);
    m.stabs(200, greetBars, 0.6f, 0.8f);
    m.pads(200, greetBars, 4, 0.4f);
    m.arps(200, greetBars, 0.55f, 0.6f, 0.9f);
    m.hook(200, false, 0.9f, 0.9f);
    m.hook(216, true, 0.9f, 0.9f);
    m.crash(216);
    m.crash(232, 0.7f);
    const std::vector<Phrase> farewell = {{0, 1, 69}, {1, 1, 72}, {2, 1, 76}, {3, 4, 81}};
    m.melody(232, {{0, 0.5, 81}, {0.5, 0.5, 79}, {1, 1, 76}, {2, 2, 72}}, 0.8f, 0.7f);
    m.roll(236, 238, 0.5f, 1.0f);
    m.accent(238, Am, 1.0f);
    m.hit(s.kicks, 238, 1.0f);
    m.note(s.bass, 238, 6, 33, 1.0f, 400.0f);
    m.pad(238, 8, Am, 1.0f);
    m.note(s.pads, 238, 8, 71, 0.6f); // the added ninth
    m.melody(239, farewell, 0.55f, 0.3f);

    s.padCutoff.points = {{0.0, 250.0},      {3.6, 1100.0},  {3.7, 450.0},    {18.2, 3200.0}, {18.25, 1800.0},
                          {33.0, 1800.0},    {33.01, 2400.0}, {47.7, 3600.0}, {47.75, 1500.0}, {62.75, 1500.0},
                          {62.76, 2000.0},   {84.85, 2000.0}, {84.86, 400.0}, {92.1, 5200.0}, {92.2, 2400.0},
                          {m.at(238), 2600.0}, {m.at(252), 500.0}};
    s.length = m.at(238) + 7.0;
    return s;
}
