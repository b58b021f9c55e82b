#pragma once

// A message box with no owner window and a single OK button; returns when it
// is closed. The text always goes to standard error, followed by `detail`
// when given: one more line for the person at the terminal (which file, why,
// what to do), written before the box waits. A real box, with the text
// alone, is shown only where a display is at hand (never under SDL's dummy
// video driver).
void messageBox(const char* caption, const char* text, const char* detail = nullptr);
