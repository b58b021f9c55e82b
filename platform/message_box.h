#pragma once

// A message box with no owner window and a single OK button; returns when it
// is closed. The text always goes to standard error; a real box is shown only
// where a display is at hand (never under SDL's dummy video driver).
void messageBox(const char* caption, const char* text);
