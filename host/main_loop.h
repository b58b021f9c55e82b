#pragma once

#include <cstdio>

class Display;
class MusicPlayer;
class Timeline;

// The music time at which the demo ends; a frame of that time or later is
// not drawn.
constexpr double kDemoEndTime = 110.85;

// The frame loop over the objects made at start-up. The timeline's own time
// carries the time of the frame on screen from one pass to the next.
class MainLoop {
public:
    MainLoop(Timeline& timeline, MusicPlayer& music, Display& display, std::FILE* syncFile)
        : timeline_(timeline), music_(music), display_(display), syncFile_(syncFile)
    {
    }

    // One pass: leave when the time is outside the run window; write the
    // time on screen to the time-mark file when Up was pressed; take the
    // time from the music; leave at the end time; draw and present the
    // frame. False to leave.
    bool pass();

    // Passes until one says leave or Escape is down or was pressed, which
    // is checked before the first pass and after each.
    void run();

private:
    Timeline& timeline_;
    MusicPlayer& music_;
    Display& display_;
    std::FILE* syncFile_;
};
