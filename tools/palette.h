#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "canvas.h"

// A colour ramp through (position, colour) stops, positions ascending in
// [0, 1]. A cyclic palette wraps its argument into [0, 1) first.
class Palette {
public:
    struct Stop {
        float at;
        Rgb colour;
    };
    Palette(std::initializer_list<Stop> stops, bool cyclic = false) : stops_(stops), cyclic_(cyclic) {}

    Rgb operator()(float t) const
    {
        if (cyclic_) t -= std::floor(t);
        t = std::clamp(t, stops_.front().at, stops_.back().at);
        for (size_t i = 1; i < stops_.size(); ++i)
            if (t <= stops_[i].at) {
                const Stop& a = stops_[i - 1];
                const Stop& b = stops_[i];
                float span = b.at - a.at;
                return mix(a.colour, b.colour, span > 0 ? (t - a.at) / span : 0.0f);
            }
        return stops_.back().colour;
    }

private:
    std::vector<Stop> stops_;
    bool cyclic_;
};
