#pragma once

class Display;
class PixelArray;

// The whole life of the program on its one thread: opens the display
// (full screen or a window), shows the loading picture, loads the textures,
// builds the timeline from the demo script, waits two seconds, starts the
// music and runs the frame loop until Escape or the end of the demo, then
// stops the music and ends the process with status 0. Resources it cannot
// do without end it with a message and status 1. Reads its files from the
// working directory.
[[noreturn]] void runDemo(bool fullscreen);

// The texture files in load order; the script refers to them by index.
constexpr int kTextureCount = 41;
extern const char* const kTextureFiles[kTextureCount];

// Shows the loading picture once: its top left 512 x 384 pixels, on black
// where a smaller picture does not reach.
void presentLoadingPicture(Display& display, const PixelArray& picture);
