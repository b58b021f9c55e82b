#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "music_synth.h"

// The instruments of the soundtrack. Each renders one event additively into
// a track; events never share state, so tracks can be rendered in any order.

struct Hit {
    double time;
    float velocity;
};

// A pitched note; `tone` is the instrument's brightness control (a cutoff in
// Hz for the bass, a 0..1 brightness for plucks and stabs).
struct Note {
    double start, length, pitch;
    float velocity;
    float tone = 0.5f;
    float pan = 0.0f;
};

// One sixteenth of the acid line.
struct AcidStep {
    double start, length;
    int pitch;     // MIDI note, or -1 for a rest
    bool accent;
    bool slide;    // glide into the next step without a new attack
};

// A swept noise build-up from start to end, or a reversed cymbal that ends
// at end.
struct Sweep {
    double start, end;
    float velocity;
};

void renderKick(Track& t, const Hit& h);
void renderClap(Track& t, const Hit& h, uint64_t seed);
void renderSnare(Track& t, const Hit& h, uint64_t seed);
void renderHat(Track& t, const Hit& h, bool open, uint64_t seed);
void renderCrash(Track& t, const Hit& h, uint64_t seed);
void renderShaker(Track& t, const Hit& h, uint64_t seed);
void renderRim(Track& t, const Hit& h);
void renderImpact(Track& t, const Hit& h, uint64_t seed);
void renderRiser(Track& t, const Sweep& s, uint64_t seed);
void renderReverseCymbal(Track& t, const Sweep& s, uint64_t seed);

void renderBass(Track& t, const Note& n);
// cutoffAt gives the pad's filter cutoff in Hz at an absolute time.
void renderPad(Track& t, const Note& n, const std::function<double(double)>& cutoffAt, uint64_t seed);
void renderStab(Track& t, const Note& n, uint64_t seed);
void renderLead(Track& t, const Note& n);
void renderPluck(Track& t, const Note& n);
void renderBeep(Track& t, const Note& n);
// cutoffAt gives the base cutoff of the line at an absolute time.
void renderAcid(Track& t, const std::vector<AcidStep>& steps, const std::function<double(double)>& cutoffAt);
