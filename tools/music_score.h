#pragma once

#include <utility>
#include <vector>

#include "music_voices.h"

// A breakpoint curve (seconds, value) read with exponential interpolation,
// for filter cutoffs that sweep.
struct Curve {
    std::vector<std::pair<double, double>> points;
    double at(double seconds) const;
};

// Every event of the soundtrack, by instrument, in seconds.
struct Score {
    double length = 0.0;
    std::vector<Hit> kicks, claps, snares, closedHats, openHats, crashes, shakers, rims, impacts;
    std::vector<Note> bass, pads, stabs, lead, plucks, beeps;
    std::vector<Sweep> risers, reverseCymbals;
    std::vector<AcidStep> acid;
    Curve padCutoff, acidCutoff;
};

// The soundtrack of the demo: about 130 beats per minute in A minor, its
// sections cut where the pictures cut, with accents on the white flashes.
Score composeSoundtrack();
