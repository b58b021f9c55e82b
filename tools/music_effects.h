#pragma once

#include <vector>

#include "music_synth.h"

// A plate-like reverb after Jezar's Freeverb: eight damped combs and four
// allpasses per side, the right side's delays slightly longer for width.
// Returns the wet signal only.
Track reverb(const Track& send, float roomSize, float damping);

// A ping-pong echo: the left input repeats on the right and back, each
// repeat darker. Returns the wet signal only.
Track pingPongDelay(const Track& send, double delaySeconds, float feedback, double toneHz);

// Multiplies a track by a per-sample gain curve scaled by depth:
// gain = 1 - depth * (1 - curve).
void applyDuck(Track& t, const std::vector<float>& curve, float depth);

// A brick-wall limiter with 3 ms look-ahead: the output never exceeds
// `ceiling`, and the gain recovers over `releaseSeconds`.
void limit(Track& t, float ceiling, double releaseSeconds);

// Removes rumble below about `hz` with a gentle high-pass.
void highPass(Track& t, double hz);
