#pragma once

#include <utility>
#include <vector>

// Where each beat of the soundtrack falls, in seconds. The demo's script
// cuts scenes at fixed times about 0.46 s apart per beat but not on one
// exact grid, so the music keeps a tempo map: anchor beats pinned to those
// times, beats spaced evenly between them. The changes of tempo between
// segments stay within a few per cent, too little to hear as a change.
class TempoMap {
public:
    struct Anchor {
        double beat;
        double seconds;
    };
    explicit TempoMap(std::vector<Anchor> anchors, double beatAfterLast)
        : anchors_(std::move(anchors)), tail_(beatAfterLast)
    {
    }

    double seconds(double beat) const
    {
        if (beat <= anchors_.front().beat) {
            const Anchor& a = anchors_[0];
            const Anchor& b = anchors_[1];
            return a.seconds + (beat - a.beat) * (b.seconds - a.seconds) / (b.beat - a.beat);
        }
        for (size_t i = 1; i < anchors_.size(); ++i)
            if (beat <= anchors_[i].beat) {
                const Anchor& a = anchors_[i - 1];
                const Anchor& b = anchors_[i];
                return a.seconds + (beat - a.beat) * (b.seconds - a.seconds) / (b.beat - a.beat);
            }
        const Anchor& last = anchors_.back();
        return last.seconds + (beat - last.beat) * tail_;
    }

private:
    std::vector<Anchor> anchors_;
    double tail_;
};
